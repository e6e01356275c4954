#pragma once
#include <QByteArray>
#include <QString>

// Stores one student's photo: replaces the existing one or adds it for a
// known student. Returns true when written; sets *unknown when no student
// has that matricule. Refuses (TRefusal) a user without ELEVE_MODIFICATION_PHOTO
// or a read-only year. Throws TAppException on a database error.
bool importStudentPhoto(const QString &matricule, const QByteArray &photo, bool *unknown);
