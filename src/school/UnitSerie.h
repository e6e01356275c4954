#pragma once
#include "ui/EditDialogBase.h"
#include "ui/ListScreenBase.h"

#include <QListWidget>
#include <QPointer>

class QLineEdit;

// Exam series list; in picking mode a double click adds the series to an
// exam's series list and closes the screen.
class TFormSerie : public TListScreenBase {
    Q_OBJECT
public:
    explicit TFormSerie(QWidget *parent = nullptr);
    // Edit buttons only with write permission; freed when closed.
    static void open(QWidget *parent) { openScreen<TFormSerie>(parent); }
    // Picking mode: series go into this list (no duplicates).
    void setListeCible(QListWidget *liste) { ListeCible = liste; }
    void DBGridSerieDblClick(int row);

protected:
    void newEntry() override;
    void modifyEntry() override;
    void deleteEntry() override;

private:
    QPointer<QListWidget> ListeCible;
};

// Creation (Num 0) or renaming of a series.
class TEditSerieEditSerie : public TEditDialogBase {
    Q_OBJECT
public:
    explicit TEditSerieEditSerie(int num, const QString &nom = {}, QWidget *parent = nullptr);

protected:
    void writeEntry() override;
    void clearForm() override;

private:
    int Num = 0;
    QLineEdit *EditNom = nullptr;
};
