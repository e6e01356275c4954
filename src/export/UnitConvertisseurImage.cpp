/*
 * Converts the JPEG files of one folder into BMP files in another folder. convertir checks both
 * folder fields and lists the source's .jpg files by name, ignoring case. For each file it builds
 * the target name with nomBitmap and, when that target exists, asks whether to replace it (yes,
 * yes to all, no or no to all). It then decodes the picture and writes it as a 32-bit RGB bitmap.
 * Found, converted and kept files are counted in a Resultat, which the form turns into a message
 * with texteResultat after a completed run.
 */
#include "export/UnitConvertisseurImage.h"

#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "ui/ModalRunner.h"
#include "ui/Prompts.h"
#include "ui/ScreenHelpers.h"
#include "ui/Sounds.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace convertisseur {

QString nomBitmap(const QString &nomJpeg)
{
    // Only a final ".jpg", in any case, is replaced: "Photo.JPG" (9 characters, left 5) gives
    // "Photo.bmp", while "a.jpeg" gets ".bmp" appended and becomes "a.jpeg.bmp".
    if (nomJpeg.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return nomJpeg.left(nomJpeg.size() - 4) + QStringLiteral(".bmp");
    return nomJpeg + QStringLiteral(".bmp");
}

Resultat convertir(const QString &source, const QString &destination)
{
    // The checks run in order, source then destination, so with both fields blank only the source
    // message appears.
    if (source.trimmed().isEmpty())
        throw TRefusal(QStringLiteral("Veuillez indiquer le repertoire source."), TRefusal::Kind::Warning);
    if (destination.trimmed().isEmpty())
        throw TRefusal(QStringLiteral("Veuillez indiquer le repertoire de destination."), TRefusal::Kind::Warning);
    const QDir src(source.trimmed());
    const QDir dst(destination.trimmed());
    if (!src.exists())
        throw TRefusal(QStringLiteral("Le répertoire source est introuvable : ") + source.trimmed(),
                       TRefusal::Kind::Warning);
    if (!dst.exists())
        throw TRefusal(QStringLiteral("Le répertoire de destination est introuvable : ") + destination.trimmed(),
                       TRefusal::Kind::Warning);
    // Files only: a folder named "old.jpg" is no picture.
    const QFileInfoList fichiers = src.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    QFileInfoList jpeg;
    // Each listed entry is checked again: only regular files whose name ends in .jpg, in any case,
    // are kept.
    for (const QFileInfo &f : fichiers)
        if (f.isFile() && f.fileName().endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            jpeg << f;
    // The refusal comes before any prompt or any write.
    if (jpeg.isEmpty())
        throw TRefusal(QStringLiteral("Aucun fichier trouvé"), TRefusal::Kind::Warning);

    Resultat r;
    // trouves is set before the loop. Each picture is either kept or converted, or else it throws,
    // so a completed run has trouves = convertis + laisses.
    r.trouves = int(jpeg.size());
    // These flags record "yes to all" and "no to all". Once either is set, later existing targets
    // are decided without asking.
    bool remplacerTout = false, garderTout = false;
    for (const QFileInfo &f : jpeg) {
        const QString cible = QDir::toNativeSeparators(dst.filePath(nomBitmap(f.fileName())));
        if (QFileInfo::exists(cible)) {
            bool remplacer = remplacerTout;
            if (!remplacerTout && !garderTout) {
                const QMessageBox::StandardButton b = prompts().choice(
                    QStringLiteral("Le fichier ") + cible + QStringLiteral(" existe déjà.\r\nVoulez-vous le remplacer ?"),
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll, QMessageBox::No);
                remplacerTout = b == QMessageBox::YesToAll;
                garderTout = b == QMessageBox::NoToAll;
                // Yes or yes to all replaces this file. No, no to all or any other answer keeps
                // it.
                remplacer = b == QMessageBox::Yes || remplacerTout;
            }
            if (!remplacer) {
                ++r.laisses;
                continue;
            }
        }
        // With content detection off, the reader decodes as JPEG only, so a .jpg file holding
        // another format fails to read here.
        QImageReader reader(f.absoluteFilePath(), "JPEG");
        reader.setDecideFormatFromContent(false);
        const QImage image = reader.read();
        // The exception ends the loop, so no Resultat is returned and the form shows no counts.
        if (image.isNull())
            throw TAppException(QStringLiteral("Impossible de lire l'image ") + QDir::toNativeSeparators(f.absoluteFilePath()) +
                                QStringLiteral(" : ") + reader.errorString());
        // QSaveFile writes to a temporary file and replaces cible only on commit, so a failed
        // write leaves any existing bitmap unchanged.
        QSaveFile out(cible);
        if (!out.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_RGB32).save(&out, "BMP") ||
            !out.commit())
            throw TAppException(QStringLiteral("Impossible d'écrire le fichier ") + cible + QStringLiteral(" : ") +
                                out.errorString());
        ++r.convertis;
    }
    return r;
}

// Lines are separated by "\r". For example, 5 found, 3 converted and 2 kept gives three lines;
// with nothing kept the third line is left out.
QString texteResultat(const Resultat &r)
{
    QString text = QStringLiteral("Nombre d'mages (JPG) trouvés: ") + QString::number(r.trouves) + QStringLiteral("\r") +
                   QStringLiteral("Nombre d'images convertis: ") + QString::number(r.convertis);
    if (r.laisses > 0)
        text += QStringLiteral("\r") + QStringLiteral("Fichiers existants conservés: ") + QString::number(r.laisses);
    return text;
}

} // namespace convertisseur

