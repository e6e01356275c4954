/*
 * Imports classes from a workbook with a single sheet, in three steps that importer chains. lire
 * reads rows starting at row 2 and stops at the first row with an empty column A. verifier checks
 * every row and throws a warning refusal at the first problem: field lengths, duplicates within
 * the file, database lookups and the options chosen. ecrire then writes each row, creating missing
 * levels and series when asked, and skipping, updating or refusing classes whose code already
 * exists. It counts the outcome in a Resultat and adds one journal line. The dialog maps its three
 * combos to Options and shows texteResultat after success.
 */
#include "school/UnitImportClasse.h"
#include "school/ClasseOps.h"
#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "ui/Sounds.h"
#include "core/UnitJournal.h"
#include "reports/WorkbookReader.h"
#include "ui/ScreenHelpers.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace importclasse {

namespace {
// Suffix appended to refusals caused by an option set to cancel the import.
const QString kAnnulee = QStringLiteral(" Importation annulée.");

// Every refusal in the import is a warning-kind TRefusal; [[noreturn]] lets the checks below read
// as guards.
[[noreturn]] void refuser(const QString &message) { throw TRefusal(message, TRefusal::Kind::Warning); }

// For example, ligne(5) gives "Ligne 5, ".
QString ligne(int row) { return QStringLiteral("Ligne ") + QString::number(row) + QStringLiteral(", "); }

// Lookups on the session's year connection; an invalid QVariant when absent.
QVariant langueId(const QString &code)
{
    return dataModule().scalarYear(QStringLiteral("SELECT id FROM langue WHERE UPPER(code) = UPPER(:code)"),
                                   {{QStringLiteral("code"), code}});
}
QVariant niveauCode(const QString &code)
{
    return dataModule().scalarYear(QStringLiteral("SELECT code FROM niveau WHERE UPPER(code) = UPPER(:code)"),
                                   {{QStringLiteral("code"), code}});
}
QVariant sectionId(const QString &code)
{
    return dataModule().scalarYear(QStringLiteral("SELECT id FROM section WHERE UPPER(code) = UPPER(:code)"),
                                   {{QStringLiteral("code"), code}});
}
QVariant serieNum(const QString &nom)
{
    return dataModule().scalarYear(QStringLiteral("SELECT num FROM series WHERE UPPER(nom) = UPPER(:nom)"),
                                   {{QStringLiteral("nom"), nom}});
}
// An invalid or missing count converts to 0, which reads as absent.
bool existe(const QString &sql, const QVariantMap &binds) { return dataModule().scalarYear(sql, binds).toInt() > 0; }

// For example, row 3 then row 7 gives "... en double dans le fichier", a line break, then "(lignes
// 3 et 7).".
QString doublon(const QString &quoi, int premiere, int courante)
{
    return quoi + QStringLiteral(" est présent en double dans le fichier") + QStringLiteral("\r\n") +
           QStringLiteral("(lignes ") + QString::number(premiere) + QStringLiteral(" et ") + QString::number(courante) +
           QStringLiteral(").");
}
} // namespace

QList<Ligne> lire(const QString &path)
{
    // A path made only of blanks is refused before the file system is checked.
    if (path.trimmed().isEmpty())
        refuser(QStringLiteral("Aucun fichier sélectionné."));
    if (!QFileInfo::exists(path))
        refuser(QStringLiteral("Le fichier sélectionné est introuvable."));
    const std::unique_ptr<TWorkbookReader> wb = TWorkbookReader::open(path);
    // A workbook with more than one sheet, or none, is refused as a whole.
    if (wb->sheetCount() != 1)
        refuser(QStringLiteral("Le classeur ") + path + QStringLiteral(" doit avoir une seule feuille."));
    QList<Ligne> out;
    // Reading starts at row 2, so row 1 is never read.
    for (int row = 2;; ++row) {
        auto text = [&](int col) { return wb->cellText(row, col).trimmed(); };
        Ligne l;
        l.row = row;
        // Codes are uppercased, so "6a" and "6A" count as the same code in the duplicate check.
        l.code = text(1).toUpper();
        // The first empty code ends the read; rows after a gap are never imported.
        if (l.code.isEmpty())
            break;
        l.libelle = text(2);
        // The level, language and section codes are uppercased, while the label, level name, order
        // and series stay as typed.
        l.codeNiveau = text(3).toUpper();
        l.nomNiveau = text(4);
        l.ordreNiveau = text(5);
        l.serie = text(6);
        l.langue = text(7).toUpper();
        l.section = text(8).toUpper();
        out << l;
    }
    return out;
}

