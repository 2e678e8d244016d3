#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace kolvi {

// One element of another application's interface tree, as the agent's tools read and operate it.
// Every call is a round trip to that application: call only off the GUI thread, and from one thread
// at a time.
class UiElement {
public:
    // The role names the tools speak, whatever the toolkit calls them.
    static inline const QString passwordFieldRole = QStringLiteral("AXSecureTextField");

    virtual ~UiElement() = default;

    // Empty when the element did not answer.
    virtual QString role() const = 0;
    virtual QString title() const = 0;
    virtual QString description() const = 0;
    // The text the element holds; none when it holds none. Never asked of a password field.
    virtual std::optional<QString> textValue() const = 0;
    // Further names to find the element by (identifier, placeholder), in that order.
    virtual QStringList otherNames() const = 0;
    virtual bool isHidden() const = 0;
    // In global screen coordinates; empty when the element has no place on screen.
    virtual QRect frame() const = 0;
    virtual std::vector<std::unique_ptr<UiElement>> children() const = 0;

    // Performs the element's press action; the reason when it could not.
    virtual std::optional<QString> press() = 0;
    // Asks for keyboard focus; whether the element has it afterwards.
    virtual bool takeFocus() = 0;
    // Replaces the element's text; whether it took it.
    virtual bool setText(const QString& text) = 0;
};

// The applications of the session that expose an interface tree, this program's own left out.
class UiApplications {
public:
    struct Application {
        QString name;
        long long processId = 0;
        std::unique_ptr<UiElement> root;
    };

    virtual ~UiApplications() = default;

    // Same threading as UiElement.
    virtual std::vector<Application> running() = 0;
    // The application whose window is active, if any.
    virtual std::optional<Application> frontmost() = 0;
};

} // namespace kolvi
