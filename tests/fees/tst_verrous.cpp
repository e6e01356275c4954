#include "FeesFixture.h"
#include "TestDatabase.h"
#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Session.h"
#include "core/TransactionGuard.h"
#include "fees/FraisOps.h"
#include "fees/Standing.h"
#include "payments/UnitVersement.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include "SecondDesk.h"
#include "TestMain.h"

namespace tst_verrous {

using namespace feesfixture;

// A fee change over a whole level while a desk takes a payment for one of its
// students: the change takes the student's row before anything that a
// payment locks after it, so neither waits on the other crosswise, and the
// standing it stores counts the payment the other desk committed meanwhile.
namespace {

const char *const kDeskVariable = "TUITIONIX_LEVEL_DESK";

// The second desk: "retirer:<fee id>" or "ajouter:<fee id>" on level 6E, or
// "modifier:<fee id>:<new amount>" on the fee itself.
int runDesk(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TALDataModule dm;
    try {
        seconddesk::connect(dm, QStringLiteral("bureau"),
                            {QStringLiteral("PARAMETRE_FRAIS_PAR_NIVEAU"), QStringLiteral("CREATION_DES_FRAIS_EXIGIBLES")});
        out << "ready" << Qt::endl;
        const QString op = qEnvironmentVariable(kDeskVariable);
        const int idFrais = op.section(QLatin1Char(':'), 1, 1).toInt();
        if (op.startsWith(QLatin1String("retirer")))
            fraisops::retirerFraisDuNiveau(idFrais, QStringLiteral("6E"));
        else if (op.startsWith(QLatin1String("modifier")))
            fraisops::modifierFrais(idFrais, QStringLiteral("Scolarité"), QStringLiteral("1"),
                                    op.section(QLatin1Char(':'), 2), 0);
        else
            fraisops::ajouterFraisAuNiveau({idFrais}, QStringLiteral("6E"), false);
        out << "done" << Qt::endl;
    } catch (const TAppException &e) {
        out << "failed " << e.message() << Qt::endl;
    }
    return 0;
}

} // namespace

class TestVerrous : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    int scolarite = 0; // 30 000, compulsory in 6E
    int tenue = 0;     // 10 000, compulsory in 6E
    int cantine = 0;   // 5 000, not attached yet

    // Starts the second desk and waits until it waits on a row lock.
    bool deskBloque(QProcess &desk, const QString &op)
    {
        return seconddesk::start(desk, *db, kDeskVariable, op) && seconddesk::waitUntilBlocked(*db, desk);
    }

    // Holds E1's row as a payment does, starts the other desk on `op` and,
    // once it waits, records E1's school fee in full and commits: gives the
    // payment's outcome and the desk's last line. False, saying why, when the
    // desk never waited or never ended.
    bool payWhileDeskWaits(const QString &op, QString *paiement, QString *ligne, QString *why)
    {
        *paiement = QStringLiteral("<accepted>");
        db->exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        TTransactionGuard guard;
        db->exec(QStringLiteral("SELECT mat FROM eleve WHERE mat = 'E1' FOR UPDATE"));
        QProcess desk;
        if (!deskBloque(desk, op)) {
            desk.waitForFinished(5000);
            *why = QStringLiteral("the other desk never waited: ") + QString::fromUtf8(desk.readAll());
            return false;
        }
        try {
            enregistrerVersement(QStringLiteral("E1"), 30000, {scolarite});
            guard.commit();
        } catch (const TAppException &e) {
            *paiement = e.message();
            guard.rollback();
        }
        if (!desk.waitForFinished(90000)) {
            *why = QStringLiteral("the other desk did not end");
            return false;
        }
        *ligne = QString::fromUtf8(desk.readAll()).trimmed();
        return true;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        createSchool(*db);
        session().Login = QStringLiteral("caisse");
        session().CanEditArchive = true;
        session().Droits = QStringList{QStringLiteral("VERSEMENT_AJOUT")};
        scolarite = fee(*db, QStringLiteral("Scolarité"), {30000}, 1);
        tenue = fee(*db, QStringLiteral("Tenue"), {10000}, 2);
        cantine = fee(*db, QStringLiteral("Cantine"), {5000}, 3);
        attach(*db, scolarite, QStringLiteral("6E"));
        const int fnTenue = attach(*db, tenue, QStringLiteral("6E"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("Bella"), QStringLiteral("Rose"), QStringLiteral("6EB"));
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2")}) {
            give(*db, m, scolarite);
            give(*db, m, tenue);
        }
        // A cancelled receipt on the uniform: its removal is a soft one.
        receipt(*db, QStringLiteral("00001/00"), QStringLiteral("E1"), QStringLiteral("A"), fnTenue,
                {{rowId(*db, QStringLiteral("E1"), tenue, 1), 10000}});
        db->exec(QStringLiteral("INSERT INTO compteur_recu (id, dernier) VALUES (1, 1) "
                                "ON DUPLICATE KEY UPDATE dernier = 1"));
    }
    void cleanup() { db.reset(); }

