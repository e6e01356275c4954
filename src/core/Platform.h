#pragma once
#include <QByteArray>
#include <QString>

// The few services that differ between operating systems. Everything else in
// the application goes through Qt; only this unit may use a system's own calls.
namespace platform {

// Folder of machine-wide configuration: /etc on Linux and other Unix systems,
// the ProgramData folder on Windows.
QString systemConfigDirectory();

// Name of the operating-system account running the application; empty when
// it cannot be told.
QString systemUserName();

// Writes data to path so that only the file's owner may read or write it at
// any moment, replacing an existing file in one step: a failure leaves the
// previous file as it was. False when that cannot be done (also on a file
// system that cannot keep the permissions).
bool writeOwnerOnlyFile(const QString &path, const QByteArray &data);

} // namespace platform
