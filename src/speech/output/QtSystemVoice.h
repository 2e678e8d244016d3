#pragma once

#include "platform/Console.h"
#include "platform/media/MediaLibrary.h"
#include "speech/output/SystemVoice.h"

#include <QObject>
#include <QStringList>

namespace kolvi {

// The system voice through Qt's speech synthesis: speech-dispatcher where it runs, else flite.
// Every system voice of the process speaks through the media library's one synthesizer: a text
// that comes while another is spoken follows it, and a voice let go while it speaks stops its text
// and takes nothing down. A desktop without an engine, or without a US-English voice, says so on the
// console and, for a missing engine, stays silent; a failure while speaking is not reported
// (flite reports one at the end of every text).
class QtSystemVoice : public QObject, public SystemVoice {
    Q_OBJECT
    Q_PROPERTY(bool speaking READ isSpeaking NOTIFY speakingChanged)
public:
    static inline const QStringList standardEngines{QStringLiteral("speechd"), QStringLiteral("flite")};

    QtSystemVoice(Console::Sink console, MediaLibrary& library, QStringList preferredEngines = standardEngines);
    ~QtSystemVoice() override;

    void speak(const QString& text) override;
    void stop() override;
    // The engine that speaks; empty before the first text is taken up or without one.
    QString engine() const;
    bool isSpeaking() const { return m_isSpeaking; }

signals:
    void speakingChanged();

private:
    bool isAnyEngineInstalled(SpeechSynthesis& synthesis) const;
    void followSynthesizer(SpeechSynthesis& synthesis);

    Console::Sink m_console;
    QStringList m_preferredEngines;
    MediaLibrary& m_library;
    // Once a text was given to it.
    SpeechSynthesis* m_synthesis = nullptr;
    bool m_isSpeaking = false;
};

} // namespace kolvi
