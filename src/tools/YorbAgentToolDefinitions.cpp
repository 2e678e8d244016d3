/*
 * Builds the JSON descriptions of the tools offered to the model, one method per tool, and gathers
 * them into a full list for tasks and a short one for walkthroughs. Each method starts a
 * ToolDefinition with a name and a description, chains on any properties and ends with build(), so
 * nothing is kept between calls. No tool runs here: limits, defaults and examples inside the
 * strings are only words to the model. Adjacent literals are joined without a separator, so each
 * piece must carry its own trailing space or line break.
 */
#include "tools/YorbAgentToolExecutor.h"

#include "tools/ToolDefinition.h"

// The tool catalogue, rebuilt for every model request. The model reads these texts as its manual:
// any change alters how it uses the tools.

namespace kolvi {

// The order runs from shell and files through screen control to outside services. A new tool needs
// an entry here as well as its own method. take_screenshot is not in this list; here the
// screenshot action of computer does that work.
QJsonArray YorbAgentToolExecutor::agentTaskTools()
{
    // The braces make a QJsonArray with one object per call, evaluated left to right, so the place
    // in this list is the place in the array.
    return {bashTool(),
            readFileTool(),
            writeFileTool(),
            computerTool(),
            getUITool(),
            axClickTool(),
            axTypeTool(),
            requestUserStepTool(),
            webSearchTool(),
            spotifyPlayTool(),
            calendarListEventsTool(),
            calendarCreateEventTool(),
            calendarDeleteEventTool(),
            githubListIssuesTool(),
            githubListPullRequestsTool(),
            githubCreateIssueTool()};
}

// Holds what looks at the screen and what asks the user to act, and leaves out the tools that
// click, type, write files or run commands. That agrees with request_user_step, whose text tells
// the model that it never performs the action itself.
QJsonArray YorbAgentToolExecutor::walkthroughTools()
{
    // get_ui and request_user_step come from the same methods as in the task list, so an edit to
    // their wording reaches both modes.
    return {takeScreenshotTool(), getUITool(), requestUserStepTool()};
}

// Takes one free-form string, so a pipeline or several commands joined with "&&" travel as a
// single value. The model plans by the start directory and time limit given in the text, so if
// either changes where commands are run, the text has to change with it.
QJsonObject YorbAgentToolExecutor::bashTool()
{
    // Because the text gives the home directory as the start, work in another folder has to bring
    // its own cd, as in "cd ~/project && make".
    return ToolDefinition(QStringLiteral("bash"),
                          QStringLiteral("Execute a bash shell command on the user's computer. Use this to:\n"
                                         "- List, move, copy, delete, or rename files and directories\n"
                                         "- Run build tools (npm, swift, python, cargo, make, etc.)\n"
                                         "- Install packages (apt, npm, pip, etc.)\n"
                                         "- Check system information or run any standard terminal command\n"
                                         "Runs in the user's home directory unless you cd elsewhere in the "
                                         "command.\n"
                                         "Commands time out after 60 seconds. stdout and stderr are both captured."))
        .string(QStringLiteral("command"),
                QStringLiteral("The complete bash command to run"))
        .required({QStringLiteral("command")})
        .build();
}

// Asks for a path and nothing else. There is no offset or length property, so the model cannot ask
// for part of a file through this definition.
QJsonObject YorbAgentToolExecutor::readFileTool()
{
    // The text names two path forms, absolute and starting with a tilde. A bare relative path such
    // as "notes.txt" is not among them.
    return ToolDefinition(QStringLiteral("read_file"),
                          QStringLiteral("Read the complete text contents of a file on the user's computer. Returns "
                                         "the file contents as a string. Works with code, config files, documents, "
                                         "etc."))
        .string(QStringLiteral("path"),
                QStringLiteral("Absolute path or tilde-relative path (e.g. ~/Desktop/notes.txt or "
                               "/home/yoren/project/main.swift)"))
        .required({QStringLiteral("path")})
        .build();
}

// Both properties are required, and content stands for the whole file. There is no append or patch
// property, so to change one line the model has to send the full text again, for instance after
// read_file; sending the changed line alone would ask for a file with just that line.
QJsonObject YorbAgentToolExecutor::writeFileTool()
{
    // Asking before an important file is overwritten is an instruction to the model in this text;
    // dropping the sentence takes the instruction away.
    return ToolDefinition(QStringLiteral("write_file"),
                          QStringLiteral("Write text content to a file on the user's computer. Creates the file if "
                                         "it doesn't exist. Creates parent directories as needed. Overwrites "
                                         "existing files — confirm with the user before overwriting something "
                                         "important."))
        .string(QStringLiteral("path"),
                QStringLiteral("Absolute path or tilde-relative path to the file to write"))
        .string(QStringLiteral("content"),
                QStringLiteral("The complete text content to write to the file"))
        .required({QStringLiteral("path"), QStringLiteral("content")})
        .build();
}

// Folds nine actions into one tool, so every property but action matters to only some of them, and
// action is the only one that can be required for all. What else an action needs is said in the
// property descriptions: type needs text, key needs key, and zoom needs x, y, width and height.
QJsonObject YorbAgentToolExecutor::computerTool()
{
    // For zoom, x and y are the top left corner of a region instead of a point: x 100, y 50, width
    // 200 and height 80 cover 100 to 300 across and 50 to 130 down. A new action belongs in the
    // list of values and, if it has needs of its own, in the descriptions of the properties it
    // uses.
    return ToolDefinition(QStringLiteral("computer"),
                          QStringLiteral("Control the user's computer. Screenshot coordinates map directly to "
                                         "screen points — no scaling.\n"
                                         "Workflow: screenshot → read coordinates from image → click/type/scroll at "
                                         "those exact coordinates.\n"
                                         "Always screenshot first, then act. Screenshot after acting to verify it "
                                         "worked."))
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
                QStringLiteral("Y coordinate in screen points (required for click/move_mouse/scroll). For zoom: top "
                               "edge of region."))
        .number(QStringLiteral("width"),
                QStringLiteral("Width of the zoom region in screen points (required for zoom)"))
        .number(QStringLiteral("height"),
                QStringLiteral("Height of the zoom region in screen points (required for zoom)"))
        .string(QStringLiteral("scroll_direction"),
                QStringLiteral("Scroll direction (required for scroll)"),
                {QStringLiteral("up"), QStringLiteral("down"), QStringLiteral("left"), QStringLiteral("right")})
        .number(QStringLiteral("scroll_amount"),
                QStringLiteral("Number of scroll lines (required for scroll, default 3)"))
        .string(QStringLiteral("text"),
                QStringLiteral("Text to paste into the focused field (required for type)"))
        .string(QStringLiteral("key"),
                QStringLiteral("Key or combo: 'Return', 'Escape', 'ctrl+k', 'ctrl+shift+t' etc. (required for key)"))
        .required({QStringLiteral("action")})
        .build();
}

