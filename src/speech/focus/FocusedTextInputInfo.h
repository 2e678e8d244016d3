#pragma once

#include <QString>

#include <optional>

namespace kolvi {

// What the focused element of the front application is, as the dictation and text-improvement
// turns need it.
struct FocusedTextInputInfo {
    bool isTextInput = false;
    // Present only for a text input that reports one (an empty placeholder stays empty).
    std::optional<QString> placeholderText;
    // The field's accessibility description, taken as its label.
    std::optional<QString> fieldLabel;

    bool operator==(const FocusedTextInputInfo&) const = default;
};

} // namespace kolvi
