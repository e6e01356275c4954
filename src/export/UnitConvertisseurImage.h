#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace convertisseur {

struct Resultat {
    int trouves = 0;   // JPEG files found
    int convertis = 0; // bitmaps written
    int laisses = 0;   // existing bitmaps the user kept
};

// The bitmap name of a picture: its ".jpg" ending, in any case, becomes ".bmp".
QString nomBitmap(const QString &nomJpeg);

// Converts every "*.jpg" file (any case; folders skipped) of the source
// folder into a bitmap of the destination folder. An existing bitmap is
// replaced only when the user says so. Each bitmap is written whole or not at
// all. Refuses (warning) empty fields and "Aucun fichier trouvé"; throws
// TAppException at the first picture that cannot be read or written, the
// bitmaps written before staying.
Resultat convertir(const QString &source, const QString &destination);

QString texteResultat(const Resultat &r);

} // namespace convertisseur

// "Convertisseur d'images": JPEG pictures of a folder into bitmaps, the format
// the photo import reads.
class TConvertisseurImageForm : public QDialog {
    Q_OBJECT
public:
    explicit TConvertisseurImageForm(QWidget *parent = nullptr);
    static void open(QWidget *parent);

    void ConvertirButtonClick();

    QLineEdit *DossierSourceEdit = nullptr;
    QLineEdit *DossierDestinationEdit = nullptr;
    QPushButton *DossierSourceButton = nullptr;
    QPushButton *DossierDestinationButton = nullptr;
    QPushButton *ConvertirButton = nullptr;
    QPushButton *FermerButton = nullptr;
};
