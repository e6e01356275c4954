/*
 * Reads and writes rows of the parametres table in a school year's database, whose name comes from
 * the trimmed year passed through checkedYearDatabaseName. GetByNom is the single read path: the
 * typed getters call it and fall back to their default when no row exists, and Update calls it to
 * choose between UPDATE and INSERT. Each parameter keeps one value column, chosen by its type:
 * "IM" uses valeur_blob and every other type uses valeur_text.
 */
#include "core/UnitParametre.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"

#include <QSqlQuery>

namespace {
// The year's database, addressed explicitly; the name comes from a checked code.
QString databaseOf(const QString &annee)
{
    // Surrounding spaces are dropped before the check, so a blank year is refused like an empty
    // one.
    const QString year = annee.trimmed();
    if (year.isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer l'annéée scolaire."));
    return checkedYearDatabaseName(year);
}
} // namespace

TParametre::TParametre(QString nom, QString typeParam, QString description, QString valeurText)
    : m_nom(std::move(nom)), m_valeurText(std::move(valeurText)), m_description(std::move(description)),
      m_typeParam(std::move(typeParam))
{
}

// The text value is left empty.
TParametre::TParametre(QString nom, QByteArray picture, QString typeParam, QString description)
    : m_nom(std::move(nom)), m_valeurBlob(std::move(picture)), m_description(std::move(description)),
      m_typeParam(std::move(typeParam))
{
}

TParametre::TParametre(QString nom, QByteArray picture, QString typeParam, QString description, QString valeurText)
    : m_nom(std::move(nom)), m_valeurText(std::move(valeurText)), m_valeurBlob(std::move(picture)),
      m_description(std::move(description)), m_typeParam(std::move(typeParam))
{
}

std::unique_ptr<TParametre> TParametre::GetByNom(const QString &annee, const QString &nom)
{
    const QString db = databaseOf(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `P`.`nom`, `P`.`valeur_text`, `P`.`valeur_blob`, `P`.`description`, `P`.`type_param` "
                       "FROM `%1`.`parametres` `P` WHERE `P`.`nom` = :nom")
            .arg(db),
        {{QStringLiteral("nom"), nom}});
    // No row gives null; if several rows share the name, only the first one returned is read.
    if (!q.next())
        return nullptr;
    const QString type = q.value(4).toString();
    // For type "IM" the object carries only the blob and its text stays empty; for any other type
    // only the text is kept and the blob stays empty.
    if (type == QLatin1String("IM"))
        return std::make_unique<TParametre>(q.value(0).toString(), q.value(2).toByteArray(), type,
                                            q.value(3).toString());
    return std::make_unique<TParametre>(q.value(0).toString(), type, q.value(3).toString(), q.value(1).toString());
}

QString TParametre::GetParamValueText(const QString &annee, const QString &nom, const QString &defaut)
{
    const auto p = GetByNom(annee, nom);
    // Only a missing row yields the default; a row with empty text returns that empty text.
    return p ? p->GetValeurText() : defaut;
}

QByteArray TParametre::GetParamValueBlob(const QString &annee, const QString &nom, const QByteArray &defaut)
{
    const auto p = GetByNom(annee, nom);
    return p ? p->GetValeurBlob() : defaut;
}

bool TParametre::GetParamValueBool(const QString &annee, const QString &nom, bool defaut)
{
    // The default goes through the text path as "1" or "0". With defaut true and no row, "1" comes
    // back and gives true. A stored "true" or "yes" gives false, since only an exact "1" counts.
    return GetParamValueText(annee, nom, defaut ? QStringLiteral("1") : QStringLiteral("0")) == QLatin1String("1");
}

void TParametre::Update(const QString &annee, const QString &nom, const QString &valeurText,
                        const QByteArray &picture, const QString &typeParam, const QString &description)
{
    const QString db = databaseOf(annee);
    // Only the column that matches the type is bound and written; on update the other column keeps
    // its stored value.
    const bool image = typeParam == QLatin1String("IM");
    QVariantMap binds{{QStringLiteral("nom"), nom},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("type_param"), typeParam}};
    if (image)
        binds.insert(QStringLiteral("valeur_blob"), picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(picture));
    else
        binds.insert(QStringLiteral("valeur_text"), valeurText);

    const QString valueColumn = image ? QStringLiteral("valeur_blob") : QStringLiteral("valeur_text");
    QString sql;
    // Reading first decides between update and insert. The read fetches the whole row, blob
    // included.
    if (GetByNom(annee, nom))
        sql = QStringLiteral("UPDATE `%1`.`parametres` SET `%2` = :%2, `description` = :description, "
                             "`type_param` = :type_param WHERE `nom` = :nom")
                  .arg(db, valueColumn);
    else
        sql = QStringLiteral("INSERT INTO `%1`.`parametres`(`nom`, `%2`, `description`, `type_param`) "
                             "VALUES (:nom, :%2, :description, :type_param)")
                  .arg(db, valueColumn);
    dataModule().execYear(sql, binds);
}

void TParametre::Update(const QString &annee, const TParametre &p)
{
    // The object's value that does not match its type is passed along but ignored by the update.
    Update(annee, p.GetNom(), p.GetValeurText(), p.GetValeurBlob(), p.GetTypeParam(), p.GetDescription());
}
