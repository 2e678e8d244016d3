#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kolvi {

// The bracket tags the model writes into its replies. Tag names are upper case and matched
// case-sensitively; every drawing-tag match takes the white space after its closing bracket with
// it, never the white space before.
class ReplyTagGrammar {
public:
    // Groups: x, y, label, screen. "[POINT:none]" matches without coordinates.
    static const QString pointPattern;
    // The same, only when nothing but white space follows the tag.
    static const QString trailingPointPattern;
    // Groups: x, y, width, height, label, screen.
    static const QString boxPattern;
    // Groups: centre x, centre y, radius, label, screen.
    static const QString ovalPattern;
    // Groups: x1, y1, optional x2 and y2, label, screen.
    static const QString arrowPattern;
    // Groups: point list, label, screen.
    static const QString pathPattern;

    static inline const QString rememberAppPrefix = QStringLiteral("[REMEMBER-APP:");
    static inline const QString rememberPrefix = QStringLiteral("[REMEMBER:");
    static inline const QString forgetPrefix = QStringLiteral("[FORGET:");
    static inline const QString resumePrefix = QStringLiteral("[RESUME:");
    static inline const QString missionPrefix = QStringLiteral("[MISSION:");
    static inline const QString missionContinueTag = QStringLiteral("[MISSION-CONTINUE]");
    static inline const QString spokenOpen = QStringLiteral("[SPOKEN]");
    static inline const QString spokenClose = QStringLiteral("[/SPOKEN]");
    static inline const QString writtenOpen = QStringLiteral("[WRITTEN]");
    static inline const QString writtenClose = QStringLiteral("[/WRITTEN]");
    static inline const QString improvedOpen = QStringLiteral("[IMPROVED]");
    static inline const QString improvedClose = QStringLiteral("[/IMPROVED]");

    // Openings of tags whose leftovers, up to the next "]", never reach the voice.
    static const QStringList replyTagPrefixes;
    // Markers deleted from the spoken text wherever they stand.
    static const QStringList replySectionMarkers;

    // Digits and white space are Unicode's, as the model may write them.
    static QRegularExpression compile(const QString& pattern);
};

} // namespace kolvi
