/*
 * Builds a printable class list. remplir reads the class's students from the year's database,
 * sorted by name, and fills the writer's sheet with three parts: the school's two-language header,
 * a class title, and numbered rows holding each student's matricule and name. Names fill two
 * side-by-side blocks of NomsParBloc rows, left block first and then right, before going on to the
 * next page area. TBackupToExcelForm fills its class combo when open runs. Its export button runs
 * remplir, then shows the workbook under a name built from the class code.
 */
#include "export/UnitBackupToExcel.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "reports/WorkbookReader.h"
#include "reports/WorkbookWriter.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "students/ExportEleve.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace backupexcel {

namespace {

// The column letters come from workbookColumnLetters, followed by the 1-based row number.
QString cellRef(int row, int column) { return workbookColumnLetters(column) + QString::number(row); }
// Joins two cell references with a colon to give the ranges used by merge, setStyle and
// setBorders.
QString rangeRef(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    return cellRef(firstRow, firstColumn) + QLatin1Char(':') + cellRef(lastRow, lastColumn);
}

} // namespace

int remplir(TWorkbookWriter &book, const QString &codeClasse)
{
    // The form passes an empty code when nothing is selected, so a blank code is refused here,
    // before any query runs.
    if (codeClasse.trimmed().isEmpty())
        throw TRefusal(QStringLiteral("Aucune classe sélectionnée."));
    TALDataModule &dm = dataModule();
    // Sorting by surname and then first name makes the numbering below follow alphabetical order.
    QSqlQuery eleves = dm.execYear(QStringLiteral("SELECT E.mat, nom, pnom FROM eleve E INNER JOIN personne P ON P.mat = E.mat "
                                                  "WHERE E.IdClasse = :classe ORDER BY nom ASC, pnom ASC"),
                                   {{QStringLiteral("classe"), codeClasse}});
    struct Eleve {
        QString mat, nom;
    };
    QList<Eleve> liste;
    // Each name is the surname, a space and the first name, trimmed, so a missing first name
    // leaves no trailing space.
    while (eleves.next())
        liste.append({eleves.value(0).toString(),
                      (eleves.value(1).toString() + QLatin1Char(' ') + eleves.value(2).toString()).trimmed()});
    // An empty class is refused before anything is written to the sheet.
    if (liste.isEmpty())
        throw TRefusal(QStringLiteral("Aucun élève en règle dans cette classe."));
    // If no class row matches, toString of the missing value gives an empty label, and the title
    // line still shows the code.
    const QString libelle =
        dm.scalarYear(QStringLiteral("SELECT lib FROM classe WHERE code = :code"), {{QStringLiteral("code"), codeClasse}})
            .toString();

    TWorksheetWriter &sheet = book.sheet();
    // The sheet name uses the same nomDeFichier helper as the file name given to book.show.
    sheet.setName(exporteleve::nomDeFichier(codeClasse));
    QSqlQuery conf = dm.execYear(QStringLiteral("SELECT logo, nom_fr, nom_en, devise_fr, devise_en, boite_postale, "
                                                "prefixe_qualite_responsable, qualite_responsable, telephone, ville "
                                                "FROM configuration"));
    // Only the first configuration row is read. With no row, hasConf is false, every c(i) is empty
    // and the header still lays out with blank fields.
    const bool hasConf = conf.next();
    // c(i) returns column i of the configuration row as text. A null column gives an empty string,
    // so no null value reaches the header strings.
    const auto c = [&](int i) { return hasConf && !conf.value(i).isNull() ? conf.value(i).toString() : QString(); };

    // Page: thin top and bottom margins (0.5 point), none at the sides nor
    // for the page header and footer.
    sheet.setMarginsInches(0, 0, 0.5 / 72.0, 0.5 / 72.0);
    sheet.setHeaderFooterMarginsInches(0, 0);
    TCellStyle base;
    base.fontName = QStringLiteral("Arial");
    base.fontSize = 10;
    base.bold = false;
    base.textFormat = true;
    // The base style and the 12.5-point row height cover a fixed area, A1 to T8000, not only the
    // rows actually filled.
    sheet.setStyle(QStringLiteral("A1:T8000"), base);
    for (int row = 1; row <= 8000; ++row)
        sheet.setRowHeight(row, 12.5);

    const QString annee = session().Annee;
    // Each row holds French text and then English text: school names (columns 1 and 2), mottos (3
    // and 4), postal box with phone and city (5, 8 and 9), and the school year.
    const QString header[4][2] = {
        {c(1), c(2)},
        {c(3), c(4)},
        {QStringLiteral("B.P. ") + c(5) + QStringLiteral(" Tél. ") + c(8) + QLatin1Char(' ') + c(9),
         QStringLiteral("PO Box ") + c(5) + QStringLiteral(" Phone ") + c(8) + QLatin1Char(' ') + c(9)},
        {QStringLiteral("Année scolaire: ") + annee, QStringLiteral("Academic year: ") + annee},
    };
    // Each header row merges A-C for French and D-F for English, then writes into the first cell
    // of each merge.
    for (int row = 1; row <= 4; ++row) {
        sheet.merge(rangeRef(row, 1, row, 3));
        sheet.merge(rangeRef(row, 4, row, 6));
        sheet.write(row, 1, header[row - 1][0]);
        sheet.write(row, 4, header[row - 1][1]);
    }
    // The logo is placed only when the column is non-null and holds at least one byte.
    if (hasConf && !conf.value(0).isNull() && !conf.value(0).toByteArray().isEmpty()) {
        // Left 180, top 8, 64 x 64 points, at 96 pixels per inch.
        const auto px = [](double points) { return int(points * 96.0 / 72.0 + 0.5); };
        // Through px, 64 points gives 85 pixels (64*96/72 = 85.33, plus 0.5, truncated), 180 gives
        // 240 and 8 gives 11.
        sheet.insertPicture(1, 1, conf.value(0).toByteArray(), QSize(px(64), px(64)), QPoint(px(180), px(8)));
    }

    // Writes the three column titles on row 8, starting at column 1 for the left block or column 4
    // for the right one.
    const auto headings = [&](int column) {
        sheet.write(8, column, QStringLiteral("N°"));
        sheet.write(8, column + 1, QStringLiteral("Mat"));
        sheet.write(8, column + 2, QStringLiteral("Noms et Prénoms"));
    };
    headings(1);
    TCellStyle bold;
    bold.fontName = QStringLiteral("Arial");
    bold.fontSize = 10;
    bold.bold = true;
    sheet.setStyle(QStringLiteral("A8:K8"), bold);
    // Column widths for A to F: number, matricule and name, once for each block.
    const double widths[] = {4, 7, 36, 4, 7, 36};
    for (int col = 1; col <= 6; ++col)
        sheet.setColumnWidth(col, col, widths[col - 1]);
    sheet.write(6, 3, QStringLiteral("Classe : ") + codeClasse + QStringLiteral(" - ") + libelle);
    TCellStyle titre;
    titre.bold = true;
    titre.underline = true;
    sheet.setStyle(QStringLiteral("C6"), titre);

    // Names run down the left block of a page, then down its right block.
    int row = 9;
    bool gauche = true;
    int numero = 0;
    for (const Eleve &e : liste) {
        const int col = gauche ? 1 : 4;
        sheet.write(row, col, QString::number(++numero));
        sheet.write(row, col + 1, e.mat);
        sheet.write(row, col + 2, e.nom);
        // A block ends when (row - 8) is a multiple of 58. Trace: the left block fills rows 9 to
        // 66 and is bordered A8:C66, then row drops to 8 and ++ makes 9. The right block fills D9
        // to F66. Row then becomes 67, and the next left block runs from 67 to 124.
        if ((row - 8) % NomsParBloc == 0) {
            if (gauche) {
                sheet.setBorders(rangeRef(8, 1, row, 3));
                // The right-hand headings are written only once, when the first left block ends on
                // row 66.
                if (row == 8 + NomsParBloc)
                    headings(4);
                row -= NomsParBloc;
                gauche = false;
            } else {
                sheet.setBorders(rangeRef(8, 4, row, 6));
                gauche = true;
            }
        }
        ++row;
    }
    const int last = row - 1;
    // This borders the block being filled, even a partial one. With exactly 58 names, gauche is
    // false and last is 8, so only D8:F8 gets borders.
    sheet.setBorders(gauche ? rangeRef(8, 1, last, 3) : rangeRef(8, 4, last, 6));
    // The count is the number of students read, which is also the last number written.
    return int(liste.size());
}

} // namespace backupexcel

