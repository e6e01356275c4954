#pragma once
#include <QDialog>
#include <QPixmap>

// Product logo drawn at run time (no picture file needed).
QPixmap productLogo(int size);

// "A Propos": product logo, name and version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    static QString versionText();
};
