/*
 * Runs the main window: a left strip of shortcut buttons over a central area, where two banner
 * labels scroll in opposite directions behind the strip, a painted splash picture, and a
 * four-panel status bar for the school names, user and year, date, and time. Menus and actions are
 * built from commandCatalogue(), and every click goes through runCommand, which handles logout and
 * quit itself and passes other ids to commands::run. applySession is called for each session to
 * load the school identity, the logo and visibility rights. Three timers share the window: Timer1
 * scrolls the banners, Timer2 refreshes the clock, and Timer3 fits the panel widths once per
 * start.
 */
#include "app/AccueilU.h"
#include "students/PhotoEleveDefaut.h"
#include "core/ALDataModuleU.h"
#include "app/AboutU.h"
#include "core/AppException.h"
#include "app/CommandsTools.h"
#include "core/Fonctions.h"
#include "core/Formats.h"
#include "core/Session.h"
#include "core/UnitJournal.h"
#include "security/UnitDroits.h"
#include "core/UnitParametre.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// Pure helpers

QString AfficheDate(const QDate &date)
{
    // Indexed by QDate::dayOfWeek() - 1, because Qt numbers Monday 1 through Sunday 7; months use
    // month() - 1 the same way. Example: a Tuesday that is the 5th of March gives "Mardi le, 5
    // Mars " followed by the year.
    static const char *const days[] = {"Lundi le, ",    "Mardi le, ",  "Mercredi le, ", "Jeudi le, ",
                                       "Vendredi le, ", "Samedi le, ", "Dimanche le, "};
    static const char *const months[] = {" Janvier ", " Février ", " Mars ",      " Avril ",   " Mai ",      " Juin ",
                                         " Juillet ", " Août ",    " Septembre ", " Octobre ", " Novembre ", " Décembre "};
    // An invalid date has dayOfWeek() 0, which would index days[-1], so it returns an empty string
    // instead.
    if (!date.isValid())
        return {};
    return QString::fromUtf8(days[date.dayOfWeek() - 1]) + QString::number(date.day())
           + QString::fromUtf8(months[date.month() - 1]) + QString::number(date.year());
}

// Splits what is left after 385 reserved pixels between the first two panels, with the first 100
// wider. Example: width 1100 gives half = 715 / 2 = 357, so {407, 307, 265, 50}. Below 485 the
// second width goes negative, and Timer3Timer clamps it to zero.
std::array<int, 4> statusPanelWidths(int windowWidth)
{
    // Integer division truncating toward zero, as the window's arithmetic does.
    const int half = (windowWidth - 385) / 2;
    return {half + 50, half - 50, 265, 50};
}

// Moves the top banner 15 pixels left per tick. Once its right edge (left + width) is at or left
// of StripWidth, it is hidden behind the strip and jumps back to the window's right edge. Example:
// width 200 and left = StripWidth - 190 give next = StripWidth - 205, which is past StripWidth -
// 200, so it returns windowWidth.
int scrollLabel1Step(int left, int width, int windowWidth)
{
    const int next = left - 15;
    return next <= TAccueil::StripWidth - width ? windowWidth : next;
}

// Moves the lower banner 15 pixels right per tick. When its left edge reaches the window width, it
// restarts at StripWidth - width, just hidden behind the strip, and slides out from under it.
int scrollLabel2Step(int left, int width, int windowWidth)
{
    const int next = left + 15;
    return next >= windowWidth ? TAccueil::StripWidth - width : next;
}

