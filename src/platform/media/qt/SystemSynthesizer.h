#pragma once

#include "platform/media/SpeechSynthesis.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextToSpeech>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QThread;
class QTimer;

namespace kolvi {

// The process's one system speech synthesizer: Qt's speech synthesis on a thread of its own, made
// on the first text and never destroyed. Qt 6.4's flite plugin crashes when two of its synthesizers
// synthesize at once (they share flite's voices) and when one is destroyed while it synthesizes,
// so every system voice of the process speaks through this one. A text is never cut off by the
// next: one that comes while another is spoken follows it; of several, only the newest. When the
// application goes, the text being spoken is stopped and the thread ends once the plugin has
// carried that out: a plugin still sounding while the sound back end is torn down at exit
// deadlocks the process.
// The flite plugin fails one text in four or five, always the same ones at a given pace: when the
// synthesized sound ends exactly at the end of one of its chunks, it writes an empty last chunk to
// the sound output, takes the nothing written for a failure and stops the output with the whole text
// in it. A text it fails is said again at another pace, whose sound mostly ends elsewhere, once the
// plugin has left its error state; a plugin that stays there is given the text all the same after a
// while, so a text it fails every time is given up (said on the console) within a bounded time.
class SystemSynthesizer : public QObject, public SpeechSynthesis {
    Q_OBJECT
public:
    // Qt's scale runs from -1 to 1 around the engine's normal pace; a touch above normal.
    static constexpr double speakingRate = 0.04;
    static constexpr double pitch = 0.0;
    static inline const QLocale voiceLocale{QLocale::English, QLocale::UnitedStates};
    // The paces a failed text is tried again at, in turn: near the usual one, and far enough from it
    // and from each other to change where the sound ends (of 70 texts, the first saved all but two
    // of the 21 the usual pace failed, the second one of those).
    static constexpr std::array<double, 3> retryRates{0.1, -0.06, 0.16};
    // How long a failed text waits for the plugin to leave its error state before it is said again
    // all the same, and how long a text said while the plugin is in that state waits for an answer
    // before it counts as failed.
    static constexpr std::chrono::milliseconds errorWait{1000};
    static inline const QString failedLine =
        QStringLiteral("⚠️ System voice: a text of %1 characters was not said: the %2 engine failed it %3 times");

    // Made on the first call; needs the application object.
    static SystemSynthesizer& instance();

    QStringList availableEngines() const override;
    // Carried out in order on the synthesizer's thread.
    Ticket speak(const QString& text, const QStringList& preferredEngines) override;
    void stop() override;
    QString engine() const override;
    void follow(QObject* context, Followers followers) override;

signals:
    // All emitted on the synthesizer's thread.
    void speakingChanged(bool speaking);
    void consoleLine(const QString& line);
    void taken(quint64 text);

private:
    SystemSynthesizer();
    // The application is going: stops what is spoken and waits until the plugin is silent.
    static void end();

    // The synthesizer's thread only.
    void take(const QString& text, const QStringList& preferredEngines);
    void makeSynthesizer(const QStringList& preferredEngines);
    void chooseVoice(QTextToSpeech& synthesizer);
    void sayWaitingText();
    void handleStateChange();
    // Keeps the text that failed for another try, if one is left; says on the console that it is
    // given up otherwise.
    void noteFailure();
    // The plugin stayed in its error state for errorWait.
    void endErrorWait();
    // Tells the followers what changed, and ends the thread once an ending stop is carried out.
    void settle();
    bool isQuiet() const;
    // Tells the followers when speaking starts or ends.
    void reportSpeaking();

    QThread* m_thread;
    // Runs while something waits to be said and the plugin is in its error state.
    QTimer* m_errorWait;
    std::unique_ptr<QTextToSpeech> m_synthesizer;
    // Said, and the synthesizer has not yet told its state since.
    bool m_isSayPending = false;
    // Stopped: the text in hand plays out unheard.
    bool m_isMuted = false;
    bool m_isEnding = false;
    std::optional<QString> m_waitingText;
    // The text said last, and how many times it was tried again.
    QString m_textInHand;
    std::size_t m_retries = 0;
    // The text in hand failed and is said again once the plugin is ready.
    bool m_isRetryDue = false;
    bool m_isSpeakingReported = false;
    std::atomic<Ticket> m_lastTicket{0};
    mutable std::mutex m_engineMutex;
    QString m_engine;
};

} // namespace kolvi
