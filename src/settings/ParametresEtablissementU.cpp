/*
 * Provides two settings dialogs. The first edits the school's stored details and its logo and
 * signature. The constructor builds each field through edit() or combo(), which register it by
 * object name in m_edits or m_combos, and fills the fields from paramops::chargerEtablissement;
 * gather() reads the same names back into a TEtablissement for paramops::enregistrerEtablissement.
 * Pictures are kept as raw bytes in m_logo and m_signature, changed only in memory by the load and
 * delete buttons, and redrawn by showPictures. The second dialog edits the receipt title and the
 * report-card format the same way, and each dialog is opened through its static open(), which runs
 * it modally and lets it delete itself on close.
 */
#include "settings/ParametresEtablissementU.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed size of both picture frames and of the white fallback picture.
const QSize PictureSize(150, 110);

// An exact match in the list selects that item; any other stored value is typed into the editable
// combo, so values outside the list still show. For example, "Mme" selects its item, while "Dr"
// becomes the combo's text.
void setCombo(QComboBox *c, const QString &value)
{
    const int i = c->findText(value);
    if (i >= 0)
        c->setCurrentIndex(i);
    else
        c->setEditText(value);
}

} // namespace

TParametresEtablissementF::TParametresEtablissementF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ParametresEtablissementF"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Modification des paramètres globaux."));
    // Without an active school year every button but Fermer is disabled, so the form can be read
    // but not changed or saved.
    const bool active = session().AnneeActive;

    auto *identite = new QGroupBox(QStringLiteral("Etablissement"), this);
    auto *fi = new QFormLayout(identite);
    fi->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // edit() registers each field under its object name. Every later m_edits.value() lookup must
    // use exactly these names, since value() returns a null pointer for an unknown name.
    fi->addRow(QStringLiteral("Nom (français) :"), edit(QStringLiteral("EditNomFr"), 200));
    fi->addRow(QStringLiteral("Nom (anglais) :"), edit(QStringLiteral("EditNomEn"), 200));
    fi->addRow(QStringLiteral("Dévise (français) :"), edit(QStringLiteral("EditDeviseFr"), 200));
    fi->addRow(QStringLiteral("Dévise (anglais) :"), edit(QStringLiteral("EditDeviseEn"), 200));
    fi->addRow(QStringLiteral("Code de l'établissement :"), edit(QStringLiteral("EditCodeEtablissement"), 30));
    fi->addRow(QStringLiteral("Code du centre :"), edit(QStringLiteral("EditCodeCentre"), 30));
    fi->addRow(QStringLiteral("Session :"), edit(QStringLiteral("EditSession"), 9));
    fi->addRow(QStringLiteral("Age minimal :"), edit(QStringLiteral("EditAgeMin"), 3));
    fi->addRow(QStringLiteral("Age maximal :"), edit(QStringLiteral("EditAgeMax"), 3));
    // The French name and the session field are shown but can't be edited; the session field is
    // filled from the session's year, not from the stored record.
    m_edits.value(QStringLiteral("EditNomFr"))->setReadOnly(true);
    m_edits.value(QStringLiteral("EditSession"))->setReadOnly(true);

    auto *responsable = new QGroupBox(QStringLiteral("Responsable"), this);
    auto *fr = new QFormLayout(responsable);
    fr->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fr->addRow(QStringLiteral("Civilité :"),
               combo(QStringLiteral("ComboBoxCivilite"), {QStringLiteral("Mlle"), QStringLiteral("Mme"), QStringLiteral("Mr."),
                                                          QStringLiteral("Sr."), QStringLiteral("Abbé")}));
    fr->addRow(QStringLiteral("Nom :"), edit(QStringLiteral("EditNomResponsable"), 100));
    fr->addRow(QStringLiteral("Article :"),
               combo(QStringLiteral("ComboBoxPrefixeQualite"), {QStringLiteral("Le"), QStringLiteral("La"), QStringLiteral("L'"),
                                                                QStringLiteral("L'Abbé"), QStringLiteral("La Sœur")}));
    fr->addRow(QStringLiteral("Qualité :"),
               combo(QStringLiteral("ComboBoxQualite"), {QStringLiteral("Proviseur"), QStringLiteral("Directeur"),
                                                         QStringLiteral("Directrice"), QStringLiteral("Principal")}));

    auto *adresse = new QGroupBox(QStringLiteral("Adresse"), this);
    auto *fa = new QFormLayout(adresse);
    fa->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fa->addRow(QStringLiteral("Boîte postale :"), edit(QStringLiteral("EditBoitePostale"), 50));
    fa->addRow(QStringLiteral("Téléphone :"), edit(QStringLiteral("EditTelephone"), 50));
    fa->addRow(QStringLiteral("Fax :"), edit(QStringLiteral("EditFax"), 50));
    fa->addRow(QStringLiteral("Adresse :"), edit(QStringLiteral("EditAdresse"), 200));
    fa->addRow(QStringLiteral("Localisation :"), edit(QStringLiteral("EditLocalisation"), 200));
    fa->addRow(QStringLiteral("Ville :"), edit(QStringLiteral("EditVille"), 100));

    // One article list serves the three delegation combos, and its blank first entry allows no
    // article. The department combo adds "des", giving six entries.
    const QStringList prefixes{QString(), QStringLiteral("du"), QStringLiteral("de"), QStringLiteral("de la"),
                               QStringLiteral("de l'")};
    auto *delegations = new QGroupBox(QStringLiteral("Délégations"), this);
    auto *fd = new QFormLayout(delegations);
    fd->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fd->addRow(QStringLiteral("Région :"), combo(QStringLiteral("ComboBoxPrefixeRegion"), prefixes));
    fd->addRow(QStringLiteral("Région (français) :"), edit(QStringLiteral("EditRegion"), 100));
    fd->addRow(QStringLiteral("Région (anglais) :"), edit(QStringLiteral("EditRegionEn"), 100));
    fd->addRow(QStringLiteral("Département :"),
               combo(QStringLiteral("ComboBoxPrefixeDepartement"), prefixes + QStringList{QStringLiteral("des")}));
    fd->addRow(QStringLiteral("Département (français) :"), edit(QStringLiteral("EditDepartement"), 100));
    fd->addRow(QStringLiteral("Département (anglais) :"), edit(QStringLiteral("EditDepartementEn"), 100));
    fd->addRow(QStringLiteral("Arrondissement :"), combo(QStringLiteral("ComboBoxPrefixeArrondissement"), prefixes));
    fd->addRow(QStringLiteral("Arrondissement (nom) :"), edit(QStringLiteral("EditArrondissement"), 100));

    auto *images = new QGroupBox(QStringLiteral("Logo et signature"), this);
    auto *gi = new QGridLayout(images);
    m_logoView = new QLabel(images);
    m_logoView->setObjectName(QStringLiteral("ImageLogo"));
    m_signatureView = new QLabel(images);
    m_signatureView->setObjectName(QStringLiteral("ImageSignature"));
    for (QLabel *l : {m_logoView, m_signatureView}) {
        // Both frames share PictureSize, and showPictures scales each picture to fit it.
        l->setFixedSize(PictureSize);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
    }
    auto *chargerLogo = screenui::makeButton(this, QStringLiteral("Charger le logo"), QStringLiteral("BitBtnChargerLogo"));
    auto *supprimerLogo = screenui::makeButton(this, QStringLiteral("Supprimer le logo"), QStringLiteral("BitBtnSupprimerLogo"));
    auto *chargerSig = screenui::makeButton(this, QStringLiteral("Charger la signature"), QStringLiteral("BitBtnChargerSignature"));
    auto *supprimerSig =
        screenui::makeButton(this, QStringLiteral("Supprimer la signature"), QStringLiteral("BitBtnSupprimerSignature"));
    // Each picture spans two columns, with its load and delete buttons in the row beneath.
    gi->addWidget(m_logoView, 0, 0, 1, 2);
    gi->addWidget(chargerLogo, 1, 0);
    gi->addWidget(supprimerLogo, 1, 1);
    gi->addWidget(m_signatureView, 0, 2, 1, 2);
    gi->addWidget(chargerSig, 1, 2);
    gi->addWidget(supprimerSig, 1, 3);

    auto *enregistrer = screenui::makeButton(this, QStringLiteral("Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Fermer is left out, so it works whether or not the year is active.
    for (QPushButton *b : {chargerLogo, supprimerLogo, chargerSig, supprimerSig, enregistrer})
        b->setEnabled(active);

    auto *grid = new QGridLayout;
    grid->addWidget(identite, 0, 0);
    grid->addWidget(responsable, 1, 0);
    grid->addWidget(adresse, 0, 1);
    grid->addWidget(delegations, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enregistrer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(images);
    layout->addLayout(buttons);
    resize(960, 720);

    connect(chargerLogo, &QPushButton::clicked, this, [this] { BitBtnChargerLogoClick(); });
    connect(supprimerLogo, &QPushButton::clicked, this, [this] { BitBtnSupprimerLogoClick(); });
    connect(chargerSig, &QPushButton::clicked, this, [this] { BitBtnChargerSignatureClick(); });
    connect(supprimerSig, &QPushButton::clicked, this, [this] { BitBtnSupprimerSignatureClick(); });
    connect(enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    // Fermer closes without saving, so changes to fields and pictures are dropped.
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    paramops::TEtablissement e;
    // If loading fails inside attempt, e keeps its default-constructed values and the form still
    // opens with them.
    screenui::attempt([&] { e = paramops::chargerEtablissement(); });
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("EditNomFr"), e.nomFr},
        {QStringLiteral("EditNomEn"), e.nomEn},
        {QStringLiteral("EditDeviseFr"), e.deviseFr},
        {QStringLiteral("EditDeviseEn"), e.deviseEn},
        {QStringLiteral("EditCodeEtablissement"), e.codeEtablissement},
        {QStringLiteral("EditCodeCentre"), e.codeCentre},
        {QStringLiteral("EditSession"), session().Annee},
        {QStringLiteral("EditAgeMin"), e.ageMin},
        {QStringLiteral("EditAgeMax"), e.ageMax},
        {QStringLiteral("EditNomResponsable"), e.nomResponsable},
        {QStringLiteral("EditBoitePostale"), e.boitePostale},
        {QStringLiteral("EditTelephone"), e.telephone},
        {QStringLiteral("EditFax"), e.fax},
        {QStringLiteral("EditAdresse"), e.adresse},
        {QStringLiteral("EditLocalisation"), e.localisation},
        {QStringLiteral("EditVille"), e.ville},
        {QStringLiteral("EditRegion"), e.region},
        {QStringLiteral("EditRegionEn"), e.regionEn},
        {QStringLiteral("EditDepartement"), e.departement},
        {QStringLiteral("EditDepartementEn"), e.departementEn},
        {QStringLiteral("EditArrondissement"), e.arrondissement},
    };
    // Every name in this list was registered by edit() above, so value() finds a widget for each
    // one.
    for (const auto &t : texts)
        m_edits.value(t.first)->setText(t.second);
    setCombo(m_combos.value(QStringLiteral("ComboBoxCivilite")), e.civilite);
    setCombo(m_combos.value(QStringLiteral("ComboBoxPrefixeQualite")), e.prefixeQualite);
    setCombo(m_combos.value(QStringLiteral("ComboBoxQualite")), e.qualite);
    setCombo(m_combos.value(QStringLiteral("ComboBoxPrefixeRegion")), e.prefixeRegion);
    setCombo(m_combos.value(QStringLiteral("ComboBoxPrefixeDepartement")), e.prefixeDepartement);
    setCombo(m_combos.value(QStringLiteral("ComboBoxPrefixeArrondissement")), e.prefixeArrondissement);
    // The pictures' bytes are kept as loaded. They are decoded only for display and saved back
    // unchanged unless they are replaced or removed.
    m_logo = e.logo;
    m_signature = e.signature;
    showPictures();
}

void TParametresEtablissementF::open(QWidget *parent)
{
    // The form is created on the heap and deletes itself when closed, so callers keep no pointer
    // to it.
    auto *form = new TParametresEtablissementF(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

QLineEdit *TParametresEtablissementF::edit(const QString &name, int maxLength)
{
    QLineEdit *e = screenui::makeEdit(this, name, maxLength);
    m_edits.insert(name, e);
    return e;
}

QComboBox *TParametresEtablissementF::combo(const QString &name, const QStringList &values)
{
    // The combo is editable, so setCombo can restore values outside the list and the user can type
    // new ones. Index -1 leaves nothing selected until the stored value is applied.
    auto *c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(values);
    c->setCurrentIndex(-1);
    m_combos.insert(name, c);
    return c;
}

QPixmap TParametresEtablissementF::blankPicture()
{
    // A blank image file beside the executable is preferred; if it is missing or unreadable, a
    // white pixmap of PictureSize is used instead.
    QPixmap pm(QCoreApplication::applicationDirPath() + QStringLiteral("/images/logo_blanc.bmp"));
    if (!pm.isNull())
        return pm;
    pm = QPixmap(PictureSize);
    pm.fill(Qt::white);
    return pm;
}

void TParametresEtablissementF::showPictures()
{
    const auto show = [](QLabel *view, const QByteArray &bytes) {
        QPixmap pm;
        // Empty bytes and bytes that fail to decode both show the blank picture, so a stored image
        // that can't be read never leaves the frame empty.
        if (bytes.isEmpty() || !pm.loadFromData(bytes))
            pm = blankPicture();
        // Each picture is scaled 4 pixels smaller than its label in each direction, keeping its
        // aspect ratio; for example, a 150 by 110 frame gets a picture of at most 146 by 106.
        view->setPixmap(pm.scaled(view->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    show(m_logoView, m_logo);
    show(m_signatureView, m_signature);
}

paramops::TEtablissement TParametresEtablissementF::gather() const
{
    // Names must match those registered in the constructor, since value() returns a null pointer
    // for an unknown name.
    const auto t = [this](const char *name) { return m_edits.value(QString::fromLatin1(name))->text(); };
    const auto c = [this](const char *name) { return m_combos.value(QString::fromLatin1(name))->currentText(); };
    paramops::TEtablissement e;
    e.nomFr = t("EditNomFr");
    e.nomEn = t("EditNomEn");
    e.deviseFr = t("EditDeviseFr");
    e.deviseEn = t("EditDeviseEn");
    e.codeEtablissement = t("EditCodeEtablissement");
    e.codeCentre = t("EditCodeCentre");
    // The session value is read from its read-only field, so it carries the session's year rather
    // than anything typed.
    e.session = t("EditSession");
    e.ageMin = t("EditAgeMin");
    e.ageMax = t("EditAgeMax");
    e.nomResponsable = t("EditNomResponsable");
    e.boitePostale = t("EditBoitePostale");
    e.telephone = t("EditTelephone");
    e.fax = t("EditFax");
    e.adresse = t("EditAdresse");
    e.localisation = t("EditLocalisation");
    e.ville = t("EditVille");
    e.region = t("EditRegion");
    e.regionEn = t("EditRegionEn");
    e.departement = t("EditDepartement");
    e.departementEn = t("EditDepartementEn");
    e.arrondissement = t("EditArrondissement");
    e.civilite = c("ComboBoxCivilite");
    e.prefixeQualite = c("ComboBoxPrefixeQualite");
    e.qualite = c("ComboBoxQualite");
    e.prefixeRegion = c("ComboBoxPrefixeRegion");
    e.prefixeDepartement = c("ComboBoxPrefixeDepartement");
    e.prefixeArrondissement = c("ComboBoxPrefixeArrondissement");
    // Pictures are passed as they are held in memory, which is empty after a deletion.
    e.logo = m_logo;
    e.signature = m_signature;
    return e;
}

void TParametresEtablissementF::BitBtnEnregistrerClick()
{
    const paramops::TEtablissement e = gather();
    // On failure attempt returns false and the dialog stays open with every edit kept; on success
    // the sound plays and accept() closes the dialog.
    if (!screenui::attempt([&] { paramops::enregistrerEtablissement(e); }))
        return;
    playSuccessSound();
    accept();
}

bool TParametresEtablissementF::loadPicture(QByteArray &target)
{
    const QString path = prompts().pictureFileName(QStringLiteral("Charger une image"));
    // An empty path means the file choice was cancelled, and nothing changes.
    if (path.isEmpty())
        return false;
    try {
        // A refused file leaves the picture already there: saving writes every
        // field, and a logo emptied by a wrong file would be lost with it.
        target = paramops::lireFichierImage(path, QStringLiteral("\r"));
    } catch (const TRefusal &r) {
        screenui::showRefusal(r);
        return false;
    }
    // Redraws both frames from the updated bytes; the new picture is stored only when Enregistrer
    // is clicked.
    showPictures();
    return true;
}

// Both load buttons share loadPicture, which writes into whichever byte array it is given; the
// returned flag is not used here.
void TParametresEtablissementF::BitBtnChargerLogoClick() { loadPicture(m_logo); }
void TParametresEtablissementF::BitBtnChargerSignatureClick() { loadPicture(m_signature); }

void TParametresEtablissementF::BitBtnSupprimerLogoClick()
{
    if (!prompts().question(QStringLiteral("Confirmez-vous la suppression du logo?")))
        return;
    // Clearing changes only the form's copy. The deletion reaches storage through gather() when
    // Enregistrer is clicked, and Fermer discards it.
    m_logo.clear();
    showPictures();
    playSuccessSound();
}

void TParametresEtablissementF::BitBtnSupprimerSignatureClick()
{
    if (!prompts().question(QStringLiteral("Confirmez-vous la suppression de la signature?")))
        return;
    // As with the logo, the cleared signature stays in the form until it is saved.
    m_signature.clear();
    showPictures();
    playSuccessSound();
}

// ---------------------------------------------------------------- report settings

TFormParametreEtat::TFormParametreEtat(QWidget *parent) : QDialog(parent)
{
    // Reuses the same helpers: an edit for the receipt title, and an editable format combo whose
    // blank first item allows no format.
    setObjectName(QStringLiteral("FormParametreEtat"));
    setWindowTitle(applicationTitle() + QStringLiteral(" -- Paramètres des états"));
    m_titre = screenui::makeEdit(this, QStringLiteral("EditTitreRecu"), 200);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("ComboBoxFormatBulletin"));
    m_format->setEditable(true);
    m_format->addItems({QString(), QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A5")});
    // The combo's own edit limits a typed format to 50 characters.
    m_format->lineEdit()->setMaxLength(50);
    auto *enregistrer = screenui::makeButton(this, QStringLiteral("Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("BitBtnFermer"));
    // Saving here depends on the session's CanEditArchive, not on the active year that the school
    // dialog checks.
    enregistrer->setEnabled(session().CanEditArchive);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Titre des reçus :"), m_titre);
    form->addRow(QStringLiteral("Format des bulletins :"), m_format);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enregistrer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Only the width is set; the height stays as the layout made it.
    resize(480, height());
    connect(enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    paramops::TParametreEtat p;
    // As in the school dialog, a failed load leaves p default-constructed and the form opens with
    // it.
    screenui::attempt([&] { p = paramops::chargerParametreEtat(); });
    m_titre->setText(p.titreRecu);
    // A stored format outside the list is shown as typed text.
    setCombo(m_format, p.formatBulletin);
}

void TFormParametreEtat::open(QWidget *parent)
{
    // Uses the same heap-allocated, self-deleting modal pattern as the school dialog.
    auto *form = new TFormParametreEtat(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TFormParametreEtat::BitBtnEnregistrerClick()
{
    const paramops::TParametreEtat p{m_titre->text(), m_format->currentText()};
    // attempt receives a message text along with the operation; on failure the dialog stays open
    // with both values kept.
    if (!screenui::attempt([&] { paramops::enregistrerParametreEtat(p); }, QStringLiteral("Une erreur est survenue.\r\n")))
        return;
    playSuccessSound();
    accept();
}