// Every shape is placed by fractions of the width and height, so the scene scales with the
// requested size. The pixmap starts transparent, so the rounded sky corners stay see-through.
QPixmap decorativePicture(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // Sky and lawn.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(190, 220, 250));
    sky.setColorAt(1, QColor(240, 248, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, w, h), 18, 18);
    p.setBrush(QColor(110, 170, 90));
    p.drawRect(QRectF(0, h * 0.80, w, h * 0.20));
    // School building with a pediment and a flag.
    p.setBrush(QColor(235, 215, 170));
    p.drawRect(QRectF(w * 0.18, h * 0.42, w * 0.64, h * 0.40));
    QPainterPath roof;
    roof.moveTo(w * 0.14, h * 0.43);
    roof.lineTo(w * 0.50, h * 0.22);
    roof.lineTo(w * 0.86, h * 0.43);
    roof.closeSubpath();
    p.setBrush(QColor(170, 60, 50));
    p.drawPath(roof);
    p.setBrush(QColor(120, 80, 50));
    p.drawRect(QRectF(w * 0.45, h * 0.60, w * 0.10, h * 0.22));
    p.setBrush(QColor(90, 140, 200));
    // Window columns sit 0.155 of the width apart at 0.23, 0.385, 0.54 and 0.695. The third column
    // is left blank, and the others each get an upper and a lower pane.
    for (int i = 0; i < 4; ++i) {
        const qreal x = w * (0.23 + i * 0.155);
        if (i == 2)
            continue;
        p.drawRect(QRectF(x, h * 0.50, w * 0.08, h * 0.09));
        p.drawRect(QRectF(x, h * 0.66, w * 0.08, h * 0.09));
    }
    p.setPen(QPen(QColor(80, 80, 80), 2));
    p.drawLine(QPointF(w * 0.50, h * 0.22), QPointF(w * 0.50, h * 0.06));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 130, 60));
    p.drawRect(QRectF(w * 0.50, h * 0.06, w * 0.04, h * 0.05));
    p.setBrush(QColor(200, 30, 40));
    p.drawRect(QRectF(w * 0.54, h * 0.06, w * 0.04, h * 0.05));
    p.setBrush(QColor(250, 210, 0));
    p.drawRect(QRectF(w * 0.58, h * 0.06, w * 0.04, h * 0.05));
    // Product logo in the corner.
    const int logo = int(qMin(w, h) * 0.22);
    p.drawPixmap(int(w - logo - 10), int(h - logo - 10), productLogo(logo));
    return pm;
}

QPixmap defaultStudentPhoto(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(QColor(225, 230, 238));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 160, 175));
    p.drawEllipse(QRectF(w * 0.32, h * 0.14, w * 0.36, h * 0.36));
    // The shoulder shape runs past the bottom edge (0.56 + 0.50 of the height), so only its
    // rounded top shows.
    p.drawRoundedRect(QRectF(w * 0.16, h * 0.56, w * 0.68, h * 0.50), w * 0.2, w * 0.2);
    return pm;
}

// ---------------------------------------------------------------------------
// Status panel

TStatusPanel::TStatusPanel(const QString &iconFile, int width, QWidget *parent) : QWidget(parent)
{
    // A missing icon file leaves m_icon null, and paintEvent then reserves no icon space.
    if (QFileInfo::exists(iconFile))
        m_icon.load(iconFile);
    setFixedWidth(width);
    setMinimumHeight(20);
}

void TStatusPanel::setText(const QString &text)
{
    // Skipping identical text avoids a repaint on every clock tick while the date is unchanged.
    if (text == m_text)
        return;
    m_text = text;
    update();
}

