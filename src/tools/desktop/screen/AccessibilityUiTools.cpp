/*
 * Finds elements in other applications by name and reads, presses or fills them. Each request
 * checks its JSON parameters, runs its tree walk as a job on the accessibility thread, and builds
 * the tool result from the returned outcome once the coroutine resumes. The jobs take copies of
 * the shared application source and the limits, so they never reach into this object. Clicking and
 * typing try the element's own accessibility action first and turn to synthetic input when that
 * fails. The one element that outlives its job is the text field, which is still used and deleted
 * on the accessibility thread.
 */
#include "tools/desktop/screen/AccessibilityUiTools.h"

#include "platform/ClockDelay.h"
#include "platform/GraphemeText.h"
#include "platform/atspi/AccessibilityThread.h"
#include "tools/desktop/screen/ToolCoordinates.h"

#include <QCoroFuture>

#include <cmath>

namespace kolvi {

namespace {

// Waited after a successful press before the result is returned, so the application can react
// before the agent's next step.
constexpr std::chrono::milliseconds pauseAfterPress{100};
// The field is given time to take the focus before its text is set.
constexpr std::chrono::milliseconds pauseAfterFocus{50};
// Limits the text echoed in the reply, not the text that is set or pasted.
constexpr int previewLength = 60;

// A parameter counts only when it is a JSON string.
std::optional<QString> stringParameter(const QJsonObject& input, const QString& key)
{
    // A missing key and a value of another type, such as 5 or null, both give no value. Most
    // callers turn that into an empty string; executeAXType keeps the difference for its text,
    // where empty is a valid request.
    const QJsonValue value = input.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Appends what a stopped walk adds, after a blank line.
QString withNote(QString text, const QString& note)
{
    return note.isEmpty() ? text : text + QStringLiteral("\n\n") + note;
}

// The application a tool acts on: the first running one whose name contains app, else the front one.
struct Target {
    // Test this member, not error, to learn whether an application was found: the frontmost branch
    // fills in its error text in either case.
    std::optional<UiApplications::Application> application;
    QString error;
};

// Called inside the jobs on the accessibility thread, since it asks for the running applications.
// Matching ignores case and accepts a part of the name, so "fire" selects the first running
// application with a name like "Firefox".
Target target(UiApplications& applications, const QString& app)
{
    if (app.isEmpty()) {
        std::optional<UiApplications::Application> front = applications.frontmost();
        if (front && front->name.isEmpty())
            front->name = QStringLiteral("unknown");
        return {std::move(front), QStringLiteral("No frontmost application.")};
    }
    // Nameless applications are passed over here, as a name is all there is to match. The match is
    // moved out of the list, which is not read again after the return.
    for (UiApplications::Application& application : applications.running()) {
        if (!application.name.isEmpty() && application.name.toLower().contains(app.toLower()))
            return {std::move(application), {}};
    }
    return {std::nullopt, QStringLiteral("App '") + app + QStringLiteral("' is not running.")};
}

// An application without listed elements is an ordinary answer; isError is set when there was no
// application to read.
struct GetUIOutcome {
    QString text;
    bool isError = false;
};

// When found is true, an empty pressFailure means that the press worked. frame is filled for a
// failed press alone. A missing application leaves the defaults, so it is reported as an element
// that was not found.
struct ClickOutcome {
    bool found = false;
    UiTreeWalk::Stop stop = UiTreeWalk::Stop::complete;
    std::optional<QString> pressFailure;
    QRect frame;
};

// A null field stands both for no application and for no matching element.
struct FieldSearch {
    // Used and released on the accessibility thread only.
    std::shared_ptr<UiElement> field;
    UiTreeWalk::Stop stop = UiTreeWalk::Stop::complete;
    // Whether the field accepted the keyboard focus. It decides later if pasting may replace a
    // failed setText.
    bool focused = false;
};

// The last reference may be dropped by the coroutine on another thread, so the deleter posts the
// deletion to the accessibility thread instead of doing it on the spot.
std::shared_ptr<UiElement> releasedOnAccessibilityThread(std::unique_ptr<UiElement> element)
{
    return std::shared_ptr<UiElement>(
        element.release(), [](UiElement* released) { AccessibilityThread::post([released] { delete released; }); });
}

} // namespace

// The clock is held by reference and has to outlive this object and its running walks. A null
// input is accepted and tested before each fallback.
AccessibilityUiTools::AccessibilityUiTools(std::shared_ptr<UiApplications> applications,
                                           std::shared_ptr<SyntheticInput> input, Clock& clock,
                                           UiTreeWalk::Limits limits)
    : m_applications(std::move(applications))
    , m_input(std::move(input))
    , m_clock(clock)
    , m_limits(std::move(limits))
{
    // A time source given by the caller is kept. The default captures the clock itself and not
    // this object, so the copies of the limits held by running jobs don't depend on this object.
    if (!m_limits.now)
        m_limits.now = [&steady = m_clock] { return steady.monotonic(); };
}

// The parameters are taken by value because the coroutine suspends: its frame then owns them for
// as long as the walk takes.
QCoro::Task<AgentToolExecutionResult> AccessibilityUiTools::executeGetUI(QString toolUseID, QJsonObject input,
                                                                         std::shared_ptr<AgentToolSession> session)
{
    const QString app = stringParameter(input, QStringLiteral("app")).value_or(QString());
    // Lowered once here, before the walk receives it, to make the filter independent of case.
    const QString filter = stringParameter(input, QStringLiteral("filter")).value_or(QString()).toLower();
    // Read before the job starts, so the walk never touches the session, and a screenshot taken
    // meanwhile can't change the mapping halfway through a listing.
    const UiTreeWalk::Screenshot screenshot{ToolCoordinates::displayOrigin(session->lastScreenshotDisplayFrame),
                                            session->lastScreenshotScaleX, session->lastScreenshotScaleY};
    QFuture<GetUIOutcome> walk = AccessibilityThread::run([applications = m_applications, limits = m_limits, app,
                                                           filter, screenshot] {
        Target found = target(*applications, app);
        if (!found.application)
            return GetUIOutcome{found.error, true};
        const QString& name = found.application->name;
        const UiTreeWalk::Listing listing = UiTreeWalk::collect(*found.application->root, filter, screenshot, limits);
        const QString note = UiTreeWalk::stopNote(listing.stop, limits);
        // An empty listing may also come from a walk that stopped early, so the stop note is added
        // here as well as to a full listing.
        if (listing.lines.isEmpty())
            return GetUIOutcome{withNote(QStringLiteral("No accessible UI elements found in '") + name
                                             + QStringLiteral("'. The app may not expose accessibility data, or may "
                                                              "need accessibility permission. Try using the "
                                                              "computer screenshot tool instead."),
                                         note)};
        return GetUIOutcome{withNote(QStringLiteral("UI elements in '") + name + QStringLiteral("' (")
                                         + QString::number(listing.lines.size())
                                         + QStringLiteral(" found). Coordinates are in the pixels of the last "
                                                          "screenshot \u2014 use these directly for computer "
                                                          "left_click:\n\n")
                                         + listing.lines.join(QLatin1Char('\n')),
                                     note)};
    });
    // Awaited as a named value: a temporary in the awaited expression would be destroyed twice by GCC.
    const GetUIOutcome outcome = co_await walk;
    co_return AgentToolExecutionResult::text(toolUseID, outcome.text, outcome.isError);
}

QCoro::Task<AgentToolExecutionResult> AccessibilityUiTools::executeAXClick(QString toolUseID, QJsonObject input)
{
    const QString name = stringParameter(input, QStringLiteral("name")).value_or(QString());
    // Refused before a walk is started, so a call without a usable name costs no wait on another
    // application.
    if (name.isEmpty())
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Missing 'name'."), true);
    const QString app = stringParameter(input, QStringLiteral("app")).value_or(QString());
    QFuture<ClickOutcome> walk =
        AccessibilityThread::run([applications = m_applications, limits = m_limits, name, app] {
            Target found = target(*applications, app);
            if (!found.application)
                return ClickOutcome{};
            // The root is handed over to the search. The false here is true in executeAXType,
            // which looks for a text field.
            UiTreeWalk::Search search =
                UiTreeWalk::find(std::move(found.application->root), name.toLower(), false, limits);
            if (!search.match)
                return ClickOutcome{false, search.stop, std::nullopt, {}};
            // The press and the reading of the frame stay in this job, so the element is also
            // destroyed on its own thread. The frame is read after a failure alone, because each
            // read waits on the other application.
            const std::optional<QString> failure = search.match->press();
            return ClickOutcome{true, search.stop, failure, failure ? search.match->frame() : QRect()};
        });
    // Awaited as a named value: a temporary in the awaited expression would be destroyed twice by GCC.
    const ClickOutcome outcome = co_await walk;
    if (!outcome.found) {
        const QString text = QStringLiteral("Could not find element '") + name
            + QStringLiteral("'. Try get_ui to see available elements, or use computer left_click "
                             "with coordinates.");
        co_return AgentToolExecutionResult::text(toolUseID,
                                                 withNote(text, UiTreeWalk::stopNote(outcome.stop, m_limits)), true);
    }
    if (!outcome.pressFailure) {
        co_await ClockDelay(m_clock, pauseAfterPress, this, nullptr);
        co_return AgentToolExecutionResult::text(
            toolUseID, QStringLiteral("Clicked '") + name + QStringLiteral("' via AXPress."), false);
    }
    const QString pressError = QStringLiteral("AXPress failed for '") + name + QStringLiteral("': ")
        + *outcome.pressFailure + QLatin1Char('.');
    // An element without a place on screen has no point to click instead.
    if (outcome.frame.isEmpty() || !m_input)
        co_return AgentToolExecutionResult::text(toolUseID, pressError, true);
    // The centre is cut towards zero: x 100 with width 25 gives 112.5 and clicks at 112, while x
    // -13 with the same width gives -0.5 and clicks at 0.
    const QPoint centre(int(std::trunc(outcome.frame.x() + outcome.frame.width() * 0.5)),
                        int(std::trunc(outcome.frame.y() + outcome.frame.height() * 0.5)));
    // A local reference keeps the input object alive while the click is awaited.
    const std::shared_ptr<SyntheticInput> syntheticInput = m_input;
    const bool clicked = co_await syntheticInput->leftClick(centre);
    // When the click fails too, the reply gives the reason for the failed press, which says more
    // than a plain false.
    if (!clicked)
        co_return AgentToolExecutionResult::text(toolUseID, pressError, true);
    // The three values go into one arg call, so a "%2" inside the element's name is left as text
    // instead of being filled in.
    co_return AgentToolExecutionResult::text(
        toolUseID,
        QStringLiteral("Clicked '%1' at (%2, %3).").arg(name, QString::number(centre.x()), QString::number(centre.y())),
        false);
}

QCoro::Task<AgentToolExecutionResult> AccessibilityUiTools::executeAXType(QString toolUseID, QJsonObject input)
{
    const QString fieldName = stringParameter(input, QStringLiteral("field_name")).value_or(QString());
    const std::optional<QString> text = stringParameter(input, QStringLiteral("text"));
    // The text is tested for presence and not for content: an empty string passes and sets the
    // field to nothing.
    if (fieldName.isEmpty() || !text)
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Missing 'field_name' or 'text'."), true);
    const QString app = stringParameter(input, QStringLiteral("app")).value_or(QString());
    QFuture<FieldSearch> walk =
        AccessibilityThread::run([applications = m_applications, limits = m_limits, fieldName, app] {
            Target found = target(*applications, app);
            if (!found.application)
                return FieldSearch{};
            UiTreeWalk::Search search =
                UiTreeWalk::find(std::move(found.application->root), fieldName.toLower(), true, limits);
            if (!search.match)
                return FieldSearch{nullptr, search.stop, false};
            // A refused focus does not end the attempt, since setText may work without it; the
            // answer is kept for the paste below.
            const bool focused = search.match->takeFocus();
            return FieldSearch{releasedOnAccessibilityThread(std::move(search.match)), search.stop, focused};
        });
    // Awaited as a named value: a temporary in the awaited expression would be destroyed twice by GCC.
    const FieldSearch outcome = co_await walk;
    const QString quoted = QLatin1Char('"') + GraphemeText::truncated(*text, previewLength) + QLatin1Char('"');
    if (!outcome.field) {
        const QString notFound = QStringLiteral("Could not find text field '") + fieldName
            + QStringLiteral("'. Try get_ui to see available fields.");
        co_return AgentToolExecutionResult::text(
            toolUseID, withNote(notFound, UiTreeWalk::stopNote(outcome.stop, m_limits)), true);
    }
    // The pause lies between two jobs rather than inside one, so the accessibility thread is free
    // for other work meanwhile.
    co_await ClockDelay(m_clock, pauseAfterFocus, this, nullptr);
    // The job holds its own reference to the field, so the element can't go away before setText
    // has run.
    QFuture<bool> setting =
        AccessibilityThread::run([field = outcome.field, newText = *text] { return field->setText(newText); });
    const bool set = co_await setting;
    if (set)
        co_return AgentToolExecutionResult::text(
            toolUseID, QStringLiteral("Set '") + fieldName + QStringLiteral("' to ") + quoted + QLatin1Char('.'),
            false);
    // Pasting is only safe into the field itself: without its focus the keys would land elsewhere.
    if (!outcome.focused)
        co_return AgentToolExecutionResult::text(toolUseID,
                                                 QStringLiteral("Could not type into '") + fieldName
                                                     + QStringLiteral("': it took neither the text nor keyboard "
                                                                      "focus, so nothing was pasted."),
                                                 true);
    const std::shared_ptr<SyntheticInput> syntheticInput = m_input;
    // A null input counts as a failed paste: the left side is tested first, so nothing is called
    // on it.
    const bool pasted = syntheticInput && co_await syntheticInput->paste(*text);
    if (!pasted)
        co_return AgentToolExecutionResult::text(toolUseID,
                                                 QStringLiteral("Could not type into '") + fieldName
                                                     + QStringLiteral("': it did not take the text and the paste "
                                                                      "could not be posted."),
                                                 true);
    // The reply names the fallback, which lets the agent tell a posted paste from text that the
    // field itself accepted.
    co_return AgentToolExecutionResult::text(toolUseID,
                                             QStringLiteral("Typed into '") + fieldName + QStringLiteral("': ") + quoted
                                                 + QStringLiteral(" (via paste fallback)."),
                                             false);
}

} // namespace kolvi
