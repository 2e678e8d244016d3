/*
 * Walks a tree of UiElement objects depth first, either to list its interactive elements as lines
 * of text or to find one element by name. collect() and find() each run their own walker with its
 * own Budget, which is charged for each element visited; once a cap is reached, every later visit
 * is refused and the recursion unwinds with what it has so far. The stop value returned with the
 * result tells whether that happened, and stopNote() words it. The text value of a password field
 * is kept out of both labels and name matching.
 */
#include "tools/desktop/screen/UiTreeWalk.h"

#include <QSet>

#include <cmath>

namespace kolvi {

namespace {

const QSet<QString>& interactiveRoles()
{
    static const QSet<QString> roles{
        QStringLiteral("AXButton"),    QStringLiteral("AXCheckBox"),    QStringLiteral("AXRadioButton"),
        QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"),    QStringLiteral("AXSearchField"),
        QStringLiteral("AXComboBox"),  QStringLiteral("AXPopUpButton"), QStringLiteral("AXMenuButton"),
        QStringLiteral("AXSlider"),    QStringLiteral("AXMenuItem"),    QStringLiteral("AXLink"),
        QStringLiteral("AXTab"),       QStringLiteral("AXImage"),       QStringLiteral("AXStaticText"),
        QStringLiteral("AXHeading"),   QStringLiteral("AXGroup"),       QStringLiteral("AXToolbar"),
        QStringLiteral("AXCell"),      UiElement::passwordFieldRole,
    };
    return roles;
}

bool isTextFieldRole(const QString& role)
{
    return role == QLatin1StringView("AXTextField") || role == QLatin1StringView("AXTextArea")
        || role == QLatin1StringView("AXSearchField");
}

// Counts visits and watches the clock for one walk.
class Budget {
public:
    // The time allowance starts at construction, so a Budget belongs to one walk. Without a now
    // function the time cap is off and only the visit cap applies.
    explicit Budget(const UiTreeWalk::Limits& limits)
        : m_limits(limits)
        , m_start(limits.now ? limits.now() : std::chrono::milliseconds(0))
    {
    }

    // Takes one visit; false once a cap is reached.
    bool visit()
    {
        if (m_stop != UiTreeWalk::Stop::complete)
            return false;
        // With maxVisits 2, two visits pass and the third sets the stop reason. That reason is
        // never reset, so the first cap reached is the one reported.
        if (m_visits >= m_limits.maxVisits)
            m_stop = UiTreeWalk::Stop::visitCap;
        else if (m_limits.now && m_limits.now() - m_start >= m_limits.maxTime)
            m_stop = UiTreeWalk::Stop::timeCap;
        ++m_visits;
        return m_stop == UiTreeWalk::Stop::complete;
    }
    UiTreeWalk::Stop stop() const { return m_stop; }

private:
    // Held by reference, so the limits must outlive the walk.
    const UiTreeWalk::Limits& m_limits;
    std::chrono::milliseconds m_start;
    int m_visits = 0;
    UiTreeWalk::Stop m_stop = UiTreeWalk::Stop::complete;
};

struct ListWalk {
    const QString& filter;
    UiTreeWalk::Screenshot screenshot;
    Budget budget;
    QStringList lines;

    void walkChildren(const UiElement& element, int depth)
    {
        for (const std::unique_ptr<UiElement>& child : element.children())
            walk(*child, depth + 1);
    }

    void walk(const UiElement& element, int depth)
    {
        // The depth and line checks come before visit(), so an element they turn away costs no
        // budget.
        if (depth > UiTreeWalk::maxListDepth || lines.size() >= UiTreeWalk::maxLines || !budget.visit())
            return;
        const QString role = element.role();
        // Other roles get no line of their own, but may hold interactive elements, so their
        // children are still walked.
        if (!interactiveRoles().contains(role)) {
            walkChildren(element, depth);
            return;
        }
        const QString label = UiTreeWalk::label(element, role);
        // A hidden element, or one with an empty frame below, is dropped together with everything
        // under it.
        if (element.isHidden())
            return;
        const QRect frame = element.frame();
        if (frame.width() <= 0 || frame.height() <= 0)
            return;
        // The filter must already be lower case, as only the element's side is lowered here. The
        // role keeps its prefix for this test, and an element that does not match still has its
        // children walked.
        if (filter.isEmpty() || (role + QLatin1Char(' ') + label).toLower().contains(filter))
            lines << line(role, label, frame);
        walkChildren(element, depth);
    }

