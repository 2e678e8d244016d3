/*
 * Loads the interface sounds from a folder at construction and keeps each as a clip, or as null
 * when its file could not be read.
 */
#include "ui/YorbSoundPlayer.h"

#include "platform/Console.h"

#include <QFile>

namespace kolvi {

YorbSoundPlayer& YorbSoundPlayer::shared()
{
    static YorbSoundPlayer* player =
        new YorbSoundPlayer(QStringLiteral(":/sounds"), Clock::system(), MediaLibrary::shared());
    return *player;
}

YorbSoundPlayer::YorbSoundPlayer(const QString& folder, Clock& clock, MediaLibrary& library, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
    , m_clock(clock)
    , m_library(library)
{
    // The file names do not follow the member names: "ptt-activate" is the release sound.
    m_pushToTalkActivatePlayer = loadPlayer(QStringLiteral("ptt-start"), QStringLiteral("mp3"));
    m_pushToTalkReleasePlayer = loadPlayer(QStringLiteral("ptt-activate"), QStringLiteral("mp3"));
    m_taskCompletePlayer = loadPlayer(QStringLiteral("task-complete"), QStringLiteral("mp3"));
}

SoundClip* YorbSoundPlayer::loadPlayer(const QString& name, const QString& fileExtension)
{
    const QString fileName = name + QLatin1Char('.') + fileExtension;
    QFile file(m_folder + QLatin1Char('/') + fileName);
    if (!file.exists()) {
        Console::print(QStringLiteral("⚠️ YorbSoundPlayer: missing sound resource ") + fileName);
        return nullptr;
    }
    // Null without a console message, unlike a missing file. Callers have to check the pointer
    // before playing, as the toast presenter does.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The player is passed as parent to the clip, which gets the whole file's bytes.
    return new SoundClip(file.readAll(), m_clock, m_library, this);
}

} // namespace kolvi
