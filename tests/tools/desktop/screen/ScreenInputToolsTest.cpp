#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/KeyModifierFlags.h"
#include "speech/capture/ScreenCaptureError.h"
#include "tools/desktop/screen/DesktopScreenInputTools.h"
#include "tools/desktop/screen/KeyCombo.h"
#include "tools/desktop/screen/ToolCoordinates.h"

#include "ScreenInputTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>

#include <X11/keysym.h>

#include <cmath>
#include <limits>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

constexpr quint64 ctrl = KeyModifierFlags::control;
constexpr quint64 shift = KeyModifierFlags::shift;
constexpr quint64 alt = KeyModifierFlags::option;
constexpr quint64 super = KeyModifierFlags::super;

// What the tools posted, with the fake clock's time of each event.
struct PostedEvent {
    QString what;
    QPoint at;
    // Positive turns up and, in the next field, positive turns left, the signs the scroll test
    // expects.
    int vertical = 0;
    int horizontal = 0;
    unsigned long keysym = 0;
    unsigned long long modifiers = 0;
    // Filled in by RecordingPoster::record(), so the poster's methods leave it out of their
    // initializers. It stays last for that reason: the initializers go by position.
    qint64 atMs = 0;

    // Compares the time too, so an expected list of events checks the pauses along with the order.
    bool operator==(const PostedEvent&) const = default;
    // GoogleTest finds this by argument-dependent lookup and prints readable events instead of raw
    // bytes when a comparison fails.
    friend void PrintTo(const PostedEvent& e, std::ostream* os)
    {
        *os << e.what.toStdString() << "@(" << e.at.x() << "," << e.at.y() << ") wheel " << e.vertical << "/"
            << e.horizontal << " key " << e.keysym << "+" << e.modifiers << " t=" << e.atMs;
    }
};

// Stands in for the X poster: the overrides turn their arguments into a PostedEvent and hand it to
// record(), which decides whether posting succeeds.
class RecordingPoster : public InputEventPoster {
public:
    explicit RecordingPoster(test::FakeClock& clock) : m_clock(clock) { }

    bool movePointer(QPoint point) override { return record({QStringLiteral("move"), point}); }
    bool pressButton(Button button, bool down, QPoint point) override
    {
        // Builds the names that the tests spell out, such as "left down" or "right up".
        const QString name = QString(button == Button::left ? "left" : "right") + (down ? " down" : " up");
        return record({name, point});
    }
    bool scroll(QPoint point, int vertical, int horizontal) override
    {
        return record({QStringLiteral("wheel"), point, vertical, horizontal});
    }
    bool pressKey(unsigned long keysym, unsigned long long modifiers, bool down) override
    {
        // A key has no place on the screen, so the point is default and both wheel values are 0.
        // The modifiers travel with the key in one event rather than as presses of their own.
        return record({down ? QStringLiteral("key down") : QStringLiteral("key up"), {}, 0, 0, keysym, modifiers});
    }

    std::vector<PostedEvent> events;
    // When set, posting reports failure and nothing is recorded, which lets a test follow the
    // tools' error path.
    bool failing = false;

private:
    bool record(PostedEvent event)
    {
        if (failing)
            return false;
        // Stamped at the moment of posting, so the difference between two events is the pause the
        // tools waited between them.
        event.atMs = m_clock.monotonic().count();
        events.push_back(event);
        return true;
    }
    // A reference to the fixture's clock, the one the tools sleep on; the clock must outlive the
    // poster.
    test::FakeClock& m_clock;
};

// Makes a real JPEG, since zoom decodes the capture before cropping it. The plain colour has no
// meaning; the tests look at the size alone.
QByteArray jpegOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

class ScreenInputActions : public ::testing::Test {
protected:
    // The lambdas reach nextCapture, captureCalls and clipboard, which are declared after tools
    // and so do not exist yet when it is built. That holds as long as neither lambda runs before
    // the fixture is complete.
    ScreenInputActions()
        : tools(
            clock, poster, [this](bool atPointSize, int maxDimension) { return capture(atPointSize, maxDimension); },
            [this](const QString& text) { clipboard = text; })
    {
    }

