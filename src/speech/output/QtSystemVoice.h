#pragma once

#include "platform/Console.h"
#include "speech/output/SystemVoice.h"

#include <QLocale>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QTextToSpeech;

namespace kolvi {

// The system voice through Qt's speech synthesis: speech-dispatcher where it runs, else flite.
// One synthesizer, made on first use, speaks every text (releasing a synthesizer while flite still
// speaks crashes Qt 6.4's plugin, so one that has spoken outlives the voice). A text is never cut
// off: flite's audio output is torn down under the sound server's callbacks when it is, which now
// and then crashes the program. A text that comes while another is spoken follows it; of several,
// only the newest. A desktop without an engine, or
// without a US-English voice, says so on the console and, for a missing engine, stays silent; a
// failure while speaking is not reported (flite reports one at the end of every text).
class QtSystemVoice : public QObject, public SystemVoice {
    Q_OBJECT
    Q_PROPERTY(bool speaking READ isSpeaking NOTIFY speakingChanged)
public:
    // Qt's scale runs from -1 to 1 around the engine's normal pace; a touch above normal.
    static constexpr double speakingRate = 0.04;
    static constexpr double pitch = 0.0;
    static inline const QLocale voiceLocale{QLocale::English, QLocale::UnitedStates};

    explicit QtSystemVoice(Console::Sink console = &Console::print,
                           QStringList preferredEngines = {QStringLiteral("speechd"), QStringLiteral("flite")});
    ~QtSystemVoice() override;

    void speak(const QString& text) override;
    void stop() override;
    // The engine that speaks; empty before the first text or without one.
    QString engine() const;
    bool isSpeaking() const;

signals:
    void speakingChanged();

private:
    // The first preferred engine that loads and is not in error; none when no engine does.
    std::unique_ptr<QTextToSpeech> makeSynthesizer() const;
    void chooseVoice(QTextToSpeech& synthesizer) const;
    void sayWaitingText();

    Console::Sink m_console;
    QStringList m_preferredEngines;
    std::unique_ptr<QTextToSpeech> m_synthesizer;
    // Said, and the synthesizer has not yet told its state since.
    bool m_isSayPending = false;
    std::optional<QString> m_waitingText;
};

} // namespace kolvi
