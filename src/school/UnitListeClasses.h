#pragma once
#include "reports/Report.h"

// Printed overviews of classes and levels with their head counts (every
// student placed in a class counts, excluded or not).
TReportData listeClassesData(const QString &annee);
TReportData listeNiveauxData(const QString &annee);
TReportDocument buildListeClasses(const QString &annee);
TReportDocument buildListeNiveaux(const QString &annee);