    // Notes what was asked for and answers with nextCapture. Handing out a copy lets one prepared
    // capture serve several calls in a test, as the zoom test needs.
    QCoro::Task<DesktopScreenInputTools::Captures> capture(bool atPointSize, int maxDimension)
    {
        captureCalls.append({atPointSize, maxDimension});
        DesktopScreenInputTools::Captures copy = nextCapture; // the task moves what it returns
        co_return copy;
    }

    // Runs one action to its end and moves the fake clock by the action's own pauses. Time is not
    // reset between calls, so later events in a test carry later times.
    AgentToolExecutionResult computer(const QJsonObject& input)
    {
        return test::drive(clock, tools.executeComputer(QStringLiteral("call-7"), input, session));
    }
    // Text that is not valid JSON becomes an empty object here and would be answered as a missing
    // action, so a typing error in a test's input shows up as that message.
    AgentToolExecutionResult computer(const char* json) { return computer(QJsonDocument::fromJson(json).object()); }
    // Builds an expected answer with the same call id that computer() passes, so that whole
    // results can be compared.
    static AgentToolExecutionResult text(const QString& text, bool isError = false)
    {
        return AgentToolExecutionResult::text(QStringLiteral("call-7"), text, isError);
    }
    // Where the model's (x, y) lands before any screenshot: measured from the primary screen.
    static QPoint primaryPoint(int x, int y)
    {
        // The primary screen need not start at (0, 0) on a desktop with several monitors, so its
        // corner is added.
        return QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(x, y);
    }

    test::FakeClock clock;
    // The poster takes clock, and tools takes both, so these three members have to keep this
    // order.
    std::shared_ptr<RecordingPoster> poster = std::make_shared<RecordingPoster>(clock);
    DesktopScreenInputTools tools;
    std::shared_ptr<AgentToolSession> session = std::make_shared<AgentToolSession>();
    // A success without any screen until a test sets something else; a screenshot then answers
    // that no screens are available.
    DesktopScreenInputTools::Captures nextCapture = DesktopScreenInputTools::Captures::success({});
    // The arguments of each capture request: whether it was asked for at point size, and the
    // largest dimension allowed.
    QList<std::pair<bool, int>> captureCalls;
    // Not empty at the start, so a test can tell an untouched clipboard from one that was set to
    // empty text.
    QString clipboard = QStringLiteral("earlier");
};

} // namespace

TEST(ToolCoordinatesTable, ScaledPixelsAreMeasuredFromTheCapturedDisplay)
{
    // Two screens side by side in Qt's coordinates: 1920×1080 primary, 1280×1024 to its right.
    const GlobalCoordinates coordinates(QRectF(0, 0, 1920, 1080));
    // The frames go through fromQt() here and back through toQt() in the loop, so the table also
    // depends on the two being inverses.
    const QRectF primary = coordinates.fromQt(QRectF(0, 0, 1920, 1080));
    const QRectF secondary = coordinates.fromQt(QRectF(1920, 0, 1280, 1024));
    struct Case {
        double x, y, scaleX, scaleY;
        QRectF frame;
        QPoint expected;
    };
    // A point is the pixel times the scale plus the display's origin: 800 * 0.75 gives 600, and
    // 100 on the second screen gives 1920 + 100 = 2020. Fractions are dropped, not rounded, so
    // 1567.9 * 1920 / 1568 = 1919.88 becomes 1919. Points outside the display are kept, as -10 on
    // the second screen shows by landing at 1910 on the first. The sole limit is the range of int.
    const Case cases[] = {
        {100, 200, 1.0, 1.0, primary, {100, 200}},
        {800, 400, 0.75, 0.75, primary, {600, 300}},
        {1567.9, 0, 1920.0 / 1568, 1080.0 / 882, primary, {1919, 0}},
        {100, 200, 1.0, 1.0, secondary, {2020, 200}},
        {1568, 1254, 1280.0 / 1568, 1024.0 / 1254, secondary, {3200, 1024}},
        {-10, -10, 1.0, 1.0, secondary, {1910, -10}},
        {1e300, -1e300, 1.0, 1.0, primary, {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}},
    };
    for (const Case& c : cases) {
        const QPointF origin = coordinates.toQt(c.frame).topLeft();
        EXPECT_EQ(ToolCoordinates::eventPoint(c.x, c.y, c.scaleX, c.scaleY, origin), c.expected)
            << c.x << "," << c.y << " on " << c.frame.x();
    }
}

