/*
 * Centres windows, shows operation errors, picks the interface language and routes core notices to
 * prompt boxes. The argument-free selectUiLanguage() opens a per-user settings store and passes
 * the system locale name and executable path to the overload. The overload writes "ENG" or "fr-FR"
 * under the percent-encoded path and tells the user only when that stored value changes. During
 * static initialisation the noticesShown initializer calls notices::setHandler: information
 * notices become information boxes, and every other kind plays the failure sound and goes through
 * showOperationError.
 */
#include "ui/FonctionsUi.h"
#include "core/Fonctions.h"
#include "core/Notices.h"
#include "core/TransactionOutcome.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QSettings>
#include <QUrl>
#include <QScreen>
#include <QWidget>

void centerForm(QWidget *form)
{
    if (!form)
        return;
    // A form not yet placed on any screen falls back to the primary screen.
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect r = screen->availableGeometry();
    // Halves rounding toward minus infinity, so a form larger than the screen moves up or left by
    // the rounded-up half: a form 5 pixels too wide gives -3, where plain division would give -2.
    auto half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    form->move(r.left() + half(r.width() - form->frameGeometry().width()),
               r.top() + half(r.height() - form->frameGeometry().height()));
}

void showOperationError(const QString &errorText)
{
    // A change whose outcome is unknown was not cancelled: no "Opération annulée".
    prompts().error(outcome::isUncertainText(errorText) ? errorText : operationErrorText(errorText));
}

void selectUiLanguage(QSettings &store, const QString &localeName, const QString &exePath)
{
    // An unwritable or failing store gets an error box and nothing is written.
    if (!store.isWritable() || store.status() != QSettings::NoError) {
        prompts().error(QStringLiteral("Cannot open the system registry to configure the application default "
                                       "language\r\nFrench, which is the default language will be used"));
        return;
    }
    // QSettings would read slashes of the path as groups.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(exePath));
    const QString stored = store.value(key).toString();
    // Any "en" locale (en_US, en_GB) stores "ENG"; the restart notice appears only when the
    // previous value differed, so a second run with the same locale stays silent.
    if (localeName.startsWith(QLatin1String("en"), Qt::CaseInsensitive)) {
        store.setValue(key, QStringLiteral("ENG"));
        if (stored != QLatin1String("ENG"))
            prompts().information(QStringLiteral(
                "You MAY NEED to restart your application if you want to take into account this setting"));
        return;
    }
    // Any locale other than "en" or "fr" (de_DE, say) gets the unsupported notice, then falls
    // through to store "fr-FR" like a French locale.
    if (!localeName.startsWith(QLatin1String("fr"), Qt::CaseInsensitive))
        prompts().information(QStringLiteral("La langue de votre système n'est pas prise en charge par "
                                             "VELTOR\r\nLa langue par défaut qui est le Français sera utilisée"));
    store.setValue(key, QStringLiteral("fr-FR"));
    if (stored != QLatin1String("fr-FR"))
        prompts().information(QStringLiteral("Il est possible qu'un redémarrage de VELTOR soit nécessaire pour que "
                                             "la prise en compte du changement de la langue soit effectif"));
}

void selectUiLanguage()
{
    QSettings store(QSettings::UserScope, QStringLiteral("VELTOR"), QStringLiteral("Locales"));
    selectUiLanguage(store, QLocale::system().name(), QCoreApplication::applicationFilePath());
}

namespace fonctionsui {
// The pieces below the screens tell the user through these boxes, in the
// application and in the tests alike (installed when the library loads).
const bool noticesShown = [] {
    // The initializer's value is never read; it exists only so this handler is installed when the
    // library loads.
    notices::setHandler([](notices::Kind kind, const QString &text) {
        if (kind == notices::Kind::Information) {
            prompts().information(text);
        } else {
            playFailureSound();
            showOperationError(text);
        }
    });
    return true;
}();
} // namespace fonctionsui
