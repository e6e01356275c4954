#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

#include <functional>

class QLineEdit;
class QComboBox;
class TCNiveau;

// Level management: grid, search, and an edit panel for creation/change.
class TFormManageNiveau : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormManageNiveau(QWidget *parent = nullptr);
    ~TFormManageNiveau() override;
    // Presets of the main-window command: edit buttons need write permission
    // and "GESTION_NIVEAUX"; sort by name ascending; search cleared.
    static void open(QWidget *parent) { openScreen<TFormManageNiveau>(parent); }
    void applySessionPresets() override;

    void TitreColonneClick(int column);

    int ordreCourant = 0; // rank a new level gets

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    void AfficherNiveauPrecedent();
    int sectionChoisie() const;

    QLineEdit *EditRechercheCode = nullptr;
    QLineEdit *EditRechercheLibelle = nullptr;
    TEditPanel *PanelEdition = nullptr;
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QLineEdit *EditNiveauPrecedent = nullptr;
    QComboBox *ComboBoxSection = nullptr;

    QString Code;          // level being modified
    QString name;
    QString Trich = QStringLiteral("nom");
    QString Trisens = QStringLiteral("ASC");
    int m_ordreModifie = 0;
    int m_sectionModifiee = 0;
    QString m_nomCree;     // last level created
    int m_ordreCree = 0;
};

// Quick level creation from the class screen.
class TFormCreateNewNiveau : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TFormCreateNewNiveau(QWidget *parent = nullptr);
    ~TFormCreateNewNiveau() override;
    // Runs the dialog; onCree receives each level created.
    static void open(QWidget *parent, std::function<void(const TCNiveau &)> onCree);

    // Rank the new level will get in the chosen section.
    int OrdreCourant = 0;
    std::function<void(const TCNiveau &)> OnNiveauCree;

protected:
    void writeEntry() override;
    void clearForm() override;
    void entrySaved() override;

private:
    void AfficherNiveauPrecedent();

    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QLineEdit *EditNiveauPrecedent = nullptr;
    QComboBox *ComboBoxSection = nullptr;
    QString m_code;
    QString m_nom;
    int m_ordre = 0;
};
