#pragma once
// The two printed fee lists: every fee with its instalments, and the fees to
// pay in one level with the level's total.
#include "reports/Report.h"

TReportData listeFraisData();
TReportData listeFraisNiveauData(const QString &codeNiveau);
TReportDocument buildListeFrais(const QString &annee);
TReportDocument buildListeFraisNiveau(const QString &annee, const QString &codeNiveau);
