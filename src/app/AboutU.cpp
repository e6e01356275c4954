/*
 * Builds the about dialog: a logo drawn at 96 pixels, the product name in a bold font six points
 * larger than the default, the fixed version text, and a close button that accepts the dialog.
 */
#include "app/AboutU.h"
#include "core/Fonctions.h"
#include "reports/ProductLogo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Converts the generated logo image to a pixmap, so every caller at any size shares one drawing
// routine and needs no picture file.
QPixmap productLogo(int size) { return QPixmap::fromImage(productLogoImage(size)); }

QString TAboutBox::versionText() { return QStringLiteral("2026.0.8"); }

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("A Propos"));
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("ImageLogoModule"));
    logo->setPixmap(productLogo(96));
    auto *name = new QLabel(QStringLiteral("VELTOR Tuitionix"), this);
    name->setObjectName(QStringLiteral("LabelProduit"));
    QFont f = name->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    name->setFont(f);
    auto *version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("LabelVersion"));
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("BitBtnFermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(logo);
    row->addSpacing(12);
    // Stretch factor 1 gives the name and version column all the spare width, which keeps the logo
    // at its own size.
    row->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}