TEST(ToolCoordinatesTable, NumbersAreFiniteAndWholeNumbersClamped)
{
    // Built in code because JSON text has no way to write infinity or NaN.
    const QJsonObject input{{"x", 12.5},
                            {"y", "12"},
                            {"big", 1e300},
                            {"inf", std::numeric_limits<double>::infinity()},
                            {"nan", std::nan("")}};
    EXPECT_EQ(ToolCoordinates::number(input, "x"), 12.5);
    // A number written as a string counts as absent; nothing is converted.
    EXPECT_EQ(ToolCoordinates::number(input, "y"), std::nullopt);
    EXPECT_EQ(ToolCoordinates::number(input, "missing"), std::nullopt);
    // Huge but finite values pass here; bringing them into range is left to the whole-number
    // functions.
    EXPECT_EQ(ToolCoordinates::number(input, "big"), 1e300);
    EXPECT_EQ(ToolCoordinates::number(input, "inf"), std::nullopt);
    EXPECT_EQ(ToolCoordinates::number(input, "nan"), std::nullopt);

    // Both signs are cut toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(ToolCoordinates::whole64(2.9), 2);
    EXPECT_EQ(ToolCoordinates::whole64(-2.9), -2);
    // Converting a double that does not fit an integer type is undefined in C++, so the value has
    // to be limited before the cast.
    EXPECT_EQ(ToolCoordinates::whole64(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ToolCoordinates::whole64(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ToolCoordinates::whole32(3e9), std::numeric_limits<qint32>::max());
    EXPECT_EQ(ToolCoordinates::whole32(-3e9), std::numeric_limits<qint32>::min());
}

TEST(KeyComboTable, ReadsTheModelsCombinationsIntoKeysAndModifiers)
{
    struct Case {
        const char* combo;
        const char* keyName;
        unsigned long long modifiers;
        std::optional<unsigned long> keysym;
    };
    // The last part that is not empty names the key, in lower case, and the parts before it are
    // modifiers. Hence "shift++tab" still reads as shift and tab, while "cmd+" makes cmd itself
    // the key, with no modifier and no keysym. An unknown modifier such as hyper is dropped
    // without failing the combination. Both cmd and ctrl become control, and "delete" means the
    // backspace key, with "forwarddelete" for the other one.
    const Case cases[] = {
        {"Return", "return", 0, XK_Return},
        {"cmd+shift+t", "t", ctrl | shift, XK_t},
        {"Command+A", "a", ctrl, XK_a},
        {"ctrl+c", "c", ctrl, XK_c},
        {"control+option+space", "space", ctrl | alt, XK_space},
        {"alt+f4", "f4", alt, XK_F4},
        {"super+e", "e", super, XK_e},
        {"win+l", "l", super, XK_l},
        {"hyper+k", "k", 0, XK_k},
        {"shift++tab", "tab", shift, XK_Tab},
        {"delete", "delete", 0, XK_BackSpace},
        {"forwarddelete", "forwarddelete", 0, XK_Delete},
        {"esc", "esc", 0, XK_Escape},
        {"pagedown", "pagedown", 0, XK_Page_Down},
        {"cmd+0", "0", ctrl, XK_0},
        {"cmd+", "cmd", 0, std::nullopt},
        {"+", "+", 0, std::nullopt},
        {"ctrl+home2", "home2", ctrl, std::nullopt},
    };
    for (const Case& c : cases) {
        const KeyCombo parsed = KeyCombo::parse(QString::fromUtf8(c.combo));
        EXPECT_EQ(parsed.keyName, QString::fromUtf8(c.keyName)) << c.combo;
        EXPECT_EQ(parsed.modifiers, c.modifiers) << c.combo;
        // An unknown key gives an empty keysym yet keeps its name and modifiers, as "ctrl+home2"
        // shows; the tools quote that name in their error.
        EXPECT_EQ(parsed.keysym, c.keysym) << c.combo;
    }
    // Fixes the size of the tables, so a key added to or lost from them has to be matched here.
    EXPECT_EQ(KeyCombo::namedKeyCodes().size(), 39);
    EXPECT_EQ(KeyCombo::letterKeyCodes().size(), 26);
}

TEST_F(ScreenInputActions, ClicksPressAndReleaseAtTheScaledPointWithTheirPauses)
{
    EXPECT_EQ(computer(R"({"action":"left_click","x":100,"y":200})"), text("Left click at (100, 200)"));
    // The answer and the posted point both use the truncated numbers: 5.9 becomes 5 and -3.7
    // becomes -3.
    EXPECT_EQ(computer(R"({"action":"right_click","x":5.9,"y":-3.7})"), text("Right click at (5, -3)"));
    const QPoint at = primaryPoint(100, 200);
    const QPoint right = primaryPoint(5, -3);
    // The button is held for 50 ms. The right press carries the same time as the left release, so
    // a click ends without a pause after it.
    EXPECT_EQ(poster->events,
              (std::vector<PostedEvent>{{"left down", at, 0, 0, 0, 0, 0},
                                        {"left up", at, 0, 0, 0, 0, 50},
                                        {"right down", right, 0, 0, 0, 0, 50},
                                        {"right up", right, 0, 0, 0, 0, 100}}));

    poster->events.clear();
    EXPECT_EQ(computer(R"({"action":"double_click","x":10,"y":20})"), text("Double click at (10, 20)"));
    const QPoint dbl = primaryPoint(10, 20);
    // Continues at 100, where the two clicks left the clock: 30 ms held, 60 ms between the clicks,
    // 30 ms held again, ending at 220.
    EXPECT_EQ(poster->events,
              (std::vector<PostedEvent>{{"left down", dbl, 0, 0, 0, 0, 100},
                                        {"left up", dbl, 0, 0, 0, 0, 130},
                                        {"left down", dbl, 0, 0, 0, 0, 190},
                                        {"left up", dbl, 0, 0, 0, 0, 220}}));

    poster->events.clear();
    EXPECT_EQ(computer(R"({"action":"move_mouse","x":1,"y":2})"), text("Mouse moved to (1, 2)"));
    EXPECT_EQ(poster->events, (std::vector<PostedEvent>{{"move", primaryPoint(1, 2), 0, 0, 0, 0, 220}}));
    // The move was posted at 220, so the action waits a further 200 ms after moving before it
    // answers.
    EXPECT_EQ(clock.monotonic(), 420ms);
}

TEST_F(ScreenInputActions, AScreenshotSetsTheScaleAndTheDisplayLaterActionsLandOn)
{
    // The pointer is on the secondary screen, so its capture comes first.
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the added 1 to make the second
    // screen touch the first. Its 1176×735 points shown as 1568×980 pixels give a scale of 0.75 in
    // both directions.
    const QRectF secondary = coordinates.fromQt(QRectF(primary.right() + 1, primary.top(), 1176, 735));
    const QByteArray jpeg = jpegOfSize(1568, 980);
    nextCapture =
        DesktopScreenInputTools::Captures::success({{jpeg, "screen 1 of 2", true, 1176, 735, secondary, 1568, 980},
                                                    {jpegOfSize(10, 10), "screen 2 of 2", false, primary.width(),
                                                     primary.height(), coordinates.fromQt(QRectF(primary)), 10, 10}});

    const AgentToolExecutionResult shot = test::drive(clock, tools.executeTakeScreenshot("call-7", session));
    // The answer carries the first capture's image and size; the small image of the other screen
    // must not appear in it.
    EXPECT_EQ(shot,
              (AgentToolExecutionResult{"call-7",
                                        QStringLiteral("Screenshot captured. Dimensions: 1568×980 px. Read x,y "
                                                       "coordinates straight off this image (its pixel space) "
                                                       "for all click/scroll actions and for request_user_step."),
                                        jpeg, false}));
    // A screenshot is asked for with a largest dimension of 1568 and not at point size, unlike a
    // zoom.
    EXPECT_EQ(captureCalls, (QList<std::pair<bool, int>>{{false, 1568}}));
    EXPECT_DOUBLE_EQ(session->lastScreenshotScaleX, 0.75);
    EXPECT_DOUBLE_EQ(session->lastScreenshotScaleY, 0.75);

    // The computer action takes the same screenshot.
    EXPECT_EQ(computer(R"({"action":"screenshot"})").textContent, shot.textContent);

    EXPECT_EQ(computer(R"({"action":"left_click","x":800,"y":100})"), text("Left click at (800, 100)"));
    // 800 * 0.75 = 600 and 100 * 0.75 = 75, counted from the second screen's corner. Had the
    // session kept the scale but not the display frame, the click would land at (600, 75) on the
    // primary screen.
    const QPoint expected = primary.topLeft() + QPoint(primary.width() + 600, 75);
    ASSERT_EQ(poster->events.size(), 2u);
    EXPECT_EQ(poster->events[0].at, expected);
}

TEST_F(ScreenInputActions, CaptureFailuresReachTheModelAsText)
{
    // A capture that fails passes its reason on to the model, whereas one that succeeds with no
    // screens, set further down, gets a fixed text from either action.
    nextCapture = DesktopScreenInputTools::Captures::failure(ScreenCaptureError::noDisplay());
    EXPECT_EQ(test::drive(clock, tools.executeTakeScreenshot("call-7", session)),
              text("Screenshot failed: No display available for capture", true));
    EXPECT_EQ(computer(R"({"action":"zoom","x":0,"y":0,"width":10,"height":10})"),
              text("Zoom failed: No display available for capture", true));
    nextCapture = DesktopScreenInputTools::Captures::success({});
    EXPECT_EQ(computer(R"({"action":"screenshot"})"), text("No screens available to capture.", true));
    EXPECT_EQ(computer(R"({"action":"zoom","x":0,"y":0,"width":10,"height":10})"),
              text("Could not capture screen for zoom.", true));
    // Failed captures leave the session as it was, so later clicks are still measured one to one
    // from the primary screen.
    EXPECT_DOUBLE_EQ(session->lastScreenshotScaleX, 1.0);
    EXPECT_FALSE(session->lastScreenshotDisplayFrame);
}

TEST_F(ScreenInputActions, ScrollTurnsTheWheelsByDirectionAndWholeAmount)
{
    struct Case {
        const char* input;
        int vertical;
        int horizontal;
        const char* text;
    };
    // Without a direction or amount the wheel turns down by 3. Directions are matched by exact
    // spelling, so "Up" falls back to down although the answer repeats the model's word. The
    // direction "%1 %3" checks that placeholders in the model's text are not filled in when the
    // answer is put together. An amount of 2.9 is cut to 2, the string "9" is ignored in favour of
    // 3, and 1e12 is limited to the largest 32-bit value.
    const Case cases[] = {
        {R"({"x":1,"y":2})", -3, 0, "Scrolled down 3 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_direction":"up","scroll_amount":5})", 5, 0, "Scrolled up 5 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_direction":"left","scroll_amount":2})", 0, 2, "Scrolled left 2 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_direction":"right","scroll_amount":2})", 0, -2, "Scrolled right 2 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_direction":"Up"})", -3, 0, "Scrolled Up 3 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_direction":"%1 %3"})", -3, 0, "Scrolled %1 %3 3 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_amount":2.9})", -2, 0, "Scrolled down 2 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_amount":"9"})", -3, 0, "Scrolled down 3 lines at (1, 2)"},
        {R"({"x":1,"y":2,"scroll_direction":"up","scroll_amount":1e12})", 2147483647, 0,
         "Scrolled up 2147483647 lines at (1, 2)"},
    };
    for (const Case& c : cases) {
        QJsonObject input = QJsonDocument::fromJson(c.input).object();
        input.insert("action", "scroll");
        poster->events.clear();
        // The clock runs on across the cases, so the pause is measured from the start of the case.
        const auto started = clock.monotonic();
        EXPECT_EQ(computer(input), text(c.text)) << c.input;
        // The whole amount goes to the poster in one call, however large it is; splitting it into
        // wheel steps is not done at this level.
        ASSERT_EQ(poster->events.size(), 1u) << c.input;
        EXPECT_EQ(poster->events[0].vertical, c.vertical) << c.input;
        EXPECT_EQ(poster->events[0].horizontal, c.horizontal) << c.input;
        // A fixed pause follows the scroll and does not grow with the amount.
        EXPECT_EQ(clock.monotonic() - started, 150ms) << c.input;
    }
}

