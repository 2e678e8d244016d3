/*
 * Takes the bracket tags out of a model reply and returns their values, the remaining text, or
 * both. Drawing and pointing tags are matched with the grammar's regular expressions, and shared
 * readers turn the captured groups into numbers, labels and screens. Memory, mission and section
 * markers are found by plain text search instead. Matching and reading are separate steps, so a
 * drawing tag whose numbers do not read is still cut from the text but yields no entry. No results
 * are kept between calls; each function works only on the text it is given.
 */
#include "companion/prompts/ReplyTagParser.h"

#include "companion/prompts/ReplyTagGrammar.h"

#include <algorithm>
#include <functional>

namespace kolvi {

namespace {

using G = ReplyTagGrammar;

bool isAsciiDigits(const QString& text)
{
    // The empty check is needed because all_of is true for an empty range.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Other digits match the patterns but do not read as numbers, which drops the tag.
std::optional<double> readNumber(const QString& text)
{
    if (!isAsciiDigits(text))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A run of digits too large for a double clears ok, so such a number counts as unreadable.
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> readNumber(const QRegularExpressionMatch& match, int group)
{
    // A group that took no part in the match reads as nothing. That is how "[POINT:none]" and the
    // missing second point of a short ARROW arrive here.
    return match.hasCaptured(group) ? readNumber(match.captured(group)) : std::nullopt;
}

std::optional<QPointF> readPoint(const QRegularExpressionMatch& match, int xGroup, int yGroup)
{
    const auto x = readNumber(match, xGroup);
    const auto y = readNumber(match, yGroup);
    return x && y ? std::optional(QPointF(*x, *y)) : std::nullopt;
}

// Digits that do not fit a 64-bit integer leave the tag without a screen.
std::optional<qint64> readScreenNumber(const QString& digits)
{
    if (!isAsciiDigits(digits))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// Spaces and tabs only; a line break at either end stays.
QString trimmedBlanks(const QString& text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

struct LabelAndScreen {
    std::optional<QString> label;
    std::optional<qint64> screenNumber;
};

// A label that is exactly a screen suffix ("[POINT:10,20:screen2]") is the suffix: the model was
// told to append ":screenN" to any tag, label or not.
LabelAndScreen readLabelAndScreen(const QRegularExpressionMatch& match, int labelGroup, int screenGroup)
{
    if (match.hasCaptured(screenGroup))
        return {match.hasCaptured(labelGroup) ? std::optional(trimmedBlanks(match.captured(labelGroup))) : std::nullopt,
                readScreenNumber(match.captured(screenGroup))};
    if (!match.hasCaptured(labelGroup))
        return {};
    const QString label = match.captured(labelGroup);
    // The patterns try the optional label before the optional screen, so a lone ":screen2" is
    // captured as the label "screen2" and has to be recognised here. The anchors keep a label such
    // as "screen2 button" a label.
    const QRegularExpressionMatch suffix = G::compile(QStringLiteral(R"(\Ascreen(\d+)\z)")).match(label);
    if (suffix.hasMatch())
        return {std::nullopt, readScreenNumber(suffix.captured(1))};
    return {trimmedBlanks(label), std::nullopt};
}

RawAnnotationTag annotation(RawAnnotationTag::Kind kind, const QRegularExpressionMatch& match, int labelGroup)
{
    // Relies on each drawing pattern placing its screen group directly after its label group: 5
    // and 6 for BOX and ARROW, 4 and 5 for OVAL, 2 and 3 for PATH. A new group between them would
    // break this.
    const LabelAndScreen labelAndScreen = readLabelAndScreen(match, labelGroup, labelGroup + 1);
    return {std::move(kind), labelAndScreen.label, labelAndScreen.screenNumber};
}

std::optional<RawAnnotationTag> readBox(const QRegularExpressionMatch& match)
{
    const auto x = readNumber(match, 1);
    const auto y = readNumber(match, 2);
    const auto width = readNumber(match, 3);
    const auto height = readNumber(match, 4);
    // One unreadable number drops the whole box. Zero sizes pass; negative ones cannot occur,
    // since only digits are read.
    if (!x || !y || !width || !height)
        return std::nullopt;
    return annotation(RawAnnotationTag::Box{*x, *y, *width, *height}, match, 5);
}

std::optional<RawAnnotationTag> readOval(const QRegularExpressionMatch& match)
{
    const auto centerX = readNumber(match, 1);
    const auto centerY = readNumber(match, 2);
    const auto radius = readNumber(match, 3);
    if (!centerX || !centerY || !radius)
        return std::nullopt;
    return annotation(RawAnnotationTag::Oval{*centerX, *centerY, *radius}, match, 4);
}

// A second point that does not read leaves an arrow that only ends at the first.
std::optional<RawAnnotationTag> readArrow(const QRegularExpressionMatch& match)
{
    const auto first = readPoint(match, 1, 2);
    if (!first)
        return std::nullopt;
    const auto second = readPoint(match, 3, 4);
    // "[ARROW:10,20,30,40]" runs from 10,20 to 30,40, while "[ARROW:10,20]" has no start and its
    // head at 10,20.
    const RawAnnotationTag::Arrow arrow =
        second ? RawAnnotationTag::Arrow{first, *second} : RawAnnotationTag::Arrow{std::nullopt, *first};
    return annotation(arrow, match, 5);
}

QList<QPointF> readPathPoints(const QString& list)
{
    QList<QPointF> points;
    static const QRegularExpression separators(QStringLiteral("[ \n\t]"));
    // Blanks separate the points and a comma joins the two halves of one, so "10,20 30,40" gives
    // two points. A token that is not exactly two numbers is skipped without rejecting the rest of
    // the path.
    for (const QString& token : list.split(separators, Qt::SkipEmptyParts)) {
        const QStringList pieces = token.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            continue;
        const auto x = readNumber(pieces.at(0));
        const auto y = readNumber(pieces.at(1));
        if (x && y)
            points.append(QPointF(*x, *y));
    }
    return points;
}

std::optional<RawAnnotationTag> readPath(const QRegularExpressionMatch& match)
{
    if (!match.hasCaptured(1))
        return std::nullopt;
    QList<QPointF> points = readPathPoints(match.captured(1));
    // Counts the points that were read, not the tokens written, so skipped tokens can leave too
    // few for a stroke.
    if (points.size() < 2)
        return std::nullopt;
    return annotation(RawAnnotationTag::Path{std::move(points)}, match, 2);
}

// Copies the stretches between the matches. The matches must come from this very text, in
// ascending order and without overlap, as globalMatch delivers them.
QString withoutMatches(const QString& text, const QList<QRegularExpressionMatch>& matches)
{
    QString remaining;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : matches) {
        remaining += QStringView(text).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
    }
    remaining += QStringView(text).mid(from);
    return remaining;
}

// Removes, one after another, each run from the opening text through the next "]" (or to the end).
void removeTagRuns(QString& text, const QString& opening)
{
    // Searching again from the start also catches an opening that a removal has just joined
    // together. Each round removes at least the opening, so the loop ends as long as the opening
    // is not empty.
    for (qsizetype start = text.indexOf(opening); start >= 0; start = text.indexOf(opening)) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), start);
        text.remove(start, close >= 0 ? close + 1 - start : text.size() - start);
    }
}

void removeWrittenSections(QString& text)
{
    for (qsizetype open = text.indexOf(G::writtenOpen); open >= 0; open = text.indexOf(G::writtenOpen)) {
        const qsizetype close = text.indexOf(G::writtenClose);
        if (close >= open)
            text.remove(open, close + G::writtenClose.size() - open);
        else
            text.truncate(open);
    }
}

// The text between an opening marker (any case) and the first closing marker after it.
std::optional<QString> section(const QString& reply, const QString& opening, const QString& closing)
{
    const qsizetype open = reply.indexOf(opening, 0, Qt::CaseInsensitive);
    if (open < 0)
        return std::nullopt;
    const qsizetype from = open + opening.size();
    const qsizetype close = reply.indexOf(closing, from);
    // A missing closing marker gives no value, which callers must tell apart from a section that
    // is present but empty.
    if (close < 0)
        return std::nullopt;
    return reply.mid(from, close - from).trimmed();
}

} // namespace

ReplyTagParser::RemovedMatches ReplyTagParser::removeTagMatches(const QString& pattern, const QString& text)
{
    const QRegularExpression expression = G::compile(pattern);
    // An invalid pattern is treated like one that matches nothing: the text comes back as it was.
    if (!expression.isValid())
        return {text, {}};
    QList<QRegularExpressionMatch> matches;
    for (auto it = expression.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return {text, {}};
    // The matches keep their offsets into the original text, not into the shortened one.
    return {withoutMatches(text, matches), matches};
}

ReplyTagParser::PointingTags ReplyTagParser::parsePointingTags(const QString& text)
{
    const RemovedMatches removed = removeTagMatches(G::pointPattern, text);
    // Without a tag the text is returned untrimmed; trimming happens only once something was
    // removed.
    if (removed.matches.isEmpty())
        return {text, {}};
    QList<RawPointingTag> tags;
    for (const QRegularExpressionMatch& match : removed.matches) {
        const auto coordinate = readPoint(match, 1, 2);
        // "[POINT:none]" ends here: removed from the text, but with no entry in the list.
        if (!coordinate)
            continue;
        const LabelAndScreen labelAndScreen = readLabelAndScreen(match, 3, 4);
        tags.append({coordinate, labelAndScreen.label, labelAndScreen.screenNumber});
    }
    return {removed.text.trimmed(), tags};
}

ReplyTagParser::AnnotationTags ReplyTagParser::parseAnnotationTags(const QString& text)
{
    using Reader = std::function<std::optional<RawAnnotationTag>(const QRegularExpressionMatch&)>;
    const std::pair<const QString&, Reader> passes[] = {
        {G::boxPattern, readBox},
        {G::ovalPattern, readOval},
        {G::arrowPattern, readArrow},
        {G::pathPattern, readPath},
    };
    AnnotationTags result{text, {}};
    // Each pass works on what the previous one left, so the tags come out grouped by kind, boxes
    // first and paths last, not in reply order.
    for (const auto& [pattern, read] : passes) {
        RemovedMatches removed = removeTagMatches(pattern, result.text);
        for (const QRegularExpressionMatch& match : removed.matches) {
            if (auto tag = read(match))
                result.tags.append(std::move(*tag));
        }
        result.text = std::move(removed.text);
    }
    result.text = result.text.trimmed();
    return result;
}

QStringList ReplyTagParser::extractTagValues(const QString& prefix, const QString& text)
{
    QStringList values;
    qsizetype from = 0;
    for (qsizetype start = text.indexOf(prefix, from); start >= 0; start = text.indexOf(prefix, from)) {
        const qsizetype valueStart = start + prefix.size();
        const qsizetype close = text.indexOf(QLatin1Char(']'), valueStart);
        // With no "]" ahead, no later opening can be closed either, so the search ends.
        if (close < 0)
            break;
        const QString value = text.mid(valueStart, close - valueStart).trimmed();
        if (!value.isEmpty())
            values.append(value);
        // Continuing behind the bracket keeps an opening written inside a value from being read as
        // a second tag.
        from = close + 1;
    }
    return values;
}

QString ReplyTagParser::splitSpokenAndWritten(const QString& text)
{
    QString working = text;
    // Without a spoken marker the whole reply is used; with an unclosed one, everything after it.
    if (const qsizetype spoken = text.indexOf(G::spokenOpen); spoken >= 0) {
        working = text.mid(spoken + G::spokenOpen.size());
        if (const qsizetype close = working.indexOf(G::spokenClose); close >= 0)
            working.truncate(close);
    }
    removeTagRuns(working, G::missionPrefix);
    working.remove(G::missionContinueTag);
    // Has to run before the marker loop below, which would delete only the "[WRITTEN]" markers and
    // leave the text between them to be spoken.
    removeWrittenSections(working);
    for (const QString& prefix : G::replyTagPrefixes)
        removeTagRuns(working, prefix);
    for (const QString& marker : G::replySectionMarkers)
        working.remove(marker);
    return working.trimmed();
}

ReplyTagParser::ImprovedText ReplyTagParser::parseImprovedText(const QString& reply)
{
    const std::optional<QString> spoken = section(reply, G::spokenOpen, G::spokenClose);
    // A reply that only talks back (a follow-up answered with "[SPOKEN]" alone, no improvement
    // marker anywhere) improves nothing: taking the whole conversational reply as the new text
    // would put it on the clipboard. A reply that began an improved section without closing it
    // did change the text, so the whole of it is kept.
    const bool marksAnImprovement =
        reply.contains(G::improvedOpen, Qt::CaseInsensitive) || reply.contains(G::improvedClose);
    // "[SPOKEN]Done[/SPOKEN]" gives an empty improvement and the line "Done". A reply without
    // markers is itself the improvement and gets the fallback line. A closed but empty improved
    // section stays empty, since value_or replaces only a missing one.
    const QString improved = section(reply, G::improvedOpen, G::improvedClose)
                                 .value_or(spoken && !marksAnImprovement ? QString() : reply.trimmed());
    return {improved, spoken.value_or(improvedTextFallbackLine)};
}

PointingParseResult ReplyTagParser::parseTrailingPointTag(const QString& reply)
{
    const QRegularExpression expression = G::compile(G::trailingPointPattern);
    if (!expression.isValid())
        return {reply, std::nullopt, std::nullopt, std::nullopt};
    const QRegularExpressionMatch match = expression.match(reply);
    if (!match.hasMatch())
        return {reply, std::nullopt, std::nullopt, std::nullopt};
    // Only the tag at the end is cut off; POINT tags earlier in the reply stay in the spoken text.
    const QString spokenText = reply.left(match.capturedStart()).trimmed();
    const auto coordinate = readPoint(match, 1, 2);
    // Besides "[POINT:none]", a tag whose digits do not read as numbers also ends up here and is
    // reported as "none".
    if (!coordinate)
        return {spokenText, std::nullopt, QStringLiteral("none"), std::nullopt};
    const LabelAndScreen labelAndScreen = readLabelAndScreen(match, 3, 4);
    return {spokenText, coordinate, labelAndScreen.label, labelAndScreen.screenNumber};
}

} // namespace kolvi
