#pragma once

#include "platform/atspi/UiElement.h"

struct _AtspiAccessible;

namespace kolvi {

// An element of another process's tree over AT-SPI. Holds a reference for its lifetime.
class AtspiUiElement : public UiElement {
public:
    // Takes over one reference to accessible.
    explicit AtspiUiElement(_AtspiAccessible* accessible);
    ~AtspiUiElement() override;
    AtspiUiElement(const AtspiUiElement&) = delete;
    AtspiUiElement& operator=(const AtspiUiElement&) = delete;

    QString role() const override;
    QString title() const override;
    QString description() const override;
    std::optional<QString> textValue() const override;
    QStringList otherNames() const override;
    bool isHidden() const override;
    QRect frame() const override;
    std::vector<std::unique_ptr<UiElement>> children() const override;
    std::optional<QString> press() override;
    bool takeFocus() override;
    bool setText(const QString& text) override;

private:
    _AtspiAccessible* m_accessible;
};

} // namespace kolvi
