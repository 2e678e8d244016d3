/*
 * Carries out the agent's screen actions on an X display: captures, clicks, scrolling, typing and
 * key presses. executeComputer reads the action and hands the call to one coroutine for it. A
 * screenshot stores its scale and display frame in the session, and the pointer actions that
 * follow map the model's image pixels through them, so a screenshot has to come before coordinates
 * mean anything. Presses and releases are posted separately with a pause between them, through the
 * poster and clock given to the constructor. Zoom takes a fresh capture and cuts it on a worker
 * thread.
 */
#include "tools/desktop/screen/DesktopScreenInputTools.h"

#include "platform/ClockDelay.h"
#include "platform/GraphemeText.h"
#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/XTestInputPoster.h"
#include "speech/capture/CompanionResponseOverlay.h"
#include "tools/desktop/screen/KeyCombo.h"
#include "tools/desktop/screen/ToolCoordinates.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QtConcurrent>

#include <X11/keysym.h>

#include <algorithm>
#include <limits>

namespace kolvi {

using namespace std::chrono_literals;

namespace {

using ToolResult = AgentToolExecutionResult;

// Used for numbers shown in replies; the pointer mapping works on the unrounded doubles.
QString whole(double value)
{
    return QString::number(ToolCoordinates::whole64(value));
}

// toString gives an empty string for a missing or non-string value as well, so present is what
// tells the two apart. Typing accepts an empty text, while a key press refuses an empty combo.
QString readString(const QJsonObject& input, const QString& key, bool* present)
{
    const QJsonValue value = input.value(key);
    *present = value.isString();
    return value.toString();
}

// The X server took none of the synthetic events of an action (XTest missing or the display gone).
QString postFailed(const QString& action)
{
    return QStringLiteral("Failed to post the X input events for ") + action + QLatin1Char('.');
}

// A point in the pixels of the last screenshot, as the model sent it. Replies echo these numbers
// and not the mapped desktop point, so the model sees its own coordinates again.
struct ModelPoint {
    double x = 0;
    double y = 0;
    QString echo() const { return QStringLiteral("(%1, %2)").arg(whole(x), whole(y)); }
};

// Both numbers are needed, and it is their presence that is tested: 0 is a valid coordinate at the
// image's edge.
std::optional<ModelPoint> readPoint(const QJsonObject& input)
{
    const auto x = ToolCoordinates::number(input, QStringLiteral("x"));
    const auto y = ToolCoordinates::number(input, QStringLiteral("y"));
    if (!x || !y)
        return std::nullopt;
    return ModelPoint{*x, *y};
}

// Joins the point with the scale and origin that executeTakeScreenshot stored, giving the desktop
// position the poster works with. Pointer actions have to pass through here, or they would miss on
// a scaled or offset display.
QPoint eventPoint(const AgentToolSession& session, const ModelPoint& point)
{
    return ToolCoordinates::eventPoint(point.x, point.y, session.lastScreenshotScaleX, session.lastScreenshotScaleY,
                                       ToolCoordinates::displayOrigin(session.lastScreenshotDisplayFrame));
}

// Writes the clipboard that Ctrl+V reads, not the X primary selection used by the middle button.
// Qt's clipboard belongs to the GUI thread, so this must be called there.
void writeClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// Carries the worker's result back to the coroutine. jpeg is filled for done alone; the other
// outcomes are turned into error texts by zoom.
struct ZoomCut {
    enum class Outcome { done, undecodable, cropFailed, encodeFailed };
    Outcome outcome = Outcome::done;
    QByteArray jpeg;
};

// Runs on a worker thread: decoding, cropping and encoding a full display take too long for the
// main thread.
ZoomCut cutRegion(const QByteArray& jpeg, const QRectF& region)
{
    const QImage image = QImage::fromData(jpeg, "JPEG");
    if (image.isNull())
        return {ZoomCut::Outcome::undecodable, {}};
    // Rounds outwards so that partly covered pixels are kept: a region from 10.4 to 30.6 becomes
    // pixels 10 up to 31, 21 wide. That may reach past the image, hence the intersection, which
    // also leaves nothing of a region that lies outside.
    const QRect pixels = region.toAlignedRect() & image.rect();
    if (pixels.isEmpty())
        return {ZoomCut::Outcome::cropFailed, {}};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes and has to be open before the writer uses it.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(DesktopScreenInputTools::zoomJpegQuality);
    if (!writer.write(image.copy(pixels)))
        return {ZoomCut::Outcome::encodeFailed, {}};
    return {ZoomCut::Outcome::done, bytes};
}

} // namespace

// Empty arguments select the real X poster, screen capture and clipboard, so a caller can replace
// one of them without the others. The clock is held by reference and has to outlive this object.
DesktopScreenInputTools::DesktopScreenInputTools(Clock& clock, std::shared_ptr<InputEventPoster> poster,
                                                 Capture capture, ClipboardWriter clipboard)
    : m_poster(poster ? std::move(poster) : std::make_shared<XTestInputPoster>())
    , m_capture(capture ? std::move(capture) : Capture([](bool atPointSize, int maxDimension) {
        return captureAllScreens(atPointSize, maxDimension);
    }))
    , m_clipboard(clipboard ? std::move(clipboard) : ClipboardWriter(writeClipboard))
    , m_clock(clock)
{
}

// Suspends the calling coroutine instead of blocking the thread, so events go on being handled
// during the wait. Going through the given clock keeps the delays under the caller's control.
QCoro::Task<void> DesktopScreenInputTools::pause(std::chrono::milliseconds duration)
{
    co_await ClockDelay(m_clock, duration, this, nullptr);
}

QCoro::Task<AgentToolExecutionResult>
DesktopScreenInputTools::executeTakeScreenshot(QString toolUseID, std::shared_ptr<AgentToolSession> session)
{
    // The false asks for a capture that is not reduced to point size; the size limit alone bounds
    // it.
    const Captures captured = co_await m_capture(false, screenshotMaxDimension);
    if (!captured.isSuccess())
        co_return ToolResult::text(toolUseID, QStringLiteral("Screenshot failed: ") + captured.error().description,
                                   true);
    if (captured.value().isEmpty())
        co_return ToolResult::text(toolUseID, QStringLiteral("No screens available to capture."), true);

    // The first capture alone is returned and remembered, so the coordinates the model reads off
    // the image refer to that one display.
    const CompanionScreenCapture& shown = captured.value().first();
    // Points of the display for each image pixel. A display 2560 points wide in an image of 1280
    // pixels gives 2.0, so pixel 300 stands for 600 points. The conversions to double keep the
    // fraction: 1920 over 1280 is 1.5, where whole-number division would give 1.
    session->lastScreenshotScaleX = double(shown.displayWidthInPoints) / double(shown.screenshotWidthInPixels);
    session->lastScreenshotScaleY = double(shown.displayHeightInPoints) / double(shown.screenshotHeightInPixels);
    // The display's place on the desktop is stored along with the scale; the two describe the same
    // image and have to be updated together.
    session->lastScreenshotDisplayFrame = shown.displayFrame;
    const QString text = QStringLiteral("Screenshot captured. Dimensions: %1×%2 px. Read x,y coordinates straight off "
                                        "this image (its pixel space) for all click/scroll actions and for "
                                        "request_user_step.")
                             .arg(shown.screenshotWidthInPixels)
                             .arg(shown.screenshotHeightInPixels);
    co_return ToolResult{toolUseID, text, shown.imageData, false};
}

// The screenshot action gets the shared session because it writes to it. The other actions that
// need the session get a copy, so a screenshot taken while one of them waits does not alter its
// mapping.
QCoro::Task<AgentToolExecutionResult>
DesktopScreenInputTools::executeComputer(QString toolUseID, QJsonObject input,
                                         std::shared_ptr<AgentToolSession> session)
{
    bool present = false;
    const QString action = readString(input, QStringLiteral("action"), &present);
    if (!present)
        co_return ToolResult::text(toolUseID, QStringLiteral("Missing 'action' parameter."), true);

    if (action == QLatin1StringView("screenshot"))
        co_return co_await executeTakeScreenshot(toolUseID, session);
    if (action == QLatin1StringView("zoom"))
        co_return co_await zoom(toolUseID, input, *session);
    if (action == QLatin1StringView("left_click"))
        co_return co_await click(toolUseID, input, *session, InputEventPoster::Button::left);
    if (action == QLatin1StringView("right_click"))
        co_return co_await click(toolUseID, input, *session, InputEventPoster::Button::right);
    if (action == QLatin1StringView("double_click"))
        co_return co_await doubleClick(toolUseID, input, *session);
    if (action == QLatin1StringView("move_mouse"))
        co_return co_await moveMouse(toolUseID, input, *session);
    if (action == QLatin1StringView("scroll"))
        co_return co_await scroll(toolUseID, input, *session);
    if (action == QLatin1StringView("type"))
        co_return co_await type(toolUseID, input);
    if (action == QLatin1StringView("key"))
        co_return co_await pressKeyCombo(toolUseID, input);
    // Action names are compared exactly, with case, so "Left_Click" ends here too.
    co_return ToolResult::text(
        toolUseID,
        QStringLiteral("Unknown computer action: '") + action
            + QStringLiteral("'. Valid actions: screenshot, left_click, right_click, double_click, "
                             "move_mouse, scroll, type, key."),
        true);
}

// Serves both buttons; the label made from the button supplies the wording of the success and
// error texts alike.
QCoro::Task<AgentToolExecutionResult> DesktopScreenInputTools::click(QString toolUseID, QJsonObject input,
                                                                     AgentToolSession session,
                                                                     InputEventPoster::Button button)
{
    const QString label =
        button == InputEventPoster::Button::left ? QStringLiteral("Left click") : QStringLiteral("Right click");
    const std::optional<ModelPoint> point = readPoint(input);
    if (!point)
        co_return ToolResult::text(toolUseID,
                                   QStringLiteral("Missing 'x' or 'y' coordinate for %1.").arg(label.toLower()), true);
    const QString failed = postFailed(label.toLower());
    // A QCoro task starts running when it is called, so the press is posted on this line, and the
    // await below waits for the release and its result.
    QCoro::Task<bool> clicking = clickAt(button, eventPoint(session, *point));
    if (!co_await clicking)
        co_return ToolResult::text(toolUseID, failed, true);
    co_return ToolResult::text(toolUseID, label + QStringLiteral(" at ") + point->echo(), false);
}

// A refused press ends the click at once without a release, as no button is held then. The result
// is true when both events were posted.
QCoro::Task<bool> DesktopScreenInputTools::clickAt(InputEventPoster::Button button, QPoint at)
{
    if (!m_poster->pressButton(button, true, at))
        co_return false;
    // Holds the button for a moment, so that the application sees a press and a release apart in
    // time.
    co_await pause(50ms);
    co_return m_poster->pressButton(button, false, at);
}

// For callers that already have a desktop point, such as the centre of an accessibility element:
// no screenshot scale is applied here.
QCoro::Task<bool> DesktopScreenInputTools::leftClick(QPoint globalPoint)
{
    QCoro::Task<bool> clicking = clickAt(InputEventPoster::Button::left, globalPoint);
    co_return co_await clicking;
}

QCoro::Task<AgentToolExecutionResult> DesktopScreenInputTools::doubleClick(QString toolUseID, QJsonObject input,
                                                                           AgentToolSession session)
{
    const std::optional<ModelPoint> point = readPoint(input);
    if (!point)
        co_return ToolResult::text(toolUseID, QStringLiteral("Missing 'x' or 'y' coordinate for double click."), true);
    // Mapped once, so both clicks land on the same point, which a double click needs.
    const QPoint at = eventPoint(session, *point);
    // The display counts the second press as a double click by its timing; no click state to set.
    for (int click = 1; click <= 2; ++click) {
        // The wait comes before the second click alone. With the 30 ms hold and this 60 ms gap,
        // the second press follows the first after about 90 ms, close enough to count as one
        // double click.
        if (click == 2)
            co_await pause(60ms);
        if (!m_poster->pressButton(InputEventPoster::Button::left, true, at))
            co_return ToolResult::text(toolUseID, postFailed(QStringLiteral("double click")), true);
        co_await pause(30ms);
        // A failed event ends the action at once; the remaining events are not sent.
        if (!m_poster->pressButton(InputEventPoster::Button::left, false, at))
            co_return ToolResult::text(toolUseID, postFailed(QStringLiteral("double click")), true);
    }
    co_return ToolResult::text(toolUseID, QStringLiteral("Double click at ") + point->echo(), false);
}

QCoro::Task<AgentToolExecutionResult> DesktopScreenInputTools::moveMouse(QString toolUseID, QJsonObject input,
                                                                         AgentToolSession session)
{
    const std::optional<ModelPoint> point = readPoint(input);
    if (!point)
        co_return ToolResult::text(toolUseID, QStringLiteral("Missing 'x' or 'y' for move_mouse."), true);
    if (!m_poster->movePointer(eventPoint(session, *point)))
        co_return ToolResult::text(toolUseID, postFailed(QStringLiteral("move_mouse")), true);
    // Leaves time for the application to react to the pointer, such as by showing a hover state,
    // before the next action looks at the screen.
    co_await pause(200ms);
    co_return ToolResult::text(toolUseID, QStringLiteral("Mouse moved to ") + point->echo(), false);
}

QCoro::Task<AgentToolExecutionResult> DesktopScreenInputTools::scroll(QString toolUseID, QJsonObject input,
                                                                      AgentToolSession session)
{
    const std::optional<ModelPoint> point = readPoint(input);
    if (!point)
        co_return ToolResult::text(toolUseID, QStringLiteral("Missing 'x' or 'y' for scroll."), true);
    bool present = false;
    QString direction = readString(input, QStringLiteral("scroll_direction"), &present);
    // A missing direction means down, and a missing amount below means 3.
    if (!present)
        direction = QStringLiteral("down");
    // Kept one off the lowest value so that turning it the other way can't overflow.
    const qint32 amount =
        std::max(ToolCoordinates::whole32(ToolCoordinates::number(input, QStringLiteral("scroll_amount")).value_or(3)),
                 -std::numeric_limits<qint32>::max());

    // Positive values mean up and left, so the other two directions are negated. An amount of 3
    // gives vertical 3 for "up" and horizontal -3 for "right"; an amount of -2 with "down" gives
    // vertical 2 and so scrolls up.
    int vertical = 0;
    int horizontal = 0;
    // One axis is set and the other stays 0. A direction other than the three named ones is
    // treated as down.
    if (direction == QLatin1StringView("up"))
        vertical = amount;
    else if (direction == QLatin1StringView("left"))
        horizontal = amount;
    else if (direction == QLatin1StringView("right"))
        horizontal = -amount;
    else
        vertical = -amount;
    if (!m_poster->scroll(eventPoint(session, *point), vertical, horizontal))
        co_return ToolResult::text(toolUseID, postFailed(QStringLiteral("scroll")), true);
    co_await pause(150ms);
    co_return ToolResult::text(
        toolUseID, QStringLiteral("Scrolled %1 %2 lines at %3").arg(direction, QString::number(amount), point->echo()),
        false);
}

// Types by pasting the whole text at once rather than key by key, so characters without a key on
// the current layout work too. An empty text is accepted.
QCoro::Task<AgentToolExecutionResult> DesktopScreenInputTools::type(QString toolUseID, QJsonObject input)
{
    bool present = false;
    const QString text = readString(input, QStringLiteral("text"), &present);
    if (!present)
        co_return ToolResult::text(toolUseID, QStringLiteral("Missing 'text' parameter."), true);
    QCoro::Task<bool> pasting = paste(text);
    if (!co_await pasting)
        co_return ToolResult::text(toolUseID, QStringLiteral("Failed to create paste event."), true);
    // An X application fetches pasted text from the clipboard's owner after the key press. This
    // wait lets that request be answered before the next action can replace the clipboard.
    co_await pause(100ms);
    co_return ToolResult::text(toolUseID, QStringLiteral("Typed: \"%1\"").arg(GraphemeText::truncated(text, 60)),
                               false);
}

// The clipboard must be written before the keys are posted, or the target would paste what it held
// before. The result says whether the key events were posted, not what the target did with them.
QCoro::Task<bool> DesktopScreenInputTools::paste(QString text)
{
    // The clipboard keeps the pasted text afterwards; what it held before is not restored.
    m_clipboard(text);
    co_await pause(50ms);
    // The release further down names the same key and modifier, so that the pair matches and Ctrl
    // does not stay pressed.
    if (!m_poster->pressKey(XK_v, KeyModifierFlags::control, true))
        co_return false;
    co_await pause(50ms);
    co_return m_poster->pressKey(XK_v, KeyModifierFlags::control, false);
}

QCoro::Task<AgentToolExecutionResult> DesktopScreenInputTools::pressKeyCombo(QString toolUseID, QJsonObject input)
{
    bool present = false;
    const QString combo = readString(input, QStringLiteral("key"), &present);
    if (!present || combo.isEmpty())
        co_return ToolResult::text(toolUseID, QStringLiteral("Missing 'key' parameter."), true);
    const KeyCombo parsed = KeyCombo::parse(combo);
    // No keysym means that the combo's key was not recognised. That is answered before an event is
    // posted, so no modifier is left held.
    if (!parsed.keysym)
        co_return ToolResult::text(
            toolUseID,
            QStringLiteral("Unknown key '%1' in combo '%2'. Supported: letters a-z, numbers 0-9, "
                           "return, escape, tab, space, delete, arrow keys, f1-f12, and modifier "
                           "prefixes cmd/shift/option/ctrl.")
                .arg(parsed.keyName, combo),
            true);
    const QString failed = postFailed(QStringLiteral("key '") + combo + QLatin1Char('\''));
    // The press carries the modifiers of the whole combo, and the release repeats them after a
    // short hold. A refused press returns without a release.
    if (!m_poster->pressKey(*parsed.keysym, parsed.modifiers, true))
        co_return ToolResult::text(toolUseID, failed, true);
    co_await pause(30ms);
    if (!m_poster->pressKey(*parsed.keysym, parsed.modifiers, false))
        co_return ToolResult::text(toolUseID, failed, true);
    co_return ToolResult::text(toolUseID, QStringLiteral("Pressed: ") + combo, false);
}

// Shows a part of the screen enlarged for reading. It takes its session by value and stores no new
// scale, so later clicks still refer to the last full screenshot.
QCoro::Task<AgentToolExecutionResult> DesktopScreenInputTools::zoom(QString toolUseID, QJsonObject input,
                                                                    AgentToolSession session)
{
    const auto x = ToolCoordinates::number(input, QStringLiteral("x"));
    const auto y = ToolCoordinates::number(input, QStringLiteral("y"));
    const auto width = ToolCoordinates::number(input, QStringLiteral("width"));
    const auto height = ToolCoordinates::number(input, QStringLiteral("height"));
    // A region without width or height is refused here. A negative x or y passes and is moved to
    // the image's edge below.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        co_return ToolResult::text(toolUseID, QStringLiteral("zoom requires x, y, width, height."), true);

    // Asks for a capture at point size, which is why the scale from screenshot pixels to points is
    // also used to find the region in this image. The display's origin is not added, since the
    // image starts at the display's own corner.
    const Captures captured = co_await m_capture(true, zoomMaxDimension);
    if (!captured.isSuccess())
        co_return ToolResult::text(toolUseID, QStringLiteral("Zoom failed: ") + captured.error().description, true);
    const QString noCapture = QStringLiteral("Could not capture screen for zoom.");
    if (captured.value().isEmpty())
        co_return ToolResult::text(toolUseID, noCapture, true);

    const CompanionScreenCapture& shown = captured.value().first();
    const double imageWidth = shown.screenshotWidthInPixels;
    const double imageHeight = shown.screenshotHeightInPixels;
    // Keeps the start inside the image with at least one pixel left to cut. In an image 2560 wide
    // with scale 2, x 1300 becomes 2600 and is held at 2559; the outer max raises a negative start
    // to 0.
    const double left = std::max(0.0, std::min(imageWidth - 1, *x * session.lastScreenshotScaleX));
    const double top = std::max(0.0, std::min(imageHeight - 1, *y * session.lastScreenshotScaleY));
    // Cuts the size to what remains right of the start: from left 2500, a width of 100 at scale 2
    // asks for 200 but gets 60. The height follows the same rule.
    const double cropWidth = std::min(imageWidth - left, *width * session.lastScreenshotScaleX);
    const double cropHeight = std::min(imageHeight - top, *height * session.lastScreenshotScaleY);

    // The worker gets its own copies of the arguments, so nothing here is shared with it while the
    // coroutine waits.
    const ZoomCut cut =
        co_await QtConcurrent::run(cutRegion, shown.imageData, QRectF(left, top, cropWidth, cropHeight));
    switch (cut.outcome) {
    case ZoomCut::Outcome::undecodable:
        // An image that can't be decoded is reported like a capture that never came, since neither
        // gives the model a picture.
        co_return ToolResult::text(toolUseID, noCapture, true);
    case ZoomCut::Outcome::cropFailed:
        co_return ToolResult::text(toolUseID, QStringLiteral("Failed to crop region."), true);
    case ZoomCut::Outcome::encodeFailed:
        co_return ToolResult::text(toolUseID, QStringLiteral("Failed to encode zoomed region."), true);
    case ZoomCut::Outcome::done:
        break;
    }
    // The numbers describe the region in the fresh capture after it was held inside the image, so
    // they can differ from what the model asked for.
    const QString text = QStringLiteral("Zoomed region (%1,%2) %3×%4 px. Click coordinates are still in full-screen "
                                        "space.")
                             .arg(whole(left), whole(top), whole(cropWidth), whole(cropHeight));
    co_return ToolResult{toolUseID, text, cut.jpeg, false};
}

} // namespace kolvi
