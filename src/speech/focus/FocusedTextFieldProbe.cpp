#include "speech/focus/FocusedTextFieldProbe.h"

#include "platform/LogText.h"
#include "platform/atspi/AccessibilityThread.h"
#include "platform/atspi/LibraryFocusedElementFinder.h"
#include "platform/x11/KeyModifierFlags.h"
#include "platform/x11/X11FrontWindow.h"
#include "platform/x11/XTestKeystrokePoster.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QPromise>

namespace kolvi {

namespace {

// X keysym of "v".
constexpr quint32 pasteKeysym = 0x76;

FocusedTextFieldProbe::Dependencies systemDependencies()
{
    FocusedTextFieldProbe::Dependencies dependencies;
    dependencies.finder = std::make_unique<LibraryFocusedElementFinder>(
        AccessibilityLibrary::shared(), [] { return X11FrontWindow().processId(); }, Clock::system());
    dependencies.primarySelection = [] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard && clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
    };
    dependencies.poster = std::make_unique<XTestKeystrokePoster>(Clock::system());
    dependencies.console = Console::print;
    return dependencies;
}

std::optional<QString> unlessBlank(std::optional<QString> text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// The part of a read that runs on the accessibility thread.
struct FocusedTextFieldProbe::Reader {
    struct Reading {
        FocusedTextInputInfo info;
        std::optional<QString> selectedText;
        // The element doesn't answer for its selection: PRIMARY does.
        bool selectionIsPrimary = false;
    };

    std::unique_ptr<FocusedElementFinder> finder;
    Console::Sink console;

    Reading read() const
    {
        const FocusedElementFinder::Lookup lookup = finder->focusedElement();
        console(QStringLiteral("⌨️ Dictation AX: focusedElement lookup axResult=%1 gotRef=%2")
                    .arg(lookup.status)
                    .arg(LogText::flag(lookup.element != nullptr)));
        if (lookup.status != FocusedElementFinder::success || !lookup.element)
            return {{}, std::nullopt, true};
        const AccessibleElement& element = *lookup.element;
        const QString role = element.role().value_or(QStringLiteral("unknown"));
        Reading reading{textInputInfo(element, role), std::nullopt, false};
        // A field that offers its text answers for itself: no selection there means none, and a
        // password field is never read, not even through PRIMARY.
        if (role == AccessibleElement::passwordFieldRole)
            return reading;
        if (element.exposesText())
            reading.selectedText = unlessBlank(element.selectedText());
        else
            reading.selectionIsPrimary = true;
        return reading;
    }

    FocusedTextInputInfo textInputInfo(const AccessibleElement& element, const QString& role) const
    {
        console(QStringLiteral("⌨️ Dictation AX: focused element role=") + role);
        const std::optional<bool> editable = element.isEditable();
        const bool isExplicitlyReadOnly = editable == false;
        const bool isTextRole = role == AccessibleElement::textFieldRole || role == AccessibleElement::textAreaRole
            || role == AccessibleElement::comboBoxRole;
        // Rich-text editors (web pages, documents) have roles of their own but say they are
        // editable and offer editable text: the desktop the system was first written for reports
        // them as text areas.
        const bool isEditableText =
            editable == true && role != AccessibleElement::passwordFieldRole && element.exposesEditableText();
        const bool isTextInput = (isTextRole && !isExplicitlyReadOnly) || isEditableText;
        console(QStringLiteral("⌨️ Dictation AX: isExplicitlyReadOnly=%1 → isTextInput=%2")
                    .arg(LogText::flag(isExplicitlyReadOnly), LogText::flag(isTextInput)));
        if (!isTextInput)
            return {};
        FocusedTextInputInfo info{true, element.placeholderText(), std::nullopt};
        info.fieldLabel = element.descriptionText();
        return info;
    }
};

FocusedTextFieldProbe::FocusedTextFieldProbe() : FocusedTextFieldProbe(systemDependencies())
{
}

FocusedTextFieldProbe::FocusedTextFieldProbe(Dependencies dependencies)
    : m_reader(std::make_shared<Reader>(Reader{std::move(dependencies.finder), std::move(dependencies.console)}))
    , m_primarySelection(std::move(dependencies.primarySelection))
    , m_poster(std::move(dependencies.poster))
{
}

FocusedTextFieldProbe::~FocusedTextFieldProbe() = default;

QCoro::Task<FocusedElementSnapshot> FocusedTextFieldProbe::readFocusedElement()
{
    auto promise = std::make_shared<QPromise<Reader::Reading>>();
    QFuture<Reader::Reading> reading = promise->future();
    promise->start();
    AccessibilityThread::post([reader = m_reader, promise] {
        promise->addResult(reader->read());
        promise->finish();
    });
    // Only what was taken before the wait is used after it: the probe may be gone by then.
    const std::function<QString()> primarySelection = m_primarySelection;
    // Awaited as a named future: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<void> done(reading);
    co_await done;
    const Reader::Reading result = reading.result();
    FocusedElementSnapshot snapshot{result.info, result.selectedText};
    if (result.selectionIsPrimary && primarySelection)
        snapshot.selectedTextOfFocusedElement = unlessBlank(primarySelection());
    co_return snapshot;
}

void FocusedTextFieldProbe::postPasteKeystroke()
{
    postCommandKeystroke(pasteKeysym);
}

void FocusedTextFieldProbe::postCommandKeystroke(quint32 keysym)
{
    m_poster->postKeystroke(keysym, KeyModifierFlags::control);
}

} // namespace kolvi
