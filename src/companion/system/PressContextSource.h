#pragma once

#include "platform/FrontApplication.h"
#include "speech/focus/FocusedTextFieldProbe.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace kolvi {

// Where a key press reads the user's context: the application in front and its focused element
// with the selection. Each read leaves the GUI thread free and ends on it.
class PressContextSource {
public:
    virtual ~PressContextSource() = default;
    virtual QCoro::Task<std::optional<FrontApplication>> frontApplication() = 0;
    virtual QCoro::Task<FocusedElementSnapshot> focusedElement() = 0;
};

// The desktop's: the X active window, read on a pool thread, and the focused-field probe.
class DesktopPressContext : public PressContextSource {
public:
    DesktopPressContext();
    ~DesktopPressContext() override;

    QCoro::Task<std::optional<FrontApplication>> frontApplication() override;
    QCoro::Task<FocusedElementSnapshot> focusedElement() override;

private:
    std::unique_ptr<FocusedTextFieldProbe> m_probe;
};

} // namespace kolvi
