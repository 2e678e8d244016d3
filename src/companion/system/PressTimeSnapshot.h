#pragma once

#include "companion/system/PressContextSource.h"
#include "platform/Console.h"
#include "platform/FrontApplication.h"
#include "speech/focus/FocusedTextInputInfo.h"

#include <QObject>
#include <QString>

#include <optional>

namespace kolvi {

// The user's context as it was when a key chord went down: the application in front, the focused
// field and, for push-to-talk, the selected text. It lives from the press until the next request
// text takes it. The context is read off the GUI thread, so a press only starts the reads; whoever
// takes the snapshot waits while isReading() and readingFinished() follows.
//
// The selection is what the focused element reports (or the PRIMARY selection where the element
// offers no text): the program never copies it with a synthetic keystroke. With nothing selected, a
// push-to-talk press while an improved text waits to be pasted takes that text as the selection: the
// request is a follow-up improvement.
class PressTimeSnapshot : public QObject {
    Q_OBJECT
public:
    enum class Chord { pushToTalk, dictation };

    // What a request takes over from the last press.
    struct Context {
        std::optional<QString> selectedText;
        std::optional<FrontApplication> frontApplication;
        bool isFollowUpImprovement = false;
        std::optional<FocusedTextInputInfo> focusedFieldInfo;

        bool operator==(const Context&) const = default;
    };

    static constexpr qsizetype loggedSelectionLength = 40;

    PressTimeSnapshot(PressContextSource& source, Console::Sink console, QObject* parent = nullptr);

    // Reads the context of a press anew. improvedTextToContinue: the last improved text when one
    // waits to be pasted.
    void capturePress(Chord chord, std::optional<QString> improvedTextToContinue);
    // Only the application in front, as the typed-request panel opens over it.
    void captureFrontApplication();
    bool isReading() const { return m_frontGeneration != m_frontRead || m_focusGeneration != m_focusRead; }
    // Hands over what was read and forgets it.
    Context take();

signals:
    // The reads started so far have all ended.
    void readingFinished();

private:
    QCoro::Task<> readFrontApplication(quint64 generation);
    QCoro::Task<> readFocusedElement(quint64 generation, Chord chord, std::optional<QString> improvedTextToContinue);
    void applyFocusedElement(Chord chord, const FocusedElementSnapshot& focused,
                             std::optional<QString> improvedTextToContinue);
    void finishRead();

    PressContextSource& m_source;
    Console::Sink m_console;
    Context m_context;
    // Each capture starts a new generation; a read whose generation is no longer the latest is dropped.
    quint64 m_frontGeneration = 0;
    quint64 m_frontRead = 0;
    quint64 m_focusGeneration = 0;
    quint64 m_focusRead = 0;
};

} // namespace kolvi