// Neither property is required, so an empty input asks for the elements of the frontmost app. A
// value for app picks another program, and filter keeps only elements whose label or value
// contains the text.
QJsonObject YorbAgentToolExecutor::getUITool()
{
    // The sample line teaches the model to read a result: for "Save" at (680, 520) it passes x 680
    // and y 520 to left_click, without adding anything for the size. If the form of the result
    // lines changes, the sample has to follow.
    return ToolDefinition(QStringLiteral("get_ui"),
                          QStringLiteral("Read the accessibility tree of the frontmost Linux app and return all "
                                         "visible,\n"
                                         "interactive UI elements with their exact screen coordinates.\n"
                                         "Use this BEFORE clicking anything — it gives you precise coordinates "
                                         "directly\n"
                                         "from Linux, eliminating all coordinate guessing from screenshots.\n"
                                         "Returns elements like: [Button] \"Save\" at (680, 520) size 80x30\n"
                                         "Then use computer left_click at those exact coordinates.\n"
                                         "Much faster and more accurate than screenshot-based coordinate guessing."))
        .string(QStringLiteral("app"),
                QStringLiteral("Optional app name to read (e.g. 'Spotify', 'DaVinci Resolve'). Defaults to the "
                               "frontmost app."))
        .string(QStringLiteral("filter"),
                QStringLiteral("Optional text filter — only return elements whose label/value contains this string "
                               "(case-insensitive)."))
        .build();
}

