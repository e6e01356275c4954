/*
 * Holds one person's identity and contact fields as plain text: the matricule, surname, first
 * name, nationality, telephone and address. It is a value type with one getter and one setter per
 * field and no checks, so any string, empty included, is accepted and kept as given.
 */
#pragma once
#include <QString>

// A person of the year database (table personne): students and staff share it.
class TCPersonne {
public:
    TCPersonne() = default;
    TCPersonne(QString matricule, QString nom, QString prenom, QString nationalite, QString telephone,
               QString adresse);
    // Copies are memberwise; the virtual destructor makes deleting an object of a derived class
    // through a TCPersonne pointer run the derived destructor.
    TCPersonne(const TCPersonne &other) = default;
    TCPersonne &operator=(const TCPersonne &other) = default;
    virtual ~TCPersonne() = default;

    // The getters return references into the object, valid only while it lives and until that
    // field is set again.
    const QString &GetMatricule() const { return m_matricule; }
    void SetMatricule(const QString &v) { m_matricule = v; }
    const QString &GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }
    const QString &GetPrenom() const { return m_prenom; }
    void SetPrenom(const QString &v) { m_prenom = v; }
    const QString &GetNationalite() const { return m_nationalite; }
    void SetNationalite(const QString &v) { m_nationalite = v; }
    const QString &GetTelephone() const { return m_telephone; }
    void SetTelephone(const QString &v) { m_telephone = v; }
    const QString &GetAdresse() const { return m_adresse; }
    void SetAdresse(const QString &v) { m_adresse = v; }

private:
    QString m_matricule;
    QString m_nom;
    QString m_prenom;
    QString m_nationalite;
    QString m_telephone;
    QString m_adresse;
};
