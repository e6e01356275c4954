#include "PaymentFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "payments/UnitRecu.h"
#include "payments/ListeVersement.h"
#include "payments/UnitVersement.h"
#include "students/EleveCascade.h"

#include <QtTest>
#include "TestMain.h"

namespace tst_versement {

// Recording payments: allocation over fees and instalments, the receipt's
// totals, refusals, standing, bank fields, group payments.
class TestVersement : public QObject {
    Q_OBJECT
    TestServices services;
    std::unique_ptr<TestDatabase> db;
    QDateTime maintenant;
    int fraisA = 0, fraisB = 0;

    // Each payment a minute after the previous one, clear of the
    // double-submission guard.
    void minuteSuivante()
    {
        maintenant = maintenant.addSecs(60);
        payfix::horloge(*db, maintenant);
    }

    static QString issue(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const TRefusal &r) {
            return r.message();
        } catch (const TAppException &e) {
            return QStringLiteral("<failed> ") + e.message();
        }
        return QStringLiteral("<accepted>");
    }

    TResultatVersement payer(const QString &mat, double montant, const QList<int> &frais = {},
                             const TBanqueVersement &banque = {})
    {
        minuteSuivante();
        TResultatVersement r;
        [&] { QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersement(mat, montant, frais, banque)); }();
        return r;
    }

    int nombre(const QString &table) { return db->count(table); }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        services.reset();
        payfix::ecole(*db);
        payfix::caissier();
        maintenant = QDateTime(QDate(2025, 1, 6), QTime(8, 0));
        // Fee A (priority 1): 30 000 then 20 000; fee B (priority 2): 40 000.
        fraisA = payfix::frais(*db, QStringLiteral("A - Scolarité"), 1, {30000, 20000});
        fraisB = payfix::frais(*db, QStringLiteral("B - Examen"), 2, {40000});
        payfix::eleve(*db, QStringLiteral("E1"), QStringLiteral("Mbida"), QStringLiteral("Paul"));
        payfix::donner(*db, QStringLiteral("E1"), fraisA);
        payfix::donner(*db, QStringLiteral("E1"), fraisB);
    }
    void cleanup() { db.reset(); }

    void numeroSuivant_data()
    {
        QTest::addColumn<QStringList>("existants"); // counter + state ("9V", "10A")
        QTest::addColumn<QString>("attendu");
        QTest::newRow("first of the year") << QStringList() << QStringLiteral("00001");
        QTest::newRow("00009 then 00010") << QStringList{QStringLiteral("9V")} << QStringLiteral("00010");
        QTest::newRow("cancelled still counted") << QStringList{QStringLiteral("9V"), QStringLiteral("10A")}
                                                 << QStringLiteral("00011");
        QTest::newRow("99999 then 100000") << QStringList{QStringLiteral("99998V"), QStringLiteral("99999V")}
                                           << QStringLiteral("100000");
        QTest::newRow("100000 sorts below 99999 as text")
            << QStringList{QStringLiteral("99999V"), QStringLiteral("100000V")} << QStringLiteral("100001");
        QTest::newRow("numeric order, not insertion order")
            << QStringList{QStringLiteral("2V"), QStringLiteral("11V"), QStringLiteral("3V")} << QStringLiteral("00012");
    }
    void numeroSuivant()
    {
        QFETCH(QStringList, existants);
        QFETCH(QString, attendu);
        const QString annee = session().Annee.mid(7, 2);
        for (const QString &e : existants)
            db->exec(QStringLiteral("INSERT INTO recu (numero, mat_eleve, etat) VALUES (:n, 'E1', :e)"),
                     {{QStringLiteral("n"), formatReceiptNumber(e.chopped(1).toLongLong(), session().Annee)},
                      {QStringLiteral("e"), e.right(1)}});
        QString numero;
        QVERIFY_THROWS_NO_EXCEPTION(numero = nextReceiptNumber());
        QCOMPARE(numero, attendu + QLatin1Char('/') + annee);
        // And a payment really takes it.
        const TResultatVersement r = payer(QStringLiteral("E1"), 1000);
        QCOMPARE(r.numeroRecu, numero);
    }

    void formatNumero()
    {
        QCOMPARE(formatReceiptNumber(1, QStringLiteral("2024/2025")), QStringLiteral("00001/25"));
        QCOMPARE(formatReceiptNumber(100000, QStringLiteral("2023/2024")), QStringLiteral("100000/24"));
        QCOMPARE(receiptCounter(QStringLiteral("100000/24")), qint64(100000));
    }

    // Fee A (30 000 + 20 000, priority 1) and fee B (40 000, priority 2).
    void allocationParPriorite()
    {
        const TResultatVersement r1 = payer(QStringLiteral("E1"), 45000);
        QCOMPARE(payfix::lignesVersement(*db, r1.numeroRecu),
                 (QStringList{QStringLiteral("A - Scolarité#1=30000.00"), QStringLiteral("A - Scolarité#2=15000.00")}));
        QCOMPARE(payfix::lignesRecu(*db, r1.numeroRecu), QStringList{QStringLiteral("A - Scolarité=45000 (0, 0, 5000)")});
        QCOMPARE(r1.netAPayer, 90000.0);
        QCOMPARE(r1.dejaVerse, 0.0);
        QCOMPARE(r1.solde, 45000.0);
        QVERIFY(!r1.enRegle);

        const TResultatVersement r2 = payer(QStringLiteral("E1"), 45000);
        QCOMPARE(payfix::lignesVersement(*db, r2.numeroRecu),
                 (QStringList{QStringLiteral("A - Scolarité#2=5000.00"), QStringLiteral("B - Examen#1=40000.00")}));
        QCOMPARE(payfix::lignesRecu(*db, r2.numeroRecu),
                 (QStringList{QStringLiteral("A - Scolarité=5000 (45000, 0, 0)"),
                              QStringLiteral("B - Examen=40000 (0, 0, 0)")}));
        QCOMPARE(r2.dejaVerse, 45000.0);
        QCOMPARE(r2.solde, 0.0);
        QVERIFY(r2.enRegle);

        // What the receipt rows say.
        QSqlQuery q = db->exec(QStringLiteral("SELECT net_a_payer, montant_du_versement, montant_deja_verse, reduction, "
                                              "solde, login_utilisateur, etat, date, heure FROM recu WHERE numero = :n"),
                               {{QStringLiteral("n"), r2.numeroRecu}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 90000.0);
        QCOMPARE(q.value(1).toDouble(), 45000.0);
        QCOMPARE(q.value(2).toDouble(), 45000.0);
        QCOMPARE(q.value(4).toDouble(), 0.0);
        QCOMPARE(q.value(5).toString(), QStringLiteral("caisse"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("V"));
        QCOMPARE(q.value(7).toDate(), maintenant.date());
        QCOMPARE(q.value(8).toTime(), QTime(maintenant.time().hour(), maintenant.time().minute()));

        // Standing and running total.
        QCOMPARE(db->scalar(QStringLiteral("SELECT en_regle FROM eleve WHERE mat = 'E1'")).toString(), QStringLiteral("1"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 90000.0);
        QCOMPARE(getTotalDejaVerse(QStringLiteral("E1")), 90000.0);
        QCOMPARE(getTotalDejaVerseFrais(QStringLiteral("E1"), fraisA), 50000.0);
        QCOMPARE(getTotalDejaVerseFrais(QStringLiteral("E1"), fraisA, r2.numeroRecu), 45000.0);
        // The journal entry of each payment.
        QCOMPARE(db->count(QStringLiteral("journal"),
                           QStringLiteral("domaine = 'Gestion des versements' AND operation = 'Ajout' AND libelle LIKE "
                                          "'Enregistrement du versement de l''élève E1 - E1 -- Mbida Paul%'")),
                 2);
    }

    // A payment that leaves the student owing writes '0', even over a stored '1'.
    void standingApresVersementPartiel()
    {
        db->exec(QStringLiteral("UPDATE eleve SET en_regle = '1' WHERE mat = 'E1'"));
        payer(QStringLiteral("E1"), 10000.5);
        QCOMPARE(db->scalar(QStringLiteral("SELECT en_regle FROM eleve WHERE mat = 'E1'")).toString(), QStringLiteral("0"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 10000.5);
        QCOMPARE(getResteAVerser(QStringLiteral("E1"), {fraisA, fraisB}), 79999.5);
    }

    void prioritesEgalesParLibelle()
    {
        const int zeta = payfix::frais(*db, QStringLiteral("Zeta"), 0, {10000});
        const int alpha = payfix::frais(*db, QStringLiteral("Alpha"), 0, {10000});
        payfix::donner(*db, QStringLiteral("E1"), zeta);
        payfix::donner(*db, QStringLiteral("E1"), alpha);
        const TResultatVersement r = payer(QStringLiteral("E1"), 15000);
        QCOMPARE(payfix::lignesVersement(*db, r.numeroRecu),
                 (QStringList{QStringLiteral("Alpha#1=10000.00"), QStringLiteral("Zeta#1=5000.00")}));
    }

    // An instalment reduced to 0 gets no payment line; the receipt carries the
    // reductions and their reasons.
    void trancheReduiteAZero()
    {
        payfix::eleve(*db, QStringLiteral("E2"), QStringLiteral("Ngo"), QStringLiteral("Marie"));
        payfix::donner(*db, QStringLiteral("E2"), fraisA, {30000, 0});
        payfix::donner(*db, QStringLiteral("E2"), fraisB, {35000});
        payfix::motifReduction(*db, QStringLiteral("E2"), fraisA, 20000, QStringLiteral("Enfant du personnel"));
        payfix::motifReduction(*db, QStringLiteral("E2"), fraisB, 5000, QStringLiteral("Fratrie"));
        const TResultatVersement r = payer(QStringLiteral("E2"), 40000);
        QCOMPARE(payfix::lignesVersement(*db, r.numeroRecu),
                 (QStringList{QStringLiteral("A - Scolarité#1=30000.00"), QStringLiteral("B - Examen#1=10000.00")}));
        QCOMPARE(payfix::lignesRecu(*db, r.numeroRecu),
                 (QStringList{QStringLiteral("A - Scolarité=30000 (0, 20000, 0)"),
                              QStringLiteral("B - Examen=10000 (0, 5000, 25000)")}));
        QCOMPARE(r.reduction, 25000.0);
        QCOMPARE(r.solde, 25000.0);
        QCOMPARE(r.motifsReduction, QStringLiteral("Enfant du personnel, Fratrie"));
    }

    // A fee reduced to nothing and never paid is visited: its receipt line
    // (share 0) and its reason are on the receipt; once the amount runs out,
    // the fees after it are not visited.
    void fraisExonere()
    {
        const int inscription = payfix::frais(*db, QStringLiteral("0 - Inscription"), 0, {10000, 5000});
        payfix::eleve(*db, QStringLiteral("E2"), QStringLiteral("Ngo"), QStringLiteral("Marie"));
        payfix::donner(*db, QStringLiteral("E2"), inscription, {0, 0});
        payfix::donner(*db, QStringLiteral("E2"), fraisA);
        payfix::donner(*db, QStringLiteral("E2"), fraisB);
        payfix::motifReduction(*db, QStringLiteral("E2"), inscription, 15000, QStringLiteral("Bourse d'excellence"));
        const TResultatVersement r = payer(QStringLiteral("E2"), 20000);
        QCOMPARE(payfix::lignesVersement(*db, r.numeroRecu), QStringList{QStringLiteral("A - Scolarité#1=20000.00")});
        QCOMPARE(payfix::lignesRecu(*db, r.numeroRecu),
                 (QStringList{QStringLiteral("0 - Inscription=0 (0, 15000, 0)"),
                              QStringLiteral("A - Scolarité=20000 (0, 0, 30000)")}));
        QCOMPARE(r.motifsReduction, QStringLiteral("Bourse d'excellence"));
        QCOMPARE(r.reduction, 15000.0);
        QCOMPARE(r.netAPayer, 105000.0);
        QCOMPARE(r.solde, 70000.0);
        QCOMPARE(db->count(QStringLiteral("versement"), QStringLiteral("montant = 0")), 0);
        // What he still owes ignores the exempted fee.
        QCOMPARE(getResteAVerser(QStringLiteral("E2"), {inscription, fraisA, fraisB}), 70000.0);
        QCOMPARE(getResteAVerser(QStringLiteral("E2"), {inscription}), 0.0);
        // The fee alone leaves nothing to pay.
        minuteSuivante();
        QCOMPARE(issue([&] { enregistrerVersementFrais(QStringLiteral("E2"), inscription, 1000); }),
                 QStringLiteral("Aucun versement à enregistrer : ERORRRRRRRRRRRRRRRRRR."));

        // A fee paid in full is not visited again, nor is one reduced to 0
        // after something was paid on it.
        db->exec(QStringLiteral("UPDATE tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                "SET TE.montant = 20000 WHERE TE.mat_eleve = 'E2' AND T.id_frais = :f AND T.ordre = 1"),
                 {{QStringLiteral("f"), fraisA}});
        db->exec(QStringLiteral("UPDATE tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                "SET TE.montant = 0 WHERE TE.mat_eleve = 'E2' AND T.id_frais = :f AND T.ordre = 2"),
                 {{QStringLiteral("f"), fraisA}});
        const TResultatVersement r2 = payer(QStringLiteral("E2"), 1000);
        QCOMPARE(payfix::lignesRecu(*db, r2.numeroRecu),
                 (QStringList{QStringLiteral("0 - Inscription=0 (0, 15000, 0)"),
                              QStringLiteral("B - Examen=1000 (0, 0, 39000)")}));
    }

    // Everything the payment screen could send wrong is refused with nothing written.
    void refus_data()
    {
        QTest::addColumn<double>("montant");
        QTest::addColumn<int>("banque");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << 0.0 << 0 << QString() << QStringLiteral("Le montant du versement doit être supérieur à 0.");
        QTest::newRow("negative") << -500.0 << 0 << QString()
                                  << QStringLiteral("Le montant du versement doit être supérieur à 0.");
        QTest::newRow("above what is owed")
            << 90000.01 << 0 << QString()
            << QStringLiteral("Le montant du versement (90 000,01 F CFA) dépasse ce que l'élève doit encore sur les frais "
                              "concernés (90 000 F CFA). Aucun versement n'a été enregistré.");
        QTest::newRow("bank without reference")
            << 1000.0 << 2 << QStringLiteral("   ")
            << QStringLiteral("Veuillez saisir le numéro de référence du versement à la banque.");
    }
    void refus()
    {
        QFETCH(double, montant);
        QFETCH(int, banque);
        QFETCH(QString, reference);
        QFETCH(QString, message);
        minuteSuivante();
        QCOMPARE(issue([&] { enregistrerVersement(QStringLiteral("E1"), montant, {}, {banque, reference}); }), message);
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QCOMPARE(nombre(QStringLiteral("versement")), 0);
        QCOMPARE(nombre(QStringLiteral("journal")), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 0.0);
    }

    void rienAVerser()
    {
        payer(QStringLiteral("E1"), 90000);
        minuteSuivante();
        QCOMPARE(issue([&] { enregistrerVersement(QStringLiteral("E1"), 1000); }),
                 QStringLiteral("Aucun versement à enregistrer : ERORRRRRRRRRRRRRRRRRR."));
        minuteSuivante();
        QCOMPARE(issue([&] { enregistrerVersementFrais(QStringLiteral("E1"), fraisB, 1000); }),
                 QStringLiteral("Aucun versement à enregistrer : ERORRRRRRRRRRRRRRRRRR."));
        QCOMPARE(nombre(QStringLiteral("recu")), 1);
    }

    // What the screen showed may be stale: another desk took a payment
    // meanwhile, so the same amount no longer fits.
    void montantPerimeRefuse()
    {
        const double afficheParLEcran = getResteAVerser(QStringLiteral("E1"), {fraisA, fraisB});
        payer(QStringLiteral("E1"), 30000);
        minuteSuivante();
        const QString message = issue([&] { enregistrerVersement(QStringLiteral("E1"), afficheParLEcran); });
        QVERIFY2(message.startsWith(QStringLiteral("Le montant du versement (90 000 F CFA) dépasse")), qPrintable(message));
        QCOMPARE(nombre(QStringLiteral("recu")), 1);
    }

    void droitsEtAnneeArchivee()
    {
        session().Droits.clear();
        QCOMPARE(issue([&] { enregistrerVersement(QStringLiteral("E1"), 1000); }), missingRightText());
        payfix::caissier();
        session().CanEditArchive = false;
        QCOMPARE(issue([&] { enregistrerVersement(QStringLiteral("E1"), 1000); }), readOnlyYearText());
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
    }

    // The user's last receipt is timed to the minute: a second payment less
    // than 10 seconds after the start of that minute is refused with a warning.
    void doubleSoumission_data()
    {
        QTest::addColumn<int>("depart"); // second of the minute of the first payment
        QTest::addColumn<int>("secondes");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("same second") << 0 << 0 << false;
        QTest::newRow("9 s") << 0 << 9 << false;
        QTest::newRow("10 s") << 0 << 10 << true;
        QTest::newRow("next minute") << 0 << 65 << true;
        // The guard acts on the real ten seconds, not on the receipt's minute.
        QTest::newRow("5 s, across the minute") << 55 << 5 << false;
        QTest::newRow("9 s, across the minute") << 55 << 9 << false;
        QTest::newRow("10 s, across the minute") << 55 << 10 << true;
        QTest::newRow("9 s, late in the same minute") << 30 << 9 << false;
    }
    void doubleSoumission()
    {
        QFETCH(int, depart);
        QFETCH(int, secondes);
        QFETCH(bool, accepte);
        const QDateTime debut(QDate(2025, 1, 6), QTime(9, 30, depart));
        payfix::horloge(*db, debut);
        QVERIFY_THROWS_NO_EXCEPTION(enregistrerVersement(QStringLiteral("E1"), 1000));
        payfix::horloge(*db, debut.addSecs(secondes));
        const QString r = issue([&] { enregistrerVersement(QStringLiteral("E1"), 1000); });
        if (accepte) {
            QCOMPARE(r, QStringLiteral("<accepted>"));
            QCOMPARE(nombre(QStringLiteral("recu")), 2);
        } else {
            QCOMPARE(r, QStringLiteral("Un versement a été enregistré il y a moins de 10 secondes depuis votre poste. Pour "
                                       "éviter un doublon, ce versement n'a pas été enregistré : vérifiez la liste des "
                                       "versements avant de recommencer."));
            QCOMPARE(nombre(QStringLiteral("recu")), 1);
            QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 1000.0);
        }
        // Another user is not concerned by this user's last receipt.
        payfix::caissier(QStringLiteral("econome"));
        QCOMPARE(issue([&] { enregistrerVersement(QStringLiteral("E1"), 1000); }), QStringLiteral("<accepted>"));
    }

    // A number once issued is never issued again: the student whose
    // cancelled receipt carried the highest number is deleted with it.
    void numeroJamaisReemis()
    {
        payfix::eleve(*db, QStringLiteral("E2"), QStringLiteral("Abena"), QStringLiteral("Rose"));
        payfix::donner(*db, QStringLiteral("E2"), fraisA);
        session().Droits << QStringLiteral("VERSEMENT_ANNULE") << QStringLiteral("ELEVE_SUPPRESSION");
        const TResultatVersement premier = payer(QStringLiteral("E2"), 1000);
        const TResultatVersement annule = payer(QStringLiteral("E1"), 1000);
        QVERIFY(receiptCounter(annule.numeroRecu) > receiptCounter(premier.numeroRecu));
        QVERIFY_THROWS_NO_EXCEPTION(listeversement::annulerVersement(annule.numeroRecu));
        TDeleteElevesResult supprimes;
        QVERIFY_THROWS_NO_EXCEPTION(supprimes = deleteListEleves(session().Login, {QStringLiteral("E1")}));
        QCOMPARE(supprimes.supprimes, QStringList{QStringLiteral("E1")});
        QCOMPARE(db->count(QStringLiteral("recu"), QStringLiteral("numero = :n"), {{QStringLiteral("n"), annule.numeroRecu}}),
                 0);
        QString propose;
        QVERIFY_THROWS_NO_EXCEPTION(propose = nextReceiptNumber());
        QCOMPARE(receiptCounter(propose), receiptCounter(annule.numeroRecu) + 1);
        const TResultatVersement suivant = payer(QStringLiteral("E2"), 1000);
        QCOMPARE(receiptCounter(suivant.numeroRecu), receiptCounter(annule.numeroRecu) + 1);
    }

    // The receipt prints the reasons of the fees that have one, without an
    // empty entry for those that have none.
    void motifsSansEntreeVide()
    {
        payfix::motifReduction(*db, QStringLiteral("E1"), fraisB, 5000, QStringLiteral("Fratrie"));
        db->exec(QStringLiteral("UPDATE tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche "
                                "SET TE.montant = 35000 WHERE TE.mat_eleve = 'E1' AND T.id_frais = :f"),
                 {{QStringLiteral("f"), fraisB}});
        const TResultatVersement r = payer(QStringLiteral("E1"), 60000);
        QCOMPARE(r.motifsReduction, QStringLiteral("Fratrie"));
    }

    void banque_data()
    {
        QTest::addColumn<int>("banque");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("idAttendu");
        QTest::addColumn<QString>("referenceAttendue"); // "#" stands for the receipt number
        QTest::newRow("no bank choice: cash desk") << 0 << QString() << 1 << QStringLiteral("#");
        QTest::newRow("cash desk chosen") << 1 << QStringLiteral("ignored") << 1 << QStringLiteral("#");
        QTest::newRow("bank with slip") << 2 << QStringLiteral("  BC-7781 ") << 2 << QStringLiteral("BC-7781");
    }
    void banque()
    {
        QFETCH(int, banque);
        QFETCH(QString, reference);
        QFETCH(int, idAttendu);
        QFETCH(QString, referenceAttendue);
        const TResultatVersement r = payer(QStringLiteral("E1"), 5000, {}, {banque, reference});
        QSqlQuery q = db->exec(QStringLiteral("SELECT id_banque, numero_quitancier FROM recu WHERE numero = :n"),
                               {{QStringLiteral("n"), r.numeroRecu}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), idAttendu);
        QCOMPARE(q.value(1).toString(), referenceAttendue == QLatin1String("#") ? r.numeroRecu : referenceAttendue);
    }

    void sansCaisseParDefaut()
    {
        db->exec(QStringLiteral("DELETE FROM banque WHERE id = 1"));
        const TResultatVersement r = payer(QStringLiteral("E1"), 5000);
        QVERIFY(db->scalar(QStringLiteral("SELECT id_banque FROM recu WHERE numero = :n"), {{QStringLiteral("n"), r.numeroRecu}})
                    .isNull());
    }

    void updateReferenceBanqueRefus()
    {
        QCOMPARE(issue([] { updateReferenceBanqueInRecu(QStringLiteral("00001/25"), QString(), 2); }),
                 QStringLiteral("<failed> Une erreur est survenue :Banque ou numéro de référence ou numéro de reçu non défini"));
        QCOMPARE(issue([] { updateReferenceBanqueInRecu(QStringLiteral("00001/25"), QStringLiteral("R"), 0); }),
                 QStringLiteral("<failed> Une erreur est survenue :Banque ou numéro de référence ou numéro de reçu non défini"));
    }

    // Payment of one fee: only that fee, the receipt's totals are the fee's.
    void versementParFrais()
    {
        payfix::motifReduction(*db, QStringLiteral("E1"), fraisB, 0, QStringLiteral("Aucune"));
        minuteSuivante();
        TResultatVersement r;
        QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersementFrais(QStringLiteral("E1"), fraisB, 25000));
        QCOMPARE(payfix::lignesVersement(*db, r.numeroRecu), QStringList{QStringLiteral("B - Examen#1=25000.00")});
        QCOMPARE(r.netAPayer, 40000.0);
        QCOMPARE(r.solde, 15000.0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT numero_quitancier FROM recu WHERE numero = :n"),
                            {{QStringLiteral("n"), r.numeroRecu}})
                     .toString(),
                 r.numeroRecu);
        QCOMPARE(db->count(QStringLiteral("journal"), QStringLiteral("libelle LIKE '%Frais : B - Examen%'")), 1);
        minuteSuivante();
        QVERIFY(issue([&] { enregistrerVersementFrais(QStringLiteral("E1"), fraisB, 15000.01); })
                    .startsWith(QStringLiteral("Le montant du versement (15 000,01 F CFA) dépasse")));
    }

    // A fee the user may not collect is out of reach of his payments.
    void fraisNonAutorise()
    {
        db->exec(QStringLiteral("INSERT INTO auth_frais (id_frais, login_utilisateur) VALUES (:f, 'caisse')"),
                 {{QStringLiteral("f"), fraisB}});
        QCOMPARE(getFraisAPayerEleve(QStringLiteral("E1"), QStringLiteral("caisse")), QList<int>{fraisB});
        minuteSuivante();
        QVERIFY(issue([&] { enregistrerVersement(QStringLiteral("E1"), 45000); })
                    .startsWith(QStringLiteral("Le montant du versement (45 000 F CFA) dépasse")));
        const TResultatVersement r = payer(QStringLiteral("E1"), 40000);
        QCOMPARE(payfix::lignesVersement(*db, r.numeroRecu), QStringList{QStringLiteral("B - Examen#1=40000.00")});
        QCOMPARE(r.netAPayer, 40000.0);
    }

    // A failing statement half-way leaves no receipt, no line, no standing change.
    void panneAMiChemin()
    {
        db->exec(QStringLiteral("CREATE TRIGGER panne_versement BEFORE INSERT ON versement FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disque plein'"));
        minuteSuivante();
        const QString r = issue([&] { enregistrerVersement(QStringLiteral("E1"), 45000); });
        QVERIFY2(r.startsWith(QStringLiteral("<failed> ")) && r.contains(QStringLiteral("disque plein")), qPrintable(r));
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QCOMPARE(nombre(QStringLiteral("recu_frais")), 0);
        QCOMPARE(nombre(QStringLiteral("journal")), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT montant_verse FROM eleve WHERE mat = 'E1'")).toDouble(), 0.0);
        db->exec(QStringLiteral("DROP TRIGGER panne_versement"));
        // The number was not consumed by the failed attempt.
        const TResultatVersement ok = payer(QStringLiteral("E1"), 45000);
        QCOMPARE(ok.numeroRecu, formatReceiptNumber(1, session().Annee));
    }

    void detailSolde()
    {
        payer(QStringLiteral("E1"), 45000);
        QCOMPARE(getDetailSoldeEleve(QStringLiteral("E1"), QStringLiteral("caisse")),
                 QStringLiteral("A - Scolarité: 5000/50000, B - Examen: 40000"));
        payer(QStringLiteral("E1"), 45000);
        QCOMPARE(getDetailSoldeEleve(QStringLiteral("E1"), QStringLiteral("caisse")), QString());
    }

    // ---- Group payments ----

    void repartition_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<double>>("restes");
        QTest::addColumn<double>("montant");
        QTest::addColumn<QList<double>>("parts");
        const int solder = int(TModeRepartition::SolderParOrdreAlphabetique);
        const int prop = int(TModeRepartition::Proportionnelle);
        QTest::newRow("alphabetical") << solder << QList<double>{60000, 80000} << 100000.0 << QList<double>{60000, 40000};
        QTest::newRow("alphabetical skips students owing nothing")
            << solder << QList<double>{0, 30000, 20000} << 40000.0 << QList<double>{0, 30000, 10000};
        QTest::newRow("proportional") << prop << QList<double>{60000, 80000} << 100000.0
                                      << QList<double>{42857.14, 57142.86};
        QTest::newRow("proportional thirds") << prop << QList<double>{100, 100, 100} << 100.0
                                             << QList<double>{33.34, 33.33, 33.33};
        // Two shares on half a centime: the spare centime goes to one of them only.
        QTest::newRow("proportional half centimes") << prop << QList<double>{100, 100} << 100.01
                                                    << QList<double>{50.01, 50.00};
        QTest::newRow("proportional whole amount") << prop << QList<double>{0, 25000, 75000} << 100000.0
                                                   << QList<double>{0, 25000, 75000};
    }
    void repartition()
    {
        QFETCH(int, mode);
        QFETCH(QList<double>, restes);
        QFETCH(double, montant);
        QFETCH(QList<double>, parts);
        const QList<double> obtenu = repartirVersementGroupe(TModeRepartition(mode), restes, montant);
        QCOMPARE(obtenu, parts);
        qint64 somme = 0;
        for (double p : obtenu)
            somme += qRound64(p * 100);
        QCOMPARE(somme, qRound64(montant * 100));
    }

    void versementGroupe_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("alphabetical") << int(TModeRepartition::SolderParOrdreAlphabetique)
                                      << QStringList{QStringLiteral("G1:60000.00"), QStringLiteral("G2:40000.00")};
        QTest::newRow("proportional") << int(TModeRepartition::Proportionnelle)
                                      << QStringList{QStringLiteral("G1:42857.14"), QStringLiteral("G2:57142.86")};
    }
    void versementGroupe()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, attendu);
        const int g = payfix::groupe(*db, QStringLiteral("Fratrie Abena"));
        const int f60 = payfix::frais(*db, QStringLiteral("Cantine"), 3, {60000});
        const int f80 = payfix::frais(*db, QStringLiteral("Transport"), 4, {50000, 30000});
        // Listed by name: Abena Jean (G1) before Abena Luc (G2).
        payfix::eleve(*db, QStringLiteral("G2"), QStringLiteral("Abena"), QStringLiteral("Luc"), QStringLiteral("6EA"), g);
        payfix::eleve(*db, QStringLiteral("G1"), QStringLiteral("Abena"), QStringLiteral("Jean"), QStringLiteral("6EA"), g);
        payfix::donner(*db, QStringLiteral("G1"), f60);
        payfix::donner(*db, QStringLiteral("G2"), f80);
        minuteSuivante();
        TResultatGroupe r;
        QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersementGroupe(g, 100000, TModeRepartition(mode)));
        QCOMPARE(r.numerosRecus.size(), attendu.size());
        QStringList obtenu;
        double total = 0;
        for (const TResultatVersement &v : r.versements) {
            obtenu << v.matricule + QLatin1Char(':') + QString::number(v.montant, 'f', 2);
            total += db->scalar(QStringLiteral("SELECT SUM(montant) FROM versement WHERE numero_recu = :n"),
                                {{QStringLiteral("n"), v.numeroRecu}})
                         .toDouble();
        }
        QCOMPARE(obtenu, attendu);
        QCOMPARE(qRound64(total * 100), qint64(10000000));
        QCOMPARE(qRound64(getTotalDejaVerseGroupe(g, {f60, f80}) * 100), qint64(10000000));
        QCOMPARE(db->count(QStringLiteral("journal")), attendu.size());
        QCOMPARE(getFraisGroupeEleve(g), (QList<int>{fraisA, fraisB, f60, f80}));
    }

    // A share that exactly clears an instalment stops there: no line of 0 on
    // the next instalment, no receipt line for a fee it did not pay.
    void groupeSansLigneNulle()
    {
        const int g = payfix::groupe(*db, QStringLiteral("Internat"));
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = :g WHERE mat = 'E1'"), {{QStringLiteral("g"), g}});
        minuteSuivante();
        TResultatGroupe r;
        QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersementGroupe(g, 30000, TModeRepartition::SolderParOrdreAlphabetique));
        QCOMPARE(r.numerosRecus.size(), 1);
        QCOMPARE(payfix::lignesVersement(*db, r.numerosRecus.first()), QStringList{QStringLiteral("A - Scolarité#1=30000.00")});
        QCOMPARE(payfix::lignesRecu(*db, r.numerosRecus.first()),
                 QStringList{QStringLiteral("A - Scolarité=30000 (0, 0, 20000)")});
        QCOMPARE(db->count(QStringLiteral("versement"), QStringLiteral("montant = 0")), 0);
        // The same in the arbitrary-amount variant.
        const TResultatVersement v = payer(QStringLiteral("E1"), 20000);
        QCOMPARE(payfix::lignesVersement(*db, v.numeroRecu), QStringList{QStringLiteral("A - Scolarité#2=20000.00")});
    }

    // A suspended or excluded member takes no share of a group payment.
    void groupeSansExclu()
    {
        const int g = payfix::groupe(*db, QStringLiteral("Internat"));
        payfix::eleve(*db, QStringLiteral("E0"), QStringLiteral("Abah"), QStringLiteral("Eric"), QStringLiteral("6EA"), g);
        payfix::donner(*db, QStringLiteral("E0"), fraisB);
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = :g, exclu = '1' WHERE mat = 'E0'"),
                 {{QStringLiteral("g"), g}});
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = :g WHERE mat = 'E1'"), {{QStringLiteral("g"), g}});
        QList<TEleveGroupe> situation;
        QVERIFY_THROWS_NO_EXCEPTION(situation = getSituationGroupe(g, session().Login));
        QCOMPARE(situation.size(), 1);
        QCOMPARE(situation.first().matricule, QStringLiteral("E1"));
        TResultatGroupe r;
        QVERIFY_THROWS_NO_EXCEPTION(r = enregistrerVersementGroupe(g, 30000, TModeRepartition::Proportionnelle));
        QCOMPARE(r.numerosRecus.size(), 1);
        QCOMPARE(db->count(QStringLiteral("recu"), QStringLiteral("mat_eleve = 'E0'")), 0);
    }

    void groupeRefus_data()
    {
        QTest::addColumn<double>("montant");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << 0.0 << QStringLiteral("Le montant du versement doit être supérieur à 0.");
        QTest::newRow("above the group's rest")
            << 90001.0
            << QStringLiteral("Le montant du versement (90 001 F CFA) dépasse ce que les élèves du groupe doivent encore "
                              "(90 000 F CFA). Aucun versement n'a été enregistré.");
    }
    void groupeRefus()
    {
        QFETCH(double, montant);
        QFETCH(QString, message);
        const int g = payfix::groupe(*db, QStringLiteral("Internat"));
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = :g WHERE mat = 'E1'"), {{QStringLiteral("g"), g}});
        QCOMPARE(issue([&] { enregistrerVersementGroupe(g, montant, TModeRepartition::Proportionnelle); }), message);
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
    }

    // One failing student rolls back the whole group payment.
    void groupeToutOuRien()
    {
        const int g = payfix::groupe(*db, QStringLiteral("Internat"));
        payfix::eleve(*db, QStringLiteral("E0"), QStringLiteral("Abah"), QStringLiteral("Eric"), QStringLiteral("6EA"), g);
        payfix::donner(*db, QStringLiteral("E0"), fraisB);
        db->exec(QStringLiteral("UPDATE eleve SET id_groupeeleve = :g WHERE mat = 'E1'"), {{QStringLiteral("g"), g}});
        db->exec(QStringLiteral("CREATE TRIGGER panne_recu BEFORE INSERT ON recu FOR EACH ROW "
                                "IF NEW.mat_eleve = 'E1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'panne'; END IF"));
        const QString r = issue([&] { enregistrerVersementGroupe(g, 100000, TModeRepartition::SolderParOrdreAlphabetique); });
        QVERIFY2(r.startsWith(QStringLiteral("<failed> ")), qPrintable(r));
        QCOMPARE(nombre(QStringLiteral("recu")), 0);
        QCOMPARE(nombre(QStringLiteral("versement")), 0);
        db->exec(QStringLiteral("DROP TRIGGER panne_recu"));
    }
};

TUITIONIX_TEST_MAIN(TestVersement)
} // namespace tst_versement

#include "tst_versement.moc"
