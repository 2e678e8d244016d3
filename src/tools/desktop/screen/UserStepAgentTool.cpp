/*
 * Offers the model a tool that asks the user to carry out one step on screen themselves. Nearly
 * all of the behaviour here is text: the definition pairs an argument schema with two descriptions
 * that teach the model which wait_for value suits which kind of step, and the summary turns the
 * call's label into a line for the user. Running the tool does no work in this class. Schema and
 * descriptions state the same rules in different places, so a change to one has to be carried
 * through to the others.
 */
#include "tools/desktop/screen/UserStepAgentTool.h"

#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"

namespace kolvi {

namespace {

class RequestUserStepTool : public AgentTool {
public:
    QString name() const override { return QStringLiteral("request_user_step"); }

    QJsonObject definition() const override
    {
        // Only x, y, label and wait_for are required; the destination and the size stay optional
        // because a plain click has no destination and some targets have no visible extent. A drag
        // from (120, 80) to (400, 600) arrives as x=120, y=80, to_x=400, to_y=600 with wait_for
        // "continue". The four wait_for values listed here must match the ones both descriptions
        // explain, or the model is told of a value the schema doesn't offer.
        return ToolDefinition(QStringLiteral("request_user_step"), description())
            .number(QStringLiteral("x"),
                    QStringLiteral("X coordinate where the user should click, or the SOURCE grab point for a drag"))
            .number(QStringLiteral("y"),
                    QStringLiteral("Y coordinate where the user should click, or the SOURCE grab point for a drag"))
            .number(QStringLiteral("to_x"),
                    QStringLiteral("DRAG/MOVE only: X of the DESTINATION. Draws an arrow from (x,y) to here. Omit "
                                   "for a plain click."))
            .number(QStringLiteral("to_y"),
                    QStringLiteral("DRAG/MOVE only: Y of the DESTINATION. Omit for a plain click."))
            .number(QStringLiteral("w"),
                    QStringLiteral("The target's approximate WIDTH in the same pixel space as x,y. Read it off the "
                                   "screenshot: the visual bounds of the thing you're pointing at — the whole button "
                                   "including its padding, the whole text field, the whole panel. Kolvi traces an "
                                   "outline in exactly these bounds, so a wrong size looks wrong on screen. Omit "
                                   "only if the target genuinely has no visible extent."))
            .number(QStringLiteral("h"),
                    QStringLiteral("The target's approximate HEIGHT in the same pixel space as x,y. See w."))
            .string(QStringLiteral("label"),
                    QStringLiteral("One short instruction shown by the mark, e.g. 'drag the clip down to the "
                                   "timeline'"))
            .string(QStringLiteral("wait_for"), waitForDescription(),
                    {QStringLiteral("click"), QStringLiteral("right_click"), QStringLiteral("hover"),
                     QStringLiteral("continue")})
            .required({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("label"), QStringLiteral("wait_for")})
            .build();
    }

    // Guiding, where the bash tool is acting: the user performs the step, not the agent.
    AgentToolModes modes() const override { return AgentToolModes::guiding(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        // The label completes this sentence, so it has to read as an instruction: "drag the clip
        // down to the timeline" gives "waiting for you to drag the clip down to the timeline". The
        // fallback is worded to fit the same way.
        return QStringLiteral("waiting for you to ")
            + StepSummaryText::textOr(input, QStringLiteral("label"), QStringLiteral("click here"));
    }

    // The agent loop answers this tool itself, once the user has done the step; the executor has
    // nothing to run for it.
    QCoro::Task<AgentToolExecutionResult> execute(AgentToolContext context) override
    {
        // A call that does arrive here still gets a result under its own toolUseID, the one for an
        // unknown tool, rather than a false report that the step was done.
        co_return AgentToolRegistry::unknownTool(context.toolUseID, name());
    }

private:
    // Asks for w and h on every call, more strictly than the schema does. With them, x,y is the
    // centre of the target and not its corner: a button 200 by 40 pixels at (500, 300) spans 400
    // to 600 across and 280 to 320 down.
    static QString description()
    {
        return QStringLiteral(
            "Show the user ONE step and wait for them to do it themselves. You never perform the action.\n"
            "CLICK step: pass x, y, label and wait_for=\"click\". A pulsing circle appears at (x,y); Kolvi waits "
            "until they click that spot, then you continue.\n"
            "RIGHT-CLICK step (opening a context menu — \"rename\", \"duplicate\", \"inspect\"): same, but "
            "wait_for=\"right_click\". A left click will NOT finish the step, so say \"right-click\" in the "
            "sentence.\n"
            "HOVER step (a submenu that opens on hover, a tooltip, a preview): wait_for=\"hover\". Kolvi continues "
            "once their cursor comes to rest on the target — they must NOT click, so say so in the sentence (\"just "
            "rest your cursor on File, don't click\").\n"
            "DRAG / MOVE step (a clip to the timeline, a layer, \"it goes here\", connecting two spots): pass x,y "
            "as the SOURCE they grab AND to_x,to_y as the DESTINATION, with wait_for=\"continue\". Kolvi highlights "
            "the source and draws an ARROW to the destination — the arrow IS the instruction. ALWAYS include "
            "to_x,to_y for a drag.\n"
            "Anything without a clean single click — dragging, typing, adjusting a slider, waiting for a render, "
            "or a multi-part step — MUST use wait_for=\"continue\"; the user tells you when they're done (they hold "
            "ctrl+alt and say so, or press Continue). Use wait_for=\"click\" ONLY for a simple single click.\n"
            "Coordinates are read straight off the latest screenshot in its pixel space. ALWAYS pass w,h — the "
            "target's visible width and height — so Kolvi can trace an outline that actually fits it (a wide "
            "toolbar button gets a wide outline, not a circle); x,y stay the centre point. Give one short, clear "
            "label like 'drag the clip down to the timeline'.");
    }

    static QString waitForDescription()
    {
        // Repeats the choice of wait_for next to the parameter itself, and has to agree with the
        // tool's own description, above all on a left click not finishing a right_click step.
        return QStringLiteral(
            "'click' when the step is a single LEFT click on (x,y) — that click is noticed and the walkthrough "
            "carries on by itself. 'right_click' when the step is a RIGHT click, which is nearly always opening a "
            "context menu; the right button is what is watched for and a left click will NOT finish the step. "
            "'hover' when the step is to point at something WITHOUT clicking it — a menu that opens on hover, a "
            "tooltip, a preview — and the cursor coming to rest on the target is what carries the walkthrough on. "
            "'continue' for a drag, for typing a phrase, or for anything with no single input to watch for; Kolvi "
            "resumes when the user says they're done.");
    }
};

} // namespace

void UserStepAgentTool::registerIn(AgentToolRegistry& registry)
{
    registry.add(std::make_unique<RequestUserStepTool>());
}

} // namespace kolvi
