/*
 * Builds student matricules from a three-part rule (prefix, infix, suffix). Each part is absent,
 * fixed text, or generated from a character class within a length range. RuleForClasse picks the
 * most specific stored rule (class, then level, then section, then the whole establishment) and
 * falls back to BuiltInRule. generate builds candidates: a numeric series suffix continues from
 * the greatest matching matricule in the rule's scope, and other generated parts are drawn at
 * random. A candidate is accepted when its length fits and no personne row holds it.
 * GenerateAndInsert runs generation and the caller's insert in one transaction, retrying under a
 * savepoint when another desk took the number.
 */
#include "students/UniteCParamMatricule.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"

#include <QRandomGenerator>
#include <QSqlQuery>

// Delegates with id 0, for a rule that is not yet stored.
TCParamMatricule::TCParamMatricule(QString prefixe, int prefixeMin, int prefixeMax, QString prefixeChar,
                                   QString infixe, int infixeMin, int infixeMax, QString infixeChar, QString suffixe,
                                   int suffixeMin, int suffixeMax, QString suffixeChar, QString suffixeSerie,
                                   QString level, QString codeEntite)
    : TCParamMatricule(0, std::move(prefixe), prefixeMin, prefixeMax, std::move(prefixeChar), std::move(infixe),
                       infixeMin, infixeMax, std::move(infixeChar), std::move(suffixe), suffixeMin, suffixeMax,
                       std::move(suffixeChar), std::move(suffixeSerie), std::move(level), std::move(codeEntite))
{
}

TCParamMatricule::TCParamMatricule(int id, QString prefixe, int prefixeMin, int prefixeMax, QString prefixeChar,
                                   QString infixe, int infixeMin, int infixeMax, QString infixeChar, QString suffixe,
                                   int suffixeMin, int suffixeMax, QString suffixeChar, QString suffixeSerie,
                                   QString level, QString codeEntite)
    : m_id(id), m_prefixe(std::move(prefixe)), m_prefixeMin(prefixeMin), m_prefixeMax(prefixeMax),
      m_prefixeChar(std::move(prefixeChar)), m_infixe(std::move(infixe)), m_infixeMin(infixeMin),
      m_infixeMax(infixeMax), m_infixeChar(std::move(infixeChar)), m_suffixe(std::move(suffixe)),
      m_suffixeMin(suffixeMin), m_suffixeMax(suffixeMax), m_suffixeChar(std::move(suffixeChar)),
      m_suffixeSerie(std::move(suffixeSerie)), m_level(std::move(level)), m_codeEntite(std::move(codeEntite))
{
}

