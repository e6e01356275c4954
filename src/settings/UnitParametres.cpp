/*
 * Builds the parameter list dialog and one value editor per parameter type. The list re-queries
 * paramops::listeParametres whenever the type box or the description text changes, and "Modifier"
 * or a double click opens the editor that editeurDuType picks for the selected row, then refreshes
 * the list when that editor closes. Every editor derives from TFormModifValeurParametre, which
 * lays out the name, description and buttons and whose save() sends the value either to a saver
 * registered for the name or to paramops::enregistrer. The saver registry at the end is a
 * name-keyed table filled by setSaverSpecial and read by save().
 */
#include "settings/UnitParametres.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Passed to screenui::attempt and screenui::run in save() as the prefix of the error text they
// show.
const QString EditorErrorPrefix = QStringLiteral("Une erreure est survenue\r\n");

} // namespace

// ---------------------------------------------------------------- list

TFormListeParametres::TFormListeParametres(QWidget *parent, const QString &prefixe) : QDialog(parent), m_prefixe(prefixe)
{
    setObjectName(QStringLiteral("FormListeParametres"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Gestion des paramètres"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("ComboBoxType"));
    m_type->addItems(paramops::libellesTypes());
    m_description = screenui::makeEdit(this, QStringLiteral("EditDescription"));
    m_grid = screenui::makeGrid(this, QStringLiteral("DBGridParametres"),
                                {QStringLiteral("Description"), QStringLiteral("Valeur")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *modifier = screenui::makeButton(this, QStringLiteral("&Modifier"), QStringLiteral("BitBtnModifier"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    // Editing is allowed only when the session may edit the archive; the double-click handler
    // below checks the same button, so it cannot go around this.
    modifier->setEnabled(session().CanEditArchive);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Type :"), this));
    filters->addWidget(m_type);
    filters->addWidget(new QLabel(QStringLiteral("Description :"), this));
    filters->addWidget(m_description, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(modifier);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    // Each change of the type box or each keystroke in the description runs a new query.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_description, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(modifier, &QPushButton::clicked, this, [this] { BitBtnModifierClick(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this, modifier] {
        if (modifier->isEnabled())
            BitBtnModifierClick();
    });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

void TFormListeParametres::open(QWidget *parent)
{
    // The list shows names starting with this prefix, together with those starting with "VELTOR_".
    auto *form = new TFormListeParametres(parent, QStringLiteral("TUITIONIX_"));
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TFormListeParametres::refresh()
{
    // The selection is remembered by the parameter's name, not by its row, because the new query
    // can reorder or filter the rows.
    const int keep = screenui::selectedRow(m_grid);
    const QString keepNom = keep >= 0 && keep < m_lignes.size() ? m_lignes.at(keep).nom : QString();
    // If the query throws, attempt reports it and m_lignes keeps its previous rows, so the grid is
    // refilled from the old list.
    screenui::attempt([&] {
        const int t = m_type->currentIndex();
        // Index 0, "Tous", maps to an empty code and therefore to no type filter.
        m_lignes = paramops::listeParametres(m_prefixe, t > 0 ? paramops::codesTypes().at(t) : QString(),
                                             m_description->text());
    });
    screenui::TGridRows rows;
    for (const auto &l : m_lignes)
        rows.append({l.description, l.affichage});
    screenui::fillGrid(m_grid, rows);
    // A remembered name that is no longer listed leaves no row selected.
    for (int i = 0; i < m_lignes.size(); ++i)
        if (m_lignes.at(i).nom == keepNom)
            m_grid->setCurrentCell(i, 0);
}

void TFormListeParametres::BitBtnModifierClick()
{
    const int row = screenui::selectedRow(m_grid);
    if (row < 0 || row >= m_lignes.size()) {
        prompts().warning(QStringLiteral("Aucun paramètre sélectionné"));
        return;
    }
    // A copy of the row is taken, because refresh() can replace m_lignes while an editor is open.
    const paramops::TLigneParametre l = m_lignes.at(row);
    QDialog *editor = nullptr;
    screenui::attempt([&] {
        // Every case except Inconnu creates the editor inside attempt, so a database error shows a
        // message and leaves editor null.
        switch (paramops::editeurDuType(l.typeParam)) {
        case paramops::TEditeur::Texte:
            editor = new TFormModifValeurParametreTexte(TParametre(l.nom, l.typeParam, l.description, l.valeurText), this);
            break;
        case paramops::TEditeur::OuiNon:
            editor = new TFormModifValeurParametreBollean(TParametre(l.nom, l.typeParam, l.description, l.valeurText), this);
            break;
        // The list query carries only the text value, so the picture's bytes are fetched here; a
        // missing parameter gives an empty picture.
        case paramops::TEditeur::Image: {
            // The picture is read only for the row being edited.
            const auto p = TParametre::GetByNom(session().Annee, l.nom);
            editor = new TFormModifValeurParametreImage(
                TParametre(l.nom, p ? p->GetValeurBlob() : QByteArray(), l.typeParam, l.description), this);
            break;
        }
        case paramops::TEditeur::Liste: {
            const QStringList valeurs = paramops::valeursListe(l.nom);
            // A list parameter without allowed values gets no editor; returning from the lambda
            // leaves editor null.
            if (valeurs.isEmpty()) {
                prompts().error(QStringLiteral("Aucune valeur définie pour un paramètre de type : LISTE DE VALEURS"));
                return;
            }
            editor = new TFormModifValeurParametreLOV(TParametre(l.nom, l.typeParam, l.description, l.valeurText),
                                                      valeurs, this);
            break;
        }
        case paramops::TEditeur::Inconnu:
            prompts().error(QStringLiteral("Paramètre de type inconnu"));
            return;
        }
    });
    // No editor means the type was unknown, the list had no values, or an error was already shown.
    if (!editor)
        return;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The list is refreshed whether the editor was accepted or closed without saving.
    connect(editor, &QDialog::finished, this, [this] { refresh(); });
    modal::run(editor);
}

// ---------------------------------------------------------------- editors

TFormModifValeurParametre::TFormModifValeurParametre(const TParametre &p, QWidget *parent) : QDialog(parent), m_param(p)
{
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Modification de la valeur d'un parametre"));
    auto *nom = new QLabel(p.GetNom(), this);
    nom->setObjectName(QStringLiteral("LabelNom"));
    auto *description = new QLabel(p.GetDescription(), this);
    description->setObjectName(QStringLiteral("LabelDescription"));
    description->setWordWrap(true);
    auto *enregistrer = screenui::makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    // Saving uses the same archive-edit gate as the list's "Modifier" button.
    enregistrer->setEnabled(session().CanEditArchive);
    auto *head = new QFormLayout;
    head->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    head->addRow(QStringLiteral("Paramètre :"), nom);
    head->addRow(QStringLiteral("Description :"), description);
    // Each subclass adds its own input widgets to this layout through body(), between the header
    // and the buttons.
    m_body = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enregistrer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(m_body, 1);
    layout->addLayout(buttons);
    connect(enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns true only when the dialog was accepted. Names that estSpecial reports never reach
// paramops::enregistrer.
bool TFormModifValeurParametre::save(const QString &valeur, const QByteArray &image)
{
    if (paramops::estSpecial(m_param.GetNom())) {
        const paramops::TSaverSpecial saver = paramops::saverSpecial(m_param.GetNom());
        bool close = false;
        // The saver decides whether to close: it returns false to keep the editor open even when
        // it did not throw.
        const auto outcome = screenui::run(
            [&] {
                // The three double authentication names count as special even without a registered
                // saver, and then end here with an error message.
                if (!saver)
                    throw TAppException(QStringLiteral("Ce paramètre ne peut pas être modifié depuis cet écran."));
                close = saver(this, m_param, valeur);
            },
            EditorErrorPrefix);
        if (outcome == screenui::Outcome::Done && close) {
            accept();
            return true;
        }
        return false;
    }
    // On failure, attempt has already shown the message with the prefix, and the editor stays open
    // so the user can retry.
    if (!screenui::attempt([&] { paramops::enregistrer(m_param, valeur, image); }, EditorErrorPrefix))
        return false;
    playSuccessSound();
    accept();
    return true;
}

TFormModifValeurParametreBollean::TFormModifValeurParametreBollean(const TParametre &p, QWidget *parent)
    : TFormModifValeurParametre(p, parent)
{
    setObjectName(QStringLiteral("FormModifValeurParametreBollean"));
    auto *box = new QGroupBox(QStringLiteral("Valeur du paramètre"), this);
    box->setObjectName(QStringLiteral("RadioGroupValeur"));
    m_oui = new QRadioButton(QStringLiteral("Oui/Vrai"), box);
    m_oui->setObjectName(QStringLiteral("RadioButtonOui"));
    m_non = new QRadioButton(QStringLiteral("Non/Faux"), box);
    m_non->setObjectName(QStringLiteral("RadioButtonNon"));
    auto *l = new QVBoxLayout(box);
    l->addWidget(m_oui);
    l->addWidget(m_non);
    body()->addWidget(box);
    // A stored value other than "1" or "0" gives -1, which leaves both buttons unchecked and makes
    // the save below ask for a choice.
    const int choix = paramops::choixOuiNon(p.GetValeurText());
    m_oui->setChecked(choix == 0);
    m_non->setChecked(choix == 1);
}

void TFormModifValeurParametreBollean::BitBtnEnregistrerClick()
{
    if (!m_oui->isChecked() && !m_non->isChecked()) {
        prompts().warning(QStringLiteral("Aucun choix effectué"));
        return;
    }
    // The stored text is "1" for Oui and "0" for Non, the same codes that choixOuiNon reads.
    save(m_oui->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

TFormModifValeurParametreTexte::TFormModifValeurParametreTexte(const TParametre &p, QWidget *parent)
    : TFormModifValeurParametre(p, parent)
{
    setObjectName(QStringLiteral("FormModifValeurParametreTexte"));
    m_valeur = screenui::makeEdit(this, QStringLiteral("EditValeur"));
    m_valeur->setText(p.GetValeurText());
    body()->addWidget(m_valeur);
    resize(520, height());
}

void TFormModifValeurParametreTexte::BitBtnEnregistrerClick()
{
    QString valeur;
    // On a refusal the field goes back to the stored value before the message is shown, so the
    // rejected text is lost.
    try {
        valeur = paramops::valeurTexte(parametre().GetTypeParam(), m_valeur->text());
    } catch (const TRefusal &r) {
        m_valeur->setText(parametre().GetValeurText());
        screenui::showRefusal(r);
        return;
    }
    save(valeur);
}

TFormModifValeurParametreImage::TFormModifValeurParametreImage(const TParametre &p, QWidget *parent)
    : TFormModifValeurParametre(p, parent), m_image(p.GetValeurBlob())
{
    setObjectName(QStringLiteral("FormModifValeurParametreImage"));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("ImagePhoto"));
    m_picture->setMinimumSize(240, 180);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::Box);
    auto *charger = screenui::makeButton(this, QStringLiteral("&Charger la photo"), QStringLiteral("BitBtnCharger"));
    auto *supprimer = screenui::makeButton(this, QStringLiteral("&Supprimer la photo"), QStringLiteral("BitBtnSupprimer"));
    charger->setEnabled(session().CanEditArchive);
    supprimer->setEnabled(session().CanEditArchive);
    auto *row = new QHBoxLayout;
    row->addWidget(charger);
    row->addWidget(supprimer);
    body()->addWidget(m_picture);
    // The row of buttons is added only when body() is a QVBoxLayout; otherwise the two buttons
    // stay out of the layout.
    if (auto *v = qobject_cast<QVBoxLayout *>(body()))
        v->addLayout(row);
    connect(charger, &QPushButton::clicked, this, [this] { BitBtnChargerClick(); });
    connect(supprimer, &QPushButton::clicked, this, [this] { BitBtnSupprimerClick(); });
    showImage();
}

void TFormModifValeurParametreImage::showImage()
{
    QPixmap pm;
    // Data that is empty or cannot be decoded shows an empty frame instead of a picture.
    if (!m_image.isEmpty() && pm.loadFromData(m_image))
        m_picture->setPixmap(pm.scaled(m_picture->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_picture->setPixmap(QPixmap());
}

void TFormModifValeurParametreImage::BitBtnChargerClick()
{
    const QString path = prompts().pictureFileName(QStringLiteral("Charger la photo"));
    if (path.isEmpty())
        return;
    // A refused file also clears the picture that was loaded before, so the editor shows and would
    // save no picture.
    try {
        m_image = paramops::lireFichierImage(path);
    } catch (const TRefusal &r) {
        m_image.clear();
        showImage();
        screenui::showRefusal(r);
        return;
    }
    showImage();
}

void TFormModifValeurParametreImage::BitBtnSupprimerClick()
{
    if (prompts().choice(QStringLiteral("Confirmez-vous la suppression de la photo?"), QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    m_image.clear();
    showImage();
}

void TFormModifValeurParametreImage::BitBtnEnregistrerClick()
{
    // An empty picture is saved as empty bytes only after the user confirms with Ok; Cancel keeps
    // the editor open.
    if (m_image.isEmpty()
        && prompts().choice(QStringLiteral("Aucune photo sélectionnée, voulez-vous quand même enregistrer?"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    save(QString(), m_image);
}

TFormModifValeurParametreLOV::TFormModifValeurParametreLOV(const TParametre &p, const QStringList &valeurs,
                                                           QWidget *parent)
    : TFormModifValeurParametre(p, parent)
{
    setObjectName(QStringLiteral("FormModifValeurParametreLOV"));
    m_valeurs = new QComboBox(this);
    m_valeurs->setObjectName(QStringLiteral("ComboBoxValeur"));
    m_valeurs->addItems(valeurs);
    // A stored value that is not among the allowed values gives index -1, so nothing is selected
    // and the save asks for a choice.
    m_valeurs->setCurrentIndex(int(valeurs.indexOf(p.GetValeurText())));
    body()->addWidget(m_valeurs);
}

void TFormModifValeurParametreLOV::BitBtnEnregistrerClick()
{
    if (m_valeurs->currentIndex() < 0) {
        prompts().warning(QStringLiteral("Veuillez sélectionner une valeur pour ce paramètre"));
        return;
    }
    // The saved text is the chosen value trimmed, so it can differ from the stored list entry when
    // that entry has outer blanks.
    save(m_valeurs->currentText().trimmed());
}

namespace paramops {

namespace {
QHash<QString, TSaverSpecial> &savers()
{
    // A function-local static, built on its first use and shared by all editors for the rest of
    // the program.
    static QHash<QString, TSaverSpecial> s;
    return s;
}
} // namespace

void setSaverSpecial(const QString &nom, TSaverSpecial saver)
{
    // Passing an empty saver removes the name, and the name then counts as special only if it is
    // one of the three fixed names.
    if (saver)
        savers().insert(nom, std::move(saver));
    else
        savers().remove(nom);
}

// The three double authentication names are special even when no saver is registered for them.
bool estSpecial(const QString &nom)
{
    return nom == QLatin1String("TUITIONIX_CANCEL_PAYEMENT_DOUBLE_AUTHENTICATION")
           || nom == QLatin1String("TUITIONIX_CANCEL_PAYEMENT_USER1")
           || nom == QLatin1String("TUITIONIX_CANCEL_PAYEMENT_USER2") || savers().contains(nom);
}

// An unregistered name yields an empty function, which save() turns into the message that the
// parameter cannot be changed from this screen.
TSaverSpecial saverSpecial(const QString &nom) { return savers().value(nom); }

} // namespace paramops
