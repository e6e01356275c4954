#include "students/StudentsUi.h"

#include "core/Fonctions.h"
#include "reports/ReportOutput.h"
#include "students/Certificat.h"
#include "students/EleveRules.h"
#include "ui/ScreenHelpers.h"
#include "ui/Prompts.h"

bool confirmSameName(const QString &nom, const QString &prenom, const QString &exceptMatricule)
{
    const QString question = sameNameQuestion(nom, prenom, exceptMatricule);
    return question.isEmpty() || prompts().question(question);
}

namespace certificat {

void imprimer(QWidget *parent, const QString &matricule)
{
    Q_UNUSED(parent);
    screenui::attempt(
        [&] {
            const TReportDocument doc = construire(matricule);
            previewReport(doc, applicationTitle() + QStringLiteral(" - Imprimer un certificat de scolarité"));
        },
        QStringLiteral("Une erreur est survenue, Opération annulée.\r\n"));
}

} // namespace certificat
