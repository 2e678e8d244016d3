#pragma once

#include "companion/turn/SpokenPresentations.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace kolvi {

class VoiceState;
class YorbCapabilitiesShowcaseController;
class YorbKeyboardHintController;

// The two scripted presentations the companion plays instead of a model turn: the keyboard
// walkthrough, which names the key chords while the shortcut hint lights their keys, and the
// capabilities introduction, which presents the eight capability cards in turn on the panel's
// capabilities page. Each line is spoken by the speech service, or by the system voice when that
// fails. A presentation runs as the companion's current response task, so whatever ends a turn
// ends it too; starting either one ends the one before. Main thread only.
class SpokenWalkthroughs : public QObject, public SpokenPresentations {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds closingPause{2};
    // The system voice's pace assumed for waiting, and the least wait for a line.
    static constexpr double systemVoiceWordsPerSecond = 2.6;
    static constexpr double shortestLineSeconds = 1.5;

    static inline const QString keysOpeningLine = QStringLiteral("Here are the keys I use.");
    static inline const QString keysClosingLine = QStringLiteral("That's really all there is to it.");
    static inline const QString capabilitiesOpeningLine = QStringLiteral("Here's what I can do.");
    static inline const QString capabilitiesClosingLine =
        QStringLiteral("Just hold control and alt, and ask me anything.");

    struct Collaborators {
        Clock& clock;
        // Ends the turn or presentation in progress (its watchdog included), releases the agent's
        // task, silences the speech still playing, and gives the token of the new current task.
        std::function<CancelTokenPtr()> takeOverResponseTask;
        // The presentation of this token has ended on its own; it is no longer the current task.
        std::function<void(const CancelTokenPtr&)> finishResponseTask;
        // Fetches and starts the speech of a line; success once it plays.
        std::function<QCoro::Task<Result<>>(const QString& text, CancelTokenPtr cancel)> speak;
        // Returns once the speech started by speak has been played, or cancel fired.
        std::function<QCoro::Task<>(CancelTokenPtr cancel)> waitForSpeechToFinish;
        // Speaks through the system voice and returns at once; the voice state becomes responding.
        std::function<void(const QString& text)> speakWithSystemVoice;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        YorbKeyboardHintController& keyboardHint;
        YorbCapabilitiesShowcaseController& capabilitiesShowcase;
    };

    explicit SpokenWalkthroughs(Collaborators collaborators, QObject* parent = nullptr);

    // Hides the panel so the shortcut hint is not covered, then walks through the chords.
    void startKeyboardShortcutWalkthrough() override;
    // Opens the panel on its capabilities page, then presents the cards.
    void startCapabilitiesIntro() override;

    // Speaks one line and returns once it has been spoken: the speech service's playback, or the
    // system voice's estimated time. Never fails; a cancelled line stays unspoken.
    QCoro::Task<> speakScriptedLine(QString text, CancelTokenPtr cancel);
    // How long the system voice is taken to need for text.
    static std::chrono::milliseconds systemVoiceEstimate(const QString& text);

private:
    QCoro::Task<> runKeyboardShortcutIntro(CancelTokenPtr cancel);
    QCoro::Task<> runCapabilitiesIntro(CancelTokenPtr cancel);
    QCoro::Task<> pause(std::chrono::milliseconds delay, CancelTokenPtr cancel);

    Collaborators m_collaborators;
};

} // namespace kolvi