    void paymentDuringLevelChange_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("regleE1"); // E1 after both
        QTest::newRow("fee removed from the level") << "retirer" << true;
        QTest::newRow("fee attached to the level") << "ajouter" << false;
    }
    void paymentDuringLevelChange()
    {
        QFETCH(QString, operation);
        QFETCH(bool, regleE1);
        const int idFrais = operation == QLatin1String("retirer") ? tenue : cantine;
        // This desk serves E1; the payment of the school fee, in full, while
        // the level change waits.
        QString paiement, ligne, why;
        QVERIFY2(payWhileDeskWaits(operation + QLatin1Char(':') + QString::number(idFrais), &paiement, &ligne, &why),
                 qPrintable(why));
        QCOMPARE(paiement, QStringLiteral("<accepted>"));
        QCOMPARE(ligne, QStringLiteral("done"));
        QCOMPARE(db->count(QStringLiteral("recu"), QStringLiteral("etat = 'V' AND mat_eleve = 'E1'")), 1);
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2")}) {
            bool attendu = !regleE1;
            QVERIFY_THROWS_NO_EXCEPTION(attendu = standing::estEnRegle(m));
            QCOMPARE(enRegle(*db, m), attendu ? QStringLiteral("1") : QStringLiteral("0"));
        }
        QCOMPARE(enRegle(*db, QStringLiteral("E1")), regleE1 ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // One desk lowers the school fee from 30 000 to 20 000 while another
    // records 30 000 on it: once the payment is committed the fee has a valid
    // payment, so the new amount is refused and the fee, its instalment and
    // every student's row keep 30 000.
    void feeAmountDuringPayment()
    {
        QString paiement, ligne, why;
        QVERIFY2(payWhileDeskWaits(QStringLiteral("modifier:") + QString::number(scolarite) + QStringLiteral(":20000"),
                                   &paiement, &ligne, &why),
                 qPrintable(why));
        QCOMPARE(paiement, QStringLiteral("<accepted>"));
        QCOMPARE(ligne, QStringLiteral("failed Ce frais a déjà fait l'objet d'un versement valide : son montant ne peut "
                                       "plus être modifié."));
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant FROM frais WHERE id = :f"), {{QStringLiteral("f"), scolarite}})
                     .toDouble(),
                 30000.0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant FROM tranche WHERE id_frais = :f"),
                            {{QStringLiteral("f"), scolarite}})
                     .toDouble(),
                 30000.0);
        for (const QString &m : {QStringLiteral("E1"), QStringLiteral("E2")})
            QCOMPARE(amounts(*db, m, scolarite), QList<double>{30000});
        QCOMPARE(db->scalar(QStringLiteral("SELECT SUM(V.montant) FROM versement V INNER JOIN recu R "
                                           "ON R.numero = V.numero_recu AND R.etat = 'V'"))
                     .toDouble(),
                 30000.0);
    }
};

TUITIONIX_TEST_MAIN_WITH_DESK(TestVerrous, kDeskVariable, runDesk)

} // namespace tst_verrous

#include "tst_verrous.moc"
