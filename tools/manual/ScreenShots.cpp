/*
 * Drives the running application to produce the manual's pictures. readShotTable parses a text
 * table of commands, and takeScreenShots first logs in through the real login dialog. It then
 * saves the login box, each configuration wizard page, the double authentication dialog, the main
 * window and each menu, and finally runs every command of the table. For each table line a
 * TLineDriver polls the top-level windows every 100 ms from whatever event loop is running,
 * including the command's modal loops. It saves each window once it has stayed on top for 800 ms,
 * performs the next action, and closes what it saw at the end. Prompts are logged and sounds muted
 * during the run, all messages go to stderr, and the result is 0, 1 or 2.
 */
#include "ScreenShots.h"
#include "app/AccueilU.h"
#include "app/Commands.h"
#include "app/Startup.h"
#include "core/ALDataModuleU.h"
#include "core/CommandCatalogue.h"
#include "core/ConfigFile.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "security/DoubleAuthenticationU.h"
#include "security/PasswordU.h"
#include "settings/AssistantConfigU.h"
#include "ui/Prompts.h"
#include "ui/Sounds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTextStream>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QTranslator>
#include <algorithm>

namespace manual {

namespace {

// One stream on stderr, created on first use and shared by every message here, so output keeps its
// order; Qt::flush is added where a line must show before a long wait.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Prompts are written to the log and answered "no" (or cancelled): a
// screenshot run never waits on a box and never confirms a change.
class TLoggingPrompts : public TPromptService {
public:
    void information(const QString &text, const QString &) override { log("information", text); }
    void warning(const QString &text, const QString &) override { log("warning", text); }
    void error(const QString &text, const QString &) override { log("error", text); }
    // Any confirmation is declined, so a screenshot run never changes data through a yes/no box.
    bool question(const QString &text, const QString &) override
    {
        log("question (answered no)", text);
        return false;
    }
    // Prefers Cancel, then No, and only returns the default when neither is offered: a Yes|No box
    // gives No, an Ok-only box gives its default.
    QMessageBox::StandardButton choice(const QString &text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton, QMessageBox::Icon,
                                       const QString &) override
    {
        log("choice (cancelled)", text);
        if (buttons & QMessageBox::Cancel)
            return QMessageBox::Cancel;
        if (buttons & QMessageBox::No)
            return QMessageBox::No;
        return defaultButton;
    }
    // File choosers return an empty string, as when a user cancels.
    QString openFileName(const QString &c, const QString &, const QString &) override { return none(c); }
    QString saveFileName(const QString &c, const QString &, const QString &) override { return none(c); }
    QString existingDirectory(const QString &c, const QString &) override { return none(c); }
    QString pictureFileName(const QString &c, const QString &) override { return none(c); }

private:
    // CRLF becomes " / " so a multi-line message stays on one log line.
    static void log(const char *kind, const QString &text)
    {
        err() << "  [" << kind << "] " << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
              << "\n" << Qt::flush;
    }
    static QString none(const QString &caption)
    {
        log("file chooser (cancelled)", caption);
        return {};
    }
};

class TSilentSounds : public TSoundService {
public:
    void play(TSound) override {}
};

// Pumps events for ms milliseconds in slices of at most 20 ms, so timers fire meanwhile, including
// each driver's tick. It also delivers deferred deletes, so widgets given to deleteLater are
// really destroyed during a wait and not only once the main loop runs.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Writes the widget's own rendering to <dir>/<picture>.png; callers add !save to their failure
// count, so only a write that fails counts.
bool save(QWidget *w, const QString &dir, const QString &picture)
{
    // "-": a window passed through on the way to the next one.
    if (picture == QLatin1String("-"))
        return true;
    const QString path = QDir(dir).filePath(picture + QStringLiteral(".png"));
    const bool ok = w->grab().save(path, "PNG");
    err() << (ok ? "  saved " : "  FAILED to save ") << path << "\n" << Qt::flush;
    return ok;
}

// "Etats && Impressions" gives "etats-impressions".
QString slug(QString text)
{
    // Decomposition splits an accented letter into its base letter plus a non-spacing mark. The
    // loop drops the mark, keeps ASCII letters and digits, and turns each run of anything else
    // into one dash, so "Réglés / Année" gives "regles-annee". The trailing and leading dashes are
    // trimmed afterwards.
    text = text.remove(QLatin1Char('&')).normalized(QString::NormalizationForm_D).toLower();
    QString out;
    for (const QChar c : std::as_const(text)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
        else if (!out.endsWith(QLatin1Char('-')))
            out += QLatin1Char('-');
    }
    while (out.endsWith(QLatin1Char('-')))
        out.chop(1);
    while (out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    return out;
}

// Only visible top-level windows count as screens to shoot; popups, tooltips, splash screens and
// menus are ignored.
bool isScreenWindow(QWidget *w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType t = w->windowType();
    return t != Qt::Popup && t != Qt::ToolTip && t != Qt::SplashScreen && !w->inherits("QMenu");
}

// Follows one table line while its command's windows open one inside the
// other (modal loops): waits for each window to settle, saves it, performs the
// next action, and at the end closes every window it saw, innermost first.
class TLineDriver : public QObject {
public:
    // before holds the windows already visible when the command starts, which keeps the main
    // window from being taken for the command's window. The timer starts at once, so ticks also
    // run inside modal loops the command enters.
    TLineDriver(const TShotLine &line, const QSet<QWidget *> &before, const QString &outDir)
        : m_line(line), m_before(before), m_outDir(outDir)
    {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
        m_since.start();
    }

    bool done() const { return m_done; }
    bool failed() const { return m_failed; }

    // Walks the seen windows newest first, so inner windows go before the ones that opened them.
    // Dialogs are rejected so their modal loop returns, and windows already deleted or hidden are
    // skipped.
    void closeAll()
    {
        for (qsizetype i = m_seen.size() - 1; i >= 0; --i) {
            QWidget *w = m_seen[i];
            if (!w || !w->isVisible())
                continue;
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
    }

private:
    // Shot 0 is the line's own picture and shot i follows step i-1's action. For "cmd a click:X b
    // row:2 c" the shots are a, b, c.
    QString pictureAt(int i) const { return i == 0 ? m_line.picture : m_line.steps[i - 1].picture; }

    // Records each new screen window in m_seen in order of first sighting. A new active modal
    // window wins; otherwise the latest seen window still visible is returned, or null when the
    // command has shown nothing yet.
    QWidget *topWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (isScreenWindow(w) && !m_before.contains(w) && !m_seen.contains(w))
                m_seen.append(w);
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !m_before.contains(modal) && isScreenWindow(modal))
            return modal;
        for (qsizetype i = m_seen.size() - 1; i >= 0; --i)
            if (isScreenWindow(m_seen[i]))
                return m_seen[i];
        return nullptr;
    }

    void finish(bool failed)
    {
        m_failed = failed;
        m_done = true;
        closeAll();
    }

    void tick()
    {
        // Closing a window may open the next one of the command (a fee
        // screen before a payment): those are closed too, until the command
        // has returned and this driver goes.
        if (m_done) {
            topWindow();
            closeAll();
            return;
        }
        // top equal to m_actedOn means the last action was meant to open a window but the same one
        // is still on top; either way it waits, giving up 15 s after the last action or start.
        QWidget *top = topWindow();
        if (!top || top == m_actedOn) {
            if (m_since.elapsed() > 15000) {
                err() << "  FAILED: " << (m_actedOn ? "the action opened no window" : "no window appeared") << "\n";
                finish(true);
            }
            return;
        }
        // A window must stay on top for 800 ms before it is shot; any change of top restarts the
        // count. With 100 ms ticks, the first tick at or past 800 ms after the window appeared
        // saves it.
        if (top != m_candidate) {
            m_candidate = top;
            m_stable.start();
            return;
        }
        if (m_stable.elapsed() < 800)
            return;
        if (!save(top, m_outDir, pictureAt(m_shot))) {
            finish(true);
            return;
        }
        // m_shot is the index of the picture just saved; when it reaches the step count the last
        // picture is done.
        if (m_shot >= m_line.steps.size()) {
            finish(false);
            return;
        }
        // The action comes from the step at the old index, and the increment makes the next save
        // use that step's picture.
        const QString action = m_line.steps[m_shot].action;
        ++m_shot;
        // An action that opens nothing is followed by the same window,
        // shot again once it has settled.
        m_actedOn = opensAWindow(action) ? top : nullptr;
        m_candidate = nullptr;
        m_since.start();
        // Run from the event loop, not from inside this tick: the action may
        // open a modal window whose loop runs the next ticks.
        QPointer<QWidget> target(top);
        // If the window is destroyed before this zero-delay call runs, no action is done and the
        // next ticks see what is on top then.
        QTimer::singleShot(0, this, [this, target, action] {
            if (target && !act(target, action)) {
                err() << "  FAILED: cannot perform " << action << "\n";
                finish(true);
            }
        });
    }

    // Any '+' part that is click: or open-row counts as opening a window; press: clicks the same
    // way but is taken to open nothing, so the same window is shot again.
    static bool opensAWindow(const QString &actions)
    {
        for (const QString &a : actions.split(QLatin1Char('+')))
            if (a.startsWith(QLatin1String("click:")) || a == QLatin1String("open-row") ||
                a.startsWith(QLatin1String("open-row:")))
                return true;
        return false;
    }

    // The date of the latest valid receipt: a day with payments, whatever
    // day the manual is made.
    static QDate lastPaymentDay()
    {
        // A failing query or no valid date falls back to today.
        try {
            const QDate d =
                dataModule().scalarYear(QStringLiteral("SELECT MAX(date) FROM recu WHERE etat = :e"),
                                        {{QStringLiteral("e"), QStringLiteral("V")}})
                    .toDate();
            if (d.isValid())
                return d;
        } catch (...) {
        }
        return QDate::currentDate();
    }

    // "row:N+click:Name": a list of actions done in turn.
    static bool act(QWidget *w, const QString &actions)
    {
        for (const QString &a : actions.split(QLatin1Char('+')))
            if (!w || !actOne(w, a))
                return false;
        return true;
    }

    // The first visible item view among the descendants whose model has more than row rows: row:3
    // needs at least four.
    static QAbstractItemView *gridWithRow(QWidget *w, int row)
    {
        for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
            if (v->isVisible() && v->model() && v->model()->rowCount() > row)
                return v;
        return nullptr;
    }

    // Skips hidden columns of table and tree views, but never past the last column, so with all of
    // them hidden the last column is used; other views use column 0.
    static QModelIndex firstShownCell(QAbstractItemView *v, int row)
    {
        auto hidden = [v](int column) {
            if (auto *t = qobject_cast<QTableView *>(v))
                return t->isColumnHidden(column);
            if (auto *t = qobject_cast<QTreeView *>(v))
                return t->isColumnHidden(column);
            return false;
        };
        int column = 0;
        while (column < v->model()->columnCount() - 1 && hidden(column))
            ++column;
        return v->model()->index(row, column);
    }

    static bool actOne(QWidget *w, const QString &action)
    {
        // Only selects and scrolls; nothing is opened.
        if (action.startsWith(QLatin1String("row:"))) {
            const int row = action.mid(4).toInt();
            QAbstractItemView *v = gridWithRow(w, row);
            if (!v)
                return false;
            const QModelIndex index = firstShownCell(v, row);
            v->setCurrentIndex(index);
            v->scrollTo(index);
            return true;
        }
        if (action.startsWith(QLatin1String("days:"))) {
            // days:DateEditDu=-30 puts the date thirty days before today.
            const QString name = action.mid(5).section(QLatin1Char('='), 0, 0);
            bool ok = false;
            // The offset is read after the first '=' of the whole action, the name having none; a
            // non-integer offset fails the action.
            const int offset = action.section(QLatin1Char('='), 1).toInt(&ok);
            auto *edit = w->findChild<QDateEdit *>(name);
            if (!edit || !ok)
                return false;
            edit->setDate(QDate::currentDate().addDays(offset));
            return true;
        }
        if (action.startsWith(QLatin1String("payday:"))) {
            auto *edit = w->findChild<QDateEdit *>(action.mid(7));
            if (!edit)
                return false;
            edit->setDate(lastPaymentDay());
            return true;
        }
        if (action.startsWith(QLatin1String("tick:")) || action.startsWith(QLatin1String("untick:"))) {
            const bool on = action.startsWith(QLatin1String("tick:"));
            auto *b = w->findChild<QAbstractButton *>(action.section(QLatin1Char(':'), 1));
            if (!b || !b->isCheckable())
                return false;
            // A check box is set through its check state, so a tristate box ends fully checked or
            // unchecked.
            if (auto *box = qobject_cast<QCheckBox *>(b))
                box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            else
                b->setChecked(on);
            return true;
        }
        if (action.startsWith(QLatin1String("choose:"))) {
            // choose:ComboBoxNiveau=Troisième picks the first item containing the text.
            const QString name = action.mid(7).section(QLatin1Char('='), 0, 0);
            const QString text = action.section(QLatin1Char('='), 1);
            auto *combo = w->findChild<QComboBox *>(name);
            if (!combo || text.isEmpty())
                return false;
            // The first item containing the text, case-insensitively by default.
            const int index = combo->findText(text, Qt::MatchContains);
            if (index < 0)
                return false;
            combo->setCurrentIndex(index);
            return true;
        }
        // Same click as click:; the two differ only in opensAWindow.
        if (action.startsWith(QLatin1String("press:"))) {
            auto *b = w->findChild<QAbstractButton *>(action.mid(6));
            if (!b || !b->isEnabled())
                return false;
            b->click();
            return true;
        }
        if (action.startsWith(QLatin1String("click:"))) {
            auto *b = w->findChild<QAbstractButton *>(action.mid(6));
            if (!b || !b->isEnabled())
                return false;
            b->click();
            return true;
        }
        if (action == QLatin1String("open-row") || action.startsWith(QLatin1String("open-row:"))) {
            // Row defaults to 0. A press, release and double-click are sent at the cell's centre,
            // in viewport coordinates, so the view reacts as to a user's double-click.
            const int row = action.contains(QLatin1Char(':')) ? action.section(QLatin1Char(':'), 1).toInt() : 0;
            if (QAbstractItemView *v = gridWithRow(w, row)) {
                const QModelIndex index = firstShownCell(v, row);
                v->setCurrentIndex(index);
                v->scrollTo(index);
                const QPoint at = v->visualRect(index).center();
                const QPoint global = v->viewport()->mapToGlobal(at);
                QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                                    Qt::NoModifier);
                QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(v->viewport(), &press);
                QApplication::sendEvent(v->viewport(), &release);
                QApplication::sendEvent(v->viewport(), &twice);
                return true;
            }
            return false;
        }
        return false;
    }