// Each hash maps a key to the first row where it appeared, so a duplicate refusal can name both
// rows.
void verifier(const QList<Ligne> &lignes, const Options &o)
{
    QHash<QString, int> codes, libelles, niveauxACreer;
    // Keyed by (section id, order) to catch two new levels given the same place within one
    // section.
    QHash<QPair<int, int>, int> ordres;
    for (const Ligne &l : lignes) {
        const QString L = ligne(l.row);
        if (l.libelle.isEmpty())
            refuser(L + QStringLiteral("colonne B, label de la classe de code ") + l.code + QStringLiteral(" manquant."));
        // Length limits are 15 for the code, 60 for the label, 10 for the level code and 60 for
        // the level name and series.
        if (l.code.size() > 15)
            refuser(L + QStringLiteral("colonne A, le code ") + l.code + QStringLiteral(" dépasse 15 caractères."));
        if (l.libelle.size() > 60)
            refuser(L + QStringLiteral("colonne B, le label de la classe de code ") + l.code +
                    QStringLiteral(" dépasse 60 caractères."));
        if (l.codeNiveau.isEmpty())
            refuser(L + QStringLiteral("colonne C, niveau de la classe de code ") + l.code + QStringLiteral(" manquant."));
        if (l.codeNiveau.size() > 10)
            refuser(L + QStringLiteral("colonne C, le code de niveau ") + l.codeNiveau +
                    QStringLiteral(" dépasse 10 caractères."));
        if (l.nomNiveau.size() > 60)
            refuser(L + QStringLiteral("colonne D, le nom du niveau ") + l.nomNiveau +
                    QStringLiteral(" dépasse 60 caractères."));
        if (l.serie.size() > 60)
            refuser(L + QStringLiteral("colonne F, le nom de série ") + l.serie + QStringLiteral(" dépasse 60 caractères."));
        // The language is always required; the section is needed only when a level has to be
        // created.
        if (l.langue.isEmpty())
            refuser(L + QStringLiteral("colonne G, langue de la classe de code ") + l.code + QStringLiteral(" manquante."));

        if (codes.contains(l.code))
            refuser(doublon(QStringLiteral("Le code ") + l.code, codes.value(l.code), l.row));
        codes.insert(l.code, l.row);
        // Labels are compared uppercased, so "Sixième A" and "SIXIÈME A" collide.
        const QString cleLib = l.libelle.toUpper();
        if (libelles.contains(cleLib))
            refuser(doublon(QStringLiteral("Le label ") + l.libelle, libelles.value(cleLib), l.row));
        libelles.insert(cleLib, l.row);

        if (!langueId(l.langue).isValid())
            refuser(L + QStringLiteral("colonne G, aucune langue avec le code ") + l.langue + QStringLiteral(" (classe ") +
                    l.code + QStringLiteral(")."));

        // When the level is missing, Annuler refuses, Creer validates the new level, and any other
        // choice passes the row here; ecrire skips it later.
        if (!niveauCode(l.codeNiveau).isValid()) {
            if (o.siNiveauAbsent == AbsentAnnuler)
                refuser(L + QStringLiteral("le niveau ") + l.codeNiveau + QStringLiteral(" n'existe pas.") + kAnnulee);
            // A new level code is validated only on its first row. Its later rows skip these
            // checks, and in ecrire they find the level that the first row inserted.
            if (o.siNiveauAbsent == AbsentCreer && !niveauxACreer.contains(l.codeNiveau)) {
                // With no level name given, the code doubles as the name.
                const QString nom = l.nomNiveau.isEmpty() ? l.codeNiveau : l.nomNiveau;
                if (existe(QStringLiteral("SELECT COUNT(*) FROM niveau WHERE UPPER(nom) = UPPER(:nom)"),
                           {{QStringLiteral("nom"), nom}}))
                    refuser(L + QStringLiteral("colonne D, le nom de niveau ") + nom +
                            QStringLiteral(" est déjà utilisé par un autre niveau."));
                const QString suffixe = QStringLiteral(" (classe ") + l.code + QStringLiteral(").");
                if (l.section.isEmpty())
                    refuser(L + QStringLiteral("colonne H, la section est obligatoire pour créer le niveau ") +
                            l.codeNiveau + suffixe);
                const QVariant idSection = sectionId(l.section);
                if (!idSection.isValid())
                    refuser(L + QStringLiteral("colonne H, aucune section avec le code ") + l.section + suffixe);
                if (l.ordreNiveau.isEmpty())
                    refuser(L + QStringLiteral("colonne E, l'ordre est obligatoire pour créer le niveau ") + l.codeNiveau +
                            suffixe);
                bool ok = false;
                const int ordre = l.ordreNiveau.toInt(&ok);
                if (!ok)
                    refuser(L + QStringLiteral("colonne E, l'ordre ") + l.ordreNiveau + QStringLiteral(" du niveau ") +
                            l.codeNiveau + QStringLiteral(" doit être un nombre entier."));
                // Orders are whole numbers from 1; for example, "0" and "2.5" are both refused.
                if (ordre < 1)
                    refuser(L + QStringLiteral("colonne E, l'ordre du niveau ") + l.codeNiveau +
                            QStringLiteral(" doit être supérieur ou égal à 1."));
                // The order must be free in that section in the database, and the next check
                // covers the file.
                if (existe(QStringLiteral("SELECT COUNT(*) FROM niveau WHERE id_section = :s AND ordre = :o"),
                           {{QStringLiteral("s"), idSection}, {QStringLiteral("o"), ordre}}))
                    refuser(L + QStringLiteral("colonne E, l'ordre ") + l.ordreNiveau +
                            QStringLiteral(" est déjà utilisé par un niveau de la section ") + l.section +
                            QStringLiteral("."));
                const QPair<int, int> cle(idSection.toInt(), ordre);
                if (ordres.contains(cle))
                    refuser(L + QStringLiteral("colonne E, l'ordre ") + l.ordreNiveau +
                            QStringLiteral(" est utilisé deux fois pour la section ") + l.section +
                            QStringLiteral(" dans le fichier") + QStringLiteral("\r\n") + QStringLiteral("(lignes ") +
                            QString::number(ordres.value(cle)) + QStringLiteral(" et ") + QString::number(l.row) +
                            QStringLiteral(")."));
                ordres.insert(cle, l.row);
                niveauxACreer.insert(l.codeNiveau, l.row);
            }
        }

        // Only the cancel option is refused here; a missing series with Creer is created in
        // ecrire, and with the other choice the row is skipped there.
        if (!l.serie.isEmpty() && !serieNum(l.serie).isValid() && o.siSerieAbsente == AbsentAnnuler)
            refuser(L + QStringLiteral("la série ") + l.serie + QStringLiteral(" n'existe pas.") + kAnnulee);

        // The class screen refuses to move a class holding students to another level.
        if (o.siCodeExiste == CodeMettreAJour && classeops::changementNiveauBloque(l.code, l.codeNiveau))
            refuser(L + QStringLiteral("classe ") + l.code + QStringLiteral(" : ") + classeops::niveauBloqueText());

        // The row's own code is excluded, so updating a class may keep its current label.
        if (existe(QStringLiteral("SELECT COUNT(*) FROM classe WHERE UPPER(lib) = UPPER(:lib) AND code <> :code"),
                   {{QStringLiteral("lib"), l.libelle}, {QStringLiteral("code"), l.code}}))
            refuser(L + QStringLiteral("le label ") + l.libelle + QStringLiteral(" est déjà utilisé par une autre classe."));
    }
}

