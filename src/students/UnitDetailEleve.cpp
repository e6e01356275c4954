/*
 * Shows one student's record read-only. The constructor loads the record by matricule. When
 * nothing comes back, it plays the failure sound, shows an error and returns before any widget is
 * built, which leaves loaded() false. Otherwise it fills a form of selectable labels beside the
 * stored photo or a placeholder. open() checks loaded() so that an empty dialog is never shown.
 */
#include "students/UnitDetailEleve.h"
#include "students/PhotoEleveDefaut.h"

#include "core/Fonctions.h"
#include "core/Formats.h"
#include "students/ModifEleve.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TDetailEleve::TDetailEleve(const QString &matricule, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDetailEleve"));
    std::optional<TFicheEleve> fiche;
    screenui::attempt([&] { fiche = chargerFicheEleve(matricule); });
    // fiche stays empty both when chargerFicheEleve returns no record and when the attempt does
    // not complete, so both cases end here.
    if (!fiche) {
        playFailureSound();
        prompts().error(QStringLiteral("Impossible d'effectuer cette opération\r\nsur un ensemble de données vide."));
        return;
    }
    // Set only past the check above; open() reads it to decide whether to show the dialog or
    // delete it.
    m_loaded = true;
    const TFicheEleve &e = *fiche;
    setWindowTitle(applicationTitle() + QStringLiteral(" -- ") + QStringLiteral("Détails concernant l'élève ") + e.nom +
                   QLatin1Char(' ') + e.prenom + QLatin1Char(' ') + e.matricule);

    auto *form = new QFormLayout;
    // Each value goes in a mouse-selectable label named after its field, so its text can be copied
    // and the label found by object name.
    auto field = [&](const QString &title, const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(title, l);
    };
    field(QStringLiteral("Matricule :"), QStringLiteral("LabelMatricule"), e.matricule);
    field(QStringLiteral("Nom(s) :"), QStringLiteral("LabelNom"), e.nom);
    field(QStringLiteral("Prénom(s) :"), QStringLiteral("LabelPrenom"), e.prenom);
    field(QStringLiteral("Né(e) le :"), QStringLiteral("LabelNaissance"),
          fmt::shortDate(e.dateNaissance) + QStringLiteral(" A ") + e.lieuNaissance);
    field(QStringLiteral("Sexe :"), QStringLiteral("LabelSexe"), libelleSexe(e.sexe));
    field(QStringLiteral("Nationalité :"), QStringLiteral("LabelNationalite"), e.nationalite);
    field(QStringLiteral("Nom du père :"), QStringLiteral("LabelPere"), e.pere);
    field(QStringLiteral("Nom de la mère :"), QStringLiteral("LabelMere"), e.mere);
    field(QStringLiteral("Nom du tuteur :"), QStringLiteral("LabelTuteur"), e.tuteur);
    field(QStringLiteral("Téléphone :"), QStringLiteral("LabelTelephone"), e.telephone);
    field(QStringLiteral("Classe :"), QStringLiteral("LabelClasse"), e.classe);
    field(QStringLiteral("Adresse :"), QStringLiteral("LabelAdresse"), e.adresse);

    auto *photo = new QLabel(this);
    photo->setObjectName(QStringLiteral("ImagePhoto"));
    photo->setFixedSize(120, 140);
    photo->setAlignment(Qt::AlignCenter);
    photo->setFrameShape(QFrame::Box);
    QImage image;
    // Empty bytes and bytes QImage cannot decode both fall back to the placeholder. A decoded
    // picture is fitted inside 120x140 keeping its ratio: 240x200 becomes 120x100.
    if (!e.photo.isEmpty() && image.loadFromData(e.photo))
        photo->setPixmap(QPixmap::fromImage(image).scaled(photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        studentphoto::showPlaceholder(photo);

    auto *fermer = screenui::makeButton(this, QStringLiteral("&Fermer"), QStringLiteral("BitBtnFermer"));
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    auto *columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addWidget(photo, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fermer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

void TDetailEleve::open(QWidget *parent, const QString &matricule)
{
    auto *form = new TDetailEleve(matricule, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // A failed load shows no window, so no close would ever trigger WA_DeleteOnClose; the dialog
    // is deleted here instead.
    if (!form->loaded()) {
        delete form;
        return;
    }
    modal::run(form);
}
