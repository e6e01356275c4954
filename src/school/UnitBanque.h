#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QLineEdit;
class QComboBox;
class TReportDocument;

// Banks and cash desks: status filter, grid and an edit panel.
class TFBanque : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFBanque(QWidget *parent = nullptr);
    // Edit buttons only with write permission; creates the local cash desk
    // when no bank is active; freed when closed.
    static void open(QWidget *parent);
    // The opening step: the local cash desk when the year has no active bank.
    void CreerCaisseLocale();

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    QComboBox *ComboBoxStatut = nullptr;
    TEditPanel *PanelEdition = nullptr;
    QLineEdit *EditNom = nullptr;
    QLineEdit *EditNumeroCompte = nullptr;
    int m_id = 0; // bank being modified, 0 creating
    QString m_nom;
};

// The printed list of active banks of a year.
TReportDocument buildListeBanques(const QString &annee);
// Main-menu command "Liste des banques": confirmation, then preview.
void imprimerListeBanques();
