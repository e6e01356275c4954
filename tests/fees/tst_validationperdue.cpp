/*
 * Checks that when the link to the database drops just before COMMIT during a change to one
 * student's fees, the user sees the uncertain-outcome text rather than a cancellation, and that
 * nothing of the change is stored. init builds one school with a school fee and a canteen fee and
 * two students, E2 holding a canteen row behind a cancelled receipt. commitSansReponse reroutes
 * the year connection through a CutProxy armed to cut before COMMIT. It then runs one of four
 * operations inside screenui::run and checks the exception type, the single error prompt, the
 * closed transaction and the untouched rows.
 */
#include "FeesFixture.h"
#include "ScreenTest.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/ALDataModuleU.h"
#include "core/Session.h"
#include "core/TransactionOutcome.h"
#include "fees/FraisParEleve.h"
#include "fees/UniteCFrais.h"
#include "CutProxy.h"
#include "school/UniteCMotifReduction.h"
#include "ui/ScreenHelpers.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_validationperdue {

using namespace feesfixture;

// A change to one student's fees whose answer to COMMIT never comes back may
// be on the books or not: the user is told that it is not known, never that
// it was cancelled.
class TestValidationPerdue : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;
    int scol = 0;    // 50 000 / 30 000, compulsory in 6E, given to E1
    int cantine = 0; // 5 000, optional in 6E

    // Uses id 1, the reason row that init inserts into motif_reduction, so applyReduction names a
    // reason that exists.
    static TCMotifReduction motif()
    {
        return TCMotifReduction(1, QStringLiteral("Enfant du personnel"), TCMotifReduction::MontantVariable, 0, {}, false);
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        session().Login = QStringLiteral("admin");
        session().Droits = QStringList{QStringLiteral("REDUCTION_FRAIS_PAR_ELEVE"), QStringLiteral("PARAMETRE_FRAIS_PAR_ELEVE")};
        session().CanEditArchive = true;
        createSchool(*db);
        db->exec(QStringLiteral("INSERT INTO motif_reduction (id, motif) VALUES (1, 'Enfant du personnel')"));
        scol = fee(*db, QStringLiteral("Scolarité"), {50000, 30000});
        attach(*db, scol, QStringLiteral("6E"));
        cantine = fee(*db, QStringLiteral("Cantine"), {5000});
        // Keeps the attachment id that attach returns, so E2's receipt below is tied to the
        // canteen attachment.
        const int fnCantine = attach(*db, cantine, QStringLiteral("6E"), QStringLiteral("1"));
        insertEleve(*db, QStringLiteral("E1"), QStringLiteral("Abena"), QStringLiteral("Marie"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E1"), scol);
        insertEleve(*db, QStringLiteral("E2"), QStringLiteral("Bella"), QStringLiteral("Rose"), QStringLiteral("6EA"));
        give(*db, QStringLiteral("E2"), cantine);
        // E2's canteen was paid once and the receipt cancelled: taking the
        // fee back sets his rows aside instead of deleting them.
        receipt(*db, QStringLiteral("R1"), QStringLiteral("E2"), QStringLiteral("A"), fnCantine,
                {{rowId(*db, QStringLiteral("E2"), cantine, 1), 5000}});
    }
    void cleanup() { db.reset(); }

    void commitSansReponse_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("reduction") << "reduction";
        QTest::newRow("fee given") << "ajout";
        QTest::newRow("fee taken, no receipt") << "retrait";
        QTest::newRow("fee taken, cancelled receipt") << "retrait annule";
    }
    void commitSansReponse()
    {
        QFETCH(QString, operation);
        // Both fees are read before the connection is rerouted, so these reads go over the direct
        // link and are not affected by the cut.
        const TCFrais scolarite = *TCFrais::FindById(scol);
        const TCFrais canteen = *TCFrais::FindById(cantine);
        CutProxy relais(TestDatabase::port().toInt());
        TSession parRelais = session();
        parRelais.Serveur = QStringLiteral("127.0.0.1");
        parRelais.Port = QString::number(relais.port());
        QVERIFY_THROWS_NO_EXCEPTION(dataModule().configureYearConnection(parRelais, db->yearDatabase()));

        // Armed only after the connection is set up, so the connection itself works and only the
        // COMMIT is lost.
        relais.arm(CutProxy::Cut::BeforeCommit);
        bool incertain = false;
        // Stays as it is when no exception is thrown, which makes the message comparison below
        // fail visibly.
        QString message = QStringLiteral("<accepted>");
        const screenui::Outcome fin = screenui::run(
            [&] {
                try {
                    if (operation == QLatin1String("reduction"))
                        applyReduction(scolarite, QStringLiteral("E1"), motif(), 10000);
                    else if (operation == QLatin1String("ajout"))
                        ajouterFraisAEleve(canteen, QStringLiteral("E1"));
                    else if (operation == QLatin1String("retrait"))
                        retirerFraisEleve(scolarite, QStringLiteral("E1"));
                    else
                        retirerFraisEleve(canteen, QStringLiteral("E2"));
                } catch (const TAppException &e) {
                    // Records the exception's subtype before rethrowing; the rethrow lets
                    // screenui::run still see the failure and show it.
                    incertain = dynamic_cast<const TUncertainOutcome *>(&e) != nullptr;
                    message = e.message();
                    throw;
                }
            },
            QStringLiteral("Une erreur est survenue. Opération annulée.\r"));
        QVERIFY(relais.cutDone());
        // The failed COMMIT must not leave a transaction open on the data module.
        QVERIFY(!dataModule().InTransaction());
        QCOMPARE(fin, screenui::Outcome::Failed);
        // The operation's own words reach the screen unchanged and keep
        // saying what they are.
        QCOMPARE(message, outcome::uncertainCommitText());
        QVERIFY(incertain);
        const QStringList erreurs = services.prompts.texts(TPromptService::Kind::Error);
        QCOMPARE(erreurs, QStringList{outcome::uncertainCommitText()});
        QVERIFY2(!erreurs.first().contains(QStringLiteral("annulée")), qPrintable(erreurs.first()));
        // Cut before the server had it: nothing of the change is stored.
        QCOMPARE(db->count(QStringLiteral("reduction_frais")), 0);
        // E1 keeps both school fee rows (no removal), has no canteen row (no addition), and E2
        // keeps his 5 000 canteen row.
        QCOMPARE(amounts(*db, QStringLiteral("E1"), scol), (QList<double>{50000, 30000}));
        QCOMPARE(amounts(*db, QStringLiteral("E1"), cantine), QList<double>{});
        QCOMPARE(amounts(*db, QStringLiteral("E2"), cantine), QList<double>{5000});
    }
};

TUITIONIX_TEST_MAIN(TestValidationPerdue)
} // namespace tst_validationperdue

#include "tst_validationperdue.moc"
