#pragma once
#include "students/ImportEleve.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Importer la liste des élèves": the students of one class from a workbook.
class TImportEleveFromExcel : public QDialog {
    Q_OBJECT
public:
    explicit TImportEleveFromExcel(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void BitBtnParcourirClick();
    void BitBtnImporterClick();

    QLineEdit *EditFichier = nullptr;
    QPushButton *BitBtnParcourir = nullptr;
    QComboBox *ComboBoxClasse = nullptr;
    QComboBox *ComboBoxAvecMatricule = nullptr;  // "Oui" / "Non"
    QComboBox *ComboBoxIgnorerDoublons = nullptr; // "Oui" / "Non"
    QPushButton *BitBtnImporter = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

namespace importeleve {

// Checking (verifierClasseur), the same-name questions asked through the
// prompt service in row order (a row declined is left out), then writing.
Resultat importer(const Classeur &classeur, const QString &codeClasse, const Options &options);

// ouvrir() then importer().
Resultat importer(const QString &path, const QString &codeClasse, const Options &options);

} // namespace importeleve
