#pragma once
#include <QList>

enum class TSound { Succes, Echec, Ouverture };

// Sounds go through one service so tests can check which one was played.
class TSoundService {
public:
    virtual ~TSoundService() = default;
    virtual void play(TSound sound) = 0;
};

TSoundService &sounds();
// Installs a service (not owned); nullptr restores the real one.
void setSoundService(TSoundService *service);

// Records what was played instead of playing it.
class TRecordingSoundService : public TSoundService {
public:
    QList<TSound> played;
    void play(TSound sound) override { played.append(sound); }
};

// Plays son/succes.wav, son/echec.wav or son/ouverture.wav without waiting,
// only when the file exists (working directory first, then beside the
// executable).
void playSuccessSound();
void playFailureSound();
void playOpeningSound();
