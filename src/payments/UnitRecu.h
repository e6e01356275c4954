#pragma once
// Receipts of payments (recu), their per-fee lines (recu_frais) and their
// per-instalment payment lines (versement): numbering, writing and the totals
// the payment screens and the printed receipt read. Only lines of valid ('V')
// receipts count in any total. Every write runs inside the caller's
// transaction (it joins it, or opens one when none is open).
#include <QDateTime>
#include <QList>
#include <QString>

// One receipt line: what a payment did to one fee.
class TCRecu_Frais {
public:
    TCRecu_Frais(QString numeroRecu, int idFraisNiveau, double reduction, double montantDejaVerse,
                 double montantDuVersement, double solde)
        : m_numeroRecu(std::move(numeroRecu)), m_idFraisNiveau(idFraisNiveau), m_reduction(reduction),
          m_montantDejaVerse(montantDejaVerse), m_montantDuVersement(montantDuVersement), m_solde(solde)
    {
    }

    QString GetNumero_Recu() const { return m_numeroRecu; }
    int GetId_Frais_Niveau() const { return m_idFraisNiveau; }
    double GetReduction() const { return m_reduction; }
    double GetMontant_Deja_Verse() const { return m_montantDejaVerse; }
    double GetMontant_Du_Versement() const { return m_montantDuVersement; }
    double GetSolde() const { return m_solde; }

private:
    QString m_numeroRecu;
    int m_idFraisNiveau = 0;
    double m_reduction = 0;
    double m_montantDejaVerse = 0;
    double m_montantDuVersement = 0;
    double m_solde = 0;
};

// One payment line: the part of a payment laid on one instalment row.
class TCVersement {
public:
    TCVersement(QString numeroRecu, int idTrancheEleve, double montant)
        : m_numeroRecu(std::move(numeroRecu)), m_idTrancheEleve(idTrancheEleve), m_montant(montant)
    {
    }

    QString GetNumero_Recu() const { return m_numeroRecu; }
    int GetId_Tranche_Eleve() const { return m_idTrancheEleve; }
    double GetMontant() const { return m_montant; }

private:
    QString m_numeroRecu;
    int m_idTrancheEleve = 0;
    double m_montant = 0;
};

// ---- Receipt numbers ----

// "00042/24": the counter (five digits at least) and the 8th-9th characters of
// the school-year code.
QString formatReceiptNumber(qint64 counter, const QString &annee);
// The counter of a number: its digits before "/" (0 when unreadable).
qint64 receiptCounter(const QString &numero);

// The next free number of the year's sequence (shared by every desk,
// cancelled and deleted receipts included): one above the highest counter ever
// issued (kept in compteur_recu) or stored. The counter row is locked (FOR
// UPDATE) so a desk computing a number waits for the desk that took the
// previous one to finish. Throws TAppException
// "Une erreur est survenue. Opération annulée.\r\n" + the driver's text.
QString nextReceiptNumber();

// Writes one receipt row under a new number (raising the year's counter),
// server date and time (hh:mm in heure, to the second in horodatage), the
// session's login, solde = net - already paid - amount - reduction. A number
// taken meanwhile by another desk (duplicate key) is skipped and the next one
// tried. Returns the number. Errors go up unprefixed (the screen adds its
// own): deadlocks and lock waits as the data module's French text.
QString saveRecu(const QString &matricule, const QString &login, double montant, double dejaVerse, double reduction,
                 double netAPayer);

// Sets the bank fields of a receipt. Refuses an empty reference, bank (<= 0)
// or number.
void updateReferenceBanqueInRecu(const QString &numeroRecu, const QString &reference, int idBanque);

// Writes the lines in one statement each; nothing for an empty list.
void saveRecuFrais(const QString &numeroRecu, const QString &matricule, const QList<TCRecu_Frais> &lignes);
void saveVersements(const QList<TCVersement> &lignes);

// Date and time of the user's latest receipt, to the second (to the minute for
// receipts written before the second was kept); without any, the server's
// time minus 120 hours.
QDateTime getDateTimeLastSavedPayment(const QString &login);

// ---- Totals (0 when there is nothing) ----

// Σ frais.montant of the fees actively attached to the level (the listed ones
// only when a list is given).
double getTotalAVerser(const QString &codeNiveau, const QList<int> &idsFrais = {});
// Σ of the student's payment lines on valid receipts (lines on instalments of
// the listed fees only when a list is given).
double getTotalDejaVerse(const QString &matricule, const QList<int> &idsFrais = {});
// getTotalDejaVerse summed over the students of the group.
double getTotalDejaVerseGroupe(int idGroupe, const QList<int> &idsFrais);
// Σ of the student's payment lines on valid receipts for his active rows of
// the fee, leaving out one receipt when its number is given.
double getTotalDejaVerseFrais(const QString &matricule, int idFrais, const QString &saufNumeroRecu = {});

// The distinct fees attached (any state) to the levels of the classes of the
// group's students.
QList<int> getFraisGroupeEleve(int idGroupe);

// The fees a payment of any amount may reach for this student and user: those
// of which he holds active rows and that the user may collect, by priority then
// label (TCFrais::GetFraisToPay). The allocation only reaches those actively
// attached to his level.
QList<int> getFraisAPayerEleve(const QString &matricule, const QString &login);

// Per-fee balance printed on receipts: "label: rest" for an untouched fee,
// "label: rest/owed" for a fee partly paid, joined by ", "; only fees the user
// may collect and the student holds active rows of, by label. Throws
// TAppException "Operation annuléé. Une erreur est survenue :\r\n" + text.
QString getDetailSoldeEleve(const QString &matricule, const QString &login);

// Amount as shown to users and in journal texts: "1 500 000", "1 500,50".
QString montantTexte(double montant);
