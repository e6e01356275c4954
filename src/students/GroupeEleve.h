#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

// A group of students of any classes whose fees are paid together. A student
// belongs to at most one group (eleve.id_groupeeleve).
class TCGroupeEleve {
public:
    explicit TCGroupeEleve(QString nom) : m_nom(std::move(nom)) {}
    TCGroupeEleve(int id, QString nom) : m_id(id), m_nom(std::move(nom)) {}

    int GetID() const { return m_id; }
    void SetID(int v) { m_id = v; }
    const QString &GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }

    // The group of that id, or nullptr. Throws TAppException for an id of -1
    // or an empty school year, and on a database error.
    static std::unique_ptr<TCGroupeEleve> FindByID(int id, const QString &annee);
    // The groups by name. Throws TAppException for an empty school year.
    static std::vector<std::unique_ptr<TCGroupeEleve>> ListeGroupesEleve(const QString &annee);

private:
    int m_id = -1;
    QString m_nom;
};

// Group keeping: names, membership, deletion, and the groups that owe.
namespace groupes {

// Rows (id_groupeeleve, nom_groupeeleve) by name, narrowed by part of the name.
QList<QVariantList> listeGroupes(const QString &nom);
// Active members: mat, nom, pnom, idclasse, upper-cased full name; by name.
enum ColMembre { MembreMat, MembreNom, MembrePrenom, MembreClasse, MembreNomPrenom };
QList<QVariantList> membres(int idGroupe);

// Total paid on valid receipts by the group's members (suspended ones
// included), in whole centimes.
qint64 centimesVersesGroupe(int idGroupe);
// Whether any student, whatever his state, still belongs to the group.
bool aDesMembres(int idGroupe);
// Members may join or leave only while nothing has been paid by them.
bool adhesionModifiable(int idGroupe);

// New group (needs "ELEVE_AJOUT"); returns its id. Rename (needs
// "ELEVE_MODIFICATION"); a name equal to its own up to spaces and case is
// accepted. Both refuse an empty name and a name equal, up to spaces and
// case, to another group's. TRefusal on refusal.
int creerGroupe(const QString &nom);
void renommerGroupe(int idGroupe, const QString &nom);
// Refused while a member, even a suspended one, remains. Needs
// "ELEVE_MODIFICATION", like every other change of a group.
void supprimerGroupe(int idGroupe);

// Membership (needs "ELEVE_MODIFICATION"): refused once the members have paid,
// for a student already in a group, a student not active, or a student not
// in this group on removal.
void ajouterMembre(int idGroupe, const QString &matricule);
void retirerMembre(int idGroupe, const QString &matricule);

// The group picker's rows (id, nom) among the given groups (those that still
// owe, by the fee side's rule), by name; none for an empty list.
QList<QVariantList> listeGroupesAPayer(const QList<int> &ids, const QString &nom);
// Active members for a group payment: mat, nom, pnom, code_classe, code_niv.
QList<QVariantList> membresPourVersement(int idGroupe);

QString texteNomVide();
QString texteNomExistant();
QString texteGroupeNonVide();

} // namespace groupes
