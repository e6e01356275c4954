#include "fees/SaisieMontant.h"
#include "core/Money.h"
#include "ui/MoneyEdit.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QRegularExpression>

namespace saisiemontant {

namespace {
const char *const kRefusee = "saisieMontantRefusee";
} // namespace

QString texteSeparateurs()
{
    return QStringLiteral("Montant refusé : un montant a au plus deux chiffres après la virgule, et ses milliers "
                          "se séparent par des espaces, jamais par un point ni une virgule (par exemple 150 000 "
                          "ou 12,50). Corrigez le montant saisi.");
}

TMoneyEdit *creer(QWidget *parent, const QString &objectName)
{
    auto *e = new TMoneyEdit(parent);
    e->setObjectName(objectName);
    surveiller(e);
    return e;
}

void surveiller(TMoneyEdit *edit)
{
    // Only the user's own change lifts the mark: the field's reformatting when
    // it is left must not.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(kRefusee, false); });
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        // Letters and signs are only dropped; after a separator the refused key
        // changes what the amount means.
        static const QRegularExpression separateur(QStringLiteral("[.,]"));
        if (!edit->text().contains(separateur) || edit->property(kRefusee).toBool())
            return;
        edit->setProperty(kRefusee, true);
        playFailureSound();
        prompts().warning(texteSeparateurs());
    });
}

bool lireTexte(const QString &texte, double &montant)
{
    QString t = texte.trimmed();
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t.replace(QChar(0x202F), QLatin1Char(' '));
    // Spaces only between digits of the whole part.
    static const QRegularExpression forme(QStringLiteral("^[0-9]+( [0-9]+)*([.,][0-9]{1,2})?$"));
    if (!forme.match(t).hasMatch())
        return false;
    t.remove(QLatin1Char(' '));
    return money::parse(t, montant);
}

bool refusee(const TMoneyEdit *edit) { return edit->property(kRefusee).toBool(); }

void oublierRefus(TMoneyEdit *edit) { edit->setProperty(kRefusee, false); }

bool lire(const TMoneyEdit *edit, double &montant, bool videAccepte)
{
    if (refusee(edit) || !edit->isValid())
        return false;
    QString t = edit->text();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty() && !videAccepte)
        return false;
    montant = edit->value();
    return true;
}

} // namespace saisiemontant
