#pragma once

#include "platform/Clock.h"
#include "platform/Result.h"
#include "platform/x11/InputEventPoster.h"
#include "speech/capture/CompanionScreenCapture.h"
#include "tools/desktop/screen/SyntheticInput.h"
#include "tools/framework/ScreenInputTools.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace kolvi {

// The screenshot, zoom, mouse and keyboard tools on the user's desktop. The model reads x and y off
// the last screenshot; they are scaled to points and posted on the display that screenshot showed.
// Every pause waits on the clock, so the main thread stays free while an action waits. The same
// click and paste serve the accessibility tools when an element will not press or take text itself.
class DesktopScreenInputTools : public QObject, public ScreenInputTools, public SyntheticInput {
    Q_OBJECT
public:
    using Captures = kolvi::Result<QList<CompanionScreenCapture>>;
    using Capture = std::function<QCoro::Task<Captures>(bool atPointSize, int maxDimension)>;
    using ClipboardWriter = std::function<void(const QString&)>;

    static constexpr int screenshotMaxDimension = 1568;
    static constexpr int zoomMaxDimension = 768;
    static constexpr int zoomJpegQuality = 85;

    // Without the others: XTest, every display of the session and the desktop's clipboard.
    explicit DesktopScreenInputTools(Clock& clock, std::shared_ptr<InputEventPoster> poster = nullptr,
                                     Capture capture = {}, ClipboardWriter clipboard = {});

    QCoro::Task<AgentToolExecutionResult> executeTakeScreenshot(QString toolUseID,
                                                                std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeComputer(QString toolUseID, QJsonObject input,
                                                          std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> pressKeyCombo(QString toolUseID, QJsonObject input);

    QCoro::Task<bool> leftClick(QPoint globalPoint) override;
    QCoro::Task<bool> paste(QString text) override;

private:
    QCoro::Task<AgentToolExecutionResult> click(QString toolUseID, QJsonObject input, AgentToolSession session,
                                                InputEventPoster::Button button);
    QCoro::Task<AgentToolExecutionResult> doubleClick(QString toolUseID, QJsonObject input, AgentToolSession session);
    QCoro::Task<AgentToolExecutionResult> moveMouse(QString toolUseID, QJsonObject input, AgentToolSession session);
    QCoro::Task<AgentToolExecutionResult> scroll(QString toolUseID, QJsonObject input, AgentToolSession session);
    QCoro::Task<AgentToolExecutionResult> type(QString toolUseID, QJsonObject input);
    QCoro::Task<AgentToolExecutionResult> zoom(QString toolUseID, QJsonObject input, AgentToolSession session);

    QCoro::Task<void> pause(std::chrono::milliseconds duration);
    QCoro::Task<bool> clickAt(InputEventPoster::Button button, QPoint at);

    std::shared_ptr<InputEventPoster> m_poster;
    Capture m_capture;
    ClipboardWriter m_clipboard;
    Clock& m_clock;
};

} // namespace kolvi
