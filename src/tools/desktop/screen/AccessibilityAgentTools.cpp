/*
 * Puts three accessibility operations before the agent: reading an application's elements,
 * clicking one by name and filling a text field. Each adapter here pairs a parameter schema and a
 * one-line step summary with a single call into AccessibilityTools, and holds no tree logic or
 * state of its own. A call reaches run with its context, from which the tool use id and the raw
 * JSON input go on unchanged. registerIn hands the same family object to the three adapters, so
 * they work over the same state.
 */
#include "tools/desktop/screen/AccessibilityAgentTools.h"

#include "platform/LogText.h"
#include "tools/framework/FamilyAgentTool.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"

namespace kolvi {

namespace {

// The reading tool. It is the one adapter here that passes the session on, because the coordinates
// it reports are given in the pixels of the last screenshot, whose scale the session holds.
class GetUITool : public FamilyAgentTool<AccessibilityTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    // The definition below repeats this literal, as it does in the other two tools, so a rename
    // has to change both.
    QString name() const override { return QStringLiteral("get_ui"); }

    // Neither parameter is marked as required: an empty input object is a valid call and reads the
    // frontmost application without a filter.
    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("get_ui"),
                              QStringLiteral("Read the accessibility tree of the frontmost Linux app and return all "
                                             "visible,\n"
                                             "interactive UI elements with their exact screen coordinates.\n"
                                             "Use this BEFORE clicking anything — it gives you precise coordinates "
                                             "directly\n"
                                             "from Linux, eliminating all coordinate guessing from screenshots.\n"
                                             "Returns elements like: [Button] \"Save\" at (680, 520) size 80x30\n"
                                             "Then use computer left_click at those exact coordinates.\n"
                                             "Much faster and more accurate than screenshot-based coordinate "
                                             "guessing."))
            .string(QStringLiteral("app"),
                    QStringLiteral("Optional app name to read (e.g. 'Spotify', 'DaVinci Resolve'). Defaults to the "
                                   "frontmost app."))
            .string(QStringLiteral("filter"),
                    QStringLiteral("Optional text filter — only return elements whose label/value contains this "
                                   "string (case-insensitive)."))
            .build();
    }

    // Reading a tree changes nothing in the application, so this tool has the guiding modes where
    // the two that press or write have the acting ones.
    AgentToolModes modes() const override { return AgentToolModes::guiding(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        // With app "Spotify" and filter "play" the summary becomes: read UI of Spotify — filter:
        // play. Without an app the fallback words stand in its place.
        QString summary = QStringLiteral("read UI of ")
            + StepSummaryText::textOr(input, QStringLiteral("app"), QStringLiteral("frontmost app"));
        // A filter that is not a JSON string is left out of the summary, in line with the handler,
        // which ignores such a value too.
        const QJsonValue filter = input.value(QStringLiteral("filter"));
        if (filter.isString())
            summary += QStringLiteral(" — filter: ") + filter.toString();
        return summary;
    }

protected:
    QCoro::Task<AgentToolExecutionResult> run(AccessibilityTools& family, AgentToolContext context) override
    {
        return family.executeGetUI(context.toolUseID, context.input, context.session);
    }
};

// Presses an element found by its label. The input carries no coordinates, so the call needs no
// earlier screenshot.
class AXClickTool : public FamilyAgentTool<AccessibilityTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("ax_click"); }

    // The schema marks name as required, yet the handler checks it again and answers with an error
    // when it is absent, empty or not a string.
    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("ax_click"),
                              QStringLiteral("Click a UI element by name using the Linux Accessibility API — no "
                                             "coordinates needed.\n"
                                             "This is the most reliable way to click buttons, menu items, tabs, and "
                                             "checkboxes.\n"
                                             "It uses the AT-SPI press action directly on the element, which works "
                                             "even when the element is\n"
                                             "partially off-screen or has no visible coordinates. Use this instead "
                                             "of\n"
                                             "computer left_click whenever the element has a known name/label.\n"
                                             "Example: ax_click(\"Save\") clicks the Save button in the frontmost "
                                             "app."))
            .string(QStringLiteral("name"),
                    QStringLiteral("The label, title, or description of the element to click (case-insensitive, "
                                   "partial match)"))
            .string(QStringLiteral("app"),
                    QStringLiteral("Optional app name (e.g. 'Spotify'). Defaults to frontmost app."))
            .required({QStringLiteral("name")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        // The label is text chosen by the model, so it goes through LogText::quoted before it
        // joins the line; the word "element" takes its place when there is none.
        return QStringLiteral("click ")
            + LogText::quoted(StepSummaryText::textOr(input, QStringLiteral("name"), QStringLiteral("element")));
    }

protected:
    // The session stays behind: the press acts on the element itself, and the click that may
    // replace it uses the element's own place on screen, not the screenshot's scale.
    QCoro::Task<AgentToolExecutionResult> run(AccessibilityTools& family, AgentToolContext context) override
    {
        return family.executeAXClick(context.toolUseID, context.input);
    }
};

// Fills a text field found by its label. The text is taken whole, so an empty string is a valid
// value and differs from a missing one.
class AXTypeTool : public FamilyAgentTool<AccessibilityTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("ax_type"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("ax_type"),
                              QStringLiteral("Type text directly into a named text field using the Linux "
                                             "Accessibility API.\n"
                                             "Sets the field value instantly without clipboard or keyboard "
                                             "simulation.\n"
                                             "Much more reliable than computer type for forms, search boxes, and "
                                             "input fields.\n"
                                             "Example: ax_type(\"Search\", \"hello world\") sets the Search field to "
                                             "\"hello world\"."))
            .string(QStringLiteral("field_name"),
                    QStringLiteral("The label or placeholder of the text field (case-insensitive, partial match)"))
            .string(QStringLiteral("text"), QStringLiteral("The text to set in the field"))
            .string(QStringLiteral("app"), QStringLiteral("Optional app name. Defaults to frontmost app."))
            .required({QStringLiteral("field_name"), QStringLiteral("text")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        // Names the field alone; the text to be typed is kept out of the step summary.
        return QStringLiteral("type into ")
            + LogText::quoted(StepSummaryText::textOr(input, QStringLiteral("field_name"), QStringLiteral("field")));
    }

protected:
    QCoro::Task<AgentToolExecutionResult> run(AccessibilityTools& family, AgentToolContext context) override
    {
        return family.executeAXType(context.toolUseID, context.input);
    }
};

} // namespace

// The adapters share ownership of the family, so it lives at least as long as an adapter that
// still holds it. A further tool of this family needs a line here to be offered.
void AccessibilityAgentTools::registerIn(AgentToolRegistry& registry, const std::shared_ptr<AccessibilityTools>& family)
{
    registry.add(std::make_unique<GetUITool>(family));
    registry.add(std::make_unique<AXClickTool>(family));
    registry.add(std::make_unique<AXTypeTool>(family));
}

} // namespace kolvi
