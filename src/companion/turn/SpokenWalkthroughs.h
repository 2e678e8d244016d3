#pragma once

#include "companion/services/PanelControl.h"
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

class SpeechOutput;
class TurnControl;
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
        // A presentation takes the current response task over, and gives it back when it ends on
        // its own; a line the speech service can't speak goes to the system voice.
        TurnControl& turn;
        // Fetches and starts the speech of a line; success once it plays.
        std::function<QCoro::Task<Result<>>(const QString& text, CancelTokenPtr cancel)> speak;
        // Waits for the speech started by speak to be played.
        SpeechOutput& speechOutput;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        PanelControl& panel;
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
