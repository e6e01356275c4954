/*
 * Edits one student's record, looked up by matricule. `BitBtnAnnulerClick` reads the stored record
 * into `m_stored` and fills every field from it; the constructor calls it too, so Annuler discards
 * any edit or pending photo. A newly chosen photo is held in `m_nouvellePhoto` until save.
 * `BitBtnEnregistrerClick` copies `m_stored`, overlays the field values, runs the modification
 * checks and the same-name confirmation, then writes the record with the pending photo and closes
 * the dialog. Saving needs archive editing and the modification right; names, birth date and photo
 * each need their own right.
 */
#include "students/UnitModifEleve.h"
#include "students/PhotoEleveDefaut.h"

#include "core/Fonctions.h"
#include "core/Session.h"
#include "students/EleveRules.h"
#include "students/StudentsUi.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The working directory is captured here so the destructor can restore it.
TModifElv::TModifElv(const QString &matricule, QWidget *parent)
    : QDialog(parent), m_matriculeDemande(matricule), m_initialDir(QDir::currentPath())
{
    setObjectName(QStringLiteral("TModifElv"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - ") + QStringLiteral("Modification d'un Elève"));

    m_matricule = screenui::makeEdit(this, QStringLiteral("EditMatricule"));
    m_matricule->setReadOnly(true);
    m_classe = screenui::makeEdit(this, QStringLiteral("EditClasse"));
    m_classe->setReadOnly(true);
    m_nom = screenui::makeEdit(this, QStringLiteral("EditNom"), 100);
    m_prenom = screenui::makeEdit(this, QStringLiteral("EditPrenom"), 100);
    m_dateNaissance = screenui::makeDateEdit(this, QStringLiteral("DateTimePickerDateNaissance"));
    // The lowest date stands for none (a student brought in without one) and shows blank.
    m_dateNaissance->setSpecialValueText(QStringLiteral(" "));
    m_lieuNaissance = screenui::makeEdit(this, QStringLiteral("EditLieuNaissance"), 100);
    m_sexe = new QComboBox(this);
    m_sexe->setObjectName(QStringLiteral("ComboBoxSexe"));
    m_sexe->addItems({QStringLiteral("Masculin"), QStringLiteral("Féminin")});
    m_nationalite = screenui::makeEdit(this, QStringLiteral("EditNationalite"), 50);
    m_telephone = screenui::makeEdit(this, QStringLiteral("EditTelephone"), 50);
    m_adresse = new QPlainTextEdit(this);
    m_adresse->setObjectName(QStringLiteral("MemoAdresse"));
    m_adresse->setMaximumHeight(60);
    m_pere = screenui::makeEdit(this, QStringLiteral("EditPere"), 150);
    m_mere = screenui::makeEdit(this, QStringLiteral("EditMere"), 150);
    m_tuteur = screenui::makeEdit(this, QStringLiteral("EditTuteur"), 150);
    m_matriculeNationnal = screenui::makeEdit(this, QStringLiteral("EditMatriculeNationnal"), 50);
    m_redoublant = new QCheckBox(QStringLiteral("Redoublant"), this);
    m_redoublant->setObjectName(QStringLiteral("CheckBoxRedoublant"));
    m_photo = new QLabel(this);
    m_photo->setObjectName(QStringLiteral("ImagePhoto"));
    m_photo->setFixedSize(120, 140);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setFrameShape(QFrame::Box);

    auto *charger = screenui::makeButton(this, QStringLiteral("&Charger la photo"), QStringLiteral("BitBtnChargerPhoto"));
    auto *supprimer =
        screenui::makeButton(this, QStringLiteral("&Supprimer la photo"), QStringLiteral("BitBtnSupprimerPhoto"));
    m_enregistrer = screenui::makeButton(this, QStringLiteral("&Enregistrer"), QStringLiteral("BitBtnEnregistrer"));
    auto *annuler = screenui::makeButton(this, QStringLiteral("&Annuler"), QStringLiteral("BitBtnAnnuler"));
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));

    const TSession &s = session();
    // Without archive editing or the modification right, Enregistrer stays disabled.
    const bool ecriture = s.CanEditArchive && s.hasRight(QStringLiteral("ELEVE_MODIFICATION"));
    m_enregistrer->setEnabled(ecriture);
    const bool noms = s.hasRight(QStringLiteral("ELEVE_MODIFICATION_NOM"));
    // Without the names right the fields are read-only, but their unchanged text is still copied
    // on save.
    m_nom->setReadOnly(!noms);
    m_prenom->setReadOnly(!noms);
    m_dateNaissance->setEnabled(s.hasRight(QStringLiteral("ELEVE_MODIFICATION_DATE_NAISSANCE")));
    const bool photo = s.hasRight(QStringLiteral("ELEVE_MODIFICATION_PHOTO"));
    charger->setEnabled(photo);
    supprimer->setEnabled(photo);

    auto *identite = new QFormLayout;
    identite->addRow(QStringLiteral("Matricule :"), m_matricule);
    identite->addRow(QStringLiteral("Nom(s) :"), m_nom);
    identite->addRow(QStringLiteral("Prénom(s) :"), m_prenom);
    identite->addRow(QStringLiteral("Né(e) le :"), m_dateNaissance);
    identite->addRow(QStringLiteral("A :"), m_lieuNaissance);
    identite->addRow(QStringLiteral("Sexe :"), m_sexe);
    identite->addRow(QStringLiteral("Nationalité :"), m_nationalite);
    identite->addRow(QStringLiteral("Téléphone :"), m_telephone);
    identite->addRow(QStringLiteral("Adresse :"), m_adresse);
    identite->addRow(QStringLiteral("Nom du père :"), m_pere);
    identite->addRow(QStringLiteral("Nom de la mère :"), m_mere);
    identite->addRow(QStringLiteral("Nom du tuteur :"), m_tuteur);
    auto *scolarite = new QFormLayout;
    scolarite->addRow(QStringLiteral("Classe :"), m_classe);
    scolarite->addRow(QStringLiteral("Matricle Nationnal :"), m_matriculeNationnal);
    scolarite->addRow(QString(), m_redoublant);
    auto *right = new QVBoxLayout;
    right->addLayout(scolarite);
    right->addWidget(m_photo, 0, Qt::AlignHCenter);
    right->addWidget(charger);
    right->addWidget(supprimer);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(identite, 3);
    columns->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_enregistrer);
    buttons->addWidget(annuler);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(charger, &QPushButton::clicked, this, [this] { BitBtnChargerPhotoClick(); });
    connect(supprimer, &QPushButton::clicked, this, [this] { BitBtnSupprimerPhotoClick(); });
    connect(m_enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(annuler, &QPushButton::clicked, this, [this] { BitBtnAnnulerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    // Loads and shows the record. On failure `m_stored` stays empty and Enregistrer is disabled,
    // which `open` checks through `loaded()`.
    BitBtnAnnulerClick();
}

TModifElv::~TModifElv()
{
    // The picture dialog may have moved the working directory.
    QDir::setCurrent(m_initialDir);
}

void TModifElv::open(QWidget *parent, const QString &matricule)
{
    auto *form = new TModifElv(matricule, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // A record that could not be read is never shown; the dialog is deleted directly because
    // `WA_DeleteOnClose` acts only on close.
    if (!form->loaded()) {
        delete form;
        return;
    }
    modal::run(form);
}

void TModifElv::BitBtnAnnulerClick()
{
    screenui::attempt([this] { m_stored = chargerFicheEleve(m_matriculeDemande); });
    if (!m_stored) {
        playFailureSound();
        // Shown for a lookup that returns no record; save is then disabled.
        prompts().error(QStringLiteral("Impossible d'effectuer cette opération\r\nsur un ensemble de données vide."));
        m_enregistrer->setEnabled(false);
        return;
    }
    showStored();
}

void TModifElv::showStored()
{
    // Only called with `m_stored` set.
    const TFicheEleve &e = *m_stored;
    m_matricule->setText(e.matricule);
    m_classe->setText(e.classe);
    m_nom->setText(e.nom);
    m_prenom->setText(e.prenom);
    m_dateNaissance->setDate(e.dateNaissance.isValid() ? e.dateNaissance : m_dateNaissance->minimumDate());
    m_lieuNaissance->setText(e.lieuNaissance);
    // Any value other than "M" shows Féminin.
    m_sexe->setCurrentIndex(e.sexe == QLatin1String("M") ? 0 : 1);
    m_nationalite->setText(e.nationalite);
    m_telephone->setText(e.telephone);
    m_adresse->setPlainText(e.adresse);
    m_pere->setText(e.pere);
    m_mere->setText(e.mere);
    m_tuteur->setText(e.tuteur);
    m_matriculeNationnal->setText(e.matriculeNationnal);
    m_redoublant->setChecked(e.redoublant);
    // Clearing the pending photo makes a reload drop a picture loaded but not saved.
    m_nouvellePhoto.clear();
    showPhoto(e.photo);
}

void TModifElv::showPhoto(const QByteArray &bytes)
{
    QImage image;
    // Empty or undecodable bytes show the placeholder; a decoded image is scaled into the 120×140
    // label, keeping its aspect ratio.
    if (!bytes.isEmpty() && image.loadFromData(bytes)) {
        m_photo->setPixmap(
            QPixmap::fromImage(image).scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        studentphoto::showPlaceholder(m_photo);
    }
}

void TModifElv::BitBtnChargerPhotoClick()
{
    const QString path = prompts().pictureFileName(QStringLiteral("Charger la photo"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    // The reader returns a refusal text, empty on success; the file must also decode as an image
    // to be accepted.
    QString refusal = readStudentPhotoFile(path, &bytes, photoFormatTextModif());
    QImage image;
    if (refusal.isEmpty() && !image.loadFromData(bytes))
        refusal = photoFormatTextModif();
    if (!refusal.isEmpty()) {
        // A refused file also drops any photo loaded earlier and shows the placeholder, not the
        // stored photo.
        m_nouvellePhoto.clear();
        showPhoto({});
        playFailureSound();
        prompts().error(refusal);
        return;
    }
    m_nouvellePhoto = bytes;
    showPhoto(bytes);
}

void TModifElv::BitBtnSupprimerPhotoClick()
{
    // Sounded as an alert before the confirmation prompt.
    playFailureSound();
    if (prompts().choice(QStringLiteral("Confirmez la suppression de la photo?"), QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Ok)
        return;
    // Only the screen changes: the stored photo stays until a new one is saved.
    m_nouvellePhoto.clear();
    showPhoto({});
}

void TModifElv::BitBtnEnregistrerClick()
{
    if (!m_stored)
        return;
    // Starting from the stored copy keeps the fields the screen does not edit (matricule, class,
    // photo) unchanged.
    TFicheEleve e = *m_stored;
    e.nom = m_nom->text();
    e.prenom = m_prenom->text();
    e.dateNaissance = m_dateNaissance->date() == m_dateNaissance->minimumDate() ? QDate() : m_dateNaissance->date();
    e.lieuNaissance = m_lieuNaissance->text();
    // Index 1 saves "F"; anything else saves "M".
    e.sexe = m_sexe->currentIndex() == 1 ? QStringLiteral("F") : QStringLiteral("M");
    e.nationalite = m_nationalite->text();
    e.telephone = m_telephone->text();
    e.adresse = m_adresse->toPlainText();
    e.pere = m_pere->text();
    e.mere = m_mere->text();
    e.tuteur = m_tuteur->text();
    e.matriculeNationnal = m_matriculeNationnal->text();
    e.redoublant = m_redoublant->isChecked();

    std::optional<TEnregRefus> refus;
    // `attempt` returning false means the check itself failed, and saving stops there.
    if (!screenui::attempt([&] { refus = checkModificationEleve(e); }))
        return;
    // A refusal carries its message, and a flag that says whether to sound the failure tone.
    if (refus) {
        if (refus->sound)
            playFailureSound();
        prompts().warning(refus->message);
        return;
    }
    bool go = false;
    // Stops when the check fails or the user declines to keep a name already in use.
    if (!screenui::attempt([&] { go = confirmSameName(e.nom, e.prenom, e.matricule); }) || !go)
        return;
    // The pending photo goes with the record; it is empty unless a new valid photo was loaded.
    if (!screenui::attempt([&] { modifierEleve(e, m_nouvellePhoto); }))
        return;
    playSuccessSound();
    accept();
}
