#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;
class TWorkbookWriter;

namespace backupexcel {

// Names per block: a page holds one block in A-C, then one in D-F.
inline constexpr int NomsParBloc = 58;

// Lays out the students of the class (by name) under the school's bilingual
// header, two blocks of names per page. Throws TRefusal "Aucune classe
// sélectionnée." / "Aucun élève en règle dans cette classe." (nothing to
// show), TAppException on a database error. Returns the number of students.
int remplir(TWorkbookWriter &book, const QString &codeClasse);

} // namespace backupexcel

// "Liste Formatée": the class list workbook, opened in the spreadsheet
// program for the user to save or print.
class TBackupToExcelForm : public QDialog {
    Q_OBJECT
public:
    explicit TBackupToExcelForm(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void BitBtnExporterClick();

    QComboBox *ComboBoxClasse = nullptr;
    QPushButton *BitBtnExporter = nullptr;
    QPushButton *BitBtnFermer = nullptr;
};
