#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// What the wizard writes: the year, the school and the first administrator.
struct TConfigWizardData {
    QString annee;        // as typed; trimmed and checked by checkYear
    QString nom;
    QString devise;
    QString localisation;
    QString telephone;
    QString adresse;
    QString fax;
    QString login = QStringLiteral("admin");
    QString motDePasse;
    QString confirmation;
    QString nomAdmin = QStringLiteral("Administrateur");
};

// The wizard's decisions, free of widgets.
class TConfigWizard {
public:
    // Step 1: checks the code and both databases, configures the connections
    // and finds what must be created. Returns the message to show, empty
    // when the wizard may go on (then nextStep() says where).
    QString checkYear(const QString &typedCode);
    // Step 2 and 3 checks; empty when acceptable.
    static QString checkSchool(const TConfigWizardData &d);
    QString checkAdministrator(const TConfigWizardData &d) const;
    // Writes what is missing: the year database's rows in one transaction,
    // then the global year row. Fills the session on success. Throws
    // TAppException.
    void finish(const TConfigWizardData &d);

    int nextStep() const { return needsPages() ? 2 : 4; }
    bool needsPages() const { return CreerAnnee || CreerEtablissement || CreerAdministrateur; }

    QString code;                     // the checked, trimmed code
    bool CreerAnnee = false;
    bool CreerEtablissement = false;
    bool CreerAdministrateur = false;

    static const QStringList AdministratorRights;
};

class TAssistantConfig : public QDialog {
    Q_OBJECT
public:
    explicit TAssistantConfig(const QString &presetYear, QWidget *parent = nullptr);

    int Etape = 0;
    bool Num = false;
    bool OK = false;
    bool QuitterDemande = false;

public slots:
    void BitBtnSuivantClick();
    void BitBtnPrecedentClick();
    void BitBtnQuitterClick();

protected:
    void reject() override;

private:
    void goTo(int step);
    TConfigWizardData data() const;

    TConfigWizard m_wizard;
    QStackedWidget *m_pages;
    QPushButton *m_precedent;
    QPushButton *m_suivant;
    QPushButton *m_quitter;
    QLineEdit *m_annee, *m_nom, *m_devise, *m_localisation, *m_telephone, *m_adresse, *m_fax;
    QLineEdit *m_login, *m_pass, *m_confirm, *m_nomAdmin;
    bool m_closing = false;
};