TEST_F(ScreenInputActions, TypingPastesThroughTheClipboardAndKeysPressTheirCombination)
{
    const QString hundred = QString(QStringLiteral("0123456789")).repeated(10);
    EXPECT_EQ(computer(QJsonObject{{"action", "type"}, {"text", hundred}}),
              text(QStringLiteral("Typed: \"") + hundred.left(60) + QStringLiteral("…\"")));
    EXPECT_EQ(clipboard, hundred);
    // The text goes to the clipboard and not into key events. Ctrl+V goes down 50 ms after the
    // start and is held for 50 ms.
    EXPECT_EQ(
        poster->events,
        (std::vector<PostedEvent>{{"key down", {}, 0, 0, XK_v, ctrl, 50}, {"key up", {}, 0, 0, XK_v, ctrl, 100}}));
    // The release came at 100, so another 100 ms pass before the action answers.
    EXPECT_EQ(clock.monotonic(), 200ms);

    // Characters are what a reader sees: a flag is one.
    const QString flags = QString(QStringLiteral("🇩🇪")).repeated(61);
    // A flag is two code points and four UTF-16 units, so a limit counted in units would cut the
    // quoted text after 15 flags instead of 60.
    EXPECT_EQ(computer(QJsonObject{{"action", "type"}, {"text", flags}}).textContent,
              QStringLiteral("Typed: \"") + QString(QStringLiteral("🇩🇪")).repeated(60) + QStringLiteral("…\""));
    // Empty text is a valid thing to type and replaces the clipboard, whereas an empty key name is
    // refused as missing. No ellipsis is added, as nothing was cut.
    EXPECT_EQ(computer(R"({"action":"type","text":""})"), text("Typed: \"\""));
    EXPECT_EQ(clipboard, QString());

    poster->events.clear();
    EXPECT_EQ(computer(R"({"action":"key","key":"Return"})"), text("Pressed: Return"));
    EXPECT_EQ(computer(R"({"action":"key","key":"cmd+shift+t"})"), text("Pressed: cmd+shift+t"));
    EXPECT_EQ(computer(R"({"action":"key","key":"hyper+k"})"), text("Pressed: hyper+k"));
    // The typing above has moved the clock, so the times are taken relative to the first key
    // event.
    const qint64 t = poster->events.front().atMs;
    // A key is held for 30 ms and the next combination starts at once. The unknown hyper leaves a
    // bare k with no modifiers, though the answer repeats the combination as the model wrote it.
    EXPECT_EQ(poster->events,
              (std::vector<PostedEvent>{{"key down", {}, 0, 0, XK_Return, 0, t},
                                        {"key up", {}, 0, 0, XK_Return, 0, t + 30},
                                        {"key down", {}, 0, 0, XK_t, ctrl | shift, t + 30},
                                        {"key up", {}, 0, 0, XK_t, ctrl | shift, t + 60},
                                        {"key down", {}, 0, 0, XK_k, 0, t + 60},
                                        {"key up", {}, 0, 0, XK_k, 0, t + 90}}));
}

