/*
 * Backs the student export. chercherClasses lists the classes to pick from. For each chosen class,
 * cheminClasseur gives the target path, questionRemplacement asks before overwriting, and
 * exporterClasse fills a workbook through remplirClasseur and saves it. nomDeFichier turns a class
 * code into a usable file name, and texteResultat sums up the files written and kept.
 */
#include "students/ExportEleve.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/SqlText.h"
#include "reports/WorkbookWriter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace exporteleve {

QList<Classe> chercherClasses(int critere, const QString &texte)
{
    QString sql = QStringLiteral("SELECT C.code, lib, niv FROM classe C, niveau N WHERE C.niv = N.code");
    QVariantMap binds;
    const QString t = texte.trimmed();
    if (!t.isEmpty()) {
        // Code and label are compared in upper case. Below 15 (code) or 40 (label) characters the
        // text is a prefix; at or above that length it must equal the whole value, e.g. "6e"
        // matches every code starting with "6E".
        if (critere == CritereCode) {
            if (t.size() > 14) {
                sql += QStringLiteral(" AND UPPER(C.code) = :texte");
                binds.insert(QStringLiteral("texte"), t.toUpper());
            } else {
                sql += QStringLiteral(" AND UPPER(C.code) LIKE :texte") + sqltext::LikeEscape;
                binds.insert(QStringLiteral("texte"), sqltext::likePrefix(t.toUpper()));
            }
        } else if (critere == CritereLibelle) {
            if (t.size() >= 40) {
                sql += QStringLiteral(" AND UPPER(lib) = :texte");
                binds.insert(QStringLiteral("texte"), t.toUpper());
            } else {
                sql += QStringLiteral(" AND UPPER(lib) LIKE :texte") + sqltext::LikeEscape;
                binds.insert(QStringLiteral("texte"), sqltext::likePrefix(t.toUpper()));
            }
        } else {
            sql += QStringLiteral(" AND niv = :texte");
            binds.insert(QStringLiteral("texte"), t);
        }
    }
    // Ordered by label and then by code, so classes sharing a label keep a stable order.
    sql += QStringLiteral(" ORDER BY lib ASC, C.code ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);
    QList<Classe> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

QString nomDeFichier(const QString &codeClasse)
{
    QString name;
    // Example: "3/A:1" becomes "3_A_1"; ".." becomes "_." after the leading-dot loop, then loses
    // its trailing dot to give "_"; "con" becomes "_con".
    for (const QChar c : codeClasse.trimmed()) {
        // Separators and the characters desktops refuse in a name.
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    // No name made of dots only ("..") nor one hidden or ending in a dot or space.
    while (name.startsWith(QLatin1Char('.')))
        name.replace(0, 1, QLatin1Char('_'));
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // A code that trimming and chopping leave empty falls back to "classe".
    if (name.isEmpty())
        name = QStringLiteral("classe");
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    // The 120-character cap is applied after every other rule.
    return name.left(120);
}

namespace {

// A date as the spreadsheet stores it: days since 30/12/1899.
double serieExcel(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }

} // namespace

int remplirClasseur(TWorkbookWriter &book, const QString &codeClasse, const Filtre &f, Valeurs valeurs)
{
    QString sql = QStringLiteral("SELECT E.mat, P.nom, P.pnom, E.sexe, E.dnais, E.lnais, E.en_regle, E.redoublant, P.tel, "
                                 "P.adr, E.pere, E.mere, E.tuteur, P.nat FROM eleve E, personne P "
                                 "WHERE E.mat = P.mat AND E.idclasse = :classe");
    QVariantMap binds{{QStringLiteral("classe"), codeClasse}};
    const QString t = f.texte.trimmed();
    if (!t.isEmpty()) {
        // Matricule text keeps its case, while name text is upper-cased to match the upper-cased
        // full name. LIKE characters are escaped before the % signs are added for the position,
        // e.g. SeTerminePar with "ba" gives "%BA".
        const QString e = sqltext::escapeLike(f.champ == Matricule ? t : t.toUpper());
        const QString pattern = f.position == CommencePar    ? e + QLatin1Char('%')
                                : f.position == SeTerminePar ? QLatin1Char('%') + e
                                                             : QLatin1Char('%') + e + QLatin1Char('%');
        sql += f.champ == Matricule
                   ? QStringLiteral(" AND P.mat LIKE :filtre")
                   : QStringLiteral(" AND UPPER(TRIM(CONCAT(P.nom, ' ', IF(P.pnom IS NULL, '', P.pnom)))) LIKE :filtre");
        sql += sqltext::LikeEscape;
        binds.insert(QStringLiteral("filtre"), pattern);
    }
    sql += QStringLiteral(" ORDER BY P.nom ASC, P.pnom ASC, P.mat ASC");
    QSqlQuery q = dataModule().execYear(sql, binds);

    TWorksheetWriter &sheet = book.sheet();
    sheet.setName(codeClasse);
    // The whole range is first set to text. In stored mode, column E and columns G:H are then
    // restyled as a date and as numbers.
    sheet.setTextFormat(QStringLiteral("A1:T8000"));
    const bool stockees = valeurs == Valeurs::Stockees;
    if (stockees) {
        // The birth date as a date and the flags as numbers, not text.
        TCellStyle date;
        date.textFormat = false;
        date.numberFormat = QStringLiteral("dd/mm/yyyy");
        sheet.setStyle(QStringLiteral("E1:E8000"), date);
        TCellStyle nombre;
        nombre.textFormat = false;
        sheet.setStyle(QStringLiteral("G1:H8000"), nombre);
    }
    // row is incremented before each write, so the first student lands on row 1 and the final
    // value equals the number of students.
    int row = 0;
    const auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    // "1" gives 1 or "O"; any other value, NULL included, gives 0 or "N".
    const auto drapeau = [&](int i) -> QVariant {
        if (stockees)
            return text(i) == QLatin1String("1") ? 1 : 0;
        return text(i) == QLatin1String("1") ? QStringLiteral("O") : QStringLiteral("N");
    };
    while (q.next()) {
        ++row;
        const QDate dnais = q.value(4).toDate();
        QVariant date;
        // A NULL or invalid birth date leaves the value null. Stored mode writes the day count,
        // e.g. 1 January 1900 gives 2.
        if (dnais.isValid())
            date = stockees ? QVariant(serieExcel(dnais)) : QVariant(dnais.toString(QStringLiteral("dd/MM/yyyy")));
        const QVariantList values{text(0),    text(1), text(2), text(3),  date,     text(5),  drapeau(6),
                                  drapeau(7), text(8), text(9), text(10), text(11), text(12), text(13)};
        // Value index c goes to column c + 1, so the date and the flags at indexes 4, 6 and 7 land
        // in E, G and H. Null or empty values are skipped, leaving those cells blank.
        for (int c = 0; c < values.size(); ++c)
            if (!values.at(c).isNull() && !values.at(c).toString().isEmpty())
                sheet.write(row, c + 1, values.at(c));
    }
    return row;
}

QString cheminClasseur(const QString &dossier, const QString &codeClasse)
{
    // The sanitised name keeps the file inside dossier, and ".xlsx" is appended after sanitising.
    return QDir::toNativeSeparators(QDir(dossier).filePath(nomDeFichier(codeClasse) + QStringLiteral(".xlsx")));
}

QString questionRemplacement(const QString &chemin)
{
    if (!QFileInfo::exists(chemin))
        return {};
    return QStringLiteral("Le fichier ") + chemin + QStringLiteral(" existe déjà.\r\nVoulez-vous le remplacer ?");
}

QString exporterClasse(const QString &codeClasse, const QString &chemin, const Filtre &f, Valeurs valeurs)
{
    TWorkbookWriter book;
    remplirClasseur(book, codeClasse, f, valeurs);
    // A class with no students still gets a workbook whose sheet is named after the class. The
    // returned path is what book.save gives back.
    return book.save(chemin);
}

QString texteResultat(const Resultat &r, const QString &dossier)
{
    // Gives counts only: 3 written and 1 kept produce "3 classeur(s)…" followed by a second line
    // ending in ": 1.".
    QString text = QString::number(r.ecrits.size()) + QStringLiteral(" classeur(s) enregistré(s) dans le répertoire ") +
                   QDir::toNativeSeparators(dossier) + QLatin1Char('.');
    if (!r.laisses.isEmpty())
        text += QStringLiteral("\r\nFichier(s) existant(s) conservé(s) : ") + QString::number(r.laisses.size()) +
                QLatin1Char('.');
    return text;
}

} // namespace exporteleve
