/*
 * Fills combo boxes with a school year's reference entities and opens the printed overviews of
 * classes and levels. Each public loader follows the same path. It checks the box with
 * combo::requireBox and fetches the entity list. It then hands the list to remplirChoix with a
 * text function, a selection rule and an optional leading item. remplirChoix frees the box's old
 * items and moves each entity into a new item, so the box owns them until the next combo::freeAll.
 * Because the list is read before remplirChoix clears the box, a refused read leaves the old items
 * in place. LoadComboboxFonctionPersonnel and LoadComboboxEnseignant clear the box before reading
 * instead.
 */
#include "school/SchoolUi.h"

#include "core/Session.h"
#include "reports/ReportOutput.h"
#include "school/UnitListeClasses.h"
#include "school/UniteCClasse.h"
#include "school/UniteCExamen.h"
#include "school/UniteCLangue.h"
#include "school/UniteCMotifReduction.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCPersonnel.h"
#include "school/UniteCSalle.h"
#include "school/UniteCSection.h"
#include "school/UniteCSerie.h"
#include "ui/ComboLoader.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"

#include <QComboBox>
#include <functional>
#include <vector>

namespace {

// Shared by both openers: a declined confirmation ends here, otherwise the report for
// session().Annee is built and previewed.
void ouvrirListe(const QString &titre, TReportDocument (*build)(const QString &))
{
    if (!prompts().question(QStringLiteral("Confirmez-vous l'opération?")))
        return;
    // The build call sits inside the lambda, so a failure while building the report reaches
    // screenui::attempt as well as one from previewReport.
    screenui::attempt([&] { previewReport(build(session().Annee), titre); });
}

} // namespace

// The parent widget is not used; only the title and the builder differ between the two openers.
void openListeClasses(QWidget *) { ouvrirListe(QStringLiteral("Liste des classes"), &buildListeClasses); }

void openListeNiveaux(QWidget *) { ouvrirListe(QStringLiteral("Liste des niveaux"), &buildListeNiveaux); }

