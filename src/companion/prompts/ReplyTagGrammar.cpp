#include "companion/prompts/ReplyTagGrammar.h"

namespace kolvi {

const QString ReplyTagGrammar::pointPattern =
    QStringLiteral(R"(\[POINT:(?:none|(\d+)\s*,\s*(\d+)(?::([^\]:\s][^\]:]*?))?(?::screen(\d+))?)\]\s*)");
const QString ReplyTagGrammar::trailingPointPattern = ReplyTagGrammar::pointPattern + QStringLiteral("$");
const QString ReplyTagGrammar::boxPattern =
    QStringLiteral(R"(\[BOX:(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)(?::([^\]:]+?))?(?::screen(\d+))?\]\s*)");
const QString ReplyTagGrammar::ovalPattern =
    QStringLiteral(R"(\[OVAL:(\d+)\s*,\s*(\d+)\s*,\s*(\d+)(?::([^\]:]+?))?(?::screen(\d+))?\]\s*)");
const QString ReplyTagGrammar::arrowPattern =
    QStringLiteral(R"(\[ARROW:(\d+)\s*,\s*(\d+)(?:\s*,\s*(\d+)\s*,\s*(\d+))?(?::([^\]:]+?))?(?::screen(\d+))?\]\s*)");
const QString ReplyTagGrammar::pathPattern =
    QStringLiteral(R"(\[PATH:([\d\s,]+)(?::([^\]:]+?))?(?::screen(\d+))?\]\s*)");

// "[PATH:" is among them so that a PATH the pattern rejects (a decimal point, a sign) is not read
// aloud either.
const QStringList ReplyTagGrammar::replyTagPrefixes = {
    QStringLiteral("[POINT:"),       QStringLiteral("[BOX:"),       QStringLiteral("[OVAL:"),
    QStringLiteral("[ARROW:"),       QStringLiteral("[PATH:"),      ReplyTagGrammar::rememberAppPrefix,
    ReplyTagGrammar::rememberPrefix, ReplyTagGrammar::forgetPrefix, ReplyTagGrammar::resumePrefix,
};

// The improved-text markers belong to text-improvement replies; stray ones elsewhere are dropped
// so that the voice never reads them.
const QStringList ReplyTagGrammar::replySectionMarkers = {
    ReplyTagGrammar::spokenOpen,    ReplyTagGrammar::spokenClose,   ReplyTagGrammar::writtenOpen,
    ReplyTagGrammar::writtenClose,  QStringLiteral("[POINT:none]"), ReplyTagGrammar::improvedOpen,
    ReplyTagGrammar::improvedClose,
};

QRegularExpression ReplyTagGrammar::compile(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace kolvi
