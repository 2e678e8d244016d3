#include "speech/focus/FocusedTextFieldProbe.h"

#include "platform/atspi/AtspiFocusedElementFinder.h"
#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/X11FrontWindow.h"
#include "platform/x11/XTestKeystrokePoster.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kolvi {

namespace {

// X keysym of "v".
constexpr quint32 pasteKeysym = 0x76;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

FocusedTextFieldProbe::Dependencies systemDependencies()
{
    FocusedTextFieldProbe::Dependencies dependencies;
    dependencies.finder = std::make_unique<AtspiFocusedElementFinder>([] { return X11FrontWindow().processId(); });
    dependencies.primarySelection = [] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard && clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
    };
    dependencies.poster = std::make_unique<XTestKeystrokePoster>();
    dependencies.console = printConsoleLine;
    return dependencies;
}

std::optional<QString> unlessBlank(std::optional<QString> text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

FocusedTextFieldProbe::FocusedTextFieldProbe()
    : FocusedTextFieldProbe(systemDependencies())
{
}

FocusedTextFieldProbe::FocusedTextFieldProbe(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
}

FocusedTextFieldProbe::~FocusedTextFieldProbe() = default;

FocusedTextInputInfo FocusedTextFieldProbe::focusedTextInputInfo()
{
    const ConsoleSink& console = m_dependencies.console;
    const FocusedElementFinder::Lookup lookup = m_dependencies.finder->focusedElement();
    console(QStringLiteral("⌨️ Dictation AX: focusedElement lookup axResult=%1 gotRef=%2")
                .arg(lookup.status)
                .arg(boolText(lookup.element != nullptr)));
    if (lookup.status != FocusedElementFinder::success || !lookup.element)
        return {};
    const AccessibleElement& element = *lookup.element;
    const QString role = element.role().value_or(QStringLiteral("unknown"));
    console(QStringLiteral("⌨️ Dictation AX: focused element role=") + role);
    const bool isExplicitlyReadOnly = element.isEditable() == false;
    const bool isTextRole = role == AccessibleElement::textFieldRole || role == AccessibleElement::textAreaRole
        || role == AccessibleElement::comboBoxRole;
    const bool isTextInput = isTextRole && !isExplicitlyReadOnly;
    console(QStringLiteral("⌨️ Dictation AX: isExplicitlyReadOnly=%1 → isTextInput=%2")
                .arg(boolText(isExplicitlyReadOnly), boolText(isTextInput)));
    if (!isTextInput)
        return {};
    FocusedTextInputInfo info{true, element.placeholderText(), std::nullopt};
    info.fieldLabel = element.descriptionText();
    return info;
}

std::optional<QString> FocusedTextFieldProbe::selectedTextOfFocusedElement()
{
    const FocusedElementFinder::Lookup lookup = m_dependencies.finder->focusedElement();
    if (lookup.status == FocusedElementFinder::success && lookup.element) {
        const AccessibleElement& element = *lookup.element;
        // A field that offers its text answers for itself: no selection there means none, and a
        // password field is never read, not even through PRIMARY.
        if (element.role() == AccessibleElement::passwordFieldRole)
            return std::nullopt;
        if (element.exposesText())
            return unlessBlank(element.selectedText());
    }
    if (!m_dependencies.primarySelection)
        return std::nullopt;
    return unlessBlank(m_dependencies.primarySelection());
}

void FocusedTextFieldProbe::postPasteKeystroke()
{
    postCommandKeystroke(pasteKeysym);
}

void FocusedTextFieldProbe::postCommandKeystroke(quint32 keysym)
{
    m_dependencies.poster->postKeystroke(keysym, KeyModifierFlags::control);
}

} // namespace kolvi