// Writes the rows; ecrire assumes lire and verifier have already accepted them.
Resultat ecrire(const QList<Ligne> &lignes, const Options &o, const QString &nomFichier)
{
    // Write rights are checked here too, since ecrire can be called without importer.
    requireWriteRight(QStringLiteral("GESTION_CLASSES"));
    Resultat r;
    r.lus = int(lignes.size());
    // All rows and the journal line run inside a single inTransaction call.
    inTransaction([&] {
        TALDataModule &dm = dataModule();
        for (const Ligne &l : lignes) {
            // Looked up again for each row, so a level inserted by an earlier row of this import
            // is found here.
            QVariant niv = niveauCode(l.codeNiveau);
            // With Annuler verifier has already refused, so this branch counts rows skipped under
            // the ignore choice.
            if (!niv.isValid() && o.siNiveauAbsent != AbsentCreer) {
                ++r.ignorees;
                continue;
            }
            QVariant serie;
            if (!l.serie.isEmpty()) {
                serie = serieNum(l.serie);
                if (!serie.isValid() && o.siSerieAbsente != AbsentCreer) {
                    ++r.ignorees;
                    continue;
                }
            }
            // Exact code match; codes were uppercased by lire.
            const bool existante = existe(QStringLiteral("SELECT COUNT(*) FROM classe WHERE code = :code"),
                                          {{QStringLiteral("code"), l.code}});
            if (existante && o.siCodeExiste == CodeIgnorer) {
                ++r.ignorees;
                continue;
            }
            // verifier never checks this case, so the refusal comes from inside the transaction at
            // the first existing code.
            if (existante && o.siCodeExiste == CodeAnnuler)
                refuser(QStringLiteral("Le code ") + l.code + QStringLiteral(" existe déjà.") + kAnnulee);
            // Checked again under lock: another desk may have placed a student meanwhile.
            if (existante && classeops::changementNiveauBloque(l.code, l.codeNiveau, true))
                refuser(ligne(l.row) + QStringLiteral("classe ") + l.code + QStringLiteral(" : ") +
                        classeops::niveauBloqueText());
            // Levels and series are created only for rows that are written.
            if (!niv.isValid()) {
                // ordre.toInt() was validated by verifier only on the first row of each new level
                // code, which is the row that reaches this insert.
                dm.execYear(QStringLiteral("INSERT INTO niveau (code, nom, ordre, id_section) "
                                           "VALUES(:code, :nom, :ordre, :id_section)"),
                            {{QStringLiteral("code"), l.codeNiveau},
                             {QStringLiteral("nom"), l.nomNiveau.isEmpty() ? l.codeNiveau : l.nomNiveau},
                             {QStringLiteral("ordre"), l.ordreNiveau.toInt()},
                             {QStringLiteral("id_section"), sectionId(l.section)}});
                // The new level is referenced by its code, the same value the lookup returns.
                niv = l.codeNiveau;
            }
            if (!l.serie.isEmpty() && !serie.isValid()) {
                dm.execYear(QStringLiteral("INSERT INTO series (nom) VALUES(:nom)"), {{QStringLiteral("nom"), l.serie}});
                // The series num is read back after the insert so the class row can point to it.
                serie = serieNum(l.serie);
            }
            const QVariantMap binds{{QStringLiteral("code"), l.code},
                                    {QStringLiteral("lib"), l.libelle},
                                    {QStringLiteral("niv"), niv},
                                    {QStringLiteral("id_langue"), langueId(l.langue)},
                                    {QStringLiteral("serie"), serie.isValid() ? serie : QVariant(QMetaType::fromType<int>())}};
            // Each row that gets this far adds 1 to either misesAJour or ajoutees. With the skips
            // above, a completed import has lus = ajoutees + misesAJour + ignorees.
            if (existante) {
                dm.execYear(QStringLiteral("UPDATE classe SET lib = :lib, niv = :niv, id_langue = :id_langue, "
                                           "serie = :serie WHERE code = :code"),
                            binds);
                ++r.misesAJour;
            } else {
                dm.execYear(QStringLiteral("INSERT INTO classe (code, lib, niv, id_langue, serie) "
                                           "VALUES(:code, :lib, :niv, :id_langue, :serie)"),
                            binds);
                ++r.ajoutees;
            }
        }
        // Only the file name, not its full path, goes into the journal, together with the added
        // and updated counts.
        UpdateJournal(session().Login,
                      QStringLiteral("Importation de classes depuis ") + QFileInfo(nomFichier).fileName() +
                          QStringLiteral(": ") + QString::number(r.ajoutees) + QStringLiteral(" ajoutée(s), ") +
                          QString::number(r.misesAJour) + QStringLiteral(" mise(s) à jour"),
                      journal::DomaineElementsDeBase, journal::OperationAjout);
    });
    return r;
}

