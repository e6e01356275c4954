/*
 * Registers new students through a dialog that stays open between saves. The section, level and
 * class choosers cascade: each change refills the next combo with its signals blocked, then calls
 * the next handler directly. The chain therefore runs once and ends by proposing a matricule for
 * the chosen class. A loaded photo is kept as raw bytes only after it passes the file check and
 * decodes. Saving builds a TNouvelEleve, runs the rule check and the same-name confirmation and
 * stores the student, then clears only the per-student fields and proposes a fresh matricule for
 * the same class.
 */
#include "students/UnitEnregEleve.h"
#include "school/SchoolUi.h"
#include "students/PhotoEleveDefaut.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/Session.h"
#include "school/UniteCClasse.h"
#include "school/UniteCNiveau.h"
#include "school/UniteCSection.h"
#include "students/EleveRules.h"
#include "students/EnregEleve.h"
#include "students/StudentsUi.h"
#include "students/UniteCParamMatricule.h"
#include "ui/ComboLoader.h"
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

namespace {

QLineEdit *edit(QWidget *parent, const QString &name, int maxLength = 0)
{
    return screenui::makeEdit(parent, name, maxLength);
}

} // namespace

// The working directory at opening is kept so the destructor can put it back.
TEnregElv::TEnregElv(QWidget *parent) : QDialog(parent), m_initialDir(QDir::currentPath())
{
    setObjectName(QStringLiteral("TEnregElv"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - ") + QStringLiteral("Enregistrement des Elèves."));

    m_nom = edit(this, QStringLiteral("EditNom"), 100);
    m_prenom = edit(this, QStringLiteral("EditPrenom"), 100);
    m_dateNaissance = new QDateEdit(this);
    m_dateNaissance->setObjectName(QStringLiteral("DateTimePickerDateNaissance"));
    m_dateNaissance->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_dateNaissance->setCalendarPopup(true);
    m_lieuNaissance = edit(this, QStringLiteral("EditLieuNaissance"), 100);
    m_sexe = new QComboBox(this);
    m_sexe->setObjectName(QStringLiteral("ComboBoxSexe"));
    m_sexe->addItems({QStringLiteral("Masculin"), QStringLiteral("Féminin")});
    m_nationalite = edit(this, QStringLiteral("EditNationalite"), 50);
    m_telephone = edit(this, QStringLiteral("EditTelephone"), 50);
    m_adresse = new QPlainTextEdit(this);
    m_adresse->setObjectName(QStringLiteral("MemoAdresse"));
    m_adresse->setMaximumHeight(60);
    m_pere = edit(this, QStringLiteral("EditPere"), 150);
    m_mere = edit(this, QStringLiteral("EditMere"), 150);
    m_tuteur = edit(this, QStringLiteral("EditTuteur"), 150);
    m_section = new QComboBox(this);
    m_section->setObjectName(QStringLiteral("ComboBoxSection"));
    m_niveau = new QComboBox(this);
    m_niveau->setObjectName(QStringLiteral("ComboBoxNiveau"));
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("ComboBoxClasse"));
    m_matricule = edit(this, QStringLiteral("EditMatricule"));
    // The matricule is generated again inside the saving transaction.
    m_matricule->setReadOnly(true);
    m_matriculeNationnal = edit(this, QStringLiteral("EditMatriculeNationnal"), 50);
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
    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    // Saving needs both archive editing and the ELEVE_AJOUT right; this is decided once, when the
    // dialog is built.
    m_enregistrer->setEnabled(session().CanEditArchive && session().hasRight(QStringLiteral("ELEVE_AJOUT")));

    auto *identite = new QFormLayout;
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
    scolarite->addRow(QStringLiteral("Section :"), m_section);
    scolarite->addRow(QStringLiteral("Niveau :"), m_niveau);
    scolarite->addRow(QStringLiteral("Classe :"), m_classe);
    scolarite->addRow(QStringLiteral("Matricule :"), m_matricule);
    scolarite->addRow(QStringLiteral("Matricle Nationnal :"), m_matriculeNationnal);
    scolarite->addRow(QString(), m_redoublant);
    auto *photoBox = new QVBoxLayout;
    photoBox->addWidget(m_photo, 0, Qt::AlignHCenter);
    photoBox->addWidget(charger);
    photoBox->addWidget(supprimer);
    photoBox->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(scolarite);
    right->addLayout(photoBox);
    auto *columns = new QHBoxLayout;
    columns->addLayout(identite, 3);
    columns->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_enregistrer);
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Each handler calls the next one in the chain, so one section change also refills levels,
    // classes and the matricule.
    connect(m_section, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSectionChange(); });
    connect(m_niveau, &QComboBox::currentIndexChanged, this, [this] { ComboBoxNiveauChange(); });
    connect(m_classe, &QComboBox::currentIndexChanged, this, [this] { ComboBoxClasseChange(); });
    connect(charger, &QPushButton::clicked, this, [this] { BitBtnChargerPhotoClick(); });
    connect(supprimer, &QPushButton::clicked, this, [this] { BitBtnSupprimerPhotoClick(); });
    connect(m_enregistrer, &QPushButton::clicked, this, [this] { BitBtnEnregistrerClick(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    // Sets every field, including those kept between saves, to its starting state.
    clearAll();
    screenui::attempt([this] {
        {
            // Blocked while loading so that filling the combo does not fire ComboBoxSectionChange
            // on a partial list; the handler is called once, explicitly, after the blocker goes
            // out of scope.
            const QSignalBlocker block(m_section);
            choosers::LoadComboboxSection(m_section, session().Annee, false);
            // The first section, or -1 when none is loaded, which makes the next handler warn that
            // no section is selected.
            m_section->setCurrentIndex(m_section->count() > 0 ? 0 : -1);
        }
        ComboBoxSectionChange();
    });
}

TEnregElv::~TEnregElv()
{
    // The picture dialog may have moved the working directory.
    QDir::setCurrent(m_initialDir);
}

void TEnregElv::open(QWidget *parent)
{
    auto *form = new TEnregElv(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

// Full reset: the per-student fields plus address, nationality, birthplace and birth date.
// clearForNext leaves those four as they are, so they carry over between consecutive entries.
void TEnregElv::clearAll()
{
    clearForNext();
    m_adresse->clear();
    m_nationalite->setText(QStringLiteral("Camerounaise"));
    m_lieuNaissance->clear();
    m_dateNaissance->setDate(QDate::currentDate());
}

// Clears only what differs from one student to the next; sex returns to the first item, and the
// kept photo bytes are dropped along with the picture.
void TEnregElv::clearForNext()
{
    for (QLineEdit *e : {m_nom, m_prenom, m_matriculeNationnal, m_pere, m_mere, m_tuteur, m_telephone})
        e->clear();
    m_sexe->setCurrentIndex(0);
    m_redoublant->setChecked(false);
    m_photoBytes.clear();
    showPlaceholderPhoto();
}

void TEnregElv::showPlaceholderPhoto()
{
    studentphoto::showPlaceholder(m_photo);
}

// With no section selected it warns and leaves the level combo empty, and a section without levels
// also draws a warning. Either way ComboBoxNiveauChange still runs, so the classes and the
// matricule follow the new state.
void TEnregElv::ComboBoxSectionChange()
{
    screenui::attempt([this] {
        {
            const QSignalBlocker block(m_niveau);
            combo::freeAll(m_niveau);
            const TCSection *section = combo::current<TCSection>(m_section);
            if (!section) {
                prompts().warning(QStringLiteral("Aucune section sélectionnée"));
            } else {
                choosers::LoadComboboxNiveau(m_niveau, session().Annee, section->GetId(), false);
                m_niveau->setCurrentIndex(m_niveau->count() > 0 ? 0 : -1);
                if (m_niveau->count() == 0)
                    prompts().warning(QStringLiteral("Aucun niveau dans la section sélectionnée"));
            }
        }
        // Called outside the blocker so the class combo is refilled exactly once, from the level
        // finally selected.
        ComboBoxNiveauChange();
    });
}

void TEnregElv::ComboBoxNiveauChange()
{
    screenui::attempt([this] {
        {
            const QSignalBlocker block(m_classe);
            combo::freeAll(m_classe);
            // Without a level the class combo stays empty, and ComboBoxClasseChange then leaves
            // the matricule blank.
            if (const TCNiveau *niveau = combo::current<TCNiveau>(m_niveau)) {
                choosers::LoadComboboxClasse(m_classe, session().Annee, niveau->GetCode(), false);
                m_classe->setCurrentIndex(m_classe->count() > 0 ? 0 : -1);
            }
        }
        ComboBoxClasseChange();
    });
}

void TEnregElv::ComboBoxClasseChange()
{
    // Cleared first so the field never shows a number for a previous class when no class is
    // selected or generation does not complete.
    m_matricule->clear();
    const TCClasse *classe = combo::current<TCClasse>(m_classe);
    if (!classe)
        return;
    const QString code = classe->GetCode();
    screenui::attempt([&] { m_matricule->setText(TCParamMatricule::Generate(code, session().Annee, false)); });
}

void TEnregElv::BitBtnChargerPhotoClick()
{
    // An empty path ends here and keeps the current photo.
    const QString path = prompts().pictureFileName(QStringLiteral("Charger la photo"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    // readStudentPhotoFile returns an empty string when it accepts the file. Decoding is tried
    // only then, and a decode failure is reported with the same format text.
    QString refusal = readStudentPhotoFile(path, &bytes, photoFormatTextEnreg());
    QImage image;
    if (refusal.isEmpty() && !image.loadFromData(bytes))
        refusal = photoFormatTextEnreg();
    // Any refusal also drops the photo kept before, so m_photoBytes never holds bytes that failed
    // to load.
    if (!refusal.isEmpty()) {
        m_photoBytes.clear();
        showPlaceholderPhoto();
        playFailureSound();
        prompts().error(refusal);
        return;
    }
    m_photoBytes = bytes;
    m_photo->setPixmap(QPixmap::fromImage(image).scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TEnregElv::BitBtnSupprimerPhotoClick()
{
    // Cancel is the default button; anything but Ok keeps the photo.
    if (prompts().choice(QStringLiteral("Confirmez-vous la suppression de la photo?"),
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Question) !=
        QMessageBox::Ok)
        return;
    m_photoBytes.clear();
    showPlaceholderPhoto();
    playSuccessSound();
}

void TEnregElv::BitBtnEnregistrerClick()
{
    TNouvelEleve e;
    e.nom = m_nom->text();
    e.prenom = m_prenom->text();
    e.dateNaissance = m_dateNaissance->date();
    e.lieuNaissance = m_lieuNaissance->text();
    // Index 1 gives F; index 0, and -1 if the combo were empty, give M.
    e.sexe = m_sexe->currentIndex() == 1 ? QStringLiteral("F") : QStringLiteral("M");
    e.nationalite = m_nationalite->text();
    e.telephone = m_telephone->text();
    e.adresse = m_adresse->toPlainText();
    e.pere = m_pere->text();
    e.mere = m_mere->text();
    e.tuteur = m_tuteur->text();
    // With no class selected, e.classe keeps its default value.
    if (const TCClasse *classe = combo::current<TCClasse>(m_classe))
        e.classe = classe->GetCode();
    e.matriculeNationnal = m_matriculeNationnal->text();
    e.redoublant = m_redoublant->isChecked();
    e.photo = m_photoBytes;
    e.matriculePropose = m_matricule->text();

    std::optional<TEnregRefus> refus;
    // Stops when the check does not complete. Otherwise refus is empty when the entry passes, or
    // holds a message to show with a flag telling whether to sound the failure.
    if (!screenui::attempt([&] { refus = checkNouvelEleve(e); }))
        return;
    if (refus) {
        if (refus->sound)
            playFailureSound();
        prompts().warning(refus->message);
        return;
    }
    bool go = false;
    // go stays false when the confirmation does not complete, so that case stops too.
    if (!screenui::attempt([&] { go = confirmSameName(e.nom, e.prenom); }) || !go)
        return;
    // The proposal is kept to compare with the matricule that enregistrerEleve returns, which is
    // the one actually stored.
    const QString propose = e.matriculePropose;
    QString matricule;
    if (!screenui::attempt([&] { matricule = enregistrerEleve(e); }))
        return;
    playSuccessSound();
    // Another desk took the proposed number meanwhile: say which one was kept.
    if (!propose.isEmpty() && matricule != propose)
        prompts().information(QStringLiteral("Le matricule ") + propose
                              + QStringLiteral(" venait d'être attribué sur un autre poste : l'élève a été enregistré sous le matricule ")
                              + matricule + QStringLiteral("."));
    // The section, level and class choices stay, and ComboBoxClasseChange proposes a fresh number
    // for the same class, so the next student can be typed straight away.
    clearForNext();
    ComboBoxClasseChange();
    m_nom->setFocus();
}