// The height is the font's line height plus 6 pixels of padding, never below 20.
QSize TStatusPanel::sizeHint() const { return QSize(width(), qMax(20, fontMetrics().height() + 6)); }

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect().adjusted(1, 1, -1, -1);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
    // The icon is at most 16 pixels and 2 less than the inner height. room is the width left for
    // text after the icon, its 4-pixel gap and 4 pixels of padding.
    const int iconSize = m_icon.isNull() ? 0 : qMin(16, r.height() - 2);
    const int gap = iconSize ? 4 : 0;
    const int room = qMax(0, r.width() - iconSize - gap - 4);
    // Narrow panels (the clock keeps 50 pixels) shrink their font before eliding.
    QFont f = font();
    // Shrinks the font by half a point until the text fits or the font reaches 6 points, then
    // elides whatever still overflows.
    while (QFontMetrics(f).horizontalAdvance(m_text) > room && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString text = fm.elidedText(m_text, Qt::ElideRight, room);
    const int contentWidth = iconSize + gap + fm.horizontalAdvance(text);
    // Centres the icon and text together, but never starts closer than 2 pixels to the left border
    // when the content fills the panel.
    int x = r.left() + qMax(2, (r.width() - contentWidth) / 2);
    if (iconSize) {
        p.drawPixmap(QRect(x, r.top() + (r.height() - iconSize) / 2, iconSize, iconSize), m_icon);
        x += iconSize + gap;
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

// ---------------------------------------------------------------------------
// Main window

namespace {
QString &imagesDirOverride()
{
    // A function-local static, so the override exists on first use; empty means no override.
    static QString dir;
    return dir;
}
} // namespace

QString TAccueil::imagesDirectory()
{
    if (!imagesDirOverride().isEmpty())
        return imagesDirOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("images"));
}

// Passing an empty string brings back the default "images" folder next to the executable.
void TAccueil::setImagesDirectory(const QString &dir) { imagesDirOverride() = dir; }

TAccueil::TAccueil(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Accueil"));
    setWindowTitle(applicationTitle());
    // Commands are registered before the menus are built and their availability is read.
    commands::registerStandardCommands();
    // This is the default handler that terminate() calls; it ends the event loop.
    m_quitHandler = [] { QCoreApplication::quit(); };

    // buildArea must come first: makeButton parents buttons to m_strip, and buildMenus ends by
    // refreshing the shortcut buttons stored there.
    buildArea();
    buildMenus();

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    const QString dir = imagesDirectory();
    // Panels 0 to 3 hold the school line, user and year, date, and time. These starting widths
    // last only until Timer3Timer recomputes them from the window width.
    const char *const icons[] = {"etab.bmp", "utilisateur.bmp", "date.bmp", "heure.bmp"};
    const int widths[] = {700, 50, 50, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new TStatusPanel(QDir(dir).filePath(QString::fromLatin1(icons[i])), widths[i], this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusBar()->addWidget(m_panels[i]);
    }

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &TAccueil::Timer1Timer);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(1000);
    connect(m_timer2, &QTimer::timeout, this, &TAccueil::Timer2Timer);
    m_timer3 = new QTimer(this);
    m_timer3->setObjectName(QStringLiteral("Timer3"));
    m_timer3->setInterval(200);
    connect(m_timer3, &QTimer::timeout, this, &TAccueil::Timer3Timer);
    // Only Timer3 starts here. showEvent starts all three, and Timer3 stops itself after one run,
    // so the panels are fitted 200 ms after construction and again after each show.
    m_timer3->start();

    resize(1100, 700);
    // Fills the date and time at once rather than leaving them blank until the first one-second
    // tick.
    Timer2Timer();
}

TAccueil::~TAccueil() = default;

QPushButton *TAccueil::makeButton(const QString &objectName, const QString &caption, const QString &imageFile)
{
    auto *b = new QPushButton(caption, m_strip);
    b->setObjectName(objectName);
    b->setMinimumHeight(34);
    const QString file = QDir(imagesDirectory()).filePath(imageFile);
    // A button with no image name, or with a missing file, gets no icon here; logout and quit are
    // given a standard style icon afterwards.
    if (!imageFile.isEmpty() && QFileInfo::exists(file))
        b->setIcon(QIcon(file));
    return b;
}

void TAccueil::buildArea()
{
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("PanelPrincipal"));
    m_area->setAutoFillBackground(true);
    QPalette pal = m_area->palette();
    pal.setColor(QPalette::Window, QColor(246, 248, 252));
    m_area->setPalette(pal);
    setCentralWidget(m_area);
    // m_area's children are placed by hand, with no layout, so this filter on its resize events is
    // what repositions them through layoutArea.
    m_area->installEventFilter(this);

    m_nomLogiciel = new QLabel(QStringLiteral("VELTOR TUITIONIX"), m_area);
    m_nomLogiciel->setObjectName(QStringLiteral("LabelNomLogiciel"));
    m_nomLogiciel->setAlignment(Qt::AlignCenter);
    m_nomLogiciel->setStyleSheet(QStringLiteral(
        "background-color: #1f4e8c; color: white; font-size: 22px; font-weight: bold; letter-spacing: 4px;"));

    m_label1 = new QLabel(m_area);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setStyleSheet(QStringLiteral("color: #1f4e8c; font-size: 16px; font-weight: bold;"));
    m_label2 = new QLabel(m_area);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setStyleSheet(QStringLiteral("color: #8c3a1f; font-size: 14px; font-style: italic;"));

    m_splash = new QLabel(m_area);
    m_splash->setObjectName(QStringLiteral("ImageSpashScreen"));
    // The splash is painted once at a fixed 440 by 300; layoutArea only moves it.
    m_splash->setPixmap(decorativePicture(QSize(440, 300)));
    m_splash->resize(440, 300);

    m_photo = new QLabel(m_area);
    m_photo->setObjectName(QStringLiteral("Photo"));
    m_photo->setPixmap(defaultStudentPhoto(QSize(120, 150)));
    m_photo->hide();
    // The student screens show it while a student has no photo.
    studentphoto::setPlaceholder(m_photo->pixmap().toImage());
    m_logoModule = new QLabel(m_area);
    m_logoModule->setObjectName(QStringLiteral("ImageLogoModule"));
    m_logoModule->setPixmap(productLogo(96));
    m_logoModule->hide();

    // The left strip sits above the banner lines, which scroll behind it.
    m_strip = new QWidget(m_area);
    m_strip->setObjectName(QStringLiteral("PanelGauche"));
    m_strip->setAutoFillBackground(true);
    QPalette sp = m_strip->palette();
    sp.setColor(QPalette::Window, QColor(214, 226, 242));
    m_strip->setPalette(sp);
    auto *col = new QVBoxLayout(m_strip);
    col->setContentsMargins(8, 8, 8, 8);
    m_logo = new QLabel(m_strip);
    m_logo->setObjectName(QStringLiteral("ImageLogo"));
    // The logo square is StripWidth less the 8-pixel margin on each side.
    m_logo->setFixedSize(StripWidth - 16, StripWidth - 16);
    m_logo->setAlignment(Qt::AlignCenter);
    col->addWidget(m_logo);
    col->addSpacing(10);
    auto *eleves = makeButton(QStringLiteral("BitBtnEleve"), QStringLiteral("Élèves"), QStringLiteral("inscription.bmp"));
    eleves->setToolTip(QStringLiteral("Cliquer ici pour la consultation des inscriptions."));
    auto *journal = makeButton(QStringLiteral("BitBtnJournal"), QStringLiteral("Journal"), QStringLiteral("journal.bmp"));
    journal->setToolTip(QStringLiteral("Cliquer ici pour la consultation du Journal des Evènements du Système."));
    // Only these two buttons are stored, so refreshAvailability and applyVisibility never touch
    // the logout and quit buttons.
    m_shortcuts[CommandId::ShortcutEleves] = eleves;
    m_shortcuts[CommandId::ShortcutJournal] = journal;
    col->addWidget(eleves);
    col->addWidget(journal);
    col->addStretch();
    auto *logout = makeButton(QStringLiteral("BitBtn6"), QStringLiteral("Déconnexion"), {});
    logout->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto *quit = makeButton(QStringLiteral("BitBtn9"), QStringLiteral("Quitter"), {});
    quit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    col->addWidget(logout);
    col->addWidget(quit);
    // Buttons dispatch through runCommand just like the menu actions, so both share one path.
    connect(eleves, &QPushButton::clicked, this, [this] { runCommand(CommandId::ShortcutEleves); });
    connect(journal, &QPushButton::clicked, this, [this] { runCommand(CommandId::ShortcutJournal); });
    connect(logout, &QPushButton::clicked, this, [this] { runCommand(CommandId::FichierDeconnexion); });
    connect(quit, &QPushButton::clicked, this, [this] { runCommand(CommandId::FichierQuitter); });
}

