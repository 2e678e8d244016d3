#pragma once

#include "companion/prompts/PointingParseResult.h"
#include "companion/prompts/RawAnnotationTag.h"
#include "companion/prompts/RawPointingTag.h"

#include <QList>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

namespace kolvi {

// Reads the tags of a finished reply. Pure functions of their text: a tag that does not parse
// yields nothing and, where a pattern matched it, its text is removed all the same.
class ReplyTagParser {
public:
    struct PointingTags {
        QString text;
        QList<RawPointingTag> tags;
    };
    struct AnnotationTags {
        QString text;
        QList<RawAnnotationTag> tags;
    };
    struct RemovedMatches {
        QString text;
        // Their ranges are measured in the text handed in.
        QList<QRegularExpressionMatch> matches;
    };
    struct ImprovedText {
        QString improvedText;
        QString spokenText;
    };

    static inline const QString improvedTextFallbackLine =
        QStringLiteral("Here's your improved version — I've copied it to your clipboard.");

    // The text loses every POINT tag and is trimmed; with no tag it comes back byte for byte.
    static PointingTags parsePointingTags(const QString& text);
    // Every match left out; not trimmed. No match: the text unchanged.
    static RemovedMatches removeTagMatches(const QString& pattern, const QString& text);
    // Boxes first, then ovals, arrows and paths, each kind in text order; the text trimmed.
    static AnnotationTags parseAnnotationTags(const QString& text);
    // The trimmed, non-empty values of every tag with this opening, up to each one's next "]".
    static QStringList extractTagValues(const QString& prefix, const QString& text);
    // What the voice reads: the [SPOKEN] section if any, without missions, written sections,
    // leftover tags or markers.
    static QString splitSpokenAndWritten(const QString& text);
    // The improved text and the line to speak of a text-improvement reply.
    static ImprovedText parseImprovedText(const QString& reply);
    // Takes one POINT tag off the end of a reply.
    static PointingParseResult parseTrailingPointTag(const QString& reply);
};

} // namespace kolvi