namespace choosers {

namespace {

// Replaces the box's items: `premier` first when given, then one item per
// entity showing texte(entity); the box owns them all.
template <class T>
void remplirChoix(QComboBox *box, std::vector<std::unique_ptr<T>> lignes,
                  const std::function<QString(const T &)> &texte, combo::Selection selection,
                  std::unique_ptr<T> premier = nullptr, const QString &textePremier = {})
{
    // Old items and the entities they own are released first, so reloading a box never keeps stale
    // entries.
    combo::freeAll(box);
    // A null premier means no leading item, and textePremier is then ignored.
    if (premier)
        combo::addItem(box, textePremier, std::move(premier));
    for (auto &l : lignes) {
        // The text is taken before the move on the next line, because l is moved-from once addItem
        // has it. Reading both in one call would leave the order of evaluation open.
        const QString t = texte(*l);
        combo::addItem(box, t, std::move(l));
    }
    // Whether an item ends up selected depends only on the caller's selection value, not on
    // whether a leading item was added.
    combo::endLoad(box, selection);
}

// Adapters that let a plain getter be passed where remplirChoix expects a std::function.
template <class T>
QString nomDe(const T &e)
{
    return e.GetNom();
}
template <class T>
QString libelleDe(const T &e)
{
    return e.GetLibelle();
}

// Builds the leading "all classes" entity only when asked; otherwise it returns null so
// remplirChoix adds no leading item.
std::unique_ptr<TCClasse> toutesLesClasses(bool withAllOption)
{
    if (!withAllOption)
        return nullptr;
    auto tous = std::make_unique<TCClasse>(0, QStringLiteral("Toute les classes"), QStringLiteral("Toute les classes"), -1.0);
    // Effectif -1 is set on the leading entity only; real classes come from
    // TCClasse::ListeClasses*.
    tous->SetEffectif(-1);
    return tous;
}

// Common path for every class loader, always with the first item selected. With avecCode, code
// "6A" and label "Sixième A" show as "[6A] - Sixième A"; otherwise only the label is shown.
void remplirClasses(QComboBox *box, TCClasse::TListe lignes, bool withAllOption, bool avecCode = false)
{
    remplirChoix<TCClasse>(
        box, std::move(lignes),
        [avecCode](const TCClasse &c) {
            return avecCode ? QStringLiteral("[") + c.GetCode() + QStringLiteral("] - ") + c.GetLibelle() : c.GetLibelle();
        },
        combo::Selection::First, toutesLesClasses(withAllOption), QStringLiteral("Toute les classes"));
}

} // namespace

void LoadComboboxLangue(QComboBox *combobox, const QString &annee)
{
    combo::requireBox(combobox);
    // No leading item and Selection::None, so the box is left with nothing chosen after loading.
    remplirChoix<TCLangue>(combobox, TCLangue::ListeLangues(annee), libelleDe<TCLangue>, combo::Selection::None);
}

void LoadComboboxSection(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    // The only loader that passes NullBoxTextNoStop to requireBox.
    combo::requireBox(combobox, combo::NullBoxTextNoStop);
    // Read into a local before remplirChoix clears the box, so a refused read keeps the previous
    // items.
    auto lignes = TCSection::ListeSections(annee);
    // The leading section has id 0 and a null last argument; real sections come only from
    // ListeSections.
    remplirChoix<TCSection>(combobox, std::move(lignes), libelleDe<TCSection>, combo::Selection::None,
                            withAllOption ? std::make_unique<TCSection>(0, QStringLiteral("Toutes"),
                                                                        QStringLiteral("Toutes les sections"), nullptr)
                                          : nullptr,
                            QStringLiteral("Toutes les sections"));
}

void LoadComboboxExamen(QComboBox *combobox, const QString &annee)
{
    combo::requireBox(combobox);
    remplirChoix<TCExamen>(combobox, TCExamen::ListeExamens(annee), nomDe<TCExamen>, combo::Selection::None);
}

void LoadComboboxSalle(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    combo::requireBox(combobox);
    auto lignes = TCSalle::ListeSalles(annee);
    // The selection rule follows the option: with the leading room the first item is selected, and
    // without it nothing is selected.
    remplirChoix<TCSalle>(combobox, std::move(lignes), nomDe<TCSalle>,
                          withAllOption ? combo::Selection::First : combo::Selection::None,
                          withAllOption ? std::make_unique<TCSalle>(-1, QStringLiteral("(Toute les Salles)"), QString(), 0)
                                        : nullptr,
                          QStringLiteral("(Toute les Salles)"));
}

void LoadComboboxBanque(QComboBox *combobox, const QString &annee, bool withAllOption, TCBanque::Etat etat)
{
    combo::requireBox(combobox);
    // etat is passed straight to ListeBanques, so the filter applies to the listed banks and never
    // to the leading item.
    auto lignes = TCBanque::ListeBanques(annee, etat);
    remplirChoix<TCBanque>(combobox, std::move(lignes), nomDe<TCBanque>, combo::Selection::First,
                           withAllOption ? std::make_unique<TCBanque>(-1, QStringLiteral("Toutes les banques")) : nullptr,
                           QStringLiteral("Toutes les banques"));
}

void LoadComboboxMotifReduction(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    combo::requireBox(combobox);
    auto lignes = TCMotifReduction::ListeMotifs(annee);
    remplirChoix<TCMotifReduction>(
        combobox, std::move(lignes), [](const TCMotifReduction &m) { return m.GetMotif(); }, combo::Selection::First,
        withAllOption ? std::make_unique<TCMotifReduction>(-1, QStringLiteral("Tout"), QStringLiteral("Tout"), -1,
                                                           QDateTime(), false)
                      : nullptr,
        QStringLiteral("Tout"));
}

void LoadComboboxNiveau(QComboBox *combobox, const QString &annee, int idSection, bool withAllOption)
{
    combo::requireBox(combobox);
    // idSection goes to ListeNiveaux unchanged; the header documents -1 as all sections.
    auto lignes = TCNiveau::ListeNiveaux(annee, idSection);
    remplirChoix<TCNiveau>(combobox, std::move(lignes), nomDe<TCNiveau>, combo::Selection::First,
                           withAllOption ? std::make_unique<TCNiveau>(QString(), QStringLiteral("Tous les niveaux"), 0)
                                         : nullptr,
                           QStringLiteral("Tous les niveaux"));
}

void LoadComboNiveauBySection(QComboBox *combobox, const QString &annee, int idSection)
{
    combo::requireBox(combobox);
    // No leading item is offered here, and the first level is selected.
    remplirChoix<TCNiveau>(combobox, TCNiveau::ListeNiveauxBySection(annee, idSection), nomDe<TCNiveau>,
                           combo::Selection::First);
}

void LoadComboboxClasse(QComboBox *combobox, const QString &annee, const QString &codeNiveau, bool withAllOption)
{
    combo::requireBox(combobox);
    // Level-only filter; the overload below also takes idSection.
    remplirClasses(combobox, TCClasse::ListeClasses(annee, codeNiveau), withAllOption);
}

void LoadComboboxClasse(QComboBox *combobox, const QString &annee, const QString &codeNiveau, int idSection,
                        bool withAllOption)
{
    combo::requireBox(combobox);
    remplirClasses(combobox, TCClasse::ListeClasses(annee, codeNiveau, idSection), withAllOption);
}

void LoadComboboxClasseByListeOrdreNiveauIdSection(QComboBox *combobox, const QString &annee,
                                                   const QString &ordreDesNiveau, int idSection, bool withAllOption)
{
    combo::requireBox(combobox);
    // The only class loader that passes avecCode, so its items read "[code] - label".
    remplirClasses(combobox, TCClasse::ListeClassesByListeOrdreNiveauIdSection(annee, ordreDesNiveau, idSection),
                   withAllOption, true);
}

void LoadComboboxClasseByProfTitutalire(QComboBox *combobox, const QString &annee, const QString &codeNiveau,
                                        const QString &matProfTitulaire, bool withAllOption)
{
    combo::requireBox(combobox);
    // Classes filtered by the head teacher's identifier matProfTitulaire.
    remplirClasses(combobox, TCClasse::ListeClassesByProfTitutalire(annee, codeNiveau, matProfTitulaire),
                   withAllOption);
}

void LoadComboboxClasseByEnseignant(QComboBox *combobox, const QString &annee, const QString &codeNiveau,
                                    const QString &matEnseignant, bool withAllOption)
{
    combo::requireBox(combobox);
    // Classes filtered by the teaching identifier matEnseignant.
    remplirClasses(combobox, TCClasse::ListeClassesByEnseignant(annee, codeNiveau, matEnseignant), withAllOption);
}

void LoadComboboxClasseByIdSalle(QComboBox *combobox, const QString &annee, const QString &codeNiveau, int idSalle,
                                 bool withAllOption)
{
    combo::requireBox(combobox);
    // Classes filtered by the room idSalle.
    remplirClasses(combobox, TCClasse::ListeClassesByIdSalle(annee, codeNiveau, idSalle), withAllOption);
}

void LoadComboboxSerie(QComboBox *combobox, const QString &annee)
{
    combo::requireBox(combobox);
    // All four Serie overloads leave nothing selected; they differ only in which list they read.
    remplirChoix<TCSerie>(combobox, TCSerie::ListeSeries(annee), nomDe<TCSerie>, combo::Selection::None);
}

void LoadComboboxSerie(QComboBox *combobox, const QString &annee, const QString &codeNiveau)
{
    combo::requireBox(combobox);
    remplirChoix<TCSerie>(combobox, TCSerie::ListeSeriesDuNiveau(annee, codeNiveau), nomDe<TCSerie>,
                          combo::Selection::None);
}

void LoadComboboxSerie(QComboBox *combobox, const QString &annee, int idExamen)
{
    combo::requireBox(combobox);
    remplirChoix<TCSerie>(combobox, TCSerie::ListeSeriesDeLExamen(annee, idExamen), nomDe<TCSerie>,
                          combo::Selection::None);
}

// A string literal would convert to bool and land in this overload. The header's const char*
// overload sends literals to the codeNiveau version instead.
void LoadComboboxSerie(QComboBox *combobox, const QString &annee, bool withNoOption)
{
    combo::requireBox(combobox);
    auto lignes = TCSerie::ListeSeriesParNom(annee);
    // The "(Aucune)" item uses num -1 and is added only when withNoOption is true.
    remplirChoix<TCSerie>(combobox, std::move(lignes), nomDe<TCSerie>, combo::Selection::None,
                          withNoOption ? std::make_unique<TCSerie>(-1, QStringLiteral("(Aucune)")) : nullptr,
                          QStringLiteral("(Aucune)"));
}

void LoadComboboxDepartement(QComboBox *combobox, const QString &annee, bool withAllOption)
{
    combo::requireBox(combobox);
    auto lignes = TCDepartement::ListeDepartements(annee);
    // The leading department uses num -1; the first item is selected.
    remplirChoix<TCDepartement>(
        combobox, std::move(lignes), nomDe<TCDepartement>, combo::Selection::First,
        withAllOption ? std::make_unique<TCDepartement>(-1, QStringLiteral("Tout les départements")) : nullptr,
        QStringLiteral("Tout les départements"));
}

// This loader does not use remplirChoix because its empty option is a plain item that owns no
// entity. When both flags are true, withAllOption wins and no empty item is added.
void LoadComboboxFonctionPersonnel(QComboBox *combobox, bool withAllOption, bool withEmptyOption)
{
    combo::requireBox(combobox);
    // The box is emptied before the list is read, so a failing read leaves it empty rather than
    // holding its old items.
    combo::freeAll(combobox);
    if (withAllOption)
        combo::addItem(combobox, QStringLiteral("Tout"),
                       std::make_unique<TCFonctionPersonnel>(-1, QString(), QStringLiteral("Tout"), QString()));
    else if (withEmptyOption)
        combobox->addItem(QString());
    // The list is read here, after the leading item has been added.
    for (auto &f : TCFonctionPersonnel::ListeFonctionsPersonnel()) {
        // The text is taken before the entity is moved into the box.
        const QString text = f->GetNom();
        combo::addItem(combobox, text, std::move(f));
    }
    combo::endLoad(combobox, combo::Selection::First);
}

void LoadComboboxEnseignant(QComboBox *combobox, bool withAllOption)
{
    combo::requireBox(combobox);
    // Emptied before the read: a failed read leaves it empty.
    combo::freeAll(combobox);
    // A failure here leaves the box empty, because freeAll has already run.
    auto lignes = TCEnseignant::ListeEnseignants();
    std::unique_ptr<TCEnseignant> tous;
    if (withAllOption) {
        // The leading teacher is default-built with only its family name set; its displayed text
        // is passed separately to remplirChoix.
        tous = std::make_unique<TCEnseignant>();
        tous->SetNom(QStringLiteral("Tous les enseignants"));
    }
    // Items read "family given", for example "Diallo Awa".
    remplirChoix<TCEnseignant>(
        combobox, std::move(lignes),
        [](const TCEnseignant &e) { return e.GetNom() + QLatin1Char(' ') + e.GetPrenom(); }, combo::Selection::First,
        std::move(tous), QStringLiteral("Tous les enseignants"));
}

} // namespace choosers
