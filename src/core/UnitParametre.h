#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

// One row of the typed parameter store of a school year. Pictures are kept as
// the stored bytes (PNG, JPEG, BMP...) so they round-trip unchanged.
class TParametre {
public:
    // Text parameter.
    TParametre(QString nom, QString typeParam, QString description, QString valeurText);
    // Image parameter (empty text).
    TParametre(QString nom, QByteArray picture, QString typeParam, QString description);
    // Both.
    TParametre(QString nom, QByteArray picture, QString typeParam, QString description, QString valeurText);

    const QString &GetNom() const { return m_nom; }
    void SetNom(const QString &v) { m_nom = v; }
    const QString &GetValeurText() const { return m_valeurText; }
    void SetValeurText(const QString &v) { m_valeurText = v; }
    const QByteArray &GetValeurBlob() const { return m_valeurBlob; }
    void SetValeurBlob(const QByteArray &v) { m_valeurBlob = v; }
    QImage GetValeurImage() const { return QImage::fromData(m_valeurBlob); }
    const QString &GetDescription() const { return m_description; }
    void SetDescription(const QString &v) { m_description = v; }
    const QString &GetTypeParam() const { return m_typeParam; }
    void SetTypeParam(const QString &v) { m_typeParam = v; }
    bool IsImage() const { return m_typeParam == QLatin1String("IM"); }

    // The parameter of that name in the year's database, or null.
    static std::unique_ptr<TParametre> GetByNom(const QString &annee, const QString &nom);
    // Its text, or the default when there is no row (an empty text stays empty).
    static QString GetParamValueText(const QString &annee, const QString &nom, const QString &defaut);
    // Its picture bytes, or the default when there is no row.
    static QByteArray GetParamValueBlob(const QString &annee, const QString &nom, const QByteArray &defaut = {});
    // Yes/no parameters hold "1" or "0".
    static bool GetParamValueBool(const QString &annee, const QString &nom, bool defaut);

    // Updates the row, or inserts it when the name has none. Runs inside the
    // caller's transaction when there is one.
    static void Update(const QString &annee, const QString &nom, const QString &valeurText,
                       const QByteArray &picture, const QString &typeParam, const QString &description);
    static void Update(const QString &annee, const TParametre &p);

private:
    QString m_nom;
    QString m_valeurText;
    QByteArray m_valeurBlob;
    QString m_description;
    QString m_typeParam;
};
