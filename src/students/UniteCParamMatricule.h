#pragma once
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

// A rule of matricule shape (table generation_matricule): prefix, infix and
// suffix, each absent ("#"), generated ("*") or a fixed text, for the whole
// school (level "0"), a section ("1"), a level ("2") or a class ("3").
class TCParamMatricule {
public:
    // Character classes of generated segments.
    static inline const QString CharAlphanumerique = QStringLiteral("0");
    static inline const QString CharAlphabetique = QStringLiteral("1");
    static inline const QString CharNumerique = QStringLiteral("2");
    static inline const QString Absent = QStringLiteral("#");
    static inline const QString Genere = QStringLiteral("*");
    static inline const QString ToutEtablissement = QStringLiteral("####");
    // Candidates tried before generation gives up.
    static constexpr int MaxAttempts = 10000;

    TCParamMatricule() = default;
    TCParamMatricule(QString prefixe, int prefixeMin, int prefixeMax, QString prefixeChar, QString infixe,
                     int infixeMin, int infixeMax, QString infixeChar, QString suffixe, int suffixeMin,
                     int suffixeMax, QString suffixeChar, QString suffixeSerie, QString level, QString codeEntite);
    TCParamMatricule(int id, QString prefixe, int prefixeMin, int prefixeMax, QString prefixeChar, QString infixe,
                     int infixeMin, int infixeMax, QString infixeChar, QString suffixe, int suffixeMin,
                     int suffixeMax, QString suffixeChar, QString suffixeSerie, QString level, QString codeEntite);

    int GetId() const { return m_id; }
    void SetId(int v) { m_id = v; }
    const QString &GetPrefixe() const { return m_prefixe; }
    void SetPrefixe(const QString &v) { m_prefixe = v; }
    int GetPrefixeMin() const { return m_prefixeMin; }
    void SetPrefixeMin(int v) { m_prefixeMin = v; }
    int GetPrefixeMax() const { return m_prefixeMax; }
    void SetPrefixeMax(int v) { m_prefixeMax = v; }
    const QString &GetPrefixeChar() const { return m_prefixeChar; }
    void SetPrefixeChar(const QString &v) { m_prefixeChar = v; }
    const QString &GetInfixe() const { return m_infixe; }
    void SetInfixe(const QString &v) { m_infixe = v; }
    int GetInfixeMin() const { return m_infixeMin; }
    void SetInfixeMin(int v) { m_infixeMin = v; }
    int GetInfixeMax() const { return m_infixeMax; }
    void SetInfixeMax(int v) { m_infixeMax = v; }
    const QString &GetInfixeChar() const { return m_infixeChar; }
    void SetInfixeChar(const QString &v) { m_infixeChar = v; }
    const QString &GetSuffixe() const { return m_suffixe; }
    void SetSuffixe(const QString &v) { m_suffixe = v; }
    int GetSuffixeMin() const { return m_suffixeMin; }
    void SetSuffixeMin(int v) { m_suffixeMin = v; }
    int GetSuffixeMax() const { return m_suffixeMax; }
    void SetSuffixeMax(int v) { m_suffixeMax = v; }
    const QString &GetSuffixeChar() const { return m_suffixeChar; }
    void SetSuffixeChar(const QString &v) { m_suffixeChar = v; }
    const QString &GetSuffixeSerie() const { return m_suffixeSerie; }
    void SetSuffixeSerie(const QString &v) { m_suffixeSerie = v; }
    const QString &GetLevel() const { return m_level; }
    void SetLevel(const QString &v) { m_level = v; }
    const QString &GetCodeEntite() const { return m_codeEntite; }
    void SetCodeEntite(const QString &v) { m_codeEntite = v; }

    // A generated numeric suffix that counts instead of being drawn.
    bool IsSerie() const;
    // Empty when the rule can generate; otherwise why not (min above max).
    QString validationError() const;

    // The first rule of that scope and entity ("####": any rule of the
    // scope), or nullptr. Throws TAppException when it cannot be read.
    static std::unique_ptr<TCParamMatricule> FindByLevelCodeEntite(const QString &level, const QString &codeEntite);
    // The rule used when the school has none: the year code's 8th and 9th
    // characters, one random letter, a 3-digit series.
    static TCParamMatricule BuiltInRule(const QString &annee);
    // The rule for a new student of a class: class, then its level, then the
    // level's section, then the whole school, then the built-in rule.
    static TCParamMatricule RuleForClasse(const QString &codeClasse, const QString &annee);

    // A matricule of that rule. Unless `sample`, it is held by no person yet;
    // `sample` never reads personne (the example of the rule screen).
    // Throws TAppException when the rule is invalid, when every value is
    // taken, or on a database error.
    static QString Generate(const TCParamMatricule &param, bool sample);
    static QString Generate(const QString &codeClasse, const QString &annee, bool sample);
    // Generates a matricule and writes it through `insert` (the person and
    // student rows) in one transaction, the caller's when one is open. When
    // another desk holds that matricule already (duplicate key), the next one
    // is generated and tried. Returns the matricule written; throws
    // TAppException on any other failure (nothing of `insert` is left).
    // A non-empty `proposed` (the matricule the screen showed) is tried first.
    static QString GenerateAndInsert(const TCParamMatricule &param,
                                     const std::function<void(const QString &)> &insert,
                                     const QString &proposed = {});
    static QString GenerateAndInsert(const QString &codeClasse, const QString &annee,
                                     const std::function<void(const QString &)> &insert,
                                     const QString &proposed = {});

    // Building blocks, public for the rule screen and tests.
    static QString alphabet(const QString &charClass);
    // Length min + [0, max - min - 1] (min when max <= min; 1 when negative).
    static int randomLength(int min, int max);
    static QString randomSegment(int min, int max, const QString &charClass);
    static QString leftPad(qint64 number, int width);
    // MySQL regular expression of the whole matricule, anchored.
    QString pattern() const;

private:
    static QString generate(const TCParamMatricule &param, bool sample, const QSet<QString> &taken);

    int m_id = 0;
    QString m_prefixe = Absent;
    int m_prefixeMin = 0;
    int m_prefixeMax = 0;
    QString m_prefixeChar = CharAlphanumerique;
    QString m_infixe = Absent;
    int m_infixeMin = 0;
    int m_infixeMax = 0;
    QString m_infixeChar = CharAlphanumerique;
    QString m_suffixe = Absent;
    int m_suffixeMin = 0;
    int m_suffixeMax = 0;
    QString m_suffixeChar = CharAlphanumerique;
    QString m_suffixeSerie = QStringLiteral("0");
    QString m_level = QStringLiteral("0");
    QString m_codeEntite = ToutEtablissement;
};
