#pragma once
// The demonstration school's identity (names, address, head of school, logo,
// signature, stamp) and its students' photos: simple portraits drawn from the
// seed, never pictures of real people. Written through the application's own
// operations; the same seed gives the same bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace demo {

// Completes the school's settings and the parameters its documents read.
void completerIdentite();

// Gives a drawn photo to most of the students (about nine in ten). Returns
// the number of photos stored.
int ajouterPhotos(const QStringList &matricules, quint32 graine);

// The pictures themselves (JPEG for photos, PNG for the others).
QByteArray portrait(quint32 graine, bool fille);
QByteArray logoEcole();
QByteArray signatureResponsable();
QByteArray cachetEcole();

} // namespace demo
