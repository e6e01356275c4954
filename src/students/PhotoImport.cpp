/*
 * Writes one student's photo inside a single transaction after the write-right check. It updates
 * the photos row when one exists for the matricule, or inserts a new row when the matricule
 * belongs to a student. Otherwise it only flags the matricule as unknown.
 */
#include "students/PhotoImport.h"
#include "core/Session.h"
#include "core/ALDataModuleU.h"
#include "core/TransactionGuard.h"

bool importStudentPhoto(const QString &matricule, const QByteArray &photo, bool *unknown)
{
    // The same right as the photo buttons of the student's card, and a writable year.
    requireWriteRight(QStringLiteral("ELEVE_MODIFICATION_PHOTO"));
    TALDataModule &dm = dataModule();
    const QVariantMap keyOnly{{QStringLiteral("matricule"), matricule}};
    const QVariantMap withPhoto{{QStringLiteral("matricule"), matricule}, {QStringLiteral("photo"), photo}};
    TTransactionGuard guard(dm);
    bool written = false;
    // FOR UPDATE locks a found photos row until the commit, so the update below works on the row
    // just checked.
    if (dm.scalarYear(QStringLiteral("SELECT matricule FROM photos where matricule = :matricule FOR UPDATE"), keyOnly)
            .isValid()) {
        dm.execYear(QStringLiteral("UPDATE photos SET photo = :photo WHERE matricule = :matricule"), withPhoto);
        written = true;
    } else if (dm.scalarYear(QStringLiteral("SELECT P.mat FROM personne P INNER JOIN eleve E ON E.mat=P.mat "
                                            "AND E.mat = :matricule"),
                             keyOnly)
                   .isValid()) {
        dm.execYear(QStringLiteral("INSERT INTO photos(matricule, photo) VALUES(:matricule, :photo)"), withPhoto);
        written = true;
    } else if (unknown) {
        *unknown = true;
    }
    // Commits even when nothing was written; the return value and *unknown carry the outcome, and
    // *unknown is never reset to false here.
    guard.commit();
    return written;
}
