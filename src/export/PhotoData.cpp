/*
 * Builds JSON by hand from SQL results, namely the session year's classes and students, for the
 * photo application. Each row becomes an object whose members follow the query's columns and are
 * typed by field metadata. pushBody puts both lists in one UTF-8 request body, while writeToFolder
 * saves them as two files after checking which already exist. The address helpers add the service
 * path to a server taken from a year setting or typed by the user.
 */
#include "export/PhotoData.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/UnitParametre.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <cmath>

namespace photodata {

QString jsonString(const QString &text)
{
    QString out;
    // The two extra characters are for the surrounding quotes. Escapes can still grow the string
    // beyond this.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString fieldToJsonMember(const QSqlField &field)
{
    const QString name = jsonString(field.name()) + QLatin1Char(':');
    const QVariant v = field.value();
    // Unsigned types are not listed, so they fall through to the string case.
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // An auto-value integer, such as an auto-increment id, skips this branch and is written as
        // a string, for example "5".
        if (!field.isAutoValue())
            return name + (v.isNull() ? QStringLiteral("null") : QString::number(v.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN and infinities have no JSON form and become null. Fifteen significant digits keep a
        // value like 0.1 printed as 0.1.
        return name + (v.isNull() || !std::isfinite(d) ? QStringLiteral("null") : QString::number(d, 'g', 15));
    }
    case QMetaType::Bool:
        return name + (v.isNull() ? QStringLiteral("null") : v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    default:
        break;
    }
    // A null value of any other type becomes "", because an empty QString is escaped.
    return name + jsonString(v.isNull() ? QString() : v.toString());
}

QString recordToJsonObject(const QSqlRecord &record)
{
    QStringList members;
    for (int i = 0; i < record.count(); ++i)
        members << fieldToJsonMember(record.field(i));
    return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString dataSetToJsonArray(QSqlQuery &dataset)
{
    QStringList objects;
    // first() rewinds, so a query already iterated is still read from its first row. With no rows
    // the result is "[]".
    if (dataset.first()) {
        do
            objects << recordToJsonObject(dataset.record());
        while (dataset.next());
    }
    return QLatin1Char('[') + objects.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QByteArray dataSetToJsonFileText(QSqlQuery &dataset)
{
    QStringList objects;
    if (dataset.first()) {
        do
            objects << recordToJsonObject(dataset.record());
        while (dataset.next());
    }
    // Two rows give "[\n{...}, \n{...}\n]\n", and no rows give "[\n\n]\n".
    return (QStringLiteral("[\n") + objects.join(QStringLiteral(", \n")) + QStringLiteral("\n]\n")).toUtf8();
}

QSqlQuery classesQuery()
{
    // Classes are sorted by their level's order, then by code.
    return dataModule().execYear(QStringLiteral("SELECT c.code AS code,\tc.lib AS nom\n"
                                                "FROM classe c INNER JOIN niveau n ON n.code = c.niv\n"
                                                "ORDER BY n.ordre ASC, c.code ASC"));
}

QSqlQuery studentsQuery()
{
    // date_format returns text, so the birth date is exported as a string formatted dd/mm/yyyy.
    return dataModule().execYear(
        QStringLiteral("select E.mat as matricule, P.nom as nom,\n"
                       "P.pnom as prenom, date_format(E.dnais, '%d/%m/%Y') as date_naissance,\n"
                       "E.lnais AS lieu_naissance, E.sexe as sexe,\n"
                       "E.idclasse as classe, E.en_regle as en_regle\n"
                       "FROM eleve E inner join personne P on P.mat = E.mat\n"
                       "inner join classe C on C.code = E.idclasse\n"
                       "inner join niveau N on N.code = C.niv\n"
                       // One spelling per alias: aliases are case-sensitive on many servers.
                       "order by N.ordre asc, C.code asc, P.nom asc, P.pnom asc"));
}

QByteArray pushBody()
{
    QSqlQuery classes = classesQuery();
    const QString c = dataSetToJsonArray(classes);
    QSqlQuery students = studentsQuery();
    const QString s = dataSetToJsonArray(students);
    // The keys come in a fixed order: classes first, then students.
    return (QStringLiteral("{\"classes\":") + c + QStringLiteral(", \"students\":") + s + QLatin1Char('}')).toUtf8();
}

namespace {
struct Fichiers {
    QString classes;
    QString students;
    QStringList existants;
};

Fichiers fichiersDuDossier(const QString &folder)
{
    const QDir dir(folder);
    // A blank name is refused before the existence test, with the same message.
    if (folder.trimmed().isEmpty() || !dir.exists())
        throw TAppException(QStringLiteral("Impossible d'ouvrir le repertoire"));
    Fichiers f;
    f.classes = QDir::toNativeSeparators(dir.filePath(QStringLiteral("classes.json")));
    f.students = QDir::toNativeSeparators(dir.filePath(QStringLiteral("students.json")));
    // Existing files are listed in classes-then-students order, which the replace question and its
    // check both rely on.
    for (const QString &p : {f.classes, f.students})
        if (QFileInfo::exists(p))
            f.existants << p;
    return f;
}
} // namespace

QString replaceQuestion(const QString &folder)
{
    const Fichiers f = fichiersDuDossier(folder);
    if (f.existants.isEmpty())
        return {};
    return QStringLiteral("Le(s) fichier(s) suivant(s) existe(nt) déjà :\r\n") + f.existants.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nVoulez-vous le(s) remplacer ?");
}

bool writeToFolder(const QString &folder, bool replace, QStringList *written)
{
    const Fichiers fichiers = fichiersDuDossier(folder);
    // It returns before any query runs, so nothing is read or written.
    if (!fichiers.existants.isEmpty() && !replace)
        return false;
    const QString &classesPath = fichiers.classes;
    const QString &studentsPath = fichiers.students;
    // Both texts are built before either file is touched.
    QSqlQuery classes = classesQuery();
    const QByteArray c = dataSetToJsonFileText(classes);
    QSqlQuery students = studentsQuery();
    const QByteArray s = dataSetToJsonFileText(students);
    for (const auto &[path, text] : {std::pair{classesPath, c}, std::pair{studentsPath, s}}) {
        QSaveFile f(path);
        // QSaveFile commits each file on its own, so a failure on students.json leaves an already
        // committed classes.json in place. The exception carries the path and the device's error
        // text.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
            throw TAppException(QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : ") +
                                f.errorString());
        // A path is added only after its file is committed.
        if (written)
            *written << path;
    }
    return true;
}

QString serviceAddressOfServer(const QString &server)
{
    QString address = server.trimmed();
    if (address.isEmpty() || address.endsWith(ServicePath))
        return address;
    // Trailing slashes are removed first, so a server text ending in two slashes still gets a
    // single separator before the path.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address + ServicePath;
}

QString serviceAddress(const QString &typed)
{
    const QString address = typed.trimmed();
    const QUrl url(address, QUrl::StrictMode);
    // Only a bare server qualifies: a valid URL with a host, a path that is empty or "/", and no
    // query or fragment. Anything else, including invalid text, is returned trimmed as typed.
    if (url.isValid() && !url.host().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
        !url.hasQuery() && !url.hasFragment())
        return serviceAddressOfServer(address);
    return address;
}

QString defaultAddress()
{
    // The setting is read for the session's year with an empty default, and an empty text stays
    // empty.
    return serviceAddressOfServer(TParametre::GetParamValueText(session().Annee, AddressParameter, QString()));
}

} // namespace photodata
