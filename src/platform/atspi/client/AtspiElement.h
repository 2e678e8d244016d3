#pragma once

#include "platform/atspi/AccessibleElement.h"

struct _AtspiAccessible;

namespace kolvi {

// An AT-SPI accessible object of another process. Holds a reference for its lifetime; used on the
// accessibility thread (AccessibilityThread) only.
class AtspiElement : public AccessibleElement {
public:
    // Takes over one reference to accessible.
    explicit AtspiElement(_AtspiAccessible* accessible);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    std::optional<QString> role() const override;
    std::optional<bool> isEditable() const override;
    std::optional<QString> placeholderText() const override;
    std::optional<QString> descriptionText() const override;
    bool exposesText() const override;
    bool exposesEditableText() const override;
    std::optional<QString> selectedText() const override;

    // Connects this process to the accessibility bus once; false when there is none.
    static bool ensureClient();
    // Whether accessible's state set holds state (an AtspiStateType).
    static bool hasState(_AtspiAccessible* accessible, int state);

private:
    bool isPasswordField() const;

    _AtspiAccessible* m_accessible;
};

} // namespace kolvi