    TShotLine m_line;
    QSet<QWidget *> m_before;
    QString m_outDir;
    // Guarded pointers, so a window deleted by its command reads as null instead of dangling.
    QList<QPointer<QWidget>> m_seen;
    QPointer<QWidget> m_candidate;
    QPointer<QWidget> m_actedOn;
    // Time since the start or the last action, for the 15 s limit.
    QElapsedTimer m_since;
    // How long m_candidate has been on top.
    QElapsedTimer m_stable;
    QTimer m_timer;
    // Number of pictures already handled, which is also the index of the next one.
    int m_shot = 0;
    bool m_done = false;
    bool m_failed = false;
};

QSet<QWidget *> visibleWindows()
{
    QSet<QWidget *> set;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            set.insert(w);
    return set;
}

// Linear search of the catalogue by key; None when no entry matches.
CommandId commandByKey(const QString &key)
{
    for (const TCommandInfo &c : commandCatalogue())
        if (QLatin1String(c.key) == key)
            return c.id;
    return CommandId::None;
}

} // namespace

// Lines are counted including blanks and # comments, so error numbers match the file. A bad line
// is reported and skipped, but reading goes on so every error comes out together. A valid line has
// an even word count: command, picture, then action/picture pairs. Pictures are "-" or lowercase
// ASCII names; only each action part's prefix is checked, not its argument. An unreadable file
// gives one error and an empty list.
QList<TShotLine> readShotTable(const QString &path, QStringList *errors)
{
    QList<TShotLine> lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors->append(QStringLiteral("cannot read ") + path);
        return lines;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression pictureName(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
    int number = 0;
    QTextStream in(&f);
    while (!in.atEnd()) {
        ++number;
        const QString text = in.readLine().trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = text.split(blanks);
        if (words.size() < 2 || words.size() % 2 != 0) {
            errors->append(QStringLiteral("line %1: expected a command, a picture, then action/picture pairs")
                               .arg(number));
            continue;
        }
        TShotLine line;
        line.lineNumber = number;
        line.command = words[0];
        line.picture = words[1];
        const auto picture = [](const QString &p) { return p == QLatin1String("-") || pictureName.match(p).hasMatch(); };
        bool ok = picture(line.picture);
        for (int i = 2; i + 1 < words.size(); i += 2) {
            line.steps.append({words[i], words[i + 1]});
            ok = ok && picture(words[i + 1]);
            for (const QString &a : words[i].split(QLatin1Char('+'))) {
                static const QStringList known{QStringLiteral("open-row:"), QStringLiteral("row:"),
                                               QStringLiteral("click:"),    QStringLiteral("press:"),
                                               QStringLiteral("days:"),     QStringLiteral("payday:"),
                                               QStringLiteral("tick:"),     QStringLiteral("untick:"),
                                               QStringLiteral("choose:")};
                ok = ok && (a == QLatin1String("open-row") ||
                            std::any_of(known.cbegin(), known.cend(), [&a](const QString &k) { return a.startsWith(k); }));
            }
        }
        if (!ok) {
            errors->append(QStringLiteral("line %1: bad picture name (a-z, 0-9, -) or action").arg(number));
            continue;
        }
        lines.append(line);
    }
    return lines;
}

// Returns 2 when the table or output folder is unusable, before anything runs; 1 when start-up or
// login fails or any picture fails; 0 otherwise.
int takeScreenShots(const TShotOptions &o)
{
    QStringList errors;
    const QList<TShotLine> table = readShotTable(o.tablePath, &errors);
    for (const QString &e : errors)
        err() << e << "\n";
    if (!errors.isEmpty())
        return 2;
    if (!QDir().mkpath(o.outputDir)) {
        err() << "cannot create " << o.outputDir << "\n";
        return 2;
    }

    TLoggingPrompts promptService;
    TSilentSounds soundService;
    setPromptService(&promptService);
    setSoundService(&soundService);
    applyProcessFormats();
    // Qt's own texts, such as standard buttons, in French as users see them; if loading fails the
    // pictures show Qt's default texts.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    setConfigFilePathOverride(o.configFile);

    int failures = 0;
    TALDataModule dataModule;
    TAccueil accueil;
    TPassword password;
    bool startupFailed = false;
    bool loggedIn = false;
    // The start-up never runs its wizard and reports failure only on Terminate.
    password.startupStep = [&dataModule] {
        TStartup startup;
        startup.runWizard = [](const QString &) { return false; };
        return startup.run(dataModule, session()) != TStartup::Outcome::Terminate;
    };
    // Lets the wait below stop early instead of taking the full 20 s.
    password.terminate = [&startupFailed](int) { startupFailed = true; };
    accueil.setQuitHandler([] {});
    // The main window is shown at a fixed 1280x800, so its pictures have the same size on every
    // run.
    QObject::connect(&password, &TPassword::loginSucceeded, &accueil, [&] {
        loggedIn = true;
        accueil.applySession();
        accueil.resize(1280, 800);
        accueil.show();
    });

    // The login dialog, once the start-up step has shown it.
    QElapsedTimer wait;
    wait.start();
    while (!password.isVisible() && !startupFailed && wait.elapsed() < 20000)
        settle(50);
    if (!password.isVisible()) {
        err() << "the start-up did not reach the login dialog\n";
        setPromptService(nullptr);
        setSoundService(nullptr);
        return 1;
    }
    auto *loginBox = password.findChild<QComboBox *>(QStringLiteral("ComboBoxLogin"));
    auto *passwordEdit = password.findChild<QLineEdit *>(QStringLiteral("EditMotDePasse"));
    auto *valider = password.findChild<QAbstractButton *>(QStringLiteral("BitBtnValider"));
    if (!loginBox || !passwordEdit || !valider) {
        err() << "login dialog controls not found\n";
        return 1;
    }
    // The settle gives the dialog time to repaint the filled fields before it is grabbed.
    loginBox->setEditText(o.login);
    passwordEdit->setText(o.password);
    settle(300);
    err() << "login dialog\n";
    // !save adds 1 only when the picture could not be written.
    failures += !save(&password, o.outputDir, QStringLiteral("connexion"));
    valider->click();
    wait.restart();
    while (!loggedIn && wait.elapsed() < 10000)
        settle(50);
    if (!loggedIn) {
        err() << "the login failed (see the messages above)\n";
        setPromptService(nullptr);
        setSoundService(nullptr);
        return 1;
    }

    // The configuration wizard's pages, as a new server shows them.
    {
        err() << "configuration wizard\n";
        // Each page of PageControl is shown in turn and saved as assistant-1, assistant-2, and so
        // on; without that stack no wizard picture is made.
        TAssistantConfig wizard(session().Annee);
        wizard.show();
        if (auto *pages = wizard.findChild<QStackedWidget *>(QStringLiteral("PageControl"))) {
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                settle(300);
                failures += !save(&wizard, o.outputDir, QStringLiteral("assistant-%1").arg(i + 1));
            }
        }
        wizard.hide();
    }
    {
        // Asked before a cancellation when the school turned it on.
        TFormDoubleAuthentication dialog(&accueil);
        dialog.show();
        settle(300);
        failures += !save(&dialog, o.outputDir, QStringLiteral("double-authentification"));
        dialog.hide();
    }

    // Time for the main window to load and paint after the dialogs.
    settle(1500);
    err() << "main window\n";
    failures += !save(&accueil, o.outputDir, QStringLiteral("fenetre-principale"));

    // Each menu of the menu bar, opened.
    QMenuBar *bar = accueil.menuBar();
    // Only visible actions with a submenu; each menu pops up under its title and is saved as
    // menu-<slug of its text>.
    for (QAction *a : bar->actions()) {
        QMenu *m = a->menu();
        if (!m || !a->isVisible())
            continue;
        err() << "menu " << a->text() << "\n";
        m->popup(bar->mapToGlobal(bar->actionGeometry(a).bottomLeft()));
        settle(400);
        failures += !save(m, o.outputDir, QStringLiteral("menu-") + slug(a->text()));
        m->hide();
        settle(100);
    }

    // The screens of the table.
    QSet<CommandId> inTable;
    // An unknown command counts as a failure. An unavailable one is skipped without failing, but
    // is still recorded in inTable, so the closing note leaves it out.
    for (const TShotLine &line : table) {
        const CommandId id = commandByKey(line.command);
        err() << line.command << " -> " << line.picture << "\n" << Qt::flush;
        if (id == CommandId::None) {
            err() << "  FAILED: line " << line.lineNumber << ": no command " << line.command << "\n";
            ++failures;
            continue;
        }
        inTable.insert(id);
        if (!commands::isAvailable(id)) {
            err() << "  skipped: the command has no screen yet\n";
            continue;
        }
        // The driver is built before runCommand with the windows visible beforehand, since
        // runCommand may sit in a modal loop in which the driver's timer keeps ticking until it
        // closes the windows.
        TLineDriver driver(line, visibleWindows(), o.outputDir);
        accueil.runCommand(id);
        wait.restart();
        while (!driver.done() && wait.elapsed() < 60000)
            settle(50);
        // After a minute the remaining windows are closed and the line counts as one failure.
        if (!driver.done()) {
            err() << "  FAILED: still running after a minute\n";
            driver.closeAll();
            ++failures;
        } else if (driver.failed()) {
            ++failures;
        }
        // Lets deferred deletes and closing windows finish before the next line takes its set of
        // visible windows.
        settle(200);
    }

    // A screen built later shows here until the table names it.
    for (const TCommandInfo &c : commandCatalogue())
        if (!c.isMenu && commands::isAvailable(c.id) && !inTable.contains(c.id) && c.parent != CommandId::None)
            err() << "note: " << c.key << " (" << QString(c.caption).remove(QLatin1Char('&'))
                  << ") has a screen but no line in the table\n";

    accueil.hide();
    setPromptService(nullptr);
    setSoundService(nullptr);
    err() << (failures ? "screenshots: failures: " + QString::number(failures) : QStringLiteral("screenshots: done"))
          << "\n";
    // Any failure gives 1, even when every other picture was saved.
    return failures ? 1 : 0;
}

} // namespace manual
