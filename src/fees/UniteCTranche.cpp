/*
 * Reads one fee's instalments from the year database and turns each row into a stored TCTranche,
 * with the due date set to midnight of its day.
 */
#include "fees/UniteCTranche.h"
#include "core/ALDataModuleU.h"

QList<TCTranche> TCTranche::FindByFrais(int idFrais)
{
    QSqlQuery q = dataModule().execYear(QStringLiteral("SELECT id, id_frais, ordre, montant, date_limite_payement "
                                                       "FROM tranche WHERE id_frais = :id ORDER BY ordre ASC"),
                                        {{QStringLiteral("id"), idFrais}});
    // Rows arrive sorted by ordre ascending; a fee with no instalments, or an unknown id, gives an
    // empty list.
    QList<TCTranche> out;
    while (q.next())
        out.append(TCTranche(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble(),
                             QDateTime(q.value(4).toDate(), QTime(0, 0))));
    return out;
}