// Names the target by its text instead of a point, so the model can act without coordinates. The
// match is described as partial and case-insensitive, so "save" fits both "Save" and "Save As",
// and a longer name narrows it down.
QJsonObject YorbAgentToolExecutor::axClickTool()
{
    // Together with the get_ui text this ranks the ways to click: by name first, then by
    // coordinates from get_ui, and last by reading them off a screenshot. Advice changed in one of
    // the texts should still fit the other.
    return ToolDefinition(QStringLiteral("ax_click"),
                          QStringLiteral("Click a UI element by name using the Linux Accessibility API — no "
                                         "coordinates needed.\n"
                                         "This is the most reliable way to click buttons, menu items, tabs, and "
                                         "checkboxes.\n"
                                         "It uses the AT-SPI press action directly on the element, which works even "
                                         "when the element is\n"
                                         "partially off-screen or has no visible coordinates. Use this instead of\n"
                                         "computer left_click whenever the element has a known name/label.\n"
                                         "Example: ax_click(\"Save\") clicks the Save button in the frontmost app."))
        .string(QStringLiteral("name"),
                QStringLiteral("The label, title, or description of the element to click (case-insensitive, partial "
                               "match)"))
        .string(QStringLiteral("app"),
                QStringLiteral("Optional app name (e.g. 'Spotify'). Defaults to frontmost app."))
        .required({QStringLiteral("name")})
        .build();
}

// Sets a field's value instead of sending keystrokes, so the field and the text are both required
// while app may be left out. The target's key is field_name here but name in ax_click; JSON keys
// are matched exactly, so one cannot stand in for the other.
QJsonObject YorbAgentToolExecutor::axTypeTool()
{
    // The example's arguments follow the order of the properties: "Search" is field_name and
    // "hello world" is text.
    return ToolDefinition(QStringLiteral("ax_type"),
                          QStringLiteral("Type text directly into a named text field using the Linux Accessibility "
                                         "API.\n"
                                         "Sets the field value instantly without clipboard or keyboard simulation.\n"
                                         "Much more reliable than computer type for forms, search boxes, and input "
                                         "fields.\n"
                                         "Example: ax_type(\"Search\", \"hello world\") sets the Search field to "
                                         "\"hello world\"."))
        .string(QStringLiteral("field_name"),
                QStringLiteral("The label or placeholder of the text field (case-insensitive, partial match)"))
        .string(QStringLiteral("text"),
                QStringLiteral("The text to set in the field"))
        .string(QStringLiteral("app"),
                QStringLiteral("Optional app name. Defaults to frontmost app."))
        .required({QStringLiteral("field_name"), QStringLiteral("text")})
        .build();
}