void TAccueil::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // Relies on each parent menu coming earlier in the catalogue than its children, since menu()
    // only finds menus already created.
    for (const TCommandInfo &c : commandCatalogue()) {
        if (c.isMenu) {
            QMenu *m = c.parent == CommandId::None ? menuBar()->addMenu(c.caption) : menu(c.parent)->addMenu(c.caption);
            m->setObjectName(QString::fromLatin1(c.key));
            m->menuAction()->setObjectName(QString::fromLatin1(c.key) + QStringLiteral("Action"));
            m_menus[c.id] = m;
        } else if (c.parent != CommandId::None) {
            QMenu *parentMenu = menu(c.parent);
            if (c.id == CommandId::FichierDeconnexion)
                parentMenu->addSeparator();
            QAction *a = parentMenu->addAction(c.caption);
            a->setObjectName(QString::fromLatin1(c.key));
            // The id is copied, so each lambda keeps its own command value.
            const CommandId id = c.id;
            connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
            m_actions[c.id] = a;
        }
    }
    // Disables unavailable actions right after they are created.
    refreshAvailability();
}

void TAccueil::refreshAvailability()
{
    // Commands whose screens do not exist yet stay visible but disabled.
    for (auto &[id, a] : m_actions)
        a->setEnabled(commands::isAvailable(id));
    for (auto &[id, b] : m_shortcuts) {
        // Each shortcut is judged by the command runCommand redirects it to: ShortcutEleves by
        // EleveConsulter, any other by AdministrationJournal.
        const CommandId target = id == CommandId::ShortcutEleves ? CommandId::EleveConsulter
                                                                 : CommandId::AdministrationJournal;
        b->setEnabled(commands::isAvailable(target));
    }
}

