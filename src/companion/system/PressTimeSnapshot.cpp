/*
 * Collects the user's context for one key press from two independent asynchronous reads.
 * capturePress() empties the context and starts both; each fills its own part when it returns, and
 * the last to end emits readingFinished(), after which take() hands the result over. Each kind of
 * read has its own generation counter, which ties an answer to the capture that asked for it.
 */
#include "companion/system/PressTimeSnapshot.h"

#include "platform/DetachedTask.h"
#include "platform/GraphemeText.h"
#include "platform/LogText.h"

#include <QPointer>

namespace kolvi {

namespace {

QString textOrNil(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("nil");
}

} // namespace

PressTimeSnapshot::PressTimeSnapshot(PressContextSource& source, Console::Sink console, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_console(std::move(console))
{
}

void PressTimeSnapshot::capturePress(Chord chord, std::optional<QString> improvedTextToContinue)
{
    // Nothing of an earlier press may pass for this one, even while the reads are out.
    m_context.frontApplication.reset();
    m_context.focusedFieldInfo.reset();
    m_context.selectedText.reset();
    m_context.isFollowUpImprovement = false;
    // Both counters go up before either read starts. Otherwise a front read that ended at once
    // would find nothing else pending and emit readingFinished() before the focus read had begun.
    const quint64 front = ++m_frontGeneration;
    const quint64 focus = ++m_focusGeneration;
    runDetached(readFrontApplication(front), this);
    runDetached(readFocusedElement(focus, chord, std::move(improvedTextToContinue)), this);
}

void PressTimeSnapshot::captureFrontApplication()
{
    // Only the front counter moves: a focus read under way stays valid, and the rest of the
    // context is kept.
    runDetached(readFrontApplication(++m_frontGeneration), this);
}

PressTimeSnapshot::Context PressTimeSnapshot::take()
{
    // Taken while isReading(), the context would lack what is still out, and the late answer would
    // land in the emptied one.
    return std::exchange(m_context, Context{});
}

QCoro::Task<> PressTimeSnapshot::readFrontApplication(quint64 generation)
{
    const QPointer<PressTimeSnapshot> self(this);
    QCoro::Task<std::optional<FrontApplication>> reading = m_source.frontApplication();
    std::optional<FrontApplication> application = co_await reading;
    // With two quick presses the counter goes from 1 to 2; the answer to read 1 then finds 2 and
    // is dropped, and isReading() stays true until read 2 ends.
    if (!self || generation != m_frontGeneration)
        co_return;
    m_context.frontApplication = std::move(application);
    m_frontRead = generation;
    finishRead();
}

QCoro::Task<> PressTimeSnapshot::readFocusedElement(quint64 generation, Chord chord,
                                                    std::optional<QString> improvedTextToContinue)
{
    const QPointer<PressTimeSnapshot> self(this);
    QCoro::Task<FocusedElementSnapshot> reading = m_source.focusedElement();
    const FocusedElementSnapshot focused = co_await reading;
    if (!self || generation != m_focusGeneration)
        co_return;
    applyFocusedElement(chord, focused, std::move(improvedTextToContinue));
    m_focusRead = generation;
    finishRead();
}

void PressTimeSnapshot::applyFocusedElement(Chord chord, const FocusedElementSnapshot& focused,
                                            std::optional<QString> improvedTextToContinue)
{
    const FocusedTextInputInfo& info = focused.focusedTextInputInfo;
    m_context.focusedFieldInfo = info;
    const QString fieldLine = QStringLiteral(" placeholder=") + textOrNil(info.placeholderText)
        + QStringLiteral(" label=") + textOrNil(info.fieldLabel);
    if (chord == Chord::dictation) {
        // Dictation goes into the focused field: no selection is taken.
        m_console(QStringLiteral("⌨️ Dictation chord: focused isTextInput=") + LogText::flag(info.isTextInput)
                  + fieldLine);
        return;
    }
    m_console(QStringLiteral("⌨️ Dictation: focused element isTextInput=") + LogText::flag(info.isTextInput)
              + fieldLine);
    const std::optional<QString>& selection = focused.selectedTextOfFocusedElement;
    // Only the log is shortened; the context keeps the whole selection.
    m_console(QStringLiteral("⌨️ Dictation: selectedText=")
              + (selection ? GraphemeText::left(*selection, loggedSelectionLength) : QStringLiteral("nil")));
    // A reported selection wins over the waiting improved text, even if it is an empty string,
    // since only its presence is tested.
    if (selection) {
        m_context.selectedText = selection;
    } else if (improvedTextToContinue) {
        m_context.selectedText = std::move(improvedTextToContinue);
        m_context.isFollowUpImprovement = true;
    }
}

void PressTimeSnapshot::finishRead()
{
    // With the front at 3 of 3 and the focus at 2 of 3, the front read's end emits nothing; the
    // focus read's end does.
    if (!isReading())
        emit readingFinished();
}

} // namespace kolvi
