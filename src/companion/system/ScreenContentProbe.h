#pragma once

#include "platform/Result.h"

#include <QCoroTask>
#include <QSize>

#include <memory>
#include <optional>

namespace kolvi {

class ScreenSource;

// The screen-content test: one small still image of the first display.
class ScreenContentProbe {
public:
    virtual ~ScreenContentProbe() = default;
    // The size of the image taken, none when there is no display.
    virtual QCoro::Task<Result<std::optional<QSize>>> captureStill(QSize size) = 0;
};

// Grabs the first display of a screen source and scales it to the asked size.
class DisplayStillProbe : public ScreenContentProbe {
public:
    explicit DisplayStillProbe(std::unique_ptr<ScreenSource> source);
    ~DisplayStillProbe() override;
    QCoro::Task<Result<std::optional<QSize>>> captureStill(QSize size) override;

private:
    std::unique_ptr<ScreenSource> m_source;
};

} // namespace kolvi
