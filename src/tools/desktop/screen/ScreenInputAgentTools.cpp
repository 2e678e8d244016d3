/*
 * Offers a ScreenInputTools object to the model as two tools, one for a plain screenshot and one
 * whose action field chooses among screen, mouse and keyboard work. Both are thin: the definition
 * gives the model the schema, the step summary is built from the call's input alone, and run()
 * hands the call to the shared family object, which does the work. Summaries are made from input
 * the model wrote, so they fall back to a plainer text when a field is missing or has the wrong
 * type.
 */
#include "tools/desktop/screen/ScreenInputAgentTools.h"

#include "platform/GraphemeText.h"
#include "platform/LogText.h"
#include "tools/framework/FamilyAgentTool.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"

#include <cmath>

namespace kolvi {

namespace {

// Drops the fraction toward zero; a value with no whole-number form (not finite, or beyond 64 bits)
// is shown as the number it is.
QString wholeNumber(double value)
{
    // Just under 2^63, which is about 9.223e18. Casting a double outside the qint64 range is
    // undefined behaviour, so such values must not reach the cast below.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        return QString::number(value);
    // 412.7 gives "412" and -3.9 gives "-3".
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

// Takes no parameters, so the summary ignores the input and run() passes on only the call's id and
// session.
class TakeScreenshotTool : public FamilyAgentTool<ScreenInputTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("take_screenshot"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("take_screenshot"),
                              QStringLiteral("Capture the user's current screen so you can see the state before "
                                             "giving the next step. Read-only — it changes nothing. Coordinates you "
                                             "read off this image are the same pixel space used for your "
                                             "[BOX]/[ARROW] tags and request_user_step."))
            .withoutRequired()
            .build();
    }

    // The acting computer tool takes screenshots of its own in a task.
    AgentToolModes modes() const override { return {AgentToolUse::answered, AgentToolUse::offered}; }

    QString stepSummary(const QJsonObject&) const override { return name(); }

protected:
    QCoro::Task<AgentToolExecutionResult> run(ScreenInputTools& family, AgentToolContext context) override
    {
        // The family's task is returned directly, not awaited here, so context is gone once run()
        // returns while the task may still be suspended. The desktop implementation takes its
        // arguments by value, which keeps them alive for the whole action.
        return family.executeTakeScreenshot(context.toolUseID, context.session);
    }
};

// One tool covers all the actions, so its schema can mark only "action" as required. What each
// action needs besides that is told to the model in the descriptions, and a click may therefore
// arrive without x or y; code that reads the input has to allow for that.
class ComputerTool : public FamilyAgentTool<ScreenInputTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("computer"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("computer"),
                              QStringLiteral("Control the user's computer. Screenshot coordinates map directly to "
                                             "screen points — no scaling.\n"
                                             "Workflow: screenshot → read coordinates from image → click/type/scroll "
                                             "at those exact coordinates.\n"
                                             "Always screenshot first, then act. Screenshot after acting to verify "
                                             "it worked."))
            .string(QStringLiteral("action"),
                    QStringLiteral("screenshot=full screen; zoom=crop a region for close-up detail (use to read small "
                                   "text/buttons); click/scroll/type/key=interact"),
                    {QStringLiteral("screenshot"), QStringLiteral("zoom"), QStringLiteral("left_click"),
                     QStringLiteral("right_click"), QStringLiteral("double_click"), QStringLiteral("move_mouse"),
                     QStringLiteral("scroll"), QStringLiteral("type"), QStringLiteral("key")})
            .number(QStringLiteral("x"),
                    QStringLiteral("X coordinate in screen points (required for click/move_mouse/scroll). For zoom: "
                                   "left edge of region."))
            .number(QStringLiteral("y"),
                    QStringLiteral("Y coordinate in screen points (required for click/move_mouse/scroll). For zoom: "
                                   "top edge of region."))
            .number(QStringLiteral("width"),
                    QStringLiteral("Width of the zoom region in screen points (required for zoom)"))
            .number(QStringLiteral("height"),
                    QStringLiteral("Height of the zoom region in screen points (required for zoom)"))
            .string(QStringLiteral("scroll_direction"), QStringLiteral("Scroll direction (required for scroll)"),
                    {QStringLiteral("up"), QStringLiteral("down"), QStringLiteral("left"), QStringLiteral("right")})
            .number(QStringLiteral("scroll_amount"),
                    QStringLiteral("Number of scroll lines (required for scroll, default 3)"))
            .string(QStringLiteral("text"), QStringLiteral("Text to paste into the focused field (required for type)"))
            .string(QStringLiteral("key"),
                    QStringLiteral("Key or combo: 'Return', 'Escape', 'ctrl+k', 'ctrl+shift+t' etc. (required for "
                                   "key)"))
            .required({QStringLiteral("action")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    // Chooses the wording by action, adding the detail that tells one step from another: the click
    // position, the start of the typed text or the key pressed.
    QString stepSummary(const QJsonObject& input) const override
    {
        QString action = StepSummaryText::textOr(input, QStringLiteral("action"), QStringLiteral("unknown"));
        if (action == QStringLiteral("screenshot"))
            return QStringLiteral("take screenshot");
        if (action == QStringLiteral("left_click") || action == QStringLiteral("right_click")
            || action == QStringLiteral("double_click"))
            return clickSummary(action, input);
        if (action == QStringLiteral("type")) {
            const QJsonValue text = input.value(QStringLiteral("text"));
            // The text is cut before it is quoted, so nothing that quoting adds can be cut off. A
            // missing or non-string text still gives a readable summary.
            return text.isString() ? QStringLiteral("type ") + LogText::quoted(GraphemeText::left(text.toString(), 40))
                                   : QStringLiteral("type text");
        }
        if (action == QStringLiteral("key"))
            return QStringLiteral("press ")
                + StepSummaryText::textOr(input, QStringLiteral("key"), QStringLiteral("unknown"));
        // Zoom, move_mouse and scroll end up here, as do a missing action ("unknown") and names
        // outside the schema; they are shown as they stand, underscores included.
        return action;
    }

protected:
    QCoro::Task<AgentToolExecutionResult> run(ScreenInputTools& family, AgentToolContext context) override
    {
        return family.executeComputer(context.toolUseID, context.input, context.session);
    }

private:
    static QString clickSummary(const QString& action, const QJsonObject& input)
    {
        const QJsonValue x = input.value(QStringLiteral("x"));
        const QJsonValue y = input.value(QStringLiteral("y"));
        // Both coordinates must be JSON numbers; with one missing or sent as a string such as
        // "412", the bare action name is returned instead of a made-up position.
        if (!x.isDouble() || !y.isDouble())
            return action;
        // replace() edits in place and action is const, so it works on a copy. "left_click" with x
        // 412.7 and y 90 becomes "left click at (412, 90)".
        return QString(action).replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(" at (")
            + wholeNumber(x.toDouble()) + QStringLiteral(", ") + wholeNumber(y.toDouble()) + QLatin1Char(')');
    }
};

} // namespace

void ScreenInputAgentTools::registerIn(AgentToolRegistry& registry, const std::shared_ptr<ScreenInputTools>& family)
{
    // Both tools get the same family object, so a screenshot taken through one and a click made
    // through the other share whatever state that object keeps.
    registry.add(std::make_unique<TakeScreenshotTool>(family));
    registry.add(std::make_unique<ComputerTool>(family));
}

} // namespace kolvi
