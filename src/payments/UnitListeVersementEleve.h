#pragma once
#include <QString>

class QWidget;

// The printed statement of one student's valid receipts, opened from the
// student picker in its payment-statement mode.
class TFormImprimeListeVersementEleve {
public:
    // Shows the statement in preview, or warns when the student has no valid
    // receipt. Failures are shown, never thrown.
    static void open(QWidget *parent, const QString &matricule);
};
