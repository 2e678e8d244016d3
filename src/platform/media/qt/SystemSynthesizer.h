#pragma once

#include "platform/media/SpeechSynthesis.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextToSpeech>

#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace kolvi {

// The process's one system speech synthesizer: Qt's speech synthesis on a thread of its own, made
// on the first text and never destroyed. Qt 6.4's flite plugin crashes when two of its synthesizers
// synthesize at once (they share flite's voices) and when one is destroyed while it synthesizes,
// so every system voice of the process speaks through this one. A text is never cut off by the
// next: one that comes while another is spoken follows it; of several, only the newest. When the
// application goes, the text being spoken is stopped and the thread ends once the plugin has
// carried that out: a plugin still sounding while the sound back end is torn down at exit
// deadlocks the process.
class SystemSynthesizer : public QObject, public SpeechSynthesis {
    Q_OBJECT
public:
    // Qt's scale runs from -1 to 1 around the engine's normal pace; a touch above normal.
    static constexpr double speakingRate = 0.04;
    static constexpr double pitch = 0.0;
    static inline const QLocale voiceLocale{QLocale::English, QLocale::UnitedStates};

    // Made on the first call; needs the application object.
    static SystemSynthesizer& instance();

    QStringList availableEngines() const override;
    // Carried out in order on the synthesizer's thread.
    void speak(const QString& text, const QStringList& preferredEngines) override;
    void stop() override;
    QString engine() const override;
    void follow(QObject* context, std::function<void(bool speaking)> speakingChanged,
                std::function<void(const QString& line)> consoleLine) override;

signals:
    // Both emitted on the synthesizer's thread.
    void speakingChanged(bool speaking);
    void consoleLine(const QString& line);

private:
    SystemSynthesizer();
    // The application is going: stops what is spoken and waits until the plugin is silent.
    static void end();

    // The synthesizer's thread only.
    void makeSynthesizer(const QStringList& preferredEngines);
    void chooseVoice(QTextToSpeech& synthesizer);
    void sayWaitingText();
    void handleStateChange();
    bool isQuiet() const;

    QThread* m_thread;
    std::unique_ptr<QTextToSpeech> m_synthesizer;
    // Said, and the synthesizer has not yet told its state since.
    bool m_isSayPending = false;
    // Stopped: the text in hand plays out unheard.
    bool m_isMuted = false;
    bool m_isEnding = false;
    std::optional<QString> m_waitingText;
    mutable std::mutex m_engineMutex;
    QString m_engine;
};

} // namespace kolvi