QAction *TAccueil::action(CommandId id) const
{
    const auto it = m_actions.find(id);
    // Returns null for an id that got no action; applyRecettesVisibility skips such ids.
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu *TAccueil::menu(CommandId id) const
{
    const auto it = m_menus.find(id);
    return it == m_menus.end() ? nullptr : it->second;
}

QPushButton *TAccueil::shortcutButton(CommandId id) const
{
    const auto it = m_shortcuts.find(id);
    return it == m_shortcuts.end() ? nullptr : it->second;
}

QPixmap TAccueil::studentPhoto() const { return m_photo->pixmap(); }

void TAccueil::layoutArea()
{
    const int w = m_area->width();
    const int h = m_area->height();
    m_strip->setGeometry(0, 0, StripWidth, h);
    m_nomLogiciel->setGeometry(StripWidth, 0, qMax(0, w - StripWidth), 48);
    m_label1->adjustSize();
    m_label2->adjustSize();
    // Only y is reset here. x belongs to Timer1, so a resize keeps the banners' scroll position.
    m_label1->move(m_label1->x(), 58);
    m_label2->move(m_label2->x(), 88);
    // Centred right of the strip, and in the height less twice the status bar.
    const QSize ps = m_splash->size();
    const int sx = StripWidth + (w - StripWidth - ps.width()) / 2;
    // Example: a 700-pixel window, a 24-pixel status bar and the 300-pixel splash give (700 - 48 -
    // 300) / 2 = 176. A result below 120 is raised to 120, keeping the splash under the banners at
    // 58 and 88.
    const int sy = (height() - 2 * statusBar()->height() - ps.height()) / 2;
    m_splash->move(sx, qMax(120, sy));
    // Keeps the strip on top, so the scrolling banners pass behind it.
    m_strip->raise();
}

bool TAccueil::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        layoutArea();
    // The event is always forwarded to the base filter, so m_area still receives its resize.
    return QMainWindow::eventFilter(watched, event);
}

