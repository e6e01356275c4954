/*
 * Searches for duplicate students and lets the user act on them. `reload` runs
 * `doublons::chercherDoublons` with the chosen criterion and text, keeps the rows in `m_rows` and
 * shows them in a multi-select grid. The grid, the deletion and the printout all read those same
 * rows. A context menu modifies the current student through `TModifElv` or deletes the selected
 * ones through `supprimerElevesChoisis`, and reloads afterwards. `TFormImprimeListeDoublons` turns
 * the rows into an A4 report and previews it.
 */
#include "students/UnitRechercheDesDoublons.h"

#include "core/ALDataModuleU.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "reports/ReportHeader.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "students/Doublons.h"
#include "students/EleveCascade.h"
#include "students/UnitModifEleve.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// Builds a numbered A4 report whose columns are placed by `rapport::placer` from the widths listed
// here.
TReportDocument TFormImprimeListeDoublons::build(const screenui::TGridRows &rows, const QString &annee)
{
    TReport report(QStringLiteral("ListeDoublons"));
    rapport::pageA4(report);
    const double w = report.contentWidth();
    rapport::bandeTitre(report, QStringLiteral("Liste des doublons"), w);
    const QList<rapport::Colonne> cols{{QStringLiteral("Numero"), QStringLiteral("N°"), 9},
                                       {QStringLiteral("Matricule"), QStringLiteral("Mat."), 22},
                                       {QStringLiteral("Nom"), QStringLiteral("Nom(s) et Prénom(s)"), 0},
                                       {QStringLiteral("DateNaissance"), QStringLiteral("Né(e) le"), 20},
                                       {QStringLiteral("LieuNaissance"), QStringLiteral("A"), 30},
                                       {QStringLiteral("Sexe"), QStringLiteral("Sexe"), 10},
                                       {QStringLiteral("Classe"), QStringLiteral("Classe"), 16},
                                       {QStringLiteral("EnRegle"), QStringLiteral("En règle"), 15}};
    QList<double> x, l;
    rapport::placer(cols, w, x, l);
    rapport::entetes(report, cols, x, l);
    // Parallel to `cols`; slot 0 is empty because the number column is an expression, not a field.
    const QStringList champs{QString(), QStringLiteral("mat"), QStringLiteral("nomp"), QStringLiteral("dnais"),
                             QStringLiteral("lnais"), QStringLiteral("sexe"), QStringLiteral("classe"),
                             QStringLiteral("en_regle")};
    TReportBand *detail = report.addBand(TBandKind::Detail, 6, QStringLiteral("DetailBand"));
    const QFont normal = reportFont(8);
    for (int i = 0; i < cols.size(); ++i) {
        const QRectF r(x.at(i), 0, l.at(i), 6);
        // Column 0 shows the record number from the report context. The others are bound to their
        // field, and column 3 (birth date) is formatted as dd/MM/yyyy.
        TReportElement *e =
            i == 0 ? detail->addExpression(QStringLiteral("QRExprNumero"),
                                           [](const TReportContext &c) { return QVariant(c.recordNo); }, r, {}, normal,
                                           Qt::AlignCenter)
                   : detail->addField(QStringLiteral("QRDBText") + cols.at(i).nom, champs.at(i), r,
                                      i == 3 ? QStringLiteral("dd/MM/yyyy") : QString(), normal);
        e->setBorders(TReportElement::AllBorders);
        // Only the name and birthplace columns wrap.
        e->setWordWrap(i == 2 || i == 4);
    }
    addStandardPageFooter(report, w);
    TReportData data(QStringList{QStringLiteral("mat"), QStringLiteral("nomp"), QStringLiteral("dnais"),
                                 QStringLiteral("lnais"), QStringLiteral("sexe"), QStringLiteral("classe"),
                                 QStringLiteral("en_regle")});
    // Each grid row is mapped through the `doublons` column constants onto the report fields,
    // keeping the grid order.
    for (const QVariantList &r : rows)
        data.addRow({{QStringLiteral("mat"), r.value(doublons::ColMat)},
                     {QStringLiteral("nomp"), r.value(doublons::ColNom)},
                     {QStringLiteral("dnais"), r.value(doublons::ColDateNaissance)},
                     {QStringLiteral("lnais"), r.value(doublons::ColLieuNaissance)},
                     {QStringLiteral("sexe"), r.value(doublons::ColSexe)},
                     {QStringLiteral("classe"), r.value(doublons::ColClasse)},
                     {QStringLiteral("en_regle"), r.value(doublons::ColEnRegle)}});
    report.setData(data);
    initReportHeader(report, annee);
    return report.build();
}

void TFormImprimeListeDoublons::preview(const screenui::TGridRows &rows)
{
    screenui::attempt([&] { previewReport(build(rows, session().Annee), QStringLiteral("Liste des doublons")); });
}

