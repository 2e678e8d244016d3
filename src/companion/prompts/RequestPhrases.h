#pragma once

#include <QString>
#include <QStringList>

namespace kolvi {

// What kind of request a transcript is, read from fixed phrase tables (English with some
// Swedish). Pure functions; an empty transcript answers false everywhere.
class RequestPhrases {
public:
    static const QStringList walkthroughPhrases;
    static const QStringList otherScreenPhrases;
    static const QStringList improvementPhrases;
    static const QStringList visualHelpPhrases;
    static const QStringList jokePhrases;
    static const QStringList roastPhrases;
    static const QStringList greetingOrThanksPhrases;

    static bool wantsGuidedWalkthrough(const QString& transcript);
    static bool mentionsOtherScreens(const QString& transcript);
    static bool isTextImprovementRequest(const QString& transcript);
    static bool isVisualHelpRequest(const QString& transcript);
    // At most ten words.
    static bool isJokeRequest(const QString& transcript);
    static bool isRoastRequest(const QString& transcript);
    // The whole request, at most three words, is one greeting or thanks.
    static bool isGreetingOrThanks(const QString& transcript);
};

} // namespace kolvi
