#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace kolvi {

// The process's one system speech synthesizer. A text is never cut off by the next: one that comes
// while another is spoken follows it; of several, only the newest. Any thread.
class SpeechSynthesis {
public:
    static inline const QString unavailableLine =
        QStringLiteral("⚠️ System voice unavailable: no speech engine (%1) could be loaded");

    // Tells the texts handed over apart.
    using Ticket = quint64;

    struct Followers {
        // Speaking: a text is being spoken or waits its turn, and is not silenced.
        std::function<void(bool speaking)> speakingChanged;
        std::function<void(const QString& line)> consoleLine;
        // The synthesizer took the text up (to speak it, or to drop it); what it told of its
        // speaking since includes that text.
        std::function<void(Ticket text)> taken;
    };

    virtual ~SpeechSynthesis() = default;
    virtual QStringList availableEngines() const = 0;
    // The synthesizer is made from the first preferred engine that loads; once made it speaks every
    // text with something to say (a blank one is dropped).
    virtual Ticket speak(const QString& text, const QStringList& preferredEngines) = 0;
    // Silences the text being spoken and drops the one waiting.
    virtual void stop() = 0;
    // The engine that speaks; empty until the synthesizer is made.
    virtual QString engine() const = 0;
    // Tells context, on its thread and until it goes, what the synthesizer does.
    virtual void follow(QObject* context, Followers followers) = 0;
};

} // namespace kolvi