TBackupToExcelForm::TBackupToExcelForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBackupToExcelForm"));
    setWindowTitle(QStringLiteral("Backup"));
    ComboBoxClasse = new QComboBox(this);
    ComboBoxClasse->setObjectName(QStringLiteral("ComboBoxClasse"));
    BitBtnExporter = screenui::makeButton(this, QStringLiteral("&Exporter"), QStringLiteral("BitBtnExporter"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Classe :"), ComboBoxClasse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnExporter);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(BitBtnExporter, &QPushButton::clicked, this, &TBackupToExcelForm::BitBtnExporterClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(420, 120);
}

void TBackupToExcelForm::open(QWidget *parent)
{
    auto *form = new TBackupToExcelForm(parent);
    // WA_DeleteOnClose makes Qt delete the form once it is closed, so no caller keeps the pointer.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The return value of attempt is ignored, so the form is shown even if loading the classes
    // failed.
    screenui::attempt([form] { choosers::LoadComboboxClasse(form->ComboBoxClasse, session().Annee, QString(), false); });
    form->setWindowTitle(applicationTitle() + QStringLiteral(" - Sauvegarde de la base de données."));
    modal::run(form);
}

void TBackupToExcelForm::BitBtnExporterClick()
{
    // With no selection, classe is null and the code is empty, which remplir refuses.
    const TCClasse *classe = combo::current<TCClasse>(ComboBoxClasse);
    const QString code = classe ? classe->GetCode() : QString();
    // book.show runs only if remplir returned without throwing, inside the same run call.
    TWorkbookWriter book;
    const screenui::Outcome outcome = screenui::run(
        [&] {
            backupexcel::remplir(book, code);
            book.show(QStringLiteral("Liste_") + exporteleve::nomDeFichier(code));
        },
        QStringLiteral("Une erreur est survenue :\r\n"));
    // A refusal leaves the screen open for another class; the workbook shown
    // or a failure closes it.
    if (outcome == screenui::Outcome::Refused)
        return;
    close();
}
