#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// What the printed journal shows besides its rows.
struct TJournalReportOptions {
    QString annee;     // school year whose header parameters are printed
    QString login;     // chosen user's login; empty when all users are listed
    QString userName;  // chosen user's display name
    QDate debut;       // period printed in the title
    QDate fin;
    QDateTime printedAt; // "Imprimé le"; the workstation's clock when not set
};

#include "reports/ReportDocument.h"

// Runs the browser's query (same filters and order: columns numero, poste,
// utilisateur, date, heure, date_heure, operation, domaine, libelle) and lays
// the printed journal out (the browser previews it: journal/JournalU.h).
// Throws TAppException when the query fails.
TReportDocument buildJournalReport(const QString &sql, const QVariantMap &binds, const TJournalReportOptions &options);
