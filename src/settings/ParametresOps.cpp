/*
 * Backs the parameter screens with database work: it lists the displayed parameters with a filter,
 * checks and writes one parameter's value, reads and checks picture files, and loads, checks and
 * saves the single school settings row and the single report settings row. Each write first checks
 * the caller's right, then runs its SQL inside inTransaction, so a TRefusal thrown part way leaves
 * nothing written. The two type lists are index-aligned and are read by the list screen's type
 * box. The double authentication parameters are refused twice: once before the transaction by a
 * folded name, and once inside it against the rows the server actually matches.
 */
#include "settings/ParametresOps.h"

#include "core/ALDataModuleU.h"
#include "core/AppException.h"
#include "core/Fonctions.h"
#include "core/ReferenceRules.h"
#include "core/Session.h"
#include "core/SqlText.h"
#include "core/TransactionGuard.h"
#include "core/UnitParametre.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>

namespace paramops {

namespace {

TALDataModule &dm() { return dataModule(); }

} // namespace

const QStringList &libellesTypes()
{
    // Index-aligned with codesTypes(): entry i here labels code i there, so the order of both
    // lists must change together.
    static const QStringList l{QStringLiteral("Tous"),     QStringLiteral("Texte"),  QStringLiteral("Entier"),
                               QStringLiteral("Reel"),     QStringLiteral("Oui/Non"), QStringLiteral("Image"),
                               QStringLiteral("Liste de valeurs")};
    return l;
}

const QStringList &codesTypes()
{
    // Index 0 is the empty code, which pairs with "Tous" and means no type filter; callers map
    // index 0 to an empty string themselves.
    static const QStringList c{QString(),          QStringLiteral("CH"), QStringLiteral("E"),  QStringLiteral("R"),
                               QStringLiteral("B"), QStringLiteral("IM"), QStringLiteral("LOV")};
    return c;
}

QList<TLigneParametre> listeParametres(const QString &prefixe, const QString &codeType, const QString &description)
{
    // Only rows with display = '1' are listed. The display column turns images into "(IMAGE)" and
    // booleans into "Oui/Vrai" for '1' and "Non/Faux" for anything else; other types show their
    // raw text.
    QString sql = QStringLiteral(
        "SELECT P.nom, P.valeur_text, P.type_param, P.description, "
        "IF(P.type_param = 'IM', '(IMAGE)', IF(P.type_param = 'B', IF(P.valeur_text = '1', 'Oui/Vrai', 'Non/Faux'), "
        "P.valeur_text)) AS display_val "
        "FROM parametres P WHERE P.display = '1' AND (P.nom LIKE :prefixe")
        + sqltext::LikeEscape + QStringLiteral(" OR P.nom LIKE 'VELTOR!_%'") + sqltext::LikeEscape + QLatin1Char(')');
    // The prefix is bound as a value rather than pasted into the SQL, and likePrefix prepares it
    // for the LIKE that follows.
    QVariantMap binds{{QStringLiteral("prefixe"), sqltext::likePrefix(prefixe)}};
    // An empty code, the "Tous" entry, adds no type condition.
    if (!codeType.isEmpty()) {
        sql += QStringLiteral(" AND P.type_param = :type");
        binds.insert(QStringLiteral("type"), codeType);
    }
    // A description made only of blanks adds no condition; otherwise the trimmed text is searched
    // anywhere inside the description.
    if (!description.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND P.description LIKE :description") + sqltext::LikeEscape;
        binds.insert(QStringLiteral("description"), sqltext::likeContains(description.trimmed()));
    }
    // The description comes first in the ordering because it is what the list shows; name and type
    // only break ties.
    sql += QStringLiteral(" ORDER BY P.description ASC, P.nom ASC, P.type_param ASC");
    // Every matching row is copied into the returned list, so the caller keeps no live query.
    QSqlQuery q = dm().execYear(sql, binds);
    QList<TLigneParametre> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString()});
    return out;
}

TEditeur editeurDuType(const QString &t)
{
    // The integer and real types share the text editor; their format is checked later by
    // valeurTexte.
    if (t == QLatin1String("CH") || t == QLatin1String("E") || t == QLatin1String("R"))
        return TEditeur::Texte;
    if (t == QLatin1String("B"))
        return TEditeur::OuiNon;
    if (t == QLatin1String("IM"))
        return TEditeur::Image;
    if (t == QLatin1String("LOV"))
        return TEditeur::Liste;
    // Any other code, including an empty one, reaches Inconnu, and the list screen then opens no
    // editor.
    return TEditeur::Inconnu;
}

