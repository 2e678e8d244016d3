#pragma once

#include "platform/Clock.h"
#include "platform/atspi/UiElement.h"
#include "tools/desktop/screen/SyntheticInput.h"
#include "tools/desktop/screen/UiTreeWalk.h"
#include "tools/framework/AccessibilityTools.h"

#include <QObject>

#include <memory>

namespace kolvi {

// get_ui, ax_click and ax_type over the applications' accessibility trees. Every walk runs on a
// thread of its own, one at a time, since each element read waits on the other application.
class AccessibilityUiTools : public QObject, public AccessibilityTools {
public:
    // input may be null: the fallbacks then answer that they could not act.
    AccessibilityUiTools(std::shared_ptr<UiApplications> applications, std::shared_ptr<SyntheticInput> input,
                         Clock& clock, UiTreeWalk::Limits limits = {});

    QCoro::Task<AgentToolExecutionResult> executeGetUI(QString toolUseID, QJsonObject input,
                                                       std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeAXClick(QString toolUseID, QJsonObject input) override;
    QCoro::Task<AgentToolExecutionResult> executeAXType(QString toolUseID, QJsonObject input) override;

private:
    std::shared_ptr<UiApplications> m_applications;
    std::shared_ptr<SyntheticInput> m_input;
    Clock& m_clock;
    UiTreeWalk::Limits m_limits;
};

} // namespace kolvi
