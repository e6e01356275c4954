#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QLineEdit;

// List of teaching languages.
class TFormLangue : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormLangue(QWidget *parent = nullptr);
    // Edit buttons only in the active year; freed when closed.
    static void open(QWidget *parent) { openScreen<TFormLangue>(parent); }

protected:
    bool writeAllowed() const override;
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;
};

// Creation or change of one language.
class TFrmDlgLangue : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TFrmDlgLangue(bool edit, QWidget *parent = nullptr);
    // Fills the form from a listed language (its code cannot change).
    void afficher(const QString &code, const QString &libelle);

protected:
    void writeEntry() override;
    void clearForm() override;

private:
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditLibelle = nullptr;
};