// The order is rights, read, verify, then the empty check, so an empty file passes verifier and is
// refused only here.
Resultat importer(const QString &path, const Options &options)
{
    requireWriteRight(QStringLiteral("GESTION_CLASSES"));
    const QList<Ligne> lignes = lire(path);
    verifier(lignes, options);
    if (lignes.isEmpty())
        refuser(QStringLiteral("Aucune classe à importer n'a été trouvée dans le fichier."));
    return ecrire(lignes, options, path);
}

// For example, 10 read, 6 added, 3 updated and 1 skipped give four lines under "Importation
// terminée.".
QString texteResultat(const Resultat &r)
{
    return QStringLiteral("Importation terminée.\r\nTotal lu : ") + QString::number(r.lus) + QStringLiteral("\r\n") +
           QStringLiteral("Ajoutée(s) : ") + QString::number(r.ajoutees) + QStringLiteral("\r\n") +
           QStringLiteral("Mise(s) à jour : ") + QString::number(r.misesAJour) + QStringLiteral("\r\n") +
           QStringLiteral("Ignorée(s) : ") + QString::number(r.ignorees);
}

} // namespace importclasse

// ---------------------------------------------------------------- dialog

TImportClasseFromExcel::TImportClasseFromExcel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TImportClasseFromExcel"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Importation des classes"));
    // Builds a combo whose first item is selected.
    auto combo = [this](const QString &name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        c->setCurrentIndex(0);
        return c;
    };
    // Every combo's third item is the cancel choice.
    const QString annuler = QStringLiteral("Annuler l'importation");
    ComboBoxCodeExiste = combo(QStringLiteral("ComboBoxCodeExiste"),
                               {QStringLiteral("Ignorer"), QStringLiteral("Mettre à jour"), annuler});
    ComboBoxNiveauAbsent = combo(QStringLiteral("ComboBoxNiveauAbsent"),
                                 {QStringLiteral("Créer"), QStringLiteral("Ignorer cette classe"), annuler});
    ComboBoxSerieAbsente = combo(QStringLiteral("ComboBoxSerieAbsente"),
                                 {QStringLiteral("Créer"), QStringLiteral("Ignorer cette classe"), annuler});
    EditFichier = screenui::makeEdit(this, QStringLiteral("EditFichier"));
    BitBtnParcourir = screenui::makeButton(this, QStringLiteral("Parcourir"), QStringLiteral("BitBtnParcourir"));
    BitBtnImporter = screenui::makeButton(this, QStringLiteral("&Importer"), QStringLiteral("BitBtnImporter"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Si le code existe déjà :"), ComboBoxCodeExiste);
    form->addRow(QStringLiteral("Si le niveau n'existe pas :"), ComboBoxNiveauAbsent);
    form->addRow(QStringLiteral("Si la série n'existe pas :"), ComboBoxSerieAbsente);
    auto *fichier = new QHBoxLayout;
    fichier->addWidget(EditFichier, 1);
    fichier->addWidget(BitBtnParcourir);
    form->addRow(QStringLiteral("Fichier :"), fichier);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnImporter);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    connect(BitBtnParcourir, &QPushButton::clicked, this, &TImportClasseFromExcel::BitBtnParcourirClick);
    connect(BitBtnImporter, &QPushButton::clicked, this, &TImportClasseFromExcel::BitBtnImporterClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    resize(560, 220);
}

void TImportClasseFromExcel::BitBtnParcourirClick()
{
    EditFichier->setText(prompts().openFileName(QStringLiteral("Importation des classes"), {},
                                                QStringLiteral("Excel 2003 (*.xls);;Excel 2007 (*.xlsx)")));
}

void TImportClasseFromExcel::BitBtnImporterClick()
{
    importclasse::Options o;
    // Combo indices are stored as they are, so the item order must match the Code* and Absent*
    // values used by verifier and ecrire.
    o.siCodeExiste = ComboBoxCodeExiste->currentIndex();
    o.siNiveauAbsent = ComboBoxNiveauAbsent->currentIndex();
    o.siSerieAbsente = ComboBoxSerieAbsente->currentIndex();
    importclasse::Resultat r;
    // Refusals are shown as such; any failure (a huge file included) is rolled
    // back and shown, never left to end the application.
    if (screenui::run([&] { r = importclasse::importer(EditFichier->text(), o); },
                      QStringLiteral("Une erreur est survenue. Opération annulée.\r\n")) != screenui::Outcome::Done)
        return;
    // Reached only on Outcome::Done. The file path is cleared after success and kept after a
    // failure.
    playSuccessSound();
    prompts().information(importclasse::texteResultat(r));
    EditFichier->clear();
}
