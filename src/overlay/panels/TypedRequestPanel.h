#pragma once

#include <QString>

#include <functional>

namespace kolvi {

// The small panel in which the user types a request instead of speaking it.
class TypedRequestPanel {
public:
    // Receives the submitted text.
    using SubmitHandler = std::function<void(const QString&)>;
    // Whether the panel may open now.
    using OpenRule = std::function<bool()>;

    virtual ~TypedRequestPanel() = default;
    // Without force, only when the open rule allows it.
    virtual void show(bool force) = 0;
    virtual bool isVisible() const = 0;
    virtual void hide() = 0;
    // The reply of a typed turn shown in the panel.
    virtual void setReplyText(const QString& text) = 0;
};

// Until the typed-request panel exists: it never shows.
class NoTypedRequestPanel : public TypedRequestPanel {
public:
    void show(bool) override { }
    bool isVisible() const override { return false; }
    void hide() override { }
    void setReplyText(const QString&) override { }
};

} // namespace kolvi
