/*
 * Imports one class's students from a spreadsheet chosen by the user, with two yes/no options read
 * from combos. A click on Importer runs two guarded stages, opening the workbook and then
 * importing it, with an optional confirmation between them when a sheet belongs to another class.
 * The importeleve::importer overloads do the checking, ask one question per same-name row, and
 * write only the rows not declined. The dialog keeps no import state between clicks: each click
 * rebuilds the options from the combos.
 */
#include "students/UnitImportEleve.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/SchoolUi.h"
#include "school/UniteCClasse.h"
#include "students/ImportEleve.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TImportEleveFromExcel::TImportEleveFromExcel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TImportEleveFromExcel"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Importation de la liste des élèves"));
    EditFichier = screenui::makeEdit(this, QStringLiteral("EditFichier"));
    BitBtnParcourir = screenui::makeButton(this, QStringLiteral("Parcourir"), QStringLiteral("BitBtnParcourir"));
    ComboBoxClasse = new QComboBox(this);
    ComboBoxClasse->setObjectName(QStringLiteral("ComboBoxClasse"));
    // Each yes/no combo lists "Oui" at index 0 and starts there, so BitBtnImporterClick reads
    // index 0 as true.
    auto ouiNon = [this](const QString &name) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems({QStringLiteral("Oui"), QStringLiteral("Non")});
        c->setCurrentIndex(0);
        return c;
    };
    ComboBoxAvecMatricule = ouiNon(QStringLiteral("ComboBoxAvecMatricule"));
    ComboBoxIgnorerDoublons = ouiNon(QStringLiteral("ComboBoxIgnorerDoublons"));
    BitBtnImporter = screenui::makeButton(this, QStringLiteral("Importer"), QStringLiteral("BitBtnImporter"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));

    auto *fichier = new QHBoxLayout;
    fichier->addWidget(EditFichier, 1);
    fichier->addWidget(BitBtnParcourir);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nom du fichier :"), fichier);
    form->addRow(QStringLiteral("Classe :"), ComboBoxClasse);
    form->addRow(QStringLiteral("Elèves avec matricule"), ComboBoxAvecMatricule);
    form->addRow(QStringLiteral("Ignorer les doublons"), ComboBoxIgnorerDoublons);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnImporter);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    connect(BitBtnParcourir, &QPushButton::clicked, this, &TImportEleveFromExcel::BitBtnParcourirClick);
    connect(BitBtnImporter, &QPushButton::clicked, this, &TImportEleveFromExcel::BitBtnImporterClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);

    screenui::attempt([this] { choosers::LoadComboboxClasse(ComboBoxClasse, session().Annee, QString(), false); });
    // Importing needs both archive editing and the ELEVE_AJOUT right; the other controls stay
    // usable either way.
    BitBtnImporter->setEnabled(session().CanEditArchive && session().hasRight(QStringLiteral("ELEVE_AJOUT")));
    resize(560, 220);
}

void TImportEleveFromExcel::open(QWidget *parent)
{
    auto *form = new TImportEleveFromExcel(parent);
    // The form frees itself when closed, so open() keeps no pointer to it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TImportEleveFromExcel::BitBtnParcourirClick()
{
    EditFichier->setText(prompts().openFileName(QStringLiteral("Importation de la liste des élèves"), {},
                                                QStringLiteral("Excel 2003 (*.xls);;Excel 2007 (*.xlsx)")));
}

void TImportEleveFromExcel::BitBtnImporterClick()
{
    // With no class chosen, classe is null and an empty code is passed to both stages.
    const TCClasse *classe = combo::current<TCClasse>(ComboBoxClasse);
    importeleve::Options o;
    o.avecMatricule = ComboBoxAvecMatricule->currentIndex() == 0;
    o.ignorerDoublons = ComboBoxIgnorerDoublons->currentIndex() == 0;
    const QString code = classe ? classe->GetCode() : QString();
    const QString erreur = QStringLiteral("Une erreur est survenue. Opération annulée.\r\n");
    importeleve::Classeur classeur;
    // Any outcome other than Done ends the click here, so nothing is written when the workbook
    // cannot be opened.
    if (screenui::run([&] { classeur = importeleve::ouvrir(EditFichier->text(), code, o); }, erreur) !=
        screenui::Outcome::Done)
        return;
    // A sheet named after another class: the user says where its students go.
    const QString question = importeleve::questionFeuille(classeur, code);
    // A non-empty question means a sheet is named after another class; declining cancels before
    // any row is written, and accepting sets autreFeuilleAcceptee for the writing stage.
    if (!question.isEmpty()) {
        if (!prompts().question(question))
            return;
        o.autreFeuilleAcceptee = true;
    }
    importeleve::Resultat r;
    if (screenui::run([&] { r = importeleve::importer(classeur, code, o); }, erreur) != screenui::Outcome::Done)
        return;
    // The success sound and the summary come only after the second stage reports Done.
    playSuccessSound();
    prompts().information(importeleve::texteResultat(r));
}

namespace importeleve {

Resultat importer(const Classeur &classeur, const QString &codeClasse, const Options &o)
{
    Verification v = verifierClasseur(classeur, codeClasse, o);
    for (const QuestionDoublon &q : v.questions)
        if (!prompts().question(q.texte))
            v.lignes[q.ligne].ignoree = true;
    return ecrire(v.lignes, codeClasse, o, classeur.fichier);
}

Resultat importer(const QString &path, const QString &codeClasse, const Options &o)
{
    // The same options serve both stages, so autreFeuilleAcceptee is set only if the caller set it
    // in o.
    return importer(ouvrir(path, codeClasse, o), codeClasse, o);
}

} // namespace importeleve
