#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

class QLineEdit;
class QListWidget;

// National exams list.
class TFormExamen : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormExamen(QWidget *parent = nullptr);
    // Edit buttons only with write permission; freed when closed.
    static void open(QWidget *parent) { openScreen<TFormExamen>(parent); }

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;
};

// Creation (Num 0) or change of an exam and its series.
class TFormEditExamen : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TFormEditExamen(int num, QWidget *parent = nullptr);
    // Fills the form from a listed exam and its stored series.
    void afficher(const QString &nom);
    void BitBtnInsererClick();
    void BitBtnRetirerClick();

protected:
    void writeEntry() override;
    void clearForm() override;

private:
    int Num = 0;
    QLineEdit *EditNom = nullptr;
    QListWidget *ListBoxSeries = nullptr;
};
