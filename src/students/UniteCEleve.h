#pragma once
#include "students/UniteCPersonne.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class TCSerie;

// A student of the year: his person row plus his row of table eleve. The
// record owns its photo (copied with the record) and its exam-series
// orientation (shared with copies of the record).
class TCEleve : public TCPersonne {
public:
    TCEleve() = default;
    // Full record, as findByMatricule reads it.
    TCEleve(const TCPersonne &personne, QString idUnique, QString pere, QString mere, QString tuteur,
            QString enRegle, QString redoublant, QString enregistrePar, QString lieuNaissance, QString classe,
            QString sexe, double montantVerse, QDateTime dateNaissance);
    // Short record (exam candidacies): nationality, phone and address empty.
    TCEleve(const QString &matricule, const QString &nom, const QString &prenom, QString redoublant,
            QString enRegle, QString sexe, QString lieuNaissance, QDateTime dateNaissance, QString idUnique);
    // With the picture of a photo field (cards, class lists).
    TCEleve(const TCPersonne &personne, QString idUnique, QString pere, QString mere, QString lieuNaissance,
            QString classe, QString sexe, QDateTime dateNaissance, const QVariant &photoField);

    const QString &GetIdUnique() const { return m_idUnique; }
    void SetIdUnique(const QString &v) { m_idUnique = v; }
    const QString &GetPere() const { return m_pere; }
    void SetPere(const QString &v) { m_pere = v; }
    const QString &GetMere() const { return m_mere; }
    void SetMere(const QString &v) { m_mere = v; }
    const QString &GetTuteur() const { return m_tuteur; }
    void SetTuteur(const QString &v) { m_tuteur = v; }
    const QString &GetEnRegle() const { return m_enRegle; }
    void SetEnRegle(const QString &v) { m_enRegle = v; }
    const QString &GetRedoublant() const { return m_redoublant; }
    void SetRedoublant(const QString &v) { m_redoublant = v; }
    const QString &GetEnregistrePar() const { return m_enregistrePar; }
    void SetEnregistrePar(const QString &v) { m_enregistrePar = v; }
    const QString &GetLieuNaissance() const { return m_lieuNaissance; }
    void SetLieuNaissance(const QString &v) { m_lieuNaissance = v; }
    const QString &GetClasse() const { return m_classe; }
    void SetClasse(const QString &v) { m_classe = v; }
    const QString &GetSexe() const { return m_sexe; }
    void SetSexe(const QString &v) { m_sexe = v; }
    double GetMontantVerse() const { return m_montantVerse; }
    void SetMontantVerse(double v) { m_montantVerse = v; }
    const QDateTime &GetDateNaissance() const { return m_dateNaissance; }
    void SetDateNaissance(const QDateTime &v) { m_dateNaissance = v; }

    // The record's own picture, or nullptr when it has none.
    const QImage *GetPhoto() const { return m_photo ? &*m_photo : nullptr; }
    // A null image clears the photo; otherwise the picture is copied.
    void SetPhoto(const QImage *image);
    // The bytes of a photo field (QByteArray); NULL, empty or undecodable bytes clear it.
    void SetPhoto(const QVariant &photoField);

    TCSerie *GetOrientationSerie() const { return m_orientationSerie.get(); }
    void SetOrientationSerie(std::shared_ptr<TCSerie> serie) { m_orientationSerie = std::move(serie); }

    // Matricules of the active students of a class, by family then given
    // names; only those in good standing when asked. Throws TAppException.
    static QStringList getListMatriculeByCodeClasse(const QString &codeClasse, bool onlyEnRegle,
                                                    const QString &anneeScolaire);
    // The student of that matricule, or nullptr unless exactly one matches.
    static std::unique_ptr<TCEleve> findByMatricule(const QString &matricule);
    // Active students of a class in the year database of that school year.
    static int CountByClasse(const QString &anneeScolaire, const QString &codeClasse);

    // Amounts of the session's year (the year argument is kept for callers).
    static double GetMontantAVerser(const QString &matricule, const QString &anneeScolaire);
    static double GetMontantTotalVerse(const QString &matricule, const QString &anneeScolaire);
    static double GetMontantTotalReduction(const QString &matricule, const QString &anneeScolaire);
    // In good standing: paid on valid receipts covers what his active
    // instalment rows (already lowered by reductions) ask.
    static bool IsEnRegle(const QString &matricule, const QString &anneeScolaire);

private:
    QString m_idUnique;
    QString m_pere;
    QString m_mere;
    QString m_tuteur;
    QString m_enRegle;
    QString m_redoublant;
    QString m_enregistrePar;
    QString m_lieuNaissance;
    QString m_classe;
    QString m_sexe;
    double m_montantVerse = 0.0;
    QDateTime m_dateNaissance;
    std::optional<QImage> m_photo;
    std::shared_ptr<TCSerie> m_orientationSerie;
};
