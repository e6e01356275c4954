#pragma once
// The two printed fee lists: every fee with its instalments, and the fees to
// pay in one level with the level's total.
#include "reports/Report.h"

class QWidget;

TReportData listeFraisData();
TReportData listeFraisNiveauData(const QString &codeNiveau);
TReportDocument buildListeFrais(const QString &annee);
TReportDocument buildListeFraisNiveau(const QString &annee, const QString &codeNiveau);
// Main-window opener: confirmation, then preview.
void openListeFrais(QWidget *parent);
// Confirmation, then preview of the level's list.
void openListeFraisNiveau(QWidget *parent, const QString &codeNiveau);
