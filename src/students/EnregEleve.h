#pragma once
#include "core/ReferenceRules.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

// Registration of a new student: the checks a screen runs before saving and
// the one transaction that writes him.

// Largest photo file taken in (bytes); anything bigger is refused.
inline constexpr qint64 MaxStudentPhotoBytes = 616448;

// What the registration screen gathers.
struct TNouvelEleve {
    QString nom;
    QString prenom;
    QDate dateNaissance;
    QString lieuNaissance;
    QString sexe = QStringLiteral("M"); // "M" or "F"
    QString nationalite;
    QString telephone;
    QString adresse;
    QString pere;
    QString mere;
    QString tuteur;
    QString classe; // class code
    QString matriculeNationnal;
    bool redoublant = false;
    QByteArray photo; // bytes of a .bmp picture; empty when none
    QString matriculePropose; // shown by the screen, kept unless another desk took it
};

// A check that stopped a save: its text, how it is shown and whether the
// failure sound goes with it.
struct TEnregRefus {
    QString message;
    TRefusal::Kind kind = TRefusal::Kind::Warning;
    bool sound = true;
};

// The checks of a new student, in order, stopping at the first failure:
// family name, class, parent's phone, national matricule, age. The same-name
// question is the screen's (confirmSameName), asked after these.
// Throws TAppException on a database error.
std::optional<TEnregRefus> checkNouvelEleve(const TNouvelEleve &e);

// Writes the student in one transaction (the caller's when one is open):
// person, photo row (NULL without photo), student row under a matricule
// generated for his class inside the transaction, class head count, the
// fee side's work (enrolment::studentPlaced: compulsory instalments and
// standing), grade placeholders and journal entry. Needs "ELEVE_AJOUT" and
// write permission. Returns the matricule written. Throws TRefusal when a
// check fails, TAppException on any other failure (nothing is left written).
QString enregistrerEleve(const TNouvelEleve &e);

// Reads a picture file for a student's photo. Refusal text when its
// extension is not .bmp (any case; `formatText` is the screen's wording) or
// when it is larger than MaxStudentPhotoBytes; otherwise empty, with the
// file's bytes in *bytes.
QString readStudentPhotoFile(const QString &path, QByteArray *bytes, const QString &formatText);
QString photoFormatTextEnreg();
QString photoSizeText();
