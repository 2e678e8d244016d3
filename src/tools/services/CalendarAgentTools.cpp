/*
 * Offers the user's Google Calendar to the agent as three tools: list, create and delete events. A
 * tool here holds no calendar logic: it describes itself and its input to the model, states its
 * mode, words a step for the user, and forwards the call to the CalendarCodeHostingTools object
 * that all three are built with. The tools depend on each other through the model, since deleting
 * needs an id that listing returned. registerIn() is the one way in from outside.
 */
#include "tools/services/CalendarAgentTools.h"

#include "platform/LogText.h"
#include "tools/framework/FamilyAgentTool.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"

namespace kolvi {

namespace {

// The reading tool of the three, and the source of the event ids that deletion needs. It declares
// no required input, so a call with an empty object is valid by its definition.
class CalendarListEventsTool : public FamilyAgentTool<CalendarCodeHostingTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    // The name is spelled again in definition(), and the delete tool's texts send the model to it
    // by this name, so a rename has to change all of these together.
    QString name() const override { return QStringLiteral("google_calendar_list_events"); }

    QJsonObject definition() const override
    {
        // The defaults (now, 7 days, 10 events) and the range 1–50 are told to the model here as
        // text; run() passes the input on without filling in or checking them. A change of these
        // values in the family's code must be repeated here, or the model will be told the wrong
        // ones.
        return ToolDefinition(QStringLiteral("google_calendar_list_events"),
                              QStringLiteral("List upcoming events from the user's Google Calendar (their primary "
                                             "calendar). Use this for questions like \"what's on my calendar\", "
                                             "\"what does my day look like\", \"am I free tomorrow afternoon\", "
                                             "\"when's my next meeting\". Defaults to the next 7 days. To narrow to a "
                                             "specific day or range, pass timeMin/timeMax as ISO 8601 with the "
                                             "user's timezone offset — e.g. for \"tomorrow\" use the start and end "
                                             "of tomorrow in their local time. This reads the user's CONNECTED "
                                             "Google account (different from any local Linux calendar app). If they "
                                             "haven't connected Google Calendar, the call returns an error telling "
                                             "you to ask them to connect it in Kolvi."))
            .string(QStringLiteral("timeMin"),
                    QStringLiteral("ISO 8601 start of the range with timezone offset (e.g. "
                                   "2026-06-21T00:00:00-07:00). Optional; defaults to now."))
            .string(QStringLiteral("timeMax"),
                    QStringLiteral("ISO 8601 end of the range. Optional; defaults to 7 days from now."))
            .number(QStringLiteral("maxResults"),
                    QStringLiteral("Max events to return, 1–50. Optional; defaults to 10."))
            .string(QStringLiteral("query"), QStringLiteral("Optional free-text filter (a person's name, a keyword)."))
            .build();
    }

    // Listing changes nothing in the calendar, so this tool declares reading(), where the two that
    // write declare acting().
    AgentToolModes modes() const override { return AgentToolModes::reading(); }

