#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kolvi {

// The spoken commands the companion answers on the device, without the language model: the key
// walkthrough, the capabilities introduction, stopping and starting a meeting, and accepting the
// offer to transcribe one. Each test reads the raw request text through fixed phrase tables with a
// word limit; a text over the limit is no command, whatever it contains. Pure functions.
class VoiceCommands {
public:
    enum class Command { keysWalkthrough, capabilitiesIntro, stopMeeting, startMeeting };

    // The command a plain request is, tested in a fixed order: the keys, the capabilities, a stop
    // while a meeting runs, then (no start while one runs) a start or, right after the companion
    // offered to transcribe, a short yes. None: the request is a turn. takeMeetingOffer answers
    // whether the offer was made and ends it; it is asked exactly when the first three fail.
    static std::optional<Command> recognise(const QString& transcript, bool isTranscribingMeeting,
                                            const std::function<bool()>& takeMeetingOffer);

    static const QStringList keysPhrases;
    static const QStringList capabilitiesPhrases;
    static const QStringList abilityOpeners;
    static const QStringList meetingStopPhrases;
    static const QStringList meetingStartPhrases;
    static const QStringList acceptPhrases;

    static bool isKeysQuestion(const QString& transcript);
    static bool isCapabilitiesQuestion(const QString& transcript);
    // A question about what the companion can do ("can you …"); takes text normalised already.
    static bool isAbilityQuestion(const QString& normalizedText);
    static bool isStopMeetingCommand(const QString& transcript);
    static bool isStartMeetingCommand(const QString& transcript);
    // The whole short answer is a yes: it equals an accept phrase or begins with one and a blank.
    static bool isAcceptingMeetingOffer(const QString& transcript);
};

} // namespace kolvi