// Hands a step to the user: the call carries a place, a label and the event that ends the wait.
// With click, right_click and hover the user's own pointer input ends it; with continue the user
// says so. Only x, y, label and wait_for are required, since a plain click has no destination and
// a target may have no visible extent.
QJsonObject YorbAgentToolExecutor::requestUserStepTool()
{
    // x and y are the centre of the target, so x 400, y 300, w 120 and h 40 give an outline from
    // 340 to 460 across and 280 to 320 down. A drag from (200, 600) to (500, 640) passes the first
    // point as x and y, the second as to_x and to_y, and waits for continue. The wait_for words
    // appear in this description, in the property's text and in its value list, so a renamed word
    // has to change in all three.
    return ToolDefinition(QStringLiteral("request_user_step"),
                          QStringLiteral("Show the user ONE step and wait for them to do it themselves. You never "
                                         "perform the action.\n"
                                         "CLICK step: pass x, y, label and wait_for=\"click\". A pulsing circle "
                                         "appears at (x,y); Kolvi waits until they click that spot, then you "
                                         "continue.\n"
                                         "RIGHT-CLICK step (opening a context menu — \"rename\", \"duplicate\", "
                                         "\"inspect\"): same, but wait_for=\"right_click\". A left click will NOT "
                                         "finish the step, so say \"right-click\" in the sentence.\n"
                                         "HOVER step (a submenu that opens on hover, a tooltip, a preview): "
                                         "wait_for=\"hover\". Kolvi continues once their cursor comes to rest on "
                                         "the target — they must NOT click, so say so in the sentence (\"just rest "
                                         "your cursor on File, don't click\").\n"
                                         "DRAG / MOVE step (a clip to the timeline, a layer, \"it goes here\", "
                                         "connecting two spots): pass x,y as the SOURCE they grab AND to_x,to_y as "
                                         "the DESTINATION, with wait_for=\"continue\". Kolvi highlights the source "
                                         "and draws an ARROW to the destination — the arrow IS the instruction. "
                                         "ALWAYS include to_x,to_y for a drag.\n"
                                         "Anything without a clean single click — dragging, typing, adjusting a "
                                         "slider, waiting for a render, or a multi-part step — MUST use "
                                         "wait_for=\"continue\"; the user tells you when they're done (they hold "
                                         "ctrl+alt and say so, or press Continue). Use wait_for=\"click\" ONLY for "
                                         "a simple single click.\n"
                                         "Coordinates are read straight off the latest screenshot in its pixel "
                                         "space. ALWAYS pass w,h — the target's visible width and height — so Kolvi "
                                         "can trace an outline that actually fits it (a wide toolbar button gets a "
                                         "wide outline, not a circle); x,y stay the centre point. Give one short, "
                                         "clear label like 'drag the clip down to the timeline'."))
        .number(QStringLiteral("x"),
                QStringLiteral("X coordinate where the user should click, or the SOURCE grab point for a drag"))
        .number(QStringLiteral("y"),
                QStringLiteral("Y coordinate where the user should click, or the SOURCE grab point for a drag"))
        .number(QStringLiteral("to_x"),
                QStringLiteral("DRAG/MOVE only: X of the DESTINATION. Draws an arrow from (x,y) to here. Omit for a "
                               "plain click."))
        .number(QStringLiteral("to_y"),
                QStringLiteral("DRAG/MOVE only: Y of the DESTINATION. Omit for a plain click."))
        .number(QStringLiteral("w"),
                QStringLiteral("The target's approximate WIDTH in the same pixel space as x,y. Read it off the "
                               "screenshot: the visual bounds of the thing you're pointing at — the whole button "
                               "including its padding, the whole text field, the whole panel. Kolvi traces an "
                               "outline in exactly these bounds, so a wrong size looks wrong on screen. Omit only "
                               "if the target genuinely has no visible extent."))
        .number(QStringLiteral("h"),
                QStringLiteral("The target's approximate HEIGHT in the same pixel space as x,y. See w."))
        .string(QStringLiteral("label"),
                QStringLiteral("One short instruction shown by the mark, e.g. 'drag the clip down to the timeline'"))
        .string(QStringLiteral("wait_for"),
                QStringLiteral("'click' when the step is a single LEFT click on (x,y) — that click is noticed and "
                               "the walkthrough carries on by itself. 'right_click' when the step is a RIGHT click, "
                               "which is nearly always opening a context menu; the right button is what is watched "
                               "for and a left click will NOT finish the step. 'hover' when the step is to point at "
                               "something WITHOUT clicking it — a menu that opens on hover, a tooltip, a preview — "
                               "and the cursor coming to rest on the target is what carries the walkthrough on. "
                               "'continue' for a drag, for typing a phrase, or for anything with no single input to "
                               "watch for; Kolvi resumes when the user says they're done."),
                {QStringLiteral("click"), QStringLiteral("right_click"), QStringLiteral("hover"),
                 QStringLiteral("continue")})
        .required({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("label"), QStringLiteral("wait_for")})
        .build();
}

// Much of the text says when not to call, so that the model first answers from the screenshot or
// from what it knows and searches only for facts that change. Loosening that wording would invite
// searches for questions it can already answer.
QJsonObject YorbAgentToolExecutor::webSearchTool()
{
    // query is the only property, so a limit on site, period or place has to be written into the
    // search words themselves.
    return ToolDefinition(QStringLiteral("web_search"),
                          QStringLiteral("Search the LIVE web for information you don't already have — news, "
                                         "prices, sports scores, weather, release dates, "
                                         "\"today\"/\"latest\"/\"current\" facts, or anything that changes over "
                                         "time or isn't on the user's screen. Do NOT use it for things you can "
                                         "already answer, including anything visible in the screenshot you were "
                                         "given, or plain general knowledge. Returns a short summary plus source "
                                         "snippets. Prefer answering directly and instantly; reach for this ONLY "
                                         "when the answer genuinely needs up-to-date external info."))
        .string(QStringLiteral("query"),
                QStringLiteral("A concise search query for what to look up."))
        .required({QStringLiteral("query")})
        .build();
}

// Song, artist and album share one query instead of having fields of their own, so "Hey Jude by
// The Beatles" is passed as it stands and picking the track is left to the catalog search.
QJsonObject YorbAgentToolExecutor::spotifyPlayTool()
{
    // The task list also holds computer and ax_click, with which the model could try to steer the
    // Spotify window. The firm wording is what points play requests to this tool instead.
    return ToolDefinition(QStringLiteral("spotify_play"),
                          QStringLiteral("Play a specific song, album, or artist on Spotify by name. This is the "
                                         "RELIABLE way to play music on Spotify: it searches the Spotify catalog "
                                         "for the best match and plays that exact track in the Spotify desktop app, "
                                         "launching Spotify if needed. ALWAYS use this for \"play <song/artist> on "
                                         "spotify\" requests instead of opening Spotify and navigating its UI by "
                                         "clicking or keyboard."))
        .string(QStringLiteral("query"),
                QStringLiteral("What to play, as a natural search query, e.g. \"Hey Jude by The Beatles\", "
                               "\"Bohemian Rhapsody\", \"Norah Jones Come Away With Me\""))
        .required({QStringLiteral("query")})
        .build();
}

