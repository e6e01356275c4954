#pragma once
class QComboBox;

// The usual chain of choosers: a section's levels, then a level's classes.
// Each fills its box from the one above without emitting its own change
// signal (the caller moves on down the chain), and empties it when nothing
// is chosen above. A database error is shown, not thrown.
namespace cascade {

void niveauxDeLaSection(const QComboBox *section, QComboBox *niveau);
void classesDuNiveau(const QComboBox *niveau, QComboBox *classe);

} // namespace cascade
