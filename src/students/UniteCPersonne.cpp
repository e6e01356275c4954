/*
 * Builds a person from its six fields, moving each by-value argument into its member rather than
 * copying it again.
 */
#include "students/UniteCPersonne.h"

TCPersonne::TCPersonne(QString matricule, QString nom, QString prenom, QString nationalite, QString telephone,
                       QString adresse)
    : m_matricule(std::move(matricule)), m_nom(std::move(nom)), m_prenom(std::move(prenom)),
      m_nationalite(std::move(nationalite)), m_telephone(std::move(telephone)), m_adresse(std::move(adresse))
{
}
