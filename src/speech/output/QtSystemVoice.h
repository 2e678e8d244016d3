#pragma once

#include "platform/Console.h"
#include "platform/media/MediaLibrary.h"
#include "speech/output/SystemVoice.h"

#include <QSet>
#include <QStringList>

namespace kolvi {

// The system voice through Qt's speech synthesis: speech-dispatcher where it runs, else flite.
// Every system voice of the process speaks through the media library's one synthesizer: a text
// that comes while another is spoken follows it, and a voice let go while it speaks stops its text
// and takes nothing down. A desktop without an engine, or without a US-English voice, says so on the
// console and, for a missing engine, stays silent; a failure while speaking is not reported (a text
// the engine fails is said again).
class QtSystemVoice : public SystemVoice {
    Q_OBJECT
public:
    static inline const QStringList standardEngines{QStringLiteral("speechd"), QStringLiteral("flite")};

    QtSystemVoice(Console::Sink console, MediaLibrary& library, QStringList preferredEngines = standardEngines);
    ~QtSystemVoice() override;

    void speak(const QString& text) override;
    void stop() override;
    bool isSpeaking() const override { return m_isSpeaking; }
    // The engine that speaks; empty before the first text is taken up or without one.
    QString engine() const;

private:
    bool isAnyEngineInstalled(SpeechSynthesis& synthesis) const;
    void followSynthesizer(SpeechSynthesis& synthesis);
    void updateSpeaking();

    Console::Sink m_console;
    QStringList m_preferredEngines;
    MediaLibrary& m_library;
    // Once a text was given to it.
    SpeechSynthesis* m_synthesis = nullptr;
    // Texts handed to the synthesizer that it has not taken up yet: they are as good as spoken.
    QSet<SpeechSynthesis::Ticket> m_handedOver;
    // What the synthesizer told last; what it tells of texts before a stop is not listened to.
    bool m_isSynthesizerSpeaking = false;
    bool m_isListening = true;
    bool m_isSpeaking = false;
};

} // namespace kolvi
