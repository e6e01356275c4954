#pragma once
#include "journal/JournalFilter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
struct TJournalReportOptions;

// Runs the browser's query (buildJournalReport) and previews the printed
// journal, maximised.
void previewJournalReport(const QString &sql, const QVariantMap &binds, const TJournalReportOptions &options);

// Browser of the audit journal of the session's year.
class TJournal : public QDialog {
    Q_OBJECT
public:
    explicit TJournal(QWidget *parent = nullptr);

    // Presets the filters as the menu command does (all users, this year's
    // dates, newest first) and reloads the grid.
    void Initialiser();
    // Initialiser, then shown modally.
    int Afficher();

    void LoadDomaineAndOperation();
    void RafraichirTab();
    // The filter the controls currently describe.
    TJournalFilter currentFilter() const;

public slots:
    void BitBtnImprimerClick();

private:
    void headerClicked(int section);
    void rowChanged();

    QString m_annee;
    QString m_sortColumn = QStringLiteral("numero");
    QString m_sortDirection = QStringLiteral("DESC");
    bool m_initialising = false;

    QComboBox *m_user;
    QComboBox *m_operation;
    QComboBox *m_domaine;
    QLineEdit *m_texte;
    QDateEdit *m_debut;
    QDateEdit *m_fin;
    QCheckBox *m_heure;
    QTimeEdit *m_hdebut;
    QTimeEdit *m_hfin;
    QTableWidget *m_grid;
    QPlainTextEdit *m_libelle;
};
