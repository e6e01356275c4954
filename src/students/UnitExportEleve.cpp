/*
 * Exports the students of one or more classes to files in a chosen directory. Classes are searched
 * by code, label or level, and any change of criterion, text or level reruns chercherClasses
 * through reload() to refill the grid. Export gathers the chosen codes, asks for a directory,
 * reads the student filter and hands everything to exporter(). exporter() handles one class at a
 * time and sorts each file into written or left alone, and texteResultat turns that into the
 * closing message.
 */
#include "students/UnitExportEleve.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/SchoolUi.h"
#include "school/UniteCNiveau.h"
#include "students/ExportEleve.h"
#include "ui/ComboLoader.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TExportEleve::TExportEleve(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TExportEleve"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Sélectionner une classe"));
    auto combo = [this](const QString &name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        return c;
    };
    ComboBoxCritere = combo(QStringLiteral("ComboBoxCritere"),
                            {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Niveau")});
    // The search starts on the label criterion.
    ComboBoxCritere->setCurrentIndex(exporteleve::CritereLibelle);
    EditRecherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"));
    ComboBoxNiveau = new QComboBox(this);
    ComboBoxNiveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    // Hidden until the level criterion is chosen; it then takes the place of the text field.
    ComboBoxNiveau->setVisible(false);
    DBGridClasses = screenui::makeGrid(this, QStringLiteral("DBGridClasses"),
                                       {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Niveau")});
    // Several classes can be selected and exported in one go.
    DBGridClasses->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EditFiltre = screenui::makeEdit(this, QStringLiteral("EditFiltre"));
    ComboBoxPosition = combo(QStringLiteral("ComboBoxPosition"), {QStringLiteral("Contient"), QStringLiteral("Commence par"),
                                                                  QStringLiteral("Se termine par")});
    ComboBoxChamp = combo(QStringLiteral("ComboBoxChamp"), {QStringLiteral("Noms et Prénoms"), QStringLiteral("Matricule")});
    BitBtnExporter = screenui::makeButton(this, QStringLiteral("Exporter"), QStringLiteral("BitBtnExporter"));
    BitBtnFermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));

    auto *recherche = new QHBoxLayout;
    recherche->addWidget(new QLabel(QStringLiteral("Critère de recherche"), this));
    recherche->addWidget(ComboBoxCritere);
    recherche->addWidget(EditRecherche, 1);
    recherche->addWidget(ComboBoxNiveau, 1);
    auto *filtre = new QHBoxLayout;
    filtre->addWidget(new QLabel(QStringLiteral("Filtre :"), this));
    filtre->addWidget(EditFiltre, 1);
    filtre->addWidget(ComboBoxPosition);
    filtre->addWidget(ComboBoxChamp);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnExporter);
    buttons->addWidget(BitBtnFermer);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(recherche);
    lay->addWidget(DBGridClasses, 1);
    lay->addLayout(filtre);
    lay->addLayout(buttons);

    connect(ComboBoxCritere, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool niveau = index == exporteleve::CritereNiveau;
        EditRecherche->setVisible(!niveau);
        ComboBoxNiveau->setVisible(niveau);
        // Levels are loaded only the first time the level criterion is chosen; later switches
        // reuse the filled combo.
        if (niveau && ComboBoxNiveau->count() == 0)
            screenui::attempt([this] {
                choosers::LoadComboboxNiveau(ComboBoxNiveau, session().Annee, -1, false);
                // The chooser shows the levels' codes.
                for (int i = 0; i < ComboBoxNiveau->count(); ++i)
                    if (const TCNiveau *n = combo::objectAt<TCNiveau>(ComboBoxNiveau, i))
                        ComboBoxNiveau->setItemText(i, n->GetCode());
            });
        // The grid is reloaded on every criterion change, including a switch back to a text
        // criterion.
        reload();
    });
    connect(EditRecherche, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(ComboBoxNiveau, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(BitBtnExporter, &QPushButton::clicked, this, &TExportEleve::BitBtnExporterClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::close);
    // The first fill uses the label criterion with an empty search text.
    reload();
    resize(640, 480);
}

void TExportEleve::open(QWidget *parent)
{
    auto *form = new TExportEleve(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TExportEleve::reload()
{
    const int critere = ComboBoxCritere->currentIndex();
    QString texte = EditRecherche->text();
    // Under the level criterion the search text is the selected level's code, or an empty string
    // if no level is selected.
    if (critere == exporteleve::CritereNiveau) {
        const TCNiveau *n = combo::current<TCNiveau>(ComboBoxNiveau);
        texte = n ? n->GetCode() : QString();
    }
    screenui::attempt([&] {
        screenui::TGridRows rows;
        for (const exporteleve::Classe &c : exporteleve::chercherClasses(critere, texte))
            rows.append({c.code, c.libelle, c.niveau});
        screenui::fillGrid(DBGridClasses, rows);
    });
}

// Codes come from column 0 of the fully selected rows. If none is selected but the grid has a
// current row, that row's code alone is returned. For example, two selected rows give two codes,
// while no selection with the cursor on row 3 gives row 3's code.
QStringList TExportEleve::classesChoisies() const
{
    QStringList codes;
    const QModelIndexList rows = DBGridClasses->selectionModel()->selectedRows();
    for (const QModelIndex &i : rows)
        codes << screenui::cell(DBGridClasses, i.row(), 0).toString();
    if (codes.isEmpty() && screenui::selectedRow(DBGridClasses) >= 0)
        codes << screenui::cell(DBGridClasses, screenui::selectedRow(DBGridClasses), 0).toString();
    return codes;
}

void TExportEleve::BitBtnExporterClick()
{
    const QStringList codes = classesChoisies();
    // An empty grid or no chosen class stops the export before any directory is asked for.
    if (DBGridClasses->rowCount() == 0 || codes.isEmpty()) {
        playFailureSound();
        prompts().warning(QStringLiteral("Vous devez selectionner au moins une classe."));
        return;
    }
    const QString dossier = prompts().existingDirectory(QStringLiteral("Exporter vers le répertoire"));
    // A blank answer ends without a message; a path that is not a directory is reported as an
    // error.
    if (dossier.trimmed().isEmpty())
        return;
    if (!QFileInfo(dossier).isDir()) {
        playFailureSound();
        prompts().error(QStringLiteral("Impossible d'ouvrir le repertoire"));
        return;
    }
    exporteleve::Filtre f;
    // The position and field are passed as combo indexes, so the order of the items in those
    // combos matters.
    f.texte = EditFiltre->text();
    f.position = ComboBoxPosition->currentIndex();
    f.champ = ComboBoxChamp->currentIndex();
    // With no class selected the current one alone goes out with its stored values.
    const exporteleve::Valeurs valeurs = DBGridClasses->selectionModel()->selectedRows().isEmpty()
                                             ? exporteleve::Valeurs::Stockees
                                             : exporteleve::Valeurs::Texte;
    exporteleve::Resultat r;
    // Only a Done outcome leads to the success sound and the summary; any other outcome returns
    // here.
    if (screenui::run([&] { r = exporteleve::exporter(codes, dossier, f, valeurs); },
                      QStringLiteral("Une erreur est survenue :\r\n")) != screenui::Outcome::Done)
        return;
    playSuccessSound();
    prompts().information(exporteleve::texteResultat(r, dossier));
}

namespace exporteleve {

// Walks the codes in the given order. When questionRemplacement returns a question for the target
// path and the user answers no, the path goes to laisses and that class is skipped. Otherwise
// whatever exporterClasse returns is appended to ecrits. An empty code list gives an empty
// Resultat.
Resultat exporter(const QStringList &codesClasse, const QString &dossier, const Filtre &f, Valeurs valeurs)
{
    Resultat r;
    for (const QString &code : codesClasse) {
        const QString path = cheminClasseur(dossier, code);
        const QString question = questionRemplacement(path);
        if (!question.isEmpty() && !prompts().question(question)) {
            r.laisses << path;
            continue;
        }
        r.ecrits << exporterClasse(code, path, f, valeurs);
    }
    return r;
}

} // namespace exporteleve
