/*
 * Fills a child chooser from the item chosen in its parent box, section to level and then level to
 * class, for the session's school year; the child is emptied first and stays empty when nothing is
 * chosen above.
 */
#include "school/CascadeCombos.h"
#include "core/Session.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCSection.h"
#include "ui/ComboLoader.h"
#include "ui/ScreenHelpers.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace cascade {

void niveauxDeLaSection(const QComboBox *section, QComboBox *niveau)
{
    screenui::attempt([&] {
        // The blocker lives until the lambda ends, so neither the emptying nor the reload emits
        // the child's change signals.
        const QSignalBlocker block(niveau);
        combo::freeAll(niveau);
        if (const TCSection *s = combo::current<TCSection>(section))
            choosers::LoadComboboxNiveau(niveau, session().Annee, s->GetId(), false);
    });
}

void classesDuNiveau(const QComboBox *niveau, QComboBox *classe)
{
    screenui::attempt([&] {
        const QSignalBlocker block(classe);
        combo::freeAll(classe);
        if (const TCNiveau *n = combo::current<TCNiveau>(niveau))
            choosers::LoadComboboxClasse(classe, session().Annee, n->GetCode(), false);
    });
}

} // namespace cascade
