#pragma once
#include "reports/Report.h"

class QWidget;

// Printed overviews of classes and levels with their head counts (every
// student placed in a class counts, excluded or not).
TReportData listeClassesData(const QString &annee);
TReportData listeNiveauxData(const QString &annee);
TReportDocument buildListeClasses(const QString &annee);
TReportDocument buildListeNiveaux(const QString &annee);
// Main-window openers: confirmation, then preview for the session's year.
// Screen side (school/SchoolUi.h), declared here too for the command registry.
void openListeClasses(QWidget *parent);
void openListeNiveaux(QWidget *parent);