TEST_F(ScreenInputActions, BadInputIsAnsweredWithoutPostingAnything)
{
    // A value of the wrong type is treated like a missing one: the action 7, the text 5, the
    // coordinate "1" and null. Action names are matched by exact case. For an unknown key the
    // message gives the parsed lower-case name next to the combination as written, so 'hyper'
    // appears beside 'Ctrl+Hyper'. A zoom of width 0 gets the same answer as one that lacks a
    // size.
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", "Missing 'action' parameter."},
        {R"({"action":7})", "Missing 'action' parameter."},
        {R"({"action":"drag"})",
         "Unknown computer action: 'drag'. Valid actions: screenshot, left_click, "
         "right_click, double_click, move_mouse, scroll, type, key."},
        {R"({"action":"Left_click","x":1,"y":1})",
         "Unknown computer action: 'Left_click'. Valid actions: "
         "screenshot, left_click, right_click, double_click, move_mouse, "
         "scroll, type, key."},
        {R"({"action":"left_click","x":1})", "Missing 'x' or 'y' coordinate for left click."},
        {R"({"action":"right_click","x":"1","y":1})", "Missing 'x' or 'y' coordinate for right click."},
        {R"({"action":"double_click","y":1})", "Missing 'x' or 'y' coordinate for double click."},
        {R"({"action":"move_mouse","x":null,"y":1})", "Missing 'x' or 'y' for move_mouse."},
        {R"({"action":"scroll","x":1})", "Missing 'x' or 'y' for scroll."},
        {R"({"action":"type","text":5})", "Missing 'text' parameter."},
        {R"({"action":"key"})", "Missing 'key' parameter."},
        {R"({"action":"key","key":""})", "Missing 'key' parameter."},
        {R"({"action":"key","key":"cmd+"})",
         "Unknown key 'cmd' in combo 'cmd+'. Supported: letters a-z, numbers "
         "0-9, return, escape, tab, space, delete, arrow keys, f1-f12, and "
         "modifier prefixes cmd/shift/option/ctrl."},
        {R"({"action":"key","key":"Ctrl+Hyper"})",
         "Unknown key 'hyper' in combo 'Ctrl+Hyper'. Supported: letters "
         "a-z, numbers 0-9, return, escape, tab, space, delete, arrow "
         "keys, f1-f12, and modifier prefixes cmd/shift/option/ctrl."},
        {R"({"action":"zoom","x":1,"y":1,"width":0,"height":5})", "zoom requires x, y, width, height."},
        {R"({"action":"zoom","x":1,"y":1,"width":5})", "zoom requires x, y, width, height."},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(computer(input), text(QString::fromUtf8(expected), true)) << input;
    // A coordinate that is no finite number counts as missing.
    EXPECT_EQ(computer(QJsonObject{{"action", "left_click"}, {"x", std::numeric_limits<double>::infinity()}, {"y", 1}}),
              text("Missing 'x' or 'y' coordinate for left click.", true));
    // Checks the order inside the tools: input is validated before the pointer, the screen or the
    // clipboard is touched. An action that wrote the clipboard first would lose what the user had
    // copied.
    EXPECT_TRUE(poster->events.empty());
    EXPECT_TRUE(captureCalls.empty());
    EXPECT_EQ(clipboard, QStringLiteral("earlier"));
}