    QString line(const QString& role, const QString& label, const QRect& frame) const
    {
        // Gives the element's centre in screenshot pixels, the inverse of
        // ToolCoordinates::eventPoint(). For origin 1920, scale 1.25, x 2020 and width 100, the
        // centre 2070 becomes 150 / 1.25 = 120.
        const auto x = int(std::trunc((frame.x() + frame.width() * 0.5 - screenshot.origin.x()) / screenshot.scaleX));
        const auto y = int(std::trunc((frame.y() + frame.height() * 0.5 - screenshot.origin.y()) / screenshot.scaleY));
        const auto width = int(std::trunc(frame.width() / screenshot.scaleX));
        const auto height = int(std::trunc(frame.height() / screenshot.scaleY));
        QString text = QLatin1Char('[') + QString(role).remove(QStringLiteral("AX")) + QLatin1Char(']');
        if (!label.isEmpty())
            text += QStringLiteral(" \"") + label + QLatin1Char('"');
        // The arg() calls apply to this literal alone, so a "%1" inside a label is left as it is.
        return text + QStringLiteral(" at (%1, %2) size %3\u00D7%4").arg(x).arg(y).arg(width).arg(height);
    }
};

struct SearchWalk {
    const QString& name;
    bool preferTextFields;
    Budget budget;
    std::unique_ptr<UiElement> best;
    bool bestPreferred = false;

    static bool matches(const UiElement& element, const QString& role, const QString& name)
    {
        QStringList names{element.title(), element.description()};
        if (role != UiElement::passwordFieldRole)
            names << element.textValue().value_or(QString());
        names << element.otherNames();
        for (const QString& candidate : names) {
            if (!candidate.isEmpty() && candidate.toLower().contains(name))
                return true;
        }
        return false;
    }

    void walk(std::unique_ptr<UiElement> element, int depth)
    {
        if (depth > UiTreeWalk::maxSearchDepth || !budget.visit())
            return;
        const QString role = element->role();
        // The children are fetched before the match, because keeping the element moves it out and
        // leaves the local pointer null.
        std::vector<std::unique_ptr<UiElement>> children = element->children();
        if (matches(*element, role, name)) {
            const bool preferred = isTextFieldRole(role);
            // The first match in walk order is kept; when text fields are preferred, the first
            // matching text field may replace an earlier match of another role, and nothing
            // replaces it after that.
            if (!best || (preferTextFields && preferred && !bestPreferred)) {
                best = std::move(element);
                bestPreferred = preferred;
            }
        }
        for (std::unique_ptr<UiElement>& child : children)
            walk(std::move(child), depth + 1);
    }
};

} // namespace

QString UiTreeWalk::label(const UiElement& element, const QString& role)
{
    QString text = element.title();
    if (text.isEmpty() && role != UiElement::passwordFieldRole)
        text = element.textValue().value_or(QString());
    if (text.isEmpty())
        text = element.description();
    // Lengths count UTF-16 units. If the last unit to keep opens a surrogate pair, the cut falls
    // one unit earlier so that the pair is not split. Escaping comes later, so the result can be
    // longer than the maximum.
    if (text.size() > maxLabelLength)
        text.truncate(text.at(maxLabelLength - 1).isHighSurrogate() ? maxLabelLength - 1 : maxLabelLength);
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        // Line breaks become spaces to keep each listed element on a single line.
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
        escaped += lineBreak ? QLatin1Char(' ') : c;
    }
    return escaped;
}

UiTreeWalk::Listing UiTreeWalk::collect(UiElement& root, const QString& filter, const Screenshot& screenshot,
                                        const Limits& limits)
{
    // line() divides by the scales, so a zero, negative or NaN scale is replaced by 1.
    const Screenshot checked{screenshot.origin, screenshot.scaleX > 0 ? screenshot.scaleX : 1.0,
                             screenshot.scaleY > 0 ? screenshot.scaleY : 1.0};
    ListWalk walk{filter, checked, Budget(limits), {}};
    walk.walk(root, 0);
    return {walk.lines, walk.budget.stop()};
}

UiTreeWalk::Search UiTreeWalk::find(std::unique_ptr<UiElement> root, const QString& lowerName, bool preferTextFields,
                                    const Limits& limits)
{
    SearchWalk walk{lowerName, preferTextFields, Budget(limits), nullptr, false};
    walk.walk(std::move(root), 0);
    return {std::move(walk.best), walk.budget.stop()};
}

QString UiTreeWalk::stopNote(Stop stop, const Limits& limits)
{
    switch (stop) {
    case Stop::complete:
        return {};
    case Stop::visitCap:
        return QStringLiteral("(The walk stopped after %1 elements, so this may be incomplete; name an app or a "
                              "filter to narrow it.)")
            .arg(limits.maxVisits);
    case Stop::timeCap:
        // Dividing by 1000.0 keeps the fraction: 2500 is shown as 2.5.
        return QStringLiteral("(The walk stopped after %1 seconds, so this may be incomplete; name an app or a "
                              "filter to narrow it.)")
            .arg(limits.maxTime.count() / 1000.0);
    }
    return {};
}

} // namespace kolvi