QStringList valeursListe(const QString &nom)
{
    // Ordering by id keeps the values in the order they were entered, which becomes the order of
    // the combo box.
    QSqlQuery q = dm().execYear(
        QStringLiteral("SELECT valeur FROM parametres_values WHERE nom_parametre = :nom ORDER BY id"),
        {{QStringLiteral("nom"), nom}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int choixOuiNon(const QString &stored)
{
    // The result is the index of the radio button: 0 is Oui, 1 is Non. Any other stored text gives
    // -1, so neither button is preset.
    if (stored == QLatin1String("1"))
        return 0;
    if (stored == QLatin1String("0"))
        return 1;
    return -1;
}

QString valeurTexte(const QString &typeParam, const QString &text)
{
    // Every type saves the trimmed text; only "E" and "R" are checked beyond that.
    const QString t = text.trimmed();
    if (typeParam == QLatin1String("E")) {
        // The pattern allows one optional sign followed by digits, such as "-12" or "+7".
        static const QRegularExpression entier(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = entier.match(t).hasMatch();
        // The pattern alone accepts any number of digits, so toLongLong also rejects values that
        // do not fit in 64 bits; "99999999999999999999" matches the pattern but fails here.
        if (ok)
            t.toLongLong(&ok);
        if (!ok)
            throw TRefusal(QStringLiteral("Valeur saisie incorrecte\r\nUne valeure entière est requise pour ce paramètre"),
                           TRefusal::Kind::Warning);
    } else if (typeParam == QLatin1String("R")) {
        // The decimal separator must be a comma: "12,5" and "12" pass, while "12.5" and "12," are
        // refused.
        static const QRegularExpression reel(QStringLiteral("^[+-]?[0-9]+(,[0-9]+)?$"));
        if (!reel.match(t).hasMatch())
            throw TRefusal(QStringLiteral("Valeur saisie incorrecte\r\nUne valeure réelle est requise pour ce paramètre"),
                           TRefusal::Kind::Warning);
    }
    return t;
}

namespace {

// The parameters that decide who may cancel a receipt: written only by their
// own operations, which check the right and the two designated users.
const QStringList &parametresDoubleAuthentification()
{
    // Exact names. nommeDoubleAuthentification compares folded forms, while the transaction in
    // enregistrer compares the server's spellings exactly.
    static const QStringList l{QStringLiteral("TUITIONIX_CANCEL_PAYEMENT_DOUBLE_AUTHENTICATION"),
                               QStringLiteral("TUITIONIX_CANCEL_PAYEMENT_USER1"),
                               QStringLiteral("TUITIONIX_CANCEL_PAYEMENT_USER2")};
    return l;
}

// A name as the server's collation of parameter names sees it: without case,
// accents or trailing blanks.
QString cleNom(const QString &nom)
{
    // Example: "Élève  " is decomposed into "E" plus a combining accent, loses the accent and both
    // trailing spaces, and folds to "eleve".
    const QString d = nom.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    // Only trailing spaces are dropped; leading blanks and other whitespace stay part of the key.
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out.toCaseFolded();
}

bool nommeDoubleAuthentification(const QString &nom)
{
    // Each listed name is folded the same way before comparing, so a variant in case or accents of
    // a protected name is caught.
    const QString cle = cleNom(nom);
    for (const QString &n : parametresDoubleAuthentification())
        if (cleNom(n) == cle)
            return true;
    return false;
}

} // namespace

void enregistrer(const TParametre &p, const QString &valeurText, const QByteArray &image)
{
    // The right is checked before anything is read, so a user without it gets that refusal even
    // for a protected name.
    requireWriteRight({});
    const QString refus =
        QStringLiteral("Ce paramètre de la double authentification ne peut être modifié que depuis son éditeur, qui "
                       "vérifie les droits et les mots de passe des utilisateurs désignés.");
    // This check needs no database access. The query inside the transaction catches the rows that
    // the server's collation matches in ways this folding misses.
    if (nommeDoubleAuthentification(p.GetNom()))
        throw TRefusal(refus);
    // The year is read once outside the transaction and handed to TParametre::Update.
    const QString annee = session().Annee;
    inTransaction([&] {
        // The row the server matches for this name, whatever its collation
        // takes for equal.
        QSqlQuery q = dm().execYear(QStringLiteral("SELECT nom FROM parametres WHERE nom = :nom FOR UPDATE"),
                                    {{QStringLiteral("nom"), p.GetNom()}});
        // A refusal thrown inside the lambda ends the transaction before Update runs, so nothing
        // is written.
        while (q.next())
            if (parametresDoubleAuthentification().contains(q.value(0).toString()))
                throw TRefusal(refus);
        TParametre::Update(annee, p.GetNom(), valeurText, image, p.GetTypeParam(), p.GetDescription());
    });
}

QByteArray lireFichierImage(const QString &path, const QString &formatSeparator)
{
    const QString formatText = QStringLiteral("Format de l'image incorrect.") + formatSeparator
                               + QStringLiteral("Veuillez entrer une image ayant l'extension .bmp");
    const QFileInfo fi(path);
    // The extension is compared without case, so "logo.BMP" is accepted.
    if (fi.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0)
        throw TRefusal(formatText);
    // This size check uses the file's metadata and avoids opening a file that is clearly too
    // large.
    if (fi.size() > TailleMaxImage)
        throw TRefusal(QStringLiteral("La taille de l'image ne doit pas dépasser 512 Ko."));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TRefusal(QStringLiteral("Impossible de lire le fichier ") + QFileInfo(path).fileName());
    // Reading at most one byte over the limit is enough to tell an oversized file without loading
    // all of it, and it also catches a file that grew after the metadata check.
    const QByteArray bytes = f.read(TailleMaxImage + 1);
    if (bytes.size() > TailleMaxImage)
        throw TRefusal(QStringLiteral("La taille de l'image ne doit pas dépasser 512 Ko."));
    // A file named .bmp that is no picture would be stored as garbage.
    if (QImage::fromData(bytes).isNull())
        throw TRefusal(formatText);
    return bytes;
}

// ---------------------------------------------------------------- school settings

TEtablissement chargerEtablissement()
{
    // The defaults are set before the query is examined, so a table with no row still yields a
    // session and the ages 8 and 30.
    TEtablissement e;
    QSqlQuery q = dm().execYear(QStringLiteral(
        "SELECT id, nom_fr, nom_en, devise_fr, devise_en, civilite_responsable, code_etablissement, code_centre, "
        "nom_responsable, prefixe_qualite_responsable, qualite_responsable, signature_responsable, "
        "boite_postale, telephone, fax, adresse, localisation, ville, prefixe_region, "
        "region, region_en, prefixe_departement, departement, departement_en, prefixe_arrondissement, "
        "arrondissement, logo, age_min, age_max FROM configuration ORDER BY id LIMIT 1"));
    e.session = session().Annee;
    e.ageMin = QStringLiteral("8");
    e.ageMax = QStringLiteral("30");
    // No row: every text field stays empty and both pictures stay empty.
    if (!q.next())
        return e;
    // Columns are read by name, so their order in the SELECT does not matter.
    const auto s = [&q](const char *col) { return q.value(QString::fromLatin1(col)).toString(); };
    e.nomFr = s("nom_fr");
    e.nomEn = s("nom_en");
    e.deviseFr = s("devise_fr");
    e.deviseEn = s("devise_en");
    e.civilite = s("civilite_responsable");
    e.codeEtablissement = s("code_etablissement");
    e.codeCentre = s("code_centre");
    e.nomResponsable = s("nom_responsable");
    e.prefixeQualite = s("prefixe_qualite_responsable");
    e.qualite = s("qualite_responsable");
    e.boitePostale = s("boite_postale");
    e.telephone = s("telephone");
    e.fax = s("fax");
    e.adresse = s("adresse");
    e.localisation = s("localisation");
    e.ville = s("ville");
    e.prefixeRegion = s("prefixe_region");
    e.region = s("region");
    e.regionEn = s("region_en");
    e.prefixeDepartement = s("prefixe_departement");
    e.departement = s("departement");
    e.departementEn = s("departement_en");
    e.prefixeArrondissement = s("prefixe_arrondissement");
    e.arrondissement = s("arrondissement");
    const QVariant logo = q.value(QStringLiteral("logo"));
    // A NULL column becomes an empty array, which the rest of the code takes to mean no picture.
    e.logo = logo.isNull() ? QByteArray() : logo.toByteArray();
    const QVariant sig = q.value(QStringLiteral("signature_responsable"));
    e.signature = sig.isNull() ? QByteArray() : sig.toByteArray();
    // Only a NULL age keeps its default; a stored value replaces it even when the conversion gives
    // an empty string.
    if (!q.value(QStringLiteral("age_min")).isNull())
        e.ageMin = s("age_min");
    if (!q.value(QStringLiteral("age_max")).isNull())
        e.ageMax = s("age_max");
    return e;
}

QStringList controlesEtablissement(const TEtablissement &e)
{
    QStringList m;
    // The English motto is required only when a French motto is given; with no French motto,
    // neither is needed.
    if (!e.deviseFr.trimmed().isEmpty() && e.deviseEn.trimmed().isEmpty())
        m << QStringLiteral("La dévise de l'établissement est obligatoire.");
    if (e.localisation.trimmed().isEmpty())
        m << QStringLiteral("La localisation de l'établissement est obligatoire.");
    if (e.telephone.trimmed().isEmpty())
        m << QStringLiteral("Le numéro de téléphone de l'établissement est obligatoire.");
    if (e.adresse.trimmed().isEmpty())
        m << (m.isEmpty() ? QStringLiteral("L'adressee de l'établissement est obligatoire.")
                          : QStringLiteral("L'adresse de l'établissement est obligatoire."));
    // The session is trimmed once and used both by the empty check and by the format check at the
    // end.
    const QString annee = e.session.trimmed();
    if (annee.isEmpty())
        m << QStringLiteral("La session est obligatoire.");
    if (e.ville.trimmed().isEmpty())
        m << QStringLiteral("La Ville est obligatoire.");
    // At most nine digits fit in an int, so toInt below cannot overflow; a sign is accepted, and a
    // negative value then fails the "> 0" test.
    static const QRegularExpression entier(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString amin = e.ageMin.trimmed(), amax = e.ageMax.trimmed();
    // Example: minimum "8" and maximum "30" pass; "10" and "10" fail because the maximum must be
    // strictly greater; "abc" fails the pattern.
    const bool agesOk = entier.match(amin).hasMatch() && entier.match(amax).hasMatch() && amin.toInt() > 0
                        && amax.toInt() > amin.toInt();
    if (!agesOk)
        m << QStringLiteral("Age minimal et/ou maximal incorrect. L'âge doit être supérieur à 0 et l'âge maximal doit "
                            "être strictement supérieur à l'âge minimal.");
    static const QRegularExpression forme(QStringLiteral("^[0-9]{4}/[0-9]{4}$"));
    // The format check is skipped for an empty session, which already has its own message.
    // Example: "1234/1235" passes, "1234/1236" fails because the second year must follow the
    // first, and "1234-1235" fails the pattern.
    if (!annee.isEmpty()
        && !(forme.match(annee).hasMatch() && annee.mid(5, 4).toInt() == annee.left(4).toInt() + 1))
        m << QStringLiteral("Session incorrecte. Entrer une valeure au format YYYY/YYYY.");
    // All failed rules are returned together rather than stopping at the first one, so the screen
    // can show every problem at once.
    return m;
}

void enregistrerEtablissement(const TEtablissement &e)
{
    // The checks run in this order: active year, then the "PARAM_GLOBAUX" right, then the field
    // rules. Only the last one lists several messages.
    if (!session().AnneeActive)
        throw TRefusal(readOnlyYearText());
    requireWriteRight(QStringLiteral("PARAM_GLOBAUX"));
    const QStringList messages = controlesEtablissement(e);
    if (!messages.isEmpty())
        throw TRefusal(messages.join(QStringLiteral("\r\n")));
    // Every text field is stored trimmed; the ages are stored as integers, which the rules above
    // guarantee are valid.
    const auto t = [](const QString &v) { return QVariant(v.trimmed()); };
    // An empty picture is bound as a typed null QByteArray, so the column becomes NULL, and
    // chargerEtablissement reads that back as empty.
    const auto blob = [](const QByteArray &b) { return b.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b); };
    inTransaction([&] {
        // The row is written by the wizard; a database without it gets one
        // rather than an update that changes nothing and reports success.
        if (!dm().scalarYear(QStringLiteral("SELECT id FROM configuration ORDER BY id LIMIT 1 FOR UPDATE")).isValid())
            dm().execYear(QStringLiteral("INSERT INTO configuration (nom_fr) VALUES (NULL)"));
        // The UPDATE has no WHERE clause, so it sets every row of configuration, and the load
        // reads the row with the lowest id.
        dm().execYear(
            QStringLiteral(
                "UPDATE configuration SET nom_en = :nom_en, devise_fr = :devise_fr, devise_en = :devise_en, "
                "boite_postale = :boite_postale, civilite_responsable = :civilite, nom_responsable = :nom_responsable, "
                "prefixe_qualite_responsable = :prefixe_qualite, qualite_responsable = :qualite, "
                "localisation = :localisation, telephone = :telephone, fax = :fax, adresse = :adresse, ville = :ville, "
                "prefixe_region = :prefixe_region, region = :region, region_en = :region_en, "
                "prefixe_departement = :prefixe_departement, departement = :departement, "
                "departement_en = :departement_en, prefixe_arrondissement = :prefixe_arrondissement, "
                "arrondissement = :arrondissement, age_min = :age_min, age_max = :age_max, "
                "code_etablissement = :code_etablissement, code_centre = :code_centre, logo = :logo, "
                "signature_responsable = :signature"),
            {{QStringLiteral("nom_en"), t(e.nomEn)},
             {QStringLiteral("devise_fr"), t(e.deviseFr)},
             {QStringLiteral("devise_en"), t(e.deviseEn)},
             {QStringLiteral("boite_postale"), t(e.boitePostale)},
             {QStringLiteral("civilite"), t(e.civilite)},
             {QStringLiteral("nom_responsable"), t(e.nomResponsable)},
             {QStringLiteral("prefixe_qualite"), t(e.prefixeQualite)},
             {QStringLiteral("qualite"), t(e.qualite)},
             {QStringLiteral("localisation"), t(e.localisation)},
             {QStringLiteral("telephone"), t(e.telephone)},
             {QStringLiteral("fax"), t(e.fax)},
             {QStringLiteral("adresse"), t(e.adresse)},
             {QStringLiteral("ville"), t(e.ville)},
             {QStringLiteral("prefixe_region"), t(e.prefixeRegion)},
             {QStringLiteral("region"), t(e.region)},
             {QStringLiteral("region_en"), t(e.regionEn)},
             {QStringLiteral("prefixe_departement"), t(e.prefixeDepartement)},
             {QStringLiteral("departement"), t(e.departement)},
             {QStringLiteral("departement_en"), t(e.departementEn)},
             {QStringLiteral("prefixe_arrondissement"), t(e.prefixeArrondissement)},
             {QStringLiteral("arrondissement"), t(e.arrondissement)},
             {QStringLiteral("age_min"), e.ageMin.trimmed().toInt()},
             {QStringLiteral("age_max"), e.ageMax.trimmed().toInt()},
             {QStringLiteral("code_etablissement"), t(e.codeEtablissement)},
             {QStringLiteral("code_centre"), t(e.codeCentre)},
             {QStringLiteral("logo"), blob(e.logo)},
             {QStringLiteral("signature"), blob(e.signature)}});
    });
}

// ---------------------------------------------------------------- report settings

TParametreEtat chargerParametreEtat()
{
    // Both fields stay empty when the table has no row.
    TParametreEtat p;
    QSqlQuery q =
        dm().execYear(QStringLiteral("SELECT titre_recu, format_bulletin FROM parametre_etat ORDER BY id LIMIT 1"));
    if (q.next()) {
        p.titreRecu = q.value(0).toString();
        p.formatBulletin = q.value(1).toString();
    }
    return p;
}

void enregistrerParametreEtat(const TParametreEtat &p)
{
    // The right is checked before the title, so a user without it never sees the title warning.
    requireWriteRight({});
    const QString titre = p.titreRecu.trimmed();
    if (titre.isEmpty())
        throw TRefusal(QStringLiteral("Veuillez saisir le titre des reçus"), TRefusal::Kind::Warning);
    const QString format = p.formatBulletin.trimmed();
    // An empty format is bound as a typed null string, so the column becomes NULL instead of an
    // empty text.
    const QVariantMap binds{{QStringLiteral("titre_recu"), titre},
                            {QStringLiteral("format_bulletin"),
                             format.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(format)}};
    inTransaction([&] {
        // Locking the first row inside the transaction means two saves cannot both find the table
        // empty and both insert.
        const QVariant id = dm().scalarYear(QStringLiteral("SELECT id FROM parametre_etat ORDER BY id LIMIT 1 FOR UPDATE"));
        if (!id.isValid()) {
            dm().execYear(QStringLiteral("INSERT INTO parametre_etat (format_bulletin, titre_recu) "
                                         "VALUES (:format_bulletin, :titre_recu)"),
                          binds);
        } else {
            // The table holds one row; the receipt reads the first.
            dm().execYear(QStringLiteral("UPDATE parametre_etat SET format_bulletin = :format_bulletin, "
                                         "titre_recu = :titre_recu"),
                          binds);
        }
    });
}

} // namespace paramops
