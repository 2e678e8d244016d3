#pragma once

#include "speech/capture/ScreenCaptureError.h"

#include <optional>
#include <utility>

namespace kolvi {

// The outcome of an asynchronous capture step: a value, or the error that ended it.
template <typename T>
struct ScreenCaptureResult {
    std::optional<T> value;
    std::optional<ScreenCaptureError> error;

    static ScreenCaptureResult success(T v) { return {std::move(v), std::nullopt}; }
    static ScreenCaptureResult failure(ScreenCaptureError e) { return {std::nullopt, std::move(e)}; }
    bool ok() const { return value.has_value(); }
};

} // namespace kolvi