namespace {

struct Segment {
    QString value;
    int min;
    int max;
    QString charClass;
    QString name; // for messages: "du préfixe", ...
    // A segment's kind comes from comparing its value with the Genere and Absent markers; any
    // other value is fixed text.
    bool generated() const { return value == TCParamMatricule::Genere; }
    bool absent() const { return value == TCParamMatricule::Absent; }
};

QList<Segment> segmentsOf(const TCParamMatricule &p)
{
    // Always three segments in the order prefix, infix, suffix; generate relies on indexes 0, 1
    // and 2.
    return {{p.GetPrefixe(), p.GetPrefixeMin(), p.GetPrefixeMax(), p.GetPrefixeChar(), QStringLiteral("du préfixe")},
            {p.GetInfixe(), p.GetInfixeMin(), p.GetInfixeMax(), p.GetInfixeChar(), QStringLiteral("de l'infixe")},
            {p.GetSuffixe(), p.GetSuffixeMin(), p.GetSuffixeMax(), p.GetSuffixeChar(), QStringLiteral("du suffixe")}};
}

QString regexEscaped(const QString &text)
{
    // Characters special in regular expressions get a backslash, so fixed text matches itself in
    // the pattern: "A.1" becomes "A\.1".
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    QString out;
    for (const QChar c : text) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString buildSegment(const Segment &s)
{
    if (s.absent())
        return {};
    if (s.generated())
        return TCParamMatricule::randomSegment(s.min, s.max, s.charClass);
    return s.value;
}

// Greatest matricule of the rule's scope matching the pattern and starting
// with prefix + infix, or empty.
QString lastOfSerie(const TCParamMatricule &p, const QString &prefixeInfixe)
{
    QString sql;
    // The head is bound through sqltext::likePrefix, and the query adds LikeEscape after the LIKE
    // operand.
    QVariantMap binds{{QStringLiteral("pattern"), p.pattern()},
                      {QStringLiteral("prefixe_infixe"), sqltext::likePrefix(prefixeInfixe)}};
    const QString level = p.GetLevel();
    // The level sets the scope: 1 a section, 2 a level, 3 a class, and anything else the whole
    // personne table with no code bound.
    if (level == QLatin1String("1")) {
        sql = QStringLiteral("SELECT P.mat FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                             "INNER JOIN classe C ON C.code = E.idclasse INNER JOIN niveau N ON N.code = C.niv "
                             "INNER JOIN section S ON S.id = N.id_section WHERE S.code = :code AND ");
        binds.insert(QStringLiteral("code"), p.GetCodeEntite());
    } else if (level == QLatin1String("2")) {
        sql = QStringLiteral("SELECT P.mat FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                             "INNER JOIN classe C ON C.code = E.idclasse INNER JOIN niveau N ON N.code = C.niv "
                             "WHERE N.code = :code AND ");
        binds.insert(QStringLiteral("code"), p.GetCodeEntite());
    } else if (level == QLatin1String("3")) {
        sql = QStringLiteral("SELECT P.mat FROM personne P INNER JOIN eleve E ON E.mat = P.mat "
                             "WHERE E.idclasse = :code AND ");
        binds.insert(QStringLiteral("code"), p.GetCodeEntite());
    } else {
        sql = QStringLiteral("SELECT P.mat FROM personne P WHERE ");
    }
    // REGEXP keeps matricules of this format, LIKE keeps the same head, and DESC LIMIT 1 takes the
    // greatest one as a string. That string order matches numeric order for suffixes padded to the
    // same width.
    sql += QStringLiteral("P.mat REGEXP :pattern AND P.mat LIKE :prefixe_infixe") + sqltext::LikeEscape +
           QStringLiteral(" ORDER BY P.mat DESC LIMIT 1");
    QSqlQuery q = dataModule().execYear(sql, binds);
    return q.next() ? q.value(0).toString() : QString();
}

// With verrou, a locking read: it sees rows other desks committed meanwhile.
bool isFree(const QString &candidate, bool verrou = false)
{
    // A locking read when verrou is set.
    return !dataModule()
                .execYear(QStringLiteral("SELECT mat FROM personne WHERE mat = :matricule") +
                              (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                          {{QStringLiteral("matricule"), candidate}})
                .next();
}

QString exhaustedMessage()
{
    return QStringLiteral("Impossible de générer un nouveau matricule : toutes les valeurs permises par le format "
                          "des matricules sont déjà attribuées.\r\nVeuillez modifier le format des matricules.");
}

QString serieFullMessage(const QString &prefixeInfixe, int digits)
{
    return QStringLiteral("Impossible de générer un nouveau matricule : la série des matricules commençant par \"") +
           prefixeInfixe + QStringLiteral("\" est complète (") + QString::number(digits) +
           QStringLiteral(" chiffre(s)).\r\nVeuillez modifier le format des matricules.");
}

} // namespace

bool TCParamMatricule::IsSerie() const
{
    // Only a generated numeric suffix with suffixeSerie "0" counts up; every other rule draws its
    // suffix at random.
    return m_suffixe == Genere && m_suffixeChar == CharNumerique && m_suffixeSerie == QLatin1String("0");
}

QString TCParamMatricule::validationError() const
{
    for (const Segment &s : segmentsOf(*this)) {
        // The only error reported is min > max on a generated segment; fixed and absent segments
        // are not checked.
        if (s.generated() && s.min > s.max)
            return QStringLiteral("La longueur minimale ") + s.name +
                   QStringLiteral(" ne peut pas dépasser sa longueur maximale.");
    }
    return {};
}

QString TCParamMatricule::alphabet(const QString &charClass)
{
    if (charClass == CharAlphabetique)
        return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (charClass == CharNumerique)
        return QStringLiteral("0123456789");
    // Any other class value gives digits plus letters.
    return QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

int TCParamMatricule::randomLength(int min, int max)
{
    // A negative bound gives length 1.
    if (min < 0 || max < 0)
        return 1;
    // Equal or inverted bounds give min: (3, 3) gives 3.
    if (max - min <= 0)
        return min;
    // bounded excludes its upper limit, so min 2 and max 5 give a length of 2, 3 or 4.
    return min + int(QRandomGenerator::global()->bounded(max - min));
}

QString TCParamMatricule::randomSegment(int min, int max, const QString &charClass)
{
    const QString chars = alphabet(charClass);
    const int length = randomLength(min, max);
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += chars.at(int(QRandomGenerator::global()->bounded(int(chars.size()))));
    return out;
}

QString TCParamMatricule::leftPad(qint64 number, int width)
{
    // leftPad(7, 3) is "007". A wider number is not cut: leftPad(1000, 3) is "1000", and generate
    // uses that extra length to find that a series is full.
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

QString TCParamMatricule::pattern() const
{
    // An anchored pattern: absent parts are skipped, fixed parts escaped, and generated parts
    // become a POSIX class with {min,max}. Prefix "LY", no infix and a numeric suffix of 3 to 3
    // give ^LY[[:digit:]]{3,3}$.
    QString out = QStringLiteral("^");
    for (const Segment &s : segmentsOf(*this)) {
        if (s.absent())
            continue;
        if (!s.generated()) {
            out += regexEscaped(s.value);
            continue;
        }
        if (s.charClass == CharAlphabetique)
            out += QStringLiteral("[[:alpha:]]{");
        else if (s.charClass == CharNumerique)
            out += QStringLiteral("[[:digit:]]{");
        else
            out += QStringLiteral("[[:alnum:]]{");
        out += QString::number(s.min) + QLatin1Char(',') + QString::number(s.max) + QLatin1Char('}');
    }
    return out + QLatin1Char('$');
}

std::unique_ptr<TCParamMatricule> TCParamMatricule::FindByLevelCodeEntite(const QString &level,
                                                                         const QString &codeEntite)
{
    QString sql = QStringLiteral(
        "SELECT id, prefixe, prefixe_min, prefixe_max, prefixe_char, infixe, infixe_min, infixe_max, infixe_char, "
        "suffixe, suffixe_min, suffixe_max, suffixe_char, suffixe_serie, level, code_entite FROM generation_matricule "
        "WHERE level = :level");
    QVariantMap binds{{QStringLiteral("level"), level}};
    // ToutEtablissement drops the entity filter, so any rule of that level matches.
    if (codeEntite != ToutEtablissement) {
        sql += QStringLiteral(" AND code_entite = :code_entite");
        binds.insert(QStringLiteral("code_entite"), codeEntite);
    }
    // When several rules match, the one with the lowest id wins.
    sql += QStringLiteral(" ORDER BY id LIMIT 1");
    QSqlQuery q;
    try {
        q = dataModule().execYear(sql, binds);
    } catch (const TAppException &e) {
        throw TAppException(QStringLiteral("Impossible de lire le format des matricules :\r\n") + e.message());
    }
    if (!q.next())
        return nullptr;
    auto s = [&q](int i) { return q.value(i).toString(); };
    auto n = [&q](int i) { return q.value(i).toInt(); };
    return std::make_unique<TCParamMatricule>(n(0), s(1), n(2), n(3), s(4), s(5), n(6), n(7), s(8), s(9), n(10),
                                              n(11), s(12), s(13), s(14), s(15));
}

TCParamMatricule TCParamMatricule::BuiltInRule(const QString &annee)
{
    // The prefix is the fixed text of annee's two characters from index 7; its lengths and class
    // are ignored because it is not generated. Then one random letter follows, then a three-digit
    // series starting at 1.
    return TCParamMatricule(annee.mid(7, 2), 0, 0, CharAlphanumerique, Genere, 1, 1, CharAlphabetique, Genere, 3, 3,
                            CharNumerique, QStringLiteral("0"), QStringLiteral("0"), ToutEtablissement);
}

TCParamMatricule TCParamMatricule::RuleForClasse(const QString &codeClasse, const QString &annee)
{
    // A rule set for the class itself beats any wider rule.
    if (auto r = FindByLevelCodeEntite(QStringLiteral("3"), codeClasse))
        return *r;
    QSqlQuery q;
    try {
        // The LEFT JOINs return the class row even with no level or section; empty fields then
        // skip those lookups.
        q = dataModule().execYear(QStringLiteral("SELECT C.niv, S.code FROM classe C "
                                                 "LEFT JOIN niveau N ON N.code = C.niv "
                                                 "LEFT JOIN section S ON S.id = N.id_section WHERE C.code = :code"),
                                  {{QStringLiteral("code"), codeClasse}});
    } catch (const TAppException &e) {
        throw TAppException(QStringLiteral("Impossible de lire le format des matricules :\r\n") + e.message());
    }
    if (q.next()) {
        const QString niveau = q.value(0).toString();
        const QString section = q.value(1).toString();
        if (!niveau.isEmpty())
            if (auto r = FindByLevelCodeEntite(QStringLiteral("2"), niveau))
                return *r;
        if (!section.isEmpty())
            if (auto r = FindByLevelCodeEntite(QStringLiteral("1"), section))
                return *r;
    }
    // Establishment-wide rule next; with no stored rule at all, the built-in one.
    if (auto r = FindByLevelCodeEntite(QStringLiteral("0"), ToutEtablissement))
        return *r;
    return BuiltInRule(annee);
}

QString TCParamMatricule::Generate(const QString &codeClasse, const QString &annee, bool sample)
{
    return Generate(RuleForClasse(codeClasse, annee), sample);
}

QString TCParamMatricule::Generate(const TCParamMatricule &param, bool sample)
{
    return generate(param, sample, {});
}

QString TCParamMatricule::generate(const TCParamMatricule &param, bool sample, const QSet<QString> &taken)
{
    const QString invalid = param.validationError();
    if (!invalid.isEmpty())
        throw TAppException(invalid);

    const QList<Segment> segments = segmentsOf(param);
    // Generated segments add their min and max, and fixed text adds its own length to both; a
    // candidate must fall within these totals.
    int minTotal = 0, maxTotal = 0;
    for (const Segment &s : segments) {
        if (s.absent())
            continue;
        if (s.generated()) {
            minTotal += s.min;
            maxTotal += s.max;
        } else {
            minTotal += int(s.value.size());
            maxTotal += int(s.value.size());
        }
    }
    const Segment &prefix = segments[0];
    const Segment &infix = segments[1];
    const Segment &suffix = segments[2];
    const bool serie = param.IsSerie();
    // Series numbers are padded to the suffix's maximum length.
    const int width = param.GetSuffixeMax();
    // With a drawn prefix or infix, a full series can go on under another draw.
    const bool redraws = prefix.generated() || infix.generated();

    QString candidate;
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        // A new candidate is built on the first attempt, after a redraw, or whenever the rule is
        // not a series; otherwise the previous series candidate is counted up without another
        // query.
        if (candidate.isEmpty() || !serie) {
            const QString head = buildSegment(prefix) + buildSegment(infix);
            QString tail;
            if (!serie) {
                tail = buildSegment(suffix);
            } else {
                qint64 next = 1;
                // Sample mode never reads the database, so a sample series always shows 1.
                if (!sample) {
                    const QString last = lastOfSerie(param, head);
                    if (!last.isEmpty()) {
                        bool ok = false;
                        // The number follows the head: last "LYA042" with head "LYA" gives 42,
                        // then 43, padded to "043" at width 3. Non-numeric or negative text
                        // restarts at 1.
                        const qint64 n = last.mid(head.size()).toLongLong(&ok);
                        next = ok && n >= 0 ? n + 1 : 1;
                    }
                }
                tail = leftPad(next, width);
                // At width 3, 999 + 1 gives "1000". With a fixed head the series is full and the
                // call throws; with a drawn head the candidate is cleared so the next attempt
                // draws a new head.
                if (tail.size() > width) {
                    if (!redraws)
                        throw TAppException(serieFullMessage(head, width));
                    candidate.clear();
                    continue;
                }
            }
            candidate = head + tail;
        } else {
            // The series value was taken: count up.
            const QString head = candidate.left(candidate.size() - width);
            bool ok = false;
            // Non-numeric or negative text restarts the count at 1.
            const qint64 n = candidate.right(width).toLongLong(&ok);
            const QString tail = leftPad(ok && n >= 0 ? n + 1 : 1, width);
            if (tail.size() > width) {
                if (!redraws)
                    throw TAppException(serieFullMessage(head, width));
                candidate.clear();
                continue;
            }
            candidate = head + tail;
        }
        const int length = int(candidate.size());
        // Accepted when its length fits, it is not among the numbers whose insert already
        // collided, and, outside sample mode, no personne row holds it.
        if (length >= minTotal && length <= maxTotal && !taken.contains(candidate) && (sample || isFree(candidate)))
            return candidate;
    }
    // MaxAttempts candidates all rejected.
    throw TAppException(exhaustedMessage());
}

QString TCParamMatricule::GenerateAndInsert(const TCParamMatricule &param, const std::function<void(const QString &)> &insert,
                                            const QString &proposed)
{
    TALDataModule &dm = dataModule();
    // The guard's commit is called only on the success path, after the savepoint is released.
    TTransactionGuard guard(dm);
    QSet<QString> taken;
    // Each attempt tries one matricule; taken grows with each collision so generate skips those
    // numbers.
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        // Rules with a random part would otherwise write another number than
        // the one the secretary saw.
        const QString matricule =
            attempt == 0 && !proposed.trimmed().isEmpty() ? proposed.trimmed() : generate(param, false, taken);
        // The savepoint undoes a half-done insert without ending the caller's transaction.
        dm.execYear(QStringLiteral("SAVEPOINT matricule_genere"));
        try {
            // The caller's insert signals failure by throwing TAppException.
            insert(matricule);
        } catch (const TAppException &) {
            // Undoes only this attempt's partial insert, so the transaction stays open for the
            // next try.
            dm.execYear(QStringLiteral("ROLLBACK TO SAVEPOINT matricule_genere"));
            // Another desk wrote it first (its row is committed, or locked until
            // it commits): take the next one. Any other failure passes on.
            if (isFree(matricule, true))
                throw;
            // Once rejected, a proposed matricule is not retried: later attempts generate.
            taken.insert(matricule);
            continue;
        }
        // Releases the savepoint, then commits with the inserted row.
        dm.execYear(QStringLiteral("RELEASE SAVEPOINT matricule_genere"));
        guard.commit();
        return matricule;
    }
    // Every attempt collided.
    throw TAppException(exhaustedMessage());
}

QString TCParamMatricule::GenerateAndInsert(const QString &codeClasse, const QString &annee,
                                            const std::function<void(const QString &)> &insert, const QString &proposed)
{
    // Uses the rule of the class, as Generate does, so the number written follows the same rule as
    // the one shown.
    return GenerateAndInsert(RuleForClasse(codeClasse, annee), insert, proposed);
}
