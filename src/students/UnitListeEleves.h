#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Choice of the students to list (section, level, class), the title, the
// layout and the matricule, then the printed list or its workbook.
class TFormCriteImpressionListeDesELeves : public QDialog {
    Q_OBJECT
public:
    // document: listeseleves::Document.
    explicit TFormCriteImpressionListeDesELeves(int document, QWidget *parent = nullptr);
    static void open(QWidget *parent, int document);

    int document() const { return m_document; }
    void BitBtnImprimerClick();

private:
    void ComboBoxSectionChange();
    void ComboBoxNiveauChange();

    int m_document;
    QComboBox *m_section = nullptr;
    QComboBox *m_niveau = nullptr;
    QComboBox *m_classe = nullptr;
    QLineEdit *m_titre = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_matricule = nullptr;
    QCheckBox *m_apercu = nullptr;
    QCheckBox *m_excel = nullptr;
    QCheckBox *m_sansPhoto = nullptr;
};
