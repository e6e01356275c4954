/*
 * Routes sound requests to an installed TSoundService, or to a real one built on first use. The
 * real service maps each TSound to a relative wav path and resolves it against the working
 * directory, then the executable's directory. It plays a QSoundEffect cached per resolved path.
 */
#include "ui/Sounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace {

QString soundFile(TSound s)
{
    switch (s) {
    case TSound::Succes: return QStringLiteral("son/succes.wav");
    case TSound::Echec: return QStringLiteral("son/echec.wav");
    case TSound::Ouverture: return QStringLiteral("son/ouverture.wav");
    }
    return {};
}

class TRealSoundService : public TSoundService {
public:
    void play(TSound sound) override
    {
        const QString rel = soundFile(sound);
        QString path = QDir::current().absoluteFilePath(rel);
        if (!QFileInfo::exists(path))
            path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(rel);
        // A file found in neither place is skipped silently.
        if (!QFileInfo::exists(path))
            return;
        // The first lookup inserts a null entry through the reference, which is then filled once.
        // Each effect is parented to the application instance, so it is deleted with it.
        QSoundEffect *&effect = m_effects[path];
        if (!effect) {
            effect = new QSoundEffect(QCoreApplication::instance());
            effect->setSource(QUrl::fromLocalFile(path));
        }
        effect->play();
    }

private:
    QHash<QString, QSoundEffect *> m_effects;
};

TRealSoundService *realService()
{
    // A function-local static, built on the first call.
    static TRealSoundService s;
    return &s;
}

TSoundService *g_currentSounds = nullptr;
} // namespace

TSoundService &sounds() { return g_currentSounds ? *g_currentSounds : *realService(); }

// Not owned; nullptr returns to the real service.
void setSoundService(TSoundService *service) { g_currentSounds = service; }

void playSuccessSound() { sounds().play(TSound::Succes); }
void playFailureSound() { sounds().play(TSound::Echec); }
void playOpeningSound() { sounds().play(TSound::Ouverture); }
