#pragma once
#include "students/UniteCParamMatricule.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What the screen holds for one segment of a rule.
struct TSegmentSaisie {
    enum Type { Absente = 0, Valeur = 1, Generee = 2 };
    int type = Absente;
    QString valeur;
    int charClass = 0; // 0 alphanumeric, 1 alphabetic, 2 numeric
    int min = 0;
    int max = 0;
};

// Longest matricule the tables can hold (personne.mat).
constexpr int MatriculeMaxLength = 40;

// Builds the rule of a scope from the screen's input. Returns the refusal
// text shown to the user, or empty when `out` holds a valid rule.
QString buildParamMatricule(const TSegmentSaisie &prefixe, const TSegmentSaisie &infixe,
                            const TSegmentSaisie &suffixe, const QString &level, const QString &codeEntite,
                            TCParamMatricule &out);
// The screen's input for one segment of a stored rule.
TSegmentSaisie segmentSaisieOf(const QString &value, int min, int max, const QString &charClass);
// Writes the rule of its scope and entity: updates the existing one or
// inserts it, with a journal entry under `login`, in one transaction.
// Throws TAppException (rolled back).
void saveParamMatricule(const TCParamMatricule &rule, const QString &login);

// Rule editing screen: scope and entity, the three segments, a live example.
class TFormGenerationMatricule : public QDialog {
    Q_OBJECT
public:
    explicit TFormGenerationMatricule(QWidget *parent = nullptr);

    // Main-window command "Paramètrer le format des matricules": creates the
    // screen with the session's presets, shows it modally, frees it.
    static void open(QWidget *parent);

    // Scope "0".."3" and entity code of the rule on display ("####" for the
    // whole school, empty when the scope's list is empty).
    QString currentLevel() const;
    QString currentCodeEntite() const;
    // The segments as typed.
    TSegmentSaisie saisie(int segment) const;

private slots:
    void ComboBoxPorteeChange();
    void ComboBoxSectionChange();
    void ComboBoxNiveauChange();
    void ComboBoxClasseChange();
    void BitBtnEnregistrerClick();
    void segmentTypeChanged();
    void updateExemple();

private:
    struct SegmentControls {
        QGroupBox *box = nullptr;
        QComboBox *type = nullptr;
        QComboBox *charClass = nullptr;
        QLineEdit *valeur = nullptr;
        QSpinBox *min = nullptr;
        QSpinBox *max = nullptr;
    };

    SegmentControls makeSegment(const QString &title, const QString &suffix);
    void fillSections();
    void fillNiveaux();
    void fillClasses();
    void applyScopeEnabling();
    void clearSegments();
    void loadRule();
    void showSegment(SegmentControls &c, const TSegmentSaisie &s);

    QComboBox *m_portee = nullptr;
    QComboBox *m_section = nullptr;
    QComboBox *m_niveau = nullptr;
    QComboBox *m_classe = nullptr;
    SegmentControls m_segments[3];
    QLineEdit *m_exemple = nullptr;
    QPushButton *m_enregistrer = nullptr;
    QPushButton *m_fermer = nullptr;
    bool m_loading = false;
};
