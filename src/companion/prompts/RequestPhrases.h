#pragma once

#include "companion/prompts/RequestTraits.h"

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

    // What the phrase tables say about one text. Walkthrough, screens, improvement and visual help
    // match anywhere in the text; a joke or roast is asked for in at most ten words; a greeting or
    // thanks is the whole request, at most three words.
    static RequestTraits traitsOf(const QString& transcript);
};

} // namespace kolvi
