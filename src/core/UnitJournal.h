#pragma once
#include <QString>

// Audit journal vocabulary used by writers of this application.
namespace journal {
inline const QString DomaineAdministration = QStringLiteral("Administration de la Base de donnees");
inline const QString DomaineElementsDeBase = QStringLiteral("Gestion des elements de base");
inline const QString DomaineEleves = QStringLiteral("Gestion des eleves");
inline const QString DomaineVersements = QStringLiteral("Gestion des versements");

inline const QString OperationAjout = QStringLiteral("Ajout");
inline const QString OperationConsultation = QStringLiteral("Consultation");
inline const QString OperationModification = QStringLiteral("Modification");
inline const QString OperationSuppression = QStringLiteral("Suppression");
inline const QString OperationImpression = QStringLiteral("Impression");
inline const QString OperationConnexion = QStringLiteral("Connexion");
inline const QString OperationDeconnexion = QStringLiteral("Déconnexion");
inline const QString OperationArret = QStringLiteral("Arrêt");
} // namespace journal

// Writes one journal entry on the year connection, inside the caller's open
// transaction when there is one (a rolled-back change leaves no entry).
// Does nothing for an empty login. A failure of the entry itself never stops
// the operation that writes it, but one that ended the caller's transaction
// on the server (deadlock, lock wait timeout, lost connection) is thrown
// (TTransactionAborted): that change is gone and must fail.
void UpdateJournal(const QString &login, const QString &libelle, const QString &domaine, const QString &operation);
