/*
 * Reads exam series from a year's database into caller-owned TCSerie objects. The list methods
 * differ only in their SQL, which filters through the exam or level join tables and orders by num
 * or nom. All of them share seriesLues to turn rows into objects. The single-series finders each
 * handle a missing or duplicate row differently: FindByNom returns null on no row and throws on a
 * second one, FindNameByNum returns an empty string, and FindObjectByNum throws in both cases.
 */
#include "school/UniteCSerie.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"

#include <QSqlQuery>

namespace {
// Reads num and nom from columns 0 and 1; an empty result gives an empty vector.
std::vector<std::unique_ptr<TCSerie>> seriesLues(QSqlQuery &q)
{
    std::vector<std::unique_ptr<TCSerie>> rows;
    while (q.next())
        rows.push_back(std::make_unique<TCSerie>(q.value(0).toInt(), q.value(1).toString()));
    return rows;
}
} // namespace

std::vector<std::unique_ptr<TCSerie>> TCSerie::ListeSeries(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`num`, `S`.`nom` FROM `%1`.`series` `S` ORDER BY `S`.`num` ASC").arg(db));
    return seriesLues(q);
}

std::vector<std::unique_ptr<TCSerie>> TCSerie::ListeSeriesDuNiveau(const QString &annee, const QString &codeNiveau)
{
    const QString db = ref::yearDatabase(annee);
    // Goes from the level code to its exam through niveau.examen, then through examens_series to
    // the series linked to that exam.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`num`, `S`.`nom` FROM `%1`.`series` `S` "
                       "INNER JOIN `%1`.`examens_series` `ES` ON `ES`.`num_serie` = `S`.`num` "
                       "INNER JOIN `%1`.`examens` `E` ON `E`.`num` = `ES`.`num_examen` "
                       "INNER JOIN `%1`.`niveau` `N` ON `N`.`examen` = `E`.`num` "
                       "WHERE `N`.`code` = :code_niveau ORDER BY `S`.`nom` ASC")
            .arg(db),
        {{QStringLiteral("code_niveau"), codeNiveau}});
    return seriesLues(q);
}

std::vector<std::unique_ptr<TCSerie>> TCSerie::ListeSeriesDeLExamen(const QString &annee, int idExamen)
{
    const QString db = ref::yearDatabase(annee);
    // Only the examens_series link is needed here, since the exam number is given directly.
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`num`, `S`.`nom` FROM `%1`.`series` `S` "
                       "INNER JOIN `%1`.`examens_series` `ES` ON `ES`.`num_serie` = `S`.`num` "
                       "WHERE `ES`.`num_examen` = :num_examen ORDER BY `S`.`nom` ASC")
            .arg(db),
        {{QStringLiteral("num_examen"), idExamen}});
    return seriesLues(q);
}

std::vector<std::unique_ptr<TCSerie>> TCSerie::ListeSeriesParNom(const QString &annee)
{
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`num`, `S`.`nom` FROM `%1`.`series` `S` ORDER BY `S`.`nom` ASC").arg(db));
    return seriesLues(q);
}

std::unique_ptr<TCSerie> TCSerie::FindByNom(const QString &nom, const QString &annee)
{
    if (nom.trimmed().isEmpty())
        throw TAppException(QStringLiteral("Vous devez passer le nom de la série en paramètre."));
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`num`, `S`.`nom` FROM `%1`.`series` `S` WHERE `S`.`nom` = :nom").arg(db),
        {{QStringLiteral("nom"), nom}});
    // No row gives null; a second row with the same name throws ref::notUniqueText().
    if (!q.next())
        return nullptr;
    auto s = std::make_unique<TCSerie>(q.value(0).toInt(), q.value(1).toString());
    if (q.next())
        throw TAppException(ref::notUniqueText());
    return s;
}

QString TCSerie::FindNameByNum(int numSerie, const QString &annee)
{
    // Only negative numbers are rejected, so num 0 is still looked up.
    if (numSerie < 0)
        throw TAppException(QStringLiteral("Vous devez passer un numéro de série positif."));
    const QString db = ref::yearDatabase(annee);
    const QVariant v = dataModule().scalarYear(
        QStringLiteral("SELECT `S`.`nom` FROM `%1`.`series` `S` WHERE `S`.`num` = :num").arg(db),
        {{QStringLiteral("num"), numSerie}});
    // An invalid result becomes an empty QString instead of the text of an invalid QVariant.
    return v.isValid() ? v.toString() : QString();
}

std::unique_ptr<TCSerie> TCSerie::FindObjectByNum(int numSerie, const QString &annee)
{
    // There is no range check here, unlike FindNameByNum: any number is queried, and a missing row
    // throws instead of returning null.
    const QString db = ref::yearDatabase(annee);
    QSqlQuery q = dataModule().execYear(
        QStringLiteral("SELECT `S`.`num`, `S`.`nom` FROM `%1`.`series` `S` WHERE `S`.`num` = :num").arg(db),
        {{QStringLiteral("num"), numSerie}});
    if (!q.next())
        throw TAppException(QStringLiteral("Aucune série trouvée avec l'identifiant ") + QString::number(numSerie));
    auto s = std::make_unique<TCSerie>(q.value(0).toInt(), q.value(1).toString());
    if (q.next())
        throw TAppException(QStringLiteral("Plus d'une série avec le même identifiant ") + QString::number(numSerie));
    return s;
}
