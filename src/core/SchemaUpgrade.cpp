/*
 * Reads numbered SQL step scripts from the Qt resources, checks their numbering and applies them
 * to a year or global database, recording the version in schema_version after each new step. scan
 * feeds steps, stepFaults and latestVersion. upgrade first checks the list, then takes a
 * server-side named lock and reads the starting version. It then runs each step through runStep
 * and writeVersion and releases the lock before returning. runStep sorts the texts a step selects
 * into notes or remaining, and it turns a duplicate-key failure into a listing of the colliding
 * rows through uniqueKeyOf and duplicateReport. describe renders the resulting TUpgradeResult as
 * French text.
 */
#include "core/SchemaUpgrade.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace schema {

namespace {

// Same table as step 001 creates; a database stamped at creation gets it here.
const char *const VersionTableDdl =
    "CREATE TABLE IF NOT EXISTS schema_version (\n"
    "  id TINYINT NOT NULL,\n"
    "  version INT NOT NULL,\n"
    "  PRIMARY KEY (id),\n"
    "  CONSTRAINT ck_schema_version_one_row CHECK (id = 1)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci";

// The ':' prefix points into the Qt resource system, so the steps are those compiled into this
// build, not files on disk.
QString folder(Kind kind)
{
    return kind == Kind::Year ? QStringLiteral(":/sql/upgrade/year") : QStringLiteral(":/sql/upgrade/global");
}

const QRegularExpression &stepFileName()
{
    // Accepts 3 to 6 digits, an underscore, a name of letters, digits and underscores, and ".sql":
    // "001_version_schema.sql" matches and captures "001", which becomes step 1. "12_x.sql" and
    // "001-x.sql" are refused.
    static const QRegularExpression re(QStringLiteral("^([0-9]{3,6})_[A-Za-z0-9_]+\\.sql$"));
    return re;
}

// faults may be null, and then badly named or unreadable files are skipped silently.
QList<TStep> scan(Kind kind, QStringList *faults)
{
    QList<TStep> out;
    const QStringList files = QDir(folder(kind)).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QRegularExpressionMatch m = stepFileName().match(file);
        if (!m.hasMatch()) {
            if (faults)
                *faults << QStringLiteral("Nom d'étape invalide (attendu NNN_nom.sql) : ") + file;
            continue;
        }
        QFile f(folder(kind) + QLatin1Char('/') + file);
        if (!f.open(QIODevice::ReadOnly)) {
            if (faults)
                *faults << QStringLiteral("Étape illisible : ") + file;
            continue;
        }
        TStep s;
        s.number = m.captured(1).toInt();
        // The pattern guarantees the ".sql" suffix, so cutting 4 characters gives the name used in
        // every message.
        s.name = file.left(file.size() - 4);
        s.script = QString::fromUtf8(f.readAll());
        s.repeat = isRepeated(s.script);
        out << s;
    }
    // Name order is not number order ("1000_a" lists before "999_b"), so the list is sorted by
    // number. The stable sort keeps two files with one number next to each other, in name order,
    // which lets stepFaults report them as a pair.
    std::stable_sort(out.begin(), out.end(), [](const TStep &a, const TStep &b) { return a.number < b.number; });
    return out;
}

// Table, key and column names are pasted into SQL text between backticks rather than bound, so
// only 1 to 64 letters, digits or underscores are accepted.
bool isIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(s).hasMatch();
}

// "a, `b`(10) DESC" -> {a, b}; empty when a part is not a plain column name.
QStringList keyColumns(const QString &list)
{
    QStringList cols;
    for (QString part : list.split(QLatin1Char(','))) {
        part = part.trimmed();
        part.remove(QLatin1Char('`'));
        const int paren = part.indexOf(QLatin1Char('('));
        if (paren >= 0)
            part = part.left(paren);
        // Keeps the first word, dropping a trailing ASC or DESC. A part left empty or holding any
        // other character makes the whole result empty, which callers take as "no usable key".
        part = part.section(QLatin1Char(' '), 0, 0).trimmed();
        if (!isIdentifier(part))
            return {};
        cols << part;
    }
    return cols;
}

// A unique key as read from a step's statement: its table, its key name and its plain column
// names.
struct TUniqueKey {
    QString table;
    QString name;
    QStringList columns;
};

