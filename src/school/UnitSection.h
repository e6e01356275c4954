#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QLineEdit;
class QComboBox;

// List of sections.
class TFormSection : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormSection(QWidget *parent = nullptr);
    // Edit buttons only in the active year; freed when closed.
    static void open(QWidget *parent) { openScreen<TFormSection>(parent); }

protected:
    bool writeAllowed() const override;
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;
};

// Creation or change of one section.
class TFrmDlgSection : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TFrmDlgSection(bool edit, QWidget *parent = nullptr);
    ~TFrmDlgSection() override;
    // Loads the languages; with idLangue > 0 that language is chosen.
    void chargerLangues(int idLangue = 0);
    // Fills the form from a listed section (its code cannot change).
    void afficher(const QString &code, const QString &libelle);

protected:
    void writeEntry() override;
    void clearForm() override;

private:
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
    QComboBox *ComboBoxLangue = nullptr;
};