void TAccueil::applySession()
{
    // Clears the logout and quit flags, so closing after a new session prompts again.
    m_loggingOut = false;
    m_quitting = false;
    const TSession &s = session();
    QString nomFr, nameEn, deviseFr, deviseEn;
    QByteArray logo;
    // A TAppException stops the reads where it occurs. Values already read are kept and the rest
    // stay empty, so the window still shows a partial identity.
    try {
        nomFr = dataModule().scalarYear(QStringLiteral("SELECT nom_fr FROM configuration")).toString();
        nameEn = TParametre::GetParamValueText(s.Annee, QStringLiteral("VELTOR_SCHOOL_NAME_EN"), {});
        deviseFr = TParametre::GetParamValueText(s.Annee, QStringLiteral("VELTOR_SCHOOL_DEVISE_FR"), {});
        deviseEn = TParametre::GetParamValueText(s.Annee, QStringLiteral("VELTOR_SCHOOL_DEVISE_EN"), {});
        logo = TParametre::GetParamValueBlob(s.Annee, QStringLiteral("VELTOR_LOGO_ETABLISSEMENT"), {});
    } catch (const TAppException &e) {
        qWarning("School identity not read: %s", e.what());
    }
    // With no school name, the base title is shown without the " - " suffix.
    setWindowTitle(nomFr.isEmpty() ? baseApplicationTitle() : baseApplicationTitle() + QStringLiteral(" - ") + nomFr);
    m_label1->setText(nomFr + QStringLiteral(" -- ") + nameEn);
    m_label2->setText(deviseFr + QStringLiteral(" -- ") + deviseEn);
    m_label1->adjustSize();
    m_label2->adjustSize();
    // Label1 starts just off the right edge and scrolls left. Label2 starts hidden behind the
    // strip and scrolls right.
    m_label1->move(width(), m_label1->y());
    m_label2->move(StripWidth - m_label2->width(), m_label2->y());
    QPixmap pm;
    // Falls back to the generated product logo, 10 pixels smaller than the label, when no blob is
    // stored or it cannot be read as an image.
    if (!logo.isEmpty() && pm.loadFromData(logo))
        m_logo->setPixmap(pm.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_logo->setPixmap(productLogo(m_logo->width() - 10));

    m_panels[0]->setText(m_label1->text());
    m_panels[1]->setText(s.Login + QStringLiteral(" ---- Année académique ") + s.Annee);
    // Refreshes the clock, availability, visibility and layout at once, so the new user's rights
    // apply without waiting for a timer or resize.
    Timer2Timer();
    refreshAvailability();
    applyVisibility(sessionCommandVisibility());
    layoutArea();
}

void TAccueil::applyVisibility(const TCommandVisibility &v)
{
    for (auto &[id, a] : m_actions)
        a->setVisible(v.isVisible(id));
    for (auto &[id, m] : m_menus)
        m->menuAction()->setVisible(v.isVisible(id));
    for (auto &[id, b] : m_shortcuts)
        b->setVisible(v.isVisible(id));
}

void TAccueil::applyRecettesVisibility()
{
    const TCommandVisibility v = sessionCommandVisibility();
    // Only these two actions are rechecked, on each show.
    for (CommandId id : {CommandId::RecettesCategories, CommandId::Recettes})
        if (QAction *a = action(id))
            a->setVisible(v.isVisible(id));
}

void TAccueil::runCommand(CommandId id)
{
    // Shortcuts recurse with their target command. Logout and quit are handled here and never
    // reach commands::run.
    switch (id) {
    case CommandId::FichierDeconnexion:
        Deconnexion();
        return;
    case CommandId::FichierQuitter:
        Quitter();
        return;
    case CommandId::ShortcutEleves:
        runCommand(CommandId::EleveConsulter);
        return;
    case CommandId::ShortcutJournal:
        runCommand(CommandId::AdministrationJournal);
        return;
    default:
        break;
    }
    commands::run(id, this);
}

void TAccueil::Deconnexion()
{
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir vous déconnecter?")))
        return;
    // The login is read before clearUser, so the journal names the user who is leaving.
    const QString login = session().Login;
    UpdateJournal(login, QStringLiteral("[") + login + QStringLiteral("] - Tuitionix - Déconnexion"),
                  journal::DomaineAdministration, journal::OperationDeconnexion);
    // Set before hide, so a close arriving during logout is accepted without a prompt; hiding also
    // stops Timer1 and Timer2 through hideEvent. applySession resets this flag.
    m_loggingOut = true;
    hide();
    // The next user starts from a clean session (rights rebuilt at login).
    session().clearUser();
    emit logoutRequested();
}

void TAccueil::journalStop()
{
    const QString login = session().Login;
    UpdateJournal(login, QStringLiteral("[") + login + QStringLiteral("] - Tuitionix - Arrêt de l'application"),
                  journal::DomaineAdministration, journal::OperationArret);
}

void TAccueil::terminate()
{
    // Lets any closeEvent that follows be accepted without asking again.
    m_quitting = true;
    session().Droits.clear();
    // The signal goes out first, then the handler runs, which by default quits the event loop.
    emit quitRequested();
    if (m_quitHandler)
        m_quitHandler();
}

void TAccueil::Quitter()
{
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir fermer VELTOR Tuitionix?")))
        return;
    // The journal entry is written only after confirmation; declining changes nothing.
    journalStop();
    terminate();
}

void TAccueil::closeEvent(QCloseEvent *event)
{
    // During logout or quit, the close is accepted silently and no second confirmation is shown.
    if (m_loggingOut || m_quitting) {
        event->accept();
        return;
    }
    if (!prompts().question(QStringLiteral("Êtes-vous sûr de vouloir fermer VELTOR Tuitionix ?"))) {
        event->ignore();
        return;
    }
    // A confirmed window close journals and terminates exactly as the Quitter command does.
    journalStop();
    event->accept();
    terminate();
}

void TAccueil::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Recettes visibility is rechecked, and the timers restart; Timer3 refits the panels for the
    // current width.
    applyRecettesVisibility();
    m_timer1->start();
    m_timer2->start();
    m_timer3->start();
}

void TAccueil::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    m_timer1->stop();
    // Timer3 is not stopped here because it stops itself after one run.
    m_timer2->stop();
}

void TAccueil::Timer1Timer()
{
    // At the 100 ms interval, each banner moves 150 pixels per second.
    m_label1->move(scrollLabel1Step(m_label1->x(), m_label1->width(), width()), m_label1->y());
    m_label2->move(scrollLabel2Step(m_label2->x(), m_label2->width(), width()), m_label2->y());
}

void TAccueil::Timer2Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[2]->setText(AfficheDate(now.date()));
    m_panels[3]->setText(now.time().toString(fmt::LongTime));
}

void TAccueil::Timer3Timer()
{
    // Stops first, so the widths are applied once per start. qMax clears the negative second width
    // that a window narrower than 485 pixels produces.
    m_timer3->stop();
    const auto w = statusPanelWidths(width());
    for (int i = 0; i < 4; ++i)
        m_panels[i]->setFixedWidth(qMax(0, w[i]));
}
