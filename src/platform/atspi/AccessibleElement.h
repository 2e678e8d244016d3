#pragma once

#include <QString>

#include <optional>

namespace kolvi {

// One element of another application's accessibility tree, read afresh at each call.
class AccessibleElement {
public:
    // Roles the focus rules look for; other roles come as the toolkit's own role name.
    static inline const QString textFieldRole = QStringLiteral("AXTextField");
    static inline const QString textAreaRole = QStringLiteral("AXTextArea");
    static inline const QString comboBoxRole = QStringLiteral("AXComboBox");
    static inline const QString passwordFieldRole = QStringLiteral("AXSecureTextField");

    virtual ~AccessibleElement() = default;

    // None when the element did not answer.
    virtual std::optional<QString> role() const = 0;
    // Whether the element says it can be edited; none when it does not say.
    virtual std::optional<bool> isEditable() const = 0;
    virtual std::optional<QString> placeholderText() const = 0;
    // The element's description, taken as its label; none when empty.
    virtual std::optional<QString> descriptionText() const = 0;
    // Whether the element offers its text (and so its selection) at all.
    virtual bool exposesText() const = 0;
    // Whether the element offers its text for editing (rich-text editors of web pages and documents
    // do, whatever their role).
    virtual bool exposesEditableText() const = 0;
    // The selected text; none when nothing is selected. A password field never gives its text.
    virtual std::optional<QString> selectedText() const = 0;
};

} // namespace kolvi
