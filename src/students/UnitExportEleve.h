#pragma once
#include "students/ExportEleve.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Liste de sauvegarde": pick classes, optionally filter their students, and
// save one workbook per class in a folder.
class TExportEleve : public QDialog {
    Q_OBJECT
public:
    explicit TExportEleve(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void reload();
    // Codes of the selected classes, or of the current one when none is selected.
    QStringList classesChoisies() const;
    void BitBtnExporterClick();

    QComboBox *ComboBoxCritere = nullptr; // "Code", "Libellé", "Niveau"
    QLineEdit *EditRecherche = nullptr;
    QComboBox *ComboBoxNiveau = nullptr;
    QTableWidget *DBGridClasses = nullptr;
    QLineEdit *EditFiltre = nullptr;
    QComboBox *ComboBoxPosition = nullptr; // "Contient", "Commence par", "Se termine par"
    QComboBox *ComboBoxChamp = nullptr;    // "Noms et Prénoms", "Matricule"
    QPushButton *BitBtnExporter = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};

namespace exporteleve {

// One workbook per class in the folder; an existing file is replaced only
// when the user says so (asked through the prompt service, class by class,
// each answer before that class is written). Throws TAppException on a
// failure (files written before stay, each one complete).
Resultat exporter(const QStringList &codesClasse, const QString &dossier, const Filtre &filtre,
                  Valeurs valeurs = Valeurs::Texte);

} // namespace exporteleve
