/*
 * Declares the staff value types and their static finders; each finder returns newly allocated
 * objects that the caller owns through unique_ptr. TCDepartement, TCGrade and TCFonctionPersonnel
 * are plain copyable values. TCEnseignant owns one of each through unique_ptr, so it declares its
 * own copy operations to duplicate them.
 */
#pragma once
#include <QString>
#include <memory>
#include <vector>

// Staff reference tables (departement, grade, fonction, personnel). They are
// kept by companion applications; this application only reads them.

class TCDepartement {
public:
    TCDepartement() = default;
    TCDepartement(int num, QString nom) : m_num(num), m_nom(std::move(nom)) {}
    int GetNum() const { return m_num; }
    void SetNum(int v) { m_num = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }

    // Departments by name.
    static std::vector<std::unique_ptr<TCDepartement>> ListeDepartements(const QString &annee);
    // Returns null when no department has this name; throws on a blank name or when the name
    // matches several rows.
    static std::unique_ptr<TCDepartement> FindByNom(const QString &nom, const QString &annee);

private:
    // Stays 0 until set by a row or by SetNum.
    int m_num = 0;
    QString m_nom;
};

class TCGrade {
public:
    TCGrade() = default;
    // volumeHoraireHebdomadaire is stored in m_volume; findByMatricule fills it from the grade's
    // volume_horaire_hebdomadaire column.
    TCGrade(int id, QString code, QString intitule, int volumeHoraireHebdomadaire)
        : m_id(id), m_code(std::move(code)), m_intitule(std::move(intitule)), m_volume(volumeHoraireHebdomadaire) {}
    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetCode() const { return m_code; }
    void SetCode(const QString &v) { m_code = v; }
    QString GetIntitule() const { return m_intitule; }
    void SetIntitule(const QString &v) { m_intitule = v; }
    int GetVolumeHoraireHebdomadaire() const { return m_volume; }
    void SetVolumeHoraireHebdomadaire(int v) { m_volume = v; }

private:
    int m_id = 0;
    QString m_code;
    QString m_intitule;
    int m_volume = 0;
};

class TCFonctionPersonnel {
public:
    TCFonctionPersonnel() = default;
    TCFonctionPersonnel(int id, QString code, QString nom, QString description)
        : m_id(id), m_code(std::move(code)), m_nom(std::move(nom)), m_description(std::move(description)) {}
    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    QString GetCode() const { return m_code; }
    void SetCode(const QString &v) { m_code = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString &v) { m_description = v; }

    // Functions by name then code (session year connection).
    static std::vector<std::unique_ptr<TCFonctionPersonnel>> ListeFonctionsPersonnel();
    // These three return null when nothing matches and throw when more than one row does; code and
    // nom are compared by equality with the bound value.
    static std::unique_ptr<TCFonctionPersonnel> FindById(int id);
    static std::unique_ptr<TCFonctionPersonnel> FindByCode(const QString &code);
    static std::unique_ptr<TCFonctionPersonnel> FindByNom(const QString &nom);

private:
    int m_id = 0;
    QString m_code;
    QString m_nom;
    QString m_description;
};

// A teacher: the person's fields (personne) and the staff row (personnel).
class TCEnseignant {
public:
    TCEnseignant() = default;
    // Declared because the unique_ptr members delete the implicit copy; the copy gets its own
    // grade, department and function.
    TCEnseignant(const TCEnseignant &other);
    TCEnseignant &operator=(const TCEnseignant &other);

    // Person fields.
    QString GetMatricule() const { return m_mat; }
    void SetMatricule(const QString &v) { m_mat = v; }
    QString GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }
    QString GetPrenom() const { return m_prenom; }
    void SetPrenom(const QString &v) { m_prenom = v; }
    QString GetNationalite() const { return m_nat; }
    void SetNationalite(const QString &v) { m_nat = v; }
    QString GetTelephone() const { return m_tel; }
    void SetTelephone(const QString &v) { m_tel = v; }
    QString GetAdresse() const { return m_adr; }
    void SetAdresse(const QString &v) { m_adr = v; }
    // Staff fields.
    QString GetStatut() const { return m_statut; }
    void SetStatut(const QString &v) { m_statut = v; }
    QString GetNiveau() const { return m_niveau; }
    void SetNiveau(const QString &v) { m_niveau = v; }
    QString GetSpecialite() const { return m_specialite; }
    void SetSpecialite(const QString &v) { m_specialite = v; }
    QString GetCni() const { return m_cni; }
    void SetCni(const QString &v) { m_cni = v; }
    QString GetCivilite() const { return m_civilite; }
    void SetCivilite(const QString &v) { m_civilite = v; }
    // Non-owning pointer that is null until SetGrade. ListeEnseignants leaves it null;
    // findByMatricule sets it on every teacher it returns.
    TCGrade *GetGrade() const { return m_grade.get(); }
    void SetGrade(std::unique_ptr<TCGrade> v) { m_grade = std::move(v); }
    // There is no setter. findByMatricule writes this directly and leaves it null when the teacher
    // has no department.
    TCDepartement *GetDepartement() const { return m_departement.get(); }
    // Non-owning; set by findByMatricule, and null for teachers read by ListeEnseignants.
    TCFonctionPersonnel *GetFonction() const { return m_fonction.get(); }

    // Teachers by family then given name (session year connection).
    static std::vector<std::unique_ptr<TCEnseignant>> ListeEnseignants();
    // The teacher with grade, function and department, or nullptr.
    static std::unique_ptr<TCEnseignant> findByMatricule(const QString &matricule);

private:
    // Person columns mat, nom, pnom, nat, tel and adr of table personne.
    QString m_mat, m_nom, m_prenom, m_nat, m_tel, m_adr;
    // Staff columns stat, niv, spec, cni and civilite of table personnel.
    QString m_statut, m_niveau, m_specialite, m_cni, m_civilite;
    std::unique_ptr<TCGrade> m_grade;
    std::unique_ptr<TCDepartement> m_departement;
    std::unique_ptr<TCFonctionPersonnel> m_fonction;
};