// The unique key a failing statement of a step was adding, read from the
// statement itself (steps are our own scripts); the server's message names the
// key when one statement adds several.
bool uniqueKeyOf(const QString &statement, const QString &serverText, TUniqueKey &key)
{
    static const QRegularExpression alter(QStringLiteral("^\\s*ALTER\\s+(?:IGNORE\\s+)?TABLE\\s+`?(\\w+)`?"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Captures the key name and the column list of each UNIQUE clause of an ALTER TABLE.
    // Parentheses inside the list are allowed only around digits, as in a prefix length "(10)".
    static const QRegularExpression added(
        QStringLiteral("UNIQUE\\s+(?:KEY\\s+|INDEX\\s+)?(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?\\s*\\(((?:[^()]|\\([0-9]+\\))*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    // CREATE UNIQUE INDEX puts the index name before ON and the table after it, so its captures
    // are in the other order from the ALTER case.
    static const QRegularExpression created(
        QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s+INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?\\s+ON\\s+`?(\\w+)`?\\s*"
                       "\\(((?:[^()]|\\([0-9]+\\))*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    // From a server text containing "for key 'eleve.uk_nom'", this keeps "uk_nom", the part after
    // the last dot; with no such phrase, named is empty.
    static const QRegularExpression inError(QStringLiteral("for key '(?:[^']*\\.)?([^'.]+)'"));
    const QString named = inError.match(serverText).captured(1);

    const QRegularExpressionMatch c = created.match(statement);
    if (c.hasMatch()) {
        key = {c.captured(2), c.captured(1), keyColumns(c.captured(3))};
        return isIdentifier(key.table) && !key.columns.isEmpty();
    }
    const QRegularExpressionMatch a = alter.match(statement);
    if (!a.hasMatch())
        return false;
    bool found = false;
    auto it = added.globalMatch(statement);
    while (it.hasNext()) {
        const QRegularExpressionMatch u = it.next();
        // The first UNIQUE clause is kept by default, and a later one replaces it only when its
        // name equals the key the server named. With an empty named, the first clause stands.
        if (!found || u.captured(1) == named) {
            key = {a.captured(1), u.captured(1), keyColumns(u.captured(2))};
            found = true;
        }
    }
    return found && isIdentifier(key.table) && !key.columns.isEmpty();
}

QString quoted(const QString &id) { return QLatin1Char('`') + id + QLatin1Char('`'); }

// Lists the groups of rows that share the key's values (NULLs never collide).
QString duplicateReport(QSqlDatabase db, const TUniqueKey &key)
{
    QStringList primary;
    // Primary-key columns in index order. Each group of duplicates then lists the keys of its
    // rows, and names that fail isIdentifier are left out.
    QSqlQuery pk = TALDataModule::exec(db, QStringLiteral("SELECT column_name FROM information_schema.statistics "
                                                          "WHERE table_schema = DATABASE() AND table_name = :t "
                                                          "AND index_name = 'PRIMARY' ORDER BY seq_in_index"),
                                       {{QStringLiteral("t"), key.table}});
    while (pk.next())
        if (isIdentifier(pk.value(0).toString()))
            primary << quoted(pk.value(0).toString());

    QStringList cols, notNull;
    for (const QString &c : key.columns) {
        cols << quoted(c);
        notNull << quoted(c) + QStringLiteral(" IS NOT NULL");
    }
    // With a primary key this concatenates each row's key values joined by '/' and separates rows
    // with ", " (for example "12, 57"). Without one, a constant stands in its column, and it is
    // never read.
    const QString rows = primary.isEmpty()
                             ? QStringLiteral("''")
                             : QStringLiteral("GROUP_CONCAT(CONCAT_WS('/', %1) ORDER BY %1 SEPARATOR ', ')")
                                   .arg(primary.join(QStringLiteral(", ")));
    // Rows with a NULL in any key column are excluded because NULLs never collide in a unique key.
    // LIMIT 21 fetches one group beyond the 20 that are printed, only to learn that more exist.
    const QString sql = QStringLiteral("SELECT %1, COUNT(*), %2 FROM %3 WHERE %4 GROUP BY %1 HAVING COUNT(*) > 1 "
                                       "ORDER BY %1 LIMIT 21")
                            .arg(cols.join(QStringLiteral(", ")), rows, quoted(key.table),
                                 notNull.join(QStringLiteral(" AND ")));
    QSqlQuery q = TALDataModule::exec(db, sql);
    QStringList lines;
    // Columns 0 to n-1 of each row are the key values, n is the row count and n+1 the concatenated
    // primary keys.
    const int n = key.columns.size();
    while (q.next()) {
        // A 21st group is not printed; "(et d'autres)" replaces it and ends the listing.
        if (lines.size() == 20) {
            lines << QStringLiteral("  (et d'autres)");
            break;
        }
        QStringList values;
        for (int i = 0; i < n; ++i)
            values << key.columns.at(i) + QStringLiteral(" = \"") + q.value(i).toString() + QLatin1Char('"');
        QString line = QStringLiteral("  ") + values.join(QStringLiteral(", ")) + QStringLiteral(" : ")
                       + q.value(n).toString() + QStringLiteral(" lignes");
        if (!primary.isEmpty()) {
            QStringList pkNames;
            for (const QString &p : primary)
                pkNames << QString(p).remove(QLatin1Char('`'));
            line += QStringLiteral(" (") + pkNames.join(QLatin1Char('/')) + QStringLiteral(" : ")
                    + q.value(n + 1).toString() + QLatin1Char(')');
        }
        lines << line;
    }
    QString text = QStringLiteral("La clé unique %1 de la table %2 (%3) ne peut pas être créée : des lignes portent "
                                  "les mêmes valeurs. Rien n'a été supprimé ; corrigez ces lignes puis relancez la "
                                  "mise à niveau.")
                       .arg(key.name, key.table, key.columns.join(QStringLiteral(", ")));
    if (!lines.isEmpty())
        text += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    return text;
}

bool isDuplicateError(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    // These two native codes are the ones treated as a duplicate-key failure; any other error
    // keeps the server's own message.
    return code == QLatin1String("1062") || code == QLatin1String("1586");
}

// Runs one step; empty on success, else why it failed. A step tells the
// administrator something by selecting a text; named "a_corriger", the text
// is work it left until the school corrects its data.
QString runStep(QSqlDatabase db, const TStep &step, TUpgradeResult &r)
{
    const QStringList statements = splitSqlScript(step.script);
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (q.exec(sql)) {
            // A step marks its text as work left to correct by naming the first column a_corriger,
            // in any letter case. Any other first column name makes the text a plain note.
            const bool toCorrect =
                q.isSelect() && q.record().fieldName(0).compare(QLatin1String("a_corriger"), Qt::CaseInsensitive) == 0;
            // Statements that are not SELECTs skip this loop. Each non-blank value of the first
            // column is stored as "step name : text", and describe later splits it back on that
            // separator.
            while (q.isSelect() && q.next()) {
                const QString text = q.value(0).toString().trimmed();
                if (!text.isEmpty())
                    (toCorrect ? r.remaining : r.notes) << step.name + QStringLiteral(" : ") + text;
            }
            continue;
        }
        const QSqlError e = q.lastError();
        TUniqueKey key;
        // Only a duplicate whose key can be read back from the statement gets the row listing. If
        // the listing's own queries throw, the server text is used instead.
        if (isDuplicateError(e) && uniqueKeyOf(sql, e.text(), key)) {
            try {
                return duplicateReport(db, key);
            } catch (const TAppException &) {
                // Fall back to the server's own words below.
            }
        }
        // The failing statement is cut to 300 characters to keep the message short.
        return e.text().trimmed() + QStringLiteral("\nInstruction : ") + sql.left(300);
    }
    return {};
}

// Returns SQL text evaluated by the server, not a name: one lock per database, cut to 64
// characters, the length the server accepts for lock names.
QString lockName() { return QStringLiteral("LEFT(CONCAT('schema_upgrade.', DATABASE()), 64)"); }

} // namespace

// Same as scan but without collecting faults, so badly named or unreadable files simply do not
// appear.
QList<TStep> steps(Kind kind) { return scan(kind, nullptr); }

bool isRepeated(const QString &script)
{
    // MultilineOption lets the marker sit on any line of the script; the line must hold only "--",
    // optional blanks and "@repeat".
    static const QRegularExpression marker(QStringLiteral("^--\\s*@repeat\\s*$"), QRegularExpression::MultilineOption);
    return marker.match(script).hasMatch();
}

QStringList stepFaults(const QList<TStep> &list)
{
    QStringList faults;
    for (int i = 0; i < list.size(); ++i) {
        // Numbering must start at 1 and rise by one. After a gap, the next expected number follows
        // the step actually found, so one gap gives one fault. Numbers 1, 2, 4 give "Étape 3
        // manquante avant 004_…", and 1, 2, 2 give the duplicate fault.
        const int expected = i == 0 ? 1 : list.at(i - 1).number + 1;
        if (i > 0 && list.at(i).number == list.at(i - 1).number)
            faults << QStringLiteral("Deux étapes portent le numéro %1 : %2 et %3")
                          .arg(list.at(i).number)
                          .arg(list.at(i - 1).name, list.at(i).name);
        else if (list.at(i).number != expected)
            faults << QStringLiteral("Étape %1 manquante avant %2").arg(expected).arg(list.at(i).name);
    }
    return faults;
}

QStringList stepFaults(Kind kind)
{
    QStringList faults;
    // Naming and reading faults from the scan come first, then the numbering faults of the files
    // that were kept.
    const QList<TStep> list = scan(kind, &faults);
    return faults + stepFaults(list);
}

int latestVersion(Kind kind)
{
    const QList<TStep> list = steps(kind);
    // After the sort the last step carries the highest number; with no well-formed step the
    // expected version is 0.
    return list.isEmpty() ? 0 : list.constLast().number;
}

int readVersion(QSqlDatabase db)
{
    // The table's existence is checked first, so a database that never had schema_version reads as
    // 0 instead of failing the SELECT.
    QSqlQuery t = TALDataModule::exec(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                                         "table_schema = DATABASE() AND table_name = 'schema_version'"));
    if (!t.next() || t.value(0).toInt() == 0)
        return 0;
    QSqlQuery q = TALDataModule::exec(db, QStringLiteral("SELECT version FROM schema_version WHERE id = 1"));
    return q.next() ? q.value(0).toInt() : 0;
}

void writeVersion(QSqlDatabase db, int version)
{
    // The DDL uses IF NOT EXISTS, so writing a version also creates the table on a database that
    // lacks it.
    TALDataModule::exec(db, QLatin1String(VersionTableDdl));
    // An upsert on the single row id 1; the version is bound under two names, one for each
    // placeholder.
    TALDataModule::exec(db, QStringLiteral("INSERT INTO schema_version (id, version) VALUES (1, :v) "
                                           "ON DUPLICATE KEY UPDATE version = :v2"),
                        {{QStringLiteral("v"), version}, {QStringLiteral("v2"), version}});
}

// Writes the highest embedded number without running any step; it is meant for a schema just
// created whole.
void stamp(QSqlDatabase db, Kind kind) { writeVersion(db, latestVersion(kind)); }

QString olderText(const QString &database, int version, int expected)
{
    return QStringLiteral("La base de données \"%1\" n'est pas à jour : elle est en version %2 alors que cette "
                          "version de l'application attend la version %3.\r\nElle doit être mise à niveau avec la "
                          "commande :\r\ntuitionix-setup --upgrade\r\n(mêmes options de connexion qu'à l'installation, "
                          "tous les postes étant fermés), puis relancez l'application.")
        .arg(database)
        .arg(version)
        .arg(expected);
}

QString newerText(const QString &database, int version, int expected)
{
    return QStringLiteral("La base de données \"%1\" est en version %2, plus récente que cette version de "
                          "l'application (version %3).\r\nInstallez sur ce poste la version de l'application qui "
                          "correspond à la base avant de l'ouvrir.")
        .arg(database)
        .arg(version)
        .arg(expected);
}

// For example, a database at 3 with steps up to 5 gives the "older" text, one at 6 gives the
// "newer" text, and 5 gives an empty string.
QString versionProblem(QSqlDatabase db, Kind kind)
{
    const int version = readVersion(db);
    const int expected = latestVersion(kind);
    if (version < expected)
        return olderText(db.databaseName(), version, expected);
    if (version > expected)
        return newerText(db.databaseName(), version, expected);
    return {};
}

TUpgradeResult upgrade(QSqlDatabase db, Kind kind) { return upgrade(db, steps(kind)); }

TUpgradeResult upgrade(QSqlDatabase db, const QList<TStep> &list)
{
    TUpgradeResult r;
    r.database = db.databaseName();
    // A bad list is refused before the lock is asked for, so nothing touches the database.
    const QStringList faults = stepFaults(list);
    if (!faults.isEmpty()) {
        r.error = QStringLiteral("Les étapes de mise à niveau de cette version sont incohérentes ; rien n'a été "
                                 "appliqué.\n")
                  + faults.join(QLatin1Char('\n'));
        return r;
    }
    // The target is taken from the list passed in, which need not be the embedded steps.
    const int latest = list.isEmpty() ? 0 : list.constLast().number;
    // Lock release runs on every exit after the lock query and never throws. If RELEASE_LOCK
    // fails, the lock stays until the connection ends.
    auto release = [&db]() noexcept {
        try {
            TALDataModule::exec(db, QStringLiteral("DO RELEASE_LOCK(%1)").arg(lockName()));
        } catch (const TAppException &) {
            // The server frees it with the connection.
        }
    };
    try {
        // Two upgrades of one database at once would interleave their steps.
        QSqlQuery lock = TALDataModule::exec(db, QStringLiteral("SELECT GET_LOCK(%1, 10)").arg(lockName()));
        // GET_LOCK waits up to 10 seconds. Anything but 1 (a timeout gives 0 and an error gives
        // NULL, read as 0) means the lock was not obtained, and then nothing is released.
        if (!lock.next() || lock.value(0).toInt() != 1) {
            r.error = QStringLiteral("Une autre mise à niveau de cette base est en cours ; rien n'a été appliqué.");
            return r;
        }
        // from and to start equal, so a run that applies nothing reports the version it found.
        r.from = r.to = readVersion(db);
    } catch (const TAppException &e) {
        r.error = e.message();
        release();
        return r;
    }
    // A newer database is left untouched: no step runs and only the lock is released.
    if (r.from > latest) {
        r.error = QStringLiteral("La base est en version %1, plus récente que cette version de l'outil (version %2) : "
                                 "elle est laissée telle quelle.")
                      .arg(r.from)
                      .arg(latest);
    } else {
        for (int i = 0; i < list.size(); ++i) {
            const TStep &step = list.at(i);
            // A step already applied runs again only when it asks to; the
            // version never goes back.
            const bool again = step.number <= r.from;
            if (again && !step.repeat)
                continue;
            QString failure;
            try {
                failure = runStep(db, step, r);
                if (failure.isEmpty() && !again)
                    writeVersion(db, step.number);
            } catch (const TAppException &e) {
                failure = e.message();
            }
            if (!failure.isEmpty()) {
                r.error = QStringLiteral("L'étape %1 a échoué : ").arg(step.name) + failure;
                for (int j = i; j < list.size(); ++j)
                    if (j == i || list.at(j).number > r.from)
                        r.pending << list.at(j).name;
                break;
            }
            if (again) {
                r.repeated << step.name;
                continue;
            }
            // to advances only after the step and its version write both succeeded, so it always
            // matches schema_version.
            r.to = step.number;
            r.applied << step.name;
        }
    }
    release();
    return r;
}

QString describe(const TUpgradeResult &r)
{
    QString text = r.database + QStringLiteral(" : ");
    QString notes;
    for (const QString &note : r.notes)
        notes += QStringLiteral("\n  Remarque de l'étape ") + QString(note).replace(QLatin1String("\n"), QLatin1String("\n  "));
    for (const QString &left : r.remaining) {
        // Step names hold only letters, digits and underscores, so the first " : " is the one
        // runStep put after the name.
        const qsizetype cut = left.indexOf(QLatin1String(" : "));
        notes += QStringLiteral("\n  À corriger (étape ") + left.left(cut) + QStringLiteral(") : ")
                 + left.mid(cut + 3).replace(QLatin1String("\n"), QLatin1String("\n  "));
    }
    // On success, four cases are told apart. Nothing done gives "déjà à jour". Only repeated steps
    // or notes give "étapes reprises". Nothing applied but data left to correct gives the
    // correction message. Otherwise the message names the versions from and to.
    if (r.ok()) {
        if (r.applied.isEmpty() && r.remaining.isEmpty() && r.notes.isEmpty())
            return text + QStringLiteral("déjà à jour (version %1).").arg(r.to);
        if (r.applied.isEmpty() && r.remaining.isEmpty())
            return text
                   + QStringLiteral("à jour (version %1) ; étapes reprises : %2.")
                         .arg(r.to)
                         .arg(r.repeated.join(QStringLiteral(", ")))
                   + notes;
        if (r.applied.isEmpty())
            return text
                   + QStringLiteral("à jour (version %1), mais des données restent à corriger pour finir la mise à "
                                    "niveau ; relancez-la une fois corrigées.")
                         .arg(r.to)
                   + notes;
        text += QStringLiteral("mise à niveau de la version %1 à la version %2 (étapes appliquées : %3).")
                    .arg(r.from)
                    .arg(r.to)
                    .arg(r.applied.join(QStringLiteral(", ")));
        if (!r.remaining.isEmpty())
            text += QStringLiteral(" Des données restent à corriger pour la finir ; relancez-la une fois corrigées.");
        return text + notes;
    }
    // Continuation lines of the error and the notes are indented by two spaces to stay under the
    // database name.
    text += QStringLiteral("ÉCHEC.\n  ") + QString(r.error).replace(QLatin1String("\n"), QLatin1String("\n  ")) + notes;
    if (!r.applied.isEmpty())
        text += QStringLiteral("\n  Étapes appliquées : ") + r.applied.join(QStringLiteral(", "));
    // to is the version the database was left at, since it advances only after a successful write.
    text += QStringLiteral("\n  La base est en version %1.").arg(r.to);
    if (!r.pending.isEmpty())
        text += QStringLiteral(" Étapes non appliquées : ") + r.pending.join(QStringLiteral(", ")) + QLatin1Char('.');
    return text;
}

} // namespace schema