// Returns false only when the list is empty or the user declines. Once deletion has been attempted
// it returns true, even if some students were refused or an error was shown, so the caller
// reloads.
bool supprimerElevesChoisis(const QStringList &matricules)
{
    if (matricules.isEmpty() || !prompts().question(doublons::confirmationText()))
        return false;
    try {
        const TDeleteElevesResult result = deleteListEleves(session().Login, matricules);
        if (result.refus.isEmpty()) {
            playSuccessSound();
        } else {
            playFailureSound();
            prompts().warning(result.refusText());
        }
    } catch (const TRefusal &r) {
        screenui::showRefusal(r);
    } catch (const TAppException &e) {
        // The text already says the deletion was cancelled (or that its outcome must be checked).
        if (TALDataModule *dm = TALDataModule::instance())
            dm->CloseAllDataSet();
        playFailureSound();
        prompts().error(e.message());
    } catch (const std::exception &e) {
        screenui::showFailure(e);
    }
    return true;
}

TRechercheDesDoublons::TRechercheDesDoublons(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRechercheDesDoublons"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Recherche des doublons"));

    m_par = new QComboBox(this);
    m_par->setObjectName(QStringLiteral("ComboBoxRechercherPar"));
    m_par->addItems({QStringLiteral("Matricule"), QStringLiteral("Noms et prénoms")});
    // Searches by names and surnames by default.
    m_par->setCurrentIndex(1);
    m_recherche = screenui::makeEdit(this, QStringLiteral("EditRecherche"), 100);
    m_grid = screenui::makeGridView(this, QStringLiteral("StringGridDoublons"), doublons::entetes());
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnWidth(doublons::ColNom, 280);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenuDoublons"));
    m_modifier = m_menu->addAction(QStringLiteral("&Modifier"));
    m_modifier->setObjectName(QStringLiteral("MenuModifier"));
    m_supprimer = m_menu->addAction(QStringLiteral("&Supprimer"));
    m_supprimer->setObjectName(QStringLiteral("MenuSupprimer"));
    // Menu entries follow the session's rights; the handlers check the same rights again before
    // acting.
    m_modifier->setEnabled(writeAllowed(QStringLiteral("ELEVE_MODIFICATION")));
    m_supprimer->setEnabled(writeAllowed(QStringLiteral("ELEVE_SUPPRESSION")));

    auto *imprimer = screenui::makeButton(this, QStringLiteral("Imprimer"), QStringLiteral("BitBtnImprimer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Rechercher par :"), this));
    top->addWidget(m_par);
    top->addWidget(m_recherche, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imprimer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(980, 600);

    connect(m_par, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    // Each keystroke runs a new search immediately.
    connect(m_recherche, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(m_modifier, &QAction::triggered, this, [this] { MenuModifierClick(); });
    connect(m_supprimer, &QAction::triggered, this, [this] { MenuSupprimerClick(); });
    connect(imprimer, &QPushButton::clicked, this, [this] { BitBtnImprimerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    reload();
}

void TRechercheDesDoublons::open(QWidget *parent)
{
    auto *form = new TRechercheDesDoublons(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

bool TRechercheDesDoublons::writeAllowed(const QString &droit) const
{
    return session().CanEditArchive && session().hasRight(droit);
}

void TRechercheDesDoublons::reload()
{
    doublons::TRecherche r;
    // Index 0 searches by matricule.
    r.parMatricule = m_par->currentIndex() == 0;
    r.texte = m_recherche->text();
    // If the search throws, `m_rows` keeps its earlier rows and the grid is refilled with them.
    screenui::attempt([&] { m_rows = doublons::chercherDoublons(r); });
    screenui::fillGrid(m_grid, m_rows);
}

QList<int> TRechercheDesDoublons::selectedRows() const
{
    QList<int> out;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        out << i.row();
    // Sorted ascending whatever order the rows were selected in.
    std::sort(out.begin(), out.end());
    return out;
}

void TRechercheDesDoublons::MenuModifierClick()
{
    if (!writeAllowed(QStringLiteral("ELEVE_MODIFICATION")))
        return;
    // Only the current row is used, even when several are selected.
    const int row = screenui::selectedRow(m_grid);
    const QString mat = row < 0 ? QString() : screenui::cell(m_grid, row, doublons::ColMat).toString();
    if (mat.trimmed().isEmpty()) {
        playFailureSound();
        prompts().error(doublons::ligneVideText());
        return;
    }
    TModifElv::open(this, mat);
    // Reloads once `TModifElv::open` returns, to show any change to the record.
    reload();
}

void TRechercheDesDoublons::MenuSupprimerClick()
{
    if (!writeAllowed(QStringLiteral("ELEVE_SUPPRESSION")))
        return;
    // Row numbers are resolved against `m_rows`; `reload` fills both the rows and the grid from
    // the same list, so they stay aligned.
    const QStringList mats = doublons::matriculesDesLignes(m_rows, selectedRows());
    if (mats.isEmpty()) {
        playFailureSound();
        prompts().error(doublons::ligneVideText());
        return;
    }
    // Reloads only when a deletion was actually attempted.
    if (!supprimerElevesChoisis(mats))
        return;
    reload();
}

// Prints the rows of the last search, which may be empty.
void TRechercheDesDoublons::BitBtnImprimerClick() { TFormImprimeListeDoublons::preview(m_rows); }
