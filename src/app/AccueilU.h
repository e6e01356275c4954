#pragma once
#include "app/Commands.h"

#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TCommandVisibility;

// "Lundi le, 3 Mars 2025".
QString AfficheDate(const QDate &date);
// Widths of the four status panels for a window width (Timer3).
std::array<int, 4> statusPanelWidths(int windowWidth);
// One step of the banner lines (Timer1): the first moves left and wraps to
// the right edge, the second moves right and wraps behind the left strip.
int scrollLabel1Step(int left, int width, int windowWidth);
int scrollLabel2Step(int left, int width, int windowWidth);

// Pictures drawn at run time.
QPixmap decorativePicture(const QSize &size);
QPixmap defaultStudentPhoto(const QSize &size);

// One owner-drawn panel of the status bar: an optional icon, then centred text.
class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    TStatusPanel(const QString &iconFile, int width, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    bool hasIcon() const { return !m_icon.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_icon;
    QString m_text;
};

// The application's frame after login.
class TAccueil : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int StripWidth = 130;

    explicit TAccueil(QWidget *parent = nullptr);
    ~TAccueil() override;

    // After each login: school identity, banner lines, caption, status bar,
    // visibility of every command and of the shortcut buttons.
    void applySession();
    void applyVisibility(const TCommandVisibility &v);
    // Enables exactly the commands that have a screen (commands::isAvailable).
    void refreshAvailability();

    // Runs a command as its menu entry or button would.
    void runCommand(CommandId id);
    void Deconnexion();
    void Quitter();

    QAction *action(CommandId id) const;
    QMenu *menu(CommandId id) const;
    QPushButton *shortcutButton(CommandId id) const;
    TStatusPanel *statusPanel(int index) const { return m_panels.at(index); }
    QPixmap studentPhoto() const;

    // Folder of the window's pictures (the executable's "images" folder).
    static QString imagesDirectory();
    static void setImagesDirectory(const QString &dir);

    // What ends the application (QApplication::quit by default).
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

    // Timer steps, public so they can be driven without waiting.
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

signals:
    // After the logout journal entry; the window is hidden and the session's
    // user forgotten. The login dialog should be shown again.
    void logoutRequested();
    // After the stop journal entry, just before the quit handler runs.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildArea();
    void layoutArea();
    void applyRecettesVisibility();
    void journalStop();
    void terminate();
    QPushButton *makeButton(const QString &objectName, const QString &caption, const QString &imageFile);

    std::map<CommandId, QAction *> m_actions;
    std::map<CommandId, QMenu *> m_menus;
    std::map<CommandId, QPushButton *> m_shortcuts;
    std::array<TStatusPanel *, 4> m_panels{};
    QWidget *m_area = nullptr;
    QWidget *m_strip = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_nomLogiciel = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_splash = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_logoModule = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_timer2 = nullptr;
    QTimer *m_timer3 = nullptr;
    bool m_loggingOut = false;
    bool m_quitting = false;
    std::function<void()> m_quitHandler;
};
