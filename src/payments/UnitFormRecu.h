#pragma once
// The printed receipt of a payment: school header, title and number, the
// student, one line per fee the payment reached, the totals, the amount in
// figures and in words, when and by whom it was taken, optional notes. French,
// or English when the teaching language of the student's class has the code
// "EN". Laid out on half an A4 sheet (A5 landscape), so two fit on one sheet.
#include "reports/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QString>

// Everything a receipt prints, read from the database.
struct TDonneesRecu {
    struct Ligne {
        int idFrais = 0;
        QString libelle;
        double montantFrais = 0;
        double dejaVerse = 0;  // other valid receipts, as of printing time
        double versement = 0;
        double reduction = 0;
        double reste = 0;
    };

    QString numero;
    QString matricule;
    QString nom;
    QString prenom;
    QString sexe;
    QString codeClasse;
    QString libClasse;
    QDate dateNaissance;
    QString lieuNaissance;
    double netAPayer = 0;
    double reduction = 0;
    double dejaVerse = 0;
    double montant = 0;
    QDate date;
    QString heure;          // "hh:mm"
    QString login;
    QString nomUtilisateur;
    QString etat;           // 'V' or 'A'
    QString nomBanque;
    QString numeroCompte;
    QString numeroQuitancier;
    bool anglais = false;
    QString titre;
    QList<Ligne> lignes;

    // Display parameters of the school.
    bool afficherDetails = true;
    bool afficherReduction = true;
    bool afficherMessage = false;
    bool afficherDetailSolde = false;
    QString messageParents; // of the receipt's language
    QString detailSolde;    // getDetailSoldeEleve, when shown

    // net - reduction - already paid - amount
    double solde() const;

    // Reads the receipt and the school's settings. Throws TAppException
    // "Une erreur est survenue : Numéro de reçu invalide." for an unknown
    // number; other failures propagate.
    static TDonneesRecu charger(const QString &numeroRecu);
};

class TFormRecu {
public:
    TFormRecu() = default;

    static QString caption() { return QStringLiteral("Impression de reçu pour versement de la pension"); }

    // The reduction reasons prepared by the payment screen, printed beside the
    // reduction; set before ImprimeRecu.
    void SetMotifsReduction(const QString &texte) { m_motifsReduction = texte; }
    QString GetMotifsReduction() const { return m_motifsReduction; }

    // Loads the receipt and lays it out; a duplicate carries "Duplicata"
    // (valid) or "Annulé" (cancelled). Throws TAppException
    // "Une erreur est survenue : Numéro de reçu invalide." for an unknown
    // number, "Une erreur est survenue. Opération annulée.\r\n" + text for
    // any other failure.
    void ImprimeRecu(const QString &numeroRecu, bool duplicata);

    const TDonneesRecu &donnees() const { return m_donnees; }
    // The receipt on its own half-A4 page(s).
    const TReportDocument &document() const { return m_document; }
    // `exemplaires` copies of the receipt on A4 sheets, two per sheet.
    TReportDocument documentA4(int exemplaires) const;

    // Lays out a receipt from its data (for callers that gathered it).
    static TReportDocument construire(const TDonneesRecu &d, bool duplicata, const QString &motifsReduction);
    // Receipts (half-A4 documents) put two per A4 sheet, in order.
    static TReportDocument surA4(const QList<TReportDocument> &recus);

private:
    QString m_motifsReduction;
    TDonneesRecu m_donnees;
    TReportDocument m_document;
};