    QString stepSummary(const QJsonObject&) const override { return QStringLiteral("check your calendar"); }

protected:
    QCoro::Task<AgentToolExecutionResult> run(CalendarCodeHostingTools& family, AgentToolContext context) override
    {
        // Not a coroutine itself: it hands back the family's task, and the caller awaits that one
        // directly. The other two tools forward in the same way.
        return family.executeCalendarListEvents(context.toolUseID, context.input, context.session);
    }
};

// Adds an event from three required inputs, the title, the start and the end, and two optional
// ones.
class CalendarCreateEventTool : public FamilyAgentTool<CalendarCodeHostingTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("google_calendar_create_event"); }

    QJsonObject definition() const override
    {
        // The end time is required, yet users often give none, so the text tells the model to work
        // it out: a start of 2026-06-21T12:00:00-07:00 gets an end of 2026-06-21T13:00:00-07:00.
        // Nothing in this class adds that hour.
        return ToolDefinition(QStringLiteral("google_calendar_create_event"),
                              QStringLiteral("Create an event on the user's Google Calendar (their primary "
                                             "calendar). Use for \"schedule…\", \"add to my calendar\", \"book…\", "
                                             "\"put a meeting on…\". Provide startDateTime and endDateTime as ISO "
                                             "8601 with the user's local timezone offset. If the user gives no end "
                                             "time, default endDateTime to one hour after the start. This writes to "
                                             "the user's CONNECTED Google account. If they haven't connected Google "
                                             "Calendar, the call returns an error telling you to ask them to connect "
                                             "it."))
            .string(QStringLiteral("summary"), QStringLiteral("Event title, e.g. \"Lunch with Keru\""))
            .string(QStringLiteral("startDateTime"),
                    QStringLiteral("ISO 8601 start with timezone offset, e.g. 2026-06-21T12:00:00-07:00"))
            .string(QStringLiteral("endDateTime"),
                    QStringLiteral("ISO 8601 end with timezone offset. Default to one hour after start if the user "
                                   "didn't specify."))
            .string(QStringLiteral("description"), QStringLiteral("Optional notes/details for the event."))
            .string(QStringLiteral("location"), QStringLiteral("Optional location."))
            .required({QStringLiteral("summary"), QStringLiteral("startDateTime"), QStringLiteral("endDateTime")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        // The title comes from the model's input, so it is set off by quoting, and "an event" is
        // handed over as the fallback text. The parts join into one phrase, add, then the title,
        // then to your calendar, so the spaces at the inner ends of the literals are needed.
        return QStringLiteral("add ")
            + LogText::quoted(StepSummaryText::textOr(input, QStringLiteral("summary"), QStringLiteral("an event")))
            + QStringLiteral(" to your calendar");
    }

protected:
    QCoro::Task<AgentToolExecutionResult> run(CalendarCodeHostingTools& family, AgentToolContext context) override
    {
        return family.executeCalendarCreateEvent(context.toolUseID, context.input, context.session);
    }
};

// Removes one event by its id. The title and time are no part of its input, so the model must
// learn the id from a listing first.
class CalendarDeleteEventTool : public FamilyAgentTool<CalendarCodeHostingTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("google_calendar_delete_event"); }

    QJsonObject definition() const override
    {
        // Within this class, the request to confirm before deleting is made in this text alone;
        // run() forwards the call at once. Keep that wording when editing the description.
        return ToolDefinition(QStringLiteral("google_calendar_delete_event"),
                              QStringLiteral("Delete an event from the user's Google Calendar by its event id. First "
                                             "call google_calendar_list_events to find the event the user means and "
                                             "read its \"id\" field, then pass that id here. Deleting can't be "
                                             "undone, so unless the user already named the exact event to delete, "
                                             "CONFIRM first: tell them which event (title + time) you're about to "
                                             "delete and get a quick yes before calling this."))
            .string(QStringLiteral("eventId"),
                    QStringLiteral("The Google Calendar event id — the \"id\" field returned by "
                                   "google_calendar_list_events."))
            .required({QStringLiteral("eventId")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    QString stepSummary(const QJsonObject&) const override
    {
        // A fixed phrase, because the declared input is only an event id, which would tell the
        // user nothing about which event is meant.
        return QStringLiteral("remove an event from your calendar");
    }

protected:
    QCoro::Task<AgentToolExecutionResult> run(CalendarCodeHostingTools& family, AgentToolContext context) override
    {
        return family.executeCalendarDeleteEvent(context.toolUseID, context.input, context.session);
    }
};

} // namespace

// The tool classes are local to this file, so a new one can be added to the registry only from
// here. The three tools get the same family pointer and so work on one shared object, while the
// registry is handed each tool as a unique pointer.
void CalendarAgentTools::registerIn(AgentToolRegistry& registry,
                                    const std::shared_ptr<CalendarCodeHostingTools>& family)
{
    registry.add(std::make_unique<CalendarListEventsTool>(family));
    registry.add(std::make_unique<CalendarCreateEventTool>(family));
    registry.add(std::make_unique<CalendarDeleteEventTool>(family));
}

} // namespace kolvi