// No property is required, so an empty input is valid and, by the text, means the next 7 days and
// up to 10 events. These defaults and the range of 1 to 50 are described but not set here, as
// number() is given only a name and a text, so they have to agree with whatever answers the call.
QJsonObject YorbAgentToolExecutor::calendarListEventsTool()
{
    // The offset matters because a day starts at a different moment in each zone: midnight at
    // -07:00 is 07:00 UTC. A range read in the wrong zone would lose hours at one end and gain
    // them at the other.
    return ToolDefinition(QStringLiteral("google_calendar_list_events"),
                          QStringLiteral("List upcoming events from the user's Google Calendar (their primary "
                                         "calendar). Use this for questions like \"what's on my calendar\", \"what "
                                         "does my day look like\", \"am I free tomorrow afternoon\", \"when's my "
                                         "next meeting\". Defaults to the next 7 days. To narrow to a specific day "
                                         "or range, pass timeMin/timeMax as ISO 8601 with the user's timezone "
                                         "offset — e.g. for \"tomorrow\" use the start and end of tomorrow in their "
                                         "local time. This reads the user's CONNECTED Google account (different "
                                         "from any local Linux calendar app). If they haven't connected Google "
                                         "Calendar, the call returns an error telling you to ask them to connect it "
                                         "in Kolvi."))
        .string(QStringLiteral("timeMin"),
                QStringLiteral("ISO 8601 start of the range with timezone offset (e.g. 2026-06-21T00:00:00-07:00). "
                               "Optional; defaults to now."))
        .string(QStringLiteral("timeMax"),
                QStringLiteral("ISO 8601 end of the range. Optional; defaults to 7 days from now."))
        .number(QStringLiteral("maxResults"),
                QStringLiteral("Max events to return, 1–50. Optional; defaults to 10."))
        .string(QStringLiteral("query"),
                QStringLiteral("Optional free-text filter (a person's name, a keyword)."))
        .build();
}

// endDateTime is required even when the user names no end, so the model has to fill it in: a start
// of 12:00:00-07:00 alone gives an end of 13:00:00-07:00. The one-hour rule stands in the tool's
// text and again at the property, so a change belongs in both.
QJsonObject YorbAgentToolExecutor::calendarCreateEventTool()
{
    // The calendar properties are written in camel case, unlike field_name or wait_for in the
    // screen tools. JSON keys are case-sensitive, so the spelling must be kept exactly.
    return ToolDefinition(QStringLiteral("google_calendar_create_event"),
                          QStringLiteral("Create an event on the user's Google Calendar (their primary calendar). "
                                         "Use for \"schedule…\", \"add to my calendar\", \"book…\", \"put a meeting "
                                         "on…\". Provide startDateTime and endDateTime as ISO 8601 with the user's "
                                         "local timezone offset. If the user gives no end time, default endDateTime "
                                         "to one hour after the start. This writes to the user's CONNECTED Google "
                                         "account. If they haven't connected Google Calendar, the call returns an "
                                         "error telling you to ask them to connect it."))
        .string(QStringLiteral("summary"),
                QStringLiteral("Event title, e.g. \"Lunch with Keru\""))
        .string(QStringLiteral("startDateTime"),
                QStringLiteral("ISO 8601 start with timezone offset, e.g. 2026-06-21T12:00:00-07:00"))
        .string(QStringLiteral("endDateTime"),
                QStringLiteral("ISO 8601 end with timezone offset. Default to one hour after start if the user "
                               "didn't specify."))
        .string(QStringLiteral("description"),
                QStringLiteral("Optional notes/details for the event."))
        .string(QStringLiteral("location"),
                QStringLiteral("Optional location."))
        .required({QStringLiteral("summary"), QStringLiteral("startDateTime"), QStringLiteral("endDateTime")})
        .build();
}

