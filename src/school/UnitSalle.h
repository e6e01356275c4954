#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QLineEdit;

// Classrooms: grid with search and an edit panel.
class TFormSalle : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormSalle(QWidget *parent = nullptr);
    // Edit buttons only with write permission; freed when closed.
    static void open(QWidget *parent) { openScreen<TFormSalle>(parent); }

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    void afficherLigne(int row);

    QLineEdit *EditRecherche = nullptr;
    TEditPanel *PanelEdition = nullptr;
    QLineEdit *EditNom = nullptr;
    QLineEdit *EditCapacite = nullptr;
    int m_id = 0; // room being modified, 0 creating
};
