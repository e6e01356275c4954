#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantMap>

// What the journal browser filters and sorts on.
struct TJournalFilter {
    QString login;        // empty: every user
    QString operation;    // empty: every operation
    QString domaine;      // empty: every domain
    QDate debut;
    QDate fin;
    bool filtreHeure = false;
    QTime hdebut;
    QTime hfin;
    QString texte;        // searched in libelle, any case
    QString sortColumn = QStringLiteral("numero");
    QString sortDirection = QStringLiteral("DESC");
};

struct TJournalQuery {
    QString sql;
    QVariantMap binds;
};

namespace journal {
// The fixed lists of the browser's filters, first entry meaning "all".
QStringList operationChoices();
QStringList domaineChoices();
// Sort columns a column title may choose, in grid order.
QStringList sortableColumns();
}

// Builds the browser's statement; every value is bound, the sort column and
// direction come from fixed lists (anything else gives the default order).
TJournalQuery buildJournalQuery(const TJournalFilter &f);