// Works on an event id alone, so it depends on an earlier google_calendar_list_events call. Given
// a title such as "Lunch", the model has to list the events, find the one that is meant and pass
// on its id; the title itself is no substitute.
QJsonObject YorbAgentToolExecutor::calendarDeleteEventTool()
{
    // The listing tool and its "id" field are named literally in both texts, so renaming either
    // means editing them here too. The request for a yes from the user is also part of this
    // wording and goes away if the sentence is cut.
    return ToolDefinition(QStringLiteral("google_calendar_delete_event"),
                          QStringLiteral("Delete an event from the user's Google Calendar by its event id. First "
                                         "call google_calendar_list_events to find the event the user means and "
                                         "read its \"id\" field, then pass that id here. Deleting can't be undone, "
                                         "so unless the user already named the exact event to delete, CONFIRM "
                                         "first: tell them which event (title + time) you're about to delete and "
                                         "get a quick yes before calling this."))
        .string(QStringLiteral("eventId"),
                QStringLiteral("The Google Calendar event id — the \"id\" field returned by "
                               "google_calendar_list_events."))
        .required({QStringLiteral("eventId")})
        .build();
}

// Takes no properties, because the connected account settles whose issues are meant. The model
// cannot narrow the call to one repository; it has to pick what it needs from the result.
QJsonObject YorbAgentToolExecutor::githubListIssuesTool()
{
    return ToolDefinition(QStringLiteral("github_list_issues"),
                          QStringLiteral("List the open GitHub issues assigned to the user, across all their "
                                         "repositories. Use for \"what issues are assigned to me\", \"what's on my "
                                         "plate on GitHub\", \"any open issues for me\". Reads the user's CONNECTED "
                                         "GitHub account; if not connected, the call returns an error telling you "
                                         "to ask them to connect it in Kolvi."))
        .build();
}

// Goes by author, while github_list_issues goes by assignee, so pull requests that merely wait for
// the user's review are not what it promises. The two texts need to keep that difference clear,
// since they are all the model has to choose by.
QJsonObject YorbAgentToolExecutor::githubListPullRequestsTool()
{
    return ToolDefinition(QStringLiteral("github_list_pull_requests"),
                          QStringLiteral("List the open GitHub pull requests authored by the user, across all "
                                         "repositories. Use for \"what PRs do I have open\", \"my open pull "
                                         "requests\". Reads the user's CONNECTED GitHub account."))
        .build();
}

// Owner and repository are separate required values, so "acme/site" has to be split into owner
// "acme" and repo "site". If the user says only "site", the owner is still needed, which is why
// the text tells the model to ask for it or infer it.
QJsonObject YorbAgentToolExecutor::githubCreateIssueTool()
{
    // body is the one optional property; a title is enough to describe the issue.
    return ToolDefinition(QStringLiteral("github_create_issue"),
                          QStringLiteral("Open a new GitHub issue in a repository. Use for \"file an issue\", "
                                         "\"open a bug on <repo>\", \"create an issue in <owner>/<repo>\". You must "
                                         "know the owner and repo; if the user only gives a repo name, ask which "
                                         "owner/org, or infer it if obvious from context. Writes to the user's "
                                         "CONNECTED GitHub account."))
        .string(QStringLiteral("owner"),
                QStringLiteral("Repository owner — the user or organization, e.g. \"Kolvi-io\""))
        .string(QStringLiteral("repo"),
                QStringLiteral("Repository name, e.g. \"Yorb\""))
        .string(QStringLiteral("title"),
                QStringLiteral("Issue title"))
        .string(QStringLiteral("body"),
                QStringLiteral("Optional issue body / description (Markdown allowed)."))
        .required({QStringLiteral("owner"), QStringLiteral("repo"), QStringLiteral("title")})
        .build();
}

// Found only in the walkthrough list, where computer is not there to take a picture. It has no
// properties and says so with withoutRequired(), while the two GitHub list tools go straight to
// build().
QJsonObject YorbAgentToolExecutor::takeScreenshotTool()
{
    // Points read off the image go unchanged into request_user_step: a button seen at (400, 300)
    // is passed as x 400 and y 300. The text ties the image, the tags and that tool to one pixel
    // space, so a change of scale in one of them would make this promise untrue.
    return ToolDefinition(QStringLiteral("take_screenshot"),
                          QStringLiteral("Capture the user's current screen so you can see the state before giving "
                                         "the next step. Read-only — it changes nothing. Coordinates you read off "
                                         "this image are the same pixel space used for your [BOX]/[ARROW] tags and "
                                         "request_user_step."))
        .withoutRequired()
        .build();
}

} // namespace kolvi
