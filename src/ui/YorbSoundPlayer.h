#pragma once

#include "ui/SoundClip.h"

#include <QObject>
#include <QString>

namespace kolvi {

// The three interface sounds, loaded once and kept for the whole run. A sound whose file is missing
// or is not audio stays silent; the others are unaffected.
class YorbSoundPlayer : public QObject {
    Q_OBJECT
public:
    // The bundled sounds (":/sounds").
    static YorbSoundPlayer& shared();

    // Sounds read from folder/<name>.mp3.
    YorbSoundPlayer(const QString& folder, Clock& clock, MediaLibrary& library, QObject* parent = nullptr);

    // Press of a key chord: listening begins ("ptt-start").
    SoundClip* pushToTalkActivatePlayer() const { return m_pushToTalkActivatePlayer; }
    // Release: listening ends ("ptt-activate").
    SoundClip* pushToTalkReleasePlayer() const { return m_pushToTalkReleasePlayer; }
    // A task is done; played with every toast.
    SoundClip* taskCompletePlayer() const { return m_taskCompletePlayer; }

private:
    SoundClip* loadPlayer(const QString& name, const QString& fileExtension);

    QString m_folder;
    Clock& m_clock;
    MediaLibrary& m_library;
    SoundClip* m_pushToTalkActivatePlayer = nullptr;
    SoundClip* m_pushToTalkReleasePlayer = nullptr;
    SoundClip* m_taskCompletePlayer = nullptr;
};

} // namespace kolvi
