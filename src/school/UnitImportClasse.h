#pragma once
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

// Import of classes from a workbook, without widgets: read, check (nothing
// written on the first refusal), write in one transaction.
namespace importclasse {

enum SiCodeExiste { CodeIgnorer = 0, CodeMettreAJour = 1, CodeAnnuler = 2 };
enum SiAbsent { AbsentCreer = 0, AbsentIgnorerClasse = 1, AbsentAnnuler = 2 };

struct Options {
    int siCodeExiste = CodeIgnorer;
    int siNiveauAbsent = AbsentCreer;
    int siSerieAbsente = AbsentCreer;
};

// One data row of the sheet, cells trimmed, codes upper-cased.
struct Ligne {
    int row = 0;
    QString code, libelle, codeNiveau, nomNiveau, ordreNiveau, serie, langue, section;
};

struct Resultat {
    int lus = 0;
    int ajoutees = 0;
    int misesAJour = 0;
    int ignorees = 0;
};

// Rows 2.. up to the first empty column A of the single sheet. Refuses
// (warning) a missing file or a workbook with several sheets.
QList<Ligne> lire(const QString &path);
// The checking pass: throws TRefusal (warning) on the first faulty row.
void verifier(const QList<Ligne> &lignes, const Options &options);
// The writing pass in one transaction with its journal entry; an existing
// code under "Annuler l'importation" rolls everything back (TRefusal).
Resultat ecrire(const QList<Ligne> &lignes, const Options &options, const QString &nomFichier);
// Everything from the file name on: read, refuse an empty file, check, write.
Resultat importer(const QString &path, const Options &options);
// The closing information.
QString texteResultat(const Resultat &r);

} // namespace importclasse

class TImportClasseFromExcel : public QDialog {
    Q_OBJECT
public:
    explicit TImportClasseFromExcel(QWidget *parent = nullptr);

    void BitBtnParcourirClick();
    void BitBtnImporterClick();

    QComboBox *ComboBoxCodeExiste = nullptr;
    QComboBox *ComboBoxNiveauAbsent = nullptr;
    QComboBox *ComboBoxSerieAbsente = nullptr;
    QLineEdit *EditFichier = nullptr;
    QPushButton *BitBtnParcourir = nullptr;
    QPushButton *BitBtnImporter = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};
