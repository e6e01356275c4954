/*
 * Prints or previews the receipt of a recorded payment. A TFormRecu loads it through charger, and
 * the year's setting chooses between one A4 sheet carrying two copies and separate copies. The
 * preview goes through a hook held in a function-local static, which tests replace with setApercu;
 * while the hook is empty, apercu falls back to previewReport. Loading errors reach the caller as
 * TAppException, with the form's cancellation wording removed.
 */
#include "payments/ImpressionRecu.h"

#include "core/AppException.h"
#include "core/Session.h"
#include "core/UnitParametre.h"
#include "payments/UnitFormRecu.h"
#include "reports/ReportOutput.h"

namespace impressionrecu {

namespace {

TApercu &apercuInstalle()
{
    // Built on first use, so setApercu and apercu always reach the same hook, whatever order
    // statics are initialised in.
    static TApercu a;
    return a;
}

// The payment is recorded whatever happens here: the receipt's own
// "operation cancelled" wording would tell the user otherwise.
void charger(TFormRecu &form, const QString &numeroRecu)
{
    static const QString annulee = QStringLiteral("Une erreur est survenue. Opération annulée.\r\n");
    try {
        form.ImprimeRecu(numeroRecu, false);
    } catch (const TAppException &e) {
        QString texte = e.message();
        // Only that leading wording is cut; any other message is rethrown with its text unchanged.
        if (texte.startsWith(annulee))
            texte.remove(0, annulee.size());
        throw TAppException(texte);
    }
}

} // namespace

bool apercu(const TReportDocument &doc, const QString &title)
{
    if (apercuInstalle())
        return apercuInstalle()(doc, title);
    return previewReport(doc, title);
}

void setApercu(TApercu a) { apercuInstalle() = std::move(a); }

bool deuxRecusParFeuille()
{
    return TParametre::GetParamValueText(session().Annee, QStringLiteral("TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER"),
                                         QStringLiteral("0"))
               .trimmed()
           == QLatin1String("1");
}

void imprimerApresVersement(const QString &numeroRecu, const QString &motifsReduction, bool avecApercu,
                            bool secondeCopieApresApercu)
{
    TFormRecu form;
    form.SetMotifsReduction(motifsReduction);
    charger(form, numeroRecu);
    const QString titre = TFormRecu::caption();
    if (deuxRecusParFeuille()) {
        const TReportDocument feuille = form.documentA4(2);
        if (avecApercu)
            apercu(feuille, titre);
        else
            printReport(feuille, titre);
        return;
    }
    if (avecApercu) {
        // The second copy is printed only when the preview reports that the user printed from it.
        if (apercu(form.document(), titre) && secondeCopieApresApercu)
            printReport(form.document(), titre);
        return;
    }
    printReport(form.document(), titre);
    printReport(form.document(), titre);
}

void imprimerUneFois(const QString &numeroRecu, bool avecApercu)
{
    TFormRecu form;
    charger(form, numeroRecu);
    if (avecApercu)
        apercu(form.document(), TFormRecu::caption());
    else
        printReport(form.document(), TFormRecu::caption());
}

} // namespace impressionrecu
