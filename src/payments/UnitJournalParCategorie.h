#pragma once
#include "payments/UnitSelectDate.h"

class QCheckBox;

// The journal by fee category: the fields of the journal by fee, plus the
// other incomes of the period when asked.
class TFormSelectDateVersementsParCategorie : public TSelectDate {
    Q_OBJECT
public:
    explicit TFormSelectDateVersementsParCategorie(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void BitBtnValiderClick() override;

    QCheckBox *CheckBoxInclureAutres = nullptr;
};