TConvertisseurImageForm::TConvertisseurImageForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TConvertisseurImageForm"));
    setWindowTitle(applicationTitle() + QStringLiteral(" - Convertisseur d'images"));
    DossierSourceEdit = screenui::makeEdit(this, QStringLiteral("DossierSourceEdit"));
    DossierDestinationEdit = screenui::makeEdit(this, QStringLiteral("DossierDestinationEdit"));
    DossierSourceButton = screenui::makeButton(this, QStringLiteral("..."), QStringLiteral("DossierSourceButton"));
    DossierDestinationButton = screenui::makeButton(this, QStringLiteral("..."), QStringLiteral("DossierDestinationButton"));
    ConvertirButton = screenui::makeButton(this, QStringLiteral("Convertir"), QStringLiteral("ConvertirButton"));
    FermerButton = screenui::makeButton(this, QStringLiteral("Fermer"), QStringLiteral("FermerButton"));
    const auto ligne = [this](QLineEdit *edit, QPushButton *button) {
        auto *l = new QHBoxLayout;
        l->addWidget(edit, 1);
        l->addWidget(button);
        // Each browse button fills only its own field. A cancelled dialog returns an empty path
        // and leaves the text unchanged.
        connect(button, &QPushButton::clicked, this, [edit] {
            const QString dir = prompts().existingDirectory(QStringLiteral("Importer à partir du répertoire : "));
            if (!dir.isEmpty())
                edit->setText(QDir::toNativeSeparators(dir));
        });
        return l;
    };
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dossier source"), ligne(DossierSourceEdit, DossierSourceButton));
    form->addRow(QStringLiteral("Dossier de destination"), ligne(DossierDestinationEdit, DossierDestinationButton));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ConvertirButton);
    buttons->addWidget(FermerButton);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(ConvertirButton, &QPushButton::clicked, this, &TConvertisseurImageForm::ConvertirButtonClick);
    connect(FermerButton, &QPushButton::clicked, this, &QDialog::close);
    resize(560, 140);
}

void TConvertisseurImageForm::open(QWidget *parent)
{
    auto *form = new TConvertisseurImageForm(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    modal::run(form);
}

void TConvertisseurImageForm::ConvertirButtonClick()
{
    convertisseur::Resultat r;
    // Only a Done outcome plays the sound and shows the counts. Any other outcome returns, and the
    // form stays open for another try.
    if (screenui::run([&] { r = convertisseur::convertir(DossierSourceEdit->text(), DossierDestinationEdit->text()); },
                      QStringLiteral("Une erreur est survenue.\r\n")) != screenui::Outcome::Done)
        return;
    playSuccessSound();
    prompts().information(convertisseur::texteResultat(r));
}