TEST_F(ScreenInputActions, AnEventThatCannotBePostedFailsTheAction)
{
    poster->failing = true;
    // The poster refuses from the first event on, so a double click fails at its first press.
    // Typing has a text of its own because what fails there is the paste keystroke.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"action":"left_click","x":1,"y":1})", "Failed to post the X input events for left click."},
        {R"({"action":"right_click","x":1,"y":1})", "Failed to post the X input events for right click."},
        {R"({"action":"double_click","x":1,"y":1})", "Failed to post the X input events for double click."},
        {R"({"action":"move_mouse","x":1,"y":1})", "Failed to post the X input events for move_mouse."},
        {R"({"action":"scroll","x":1,"y":1})", "Failed to post the X input events for scroll."},
        {R"({"action":"type","text":"hi"})", "Failed to create paste event."},
        {R"({"action":"key","key":"cmd+s"})", "Failed to post the X input events for key 'cmd+s'."},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(computer(input), text(QString::fromUtf8(expected), true)) << input;
}

TEST_F(ScreenInputActions, ZoomCropsThePointSizedCaptureAndKeepsTheScale)
{
    const QRectF frame = GlobalCoordinates::current().fromQt(QRectF(QGuiApplication::primaryScreen()->geometry()));
    // The capture is as large in pixels as the display is in points, so a crop in points can be
    // used on the image directly.
    nextCapture =
        DesktopScreenInputTools::Captures::success({{jpegOfSize(400, 300), "", true, 400, 300, frame, 400, 300}});
    session->lastScreenshotScaleX = 0.5;
    session->lastScreenshotScaleY = 0.5;

    // The region is given in pixels of the last screenshot and scaled by 0.5: (100, 60) becomes
    // (50, 30), and 200×100 becomes 100×50.
    const AgentToolExecutionResult inside = computer(R"({"action":"zoom","x":100,"y":60,"width":200,"height":100})");
    EXPECT_EQ(inside.textContent, "Zoomed region (50,30) 100×50 px. Click coordinates are still in full-screen space.");
    EXPECT_FALSE(inside.isError);
    ASSERT_TRUE(inside.screenshotImageData);
    // Decodes the returned image, since the answer's text could state the right size while the
    // crop was wrong.
    EXPECT_EQ(QImage::fromData(*inside.screenshotImageData, "JPEG").size(), QSize(100, 50));
    EXPECT_EQ(captureCalls, (QList<std::pair<bool, int>>{{true, 768}}));

    // Running past the right edge is cut at it; starting past it keeps the last column.
    EXPECT_EQ(computer(R"({"action":"zoom","x":700,"y":0,"width":400,"height":20})").textContent,
              "Zoomed region (350,0) 50×10 px. Click coordinates are still in full-screen space.");
    // 5000 * 0.5 = 2500 lies past the image, so the start is pulled back to column 399 and the
    // width to 1, which avoids an empty crop.
    const AgentToolExecutionResult past = computer(R"({"action":"zoom","x":5000,"y":0,"width":400,"height":20})");
    EXPECT_EQ(past.textContent, "Zoomed region (399,0) 1×10 px. Click coordinates are still in full-screen space.");
    EXPECT_EQ(QImage::fromData(*past.screenshotImageData, "JPEG").size(), QSize(1, 10));
    // Zooming must not store a scale or frame of its own, because the model goes on giving
    // coordinates of the full screenshot.
    EXPECT_DOUBLE_EQ(session->lastScreenshotScaleX, 0.5);
    EXPECT_FALSE(session->lastScreenshotDisplayFrame);

    // Image data that cannot be decoded gets the same answer as having no capture at all.
    nextCapture = DesktopScreenInputTools::Captures::success({{"not a jpeg", "", true, 400, 300, frame, 400, 300}});
    EXPECT_EQ(computer(R"({"action":"zoom","x":0,"y":0,"width":10,"height":10})"),
              text("Could not capture screen for zoom.", true));
}
