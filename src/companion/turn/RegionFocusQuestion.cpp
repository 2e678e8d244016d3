/*
 * Records a spoken question while a screen region is being chosen and passes it on once the engine
 * delivers the text. beginRegionFocus starts the recording, completeRegionFocus stores the image
 * in the shared TurnContext and stops the engine, and handleRegionFocusTranscript dispatches the
 * text. m_ownsDictation says whether the engine's recording is this object's to stop, since a key
 * chord may take the same engine over through yieldDictation.
 */
#include "companion/turn/RegionFocusQuestion.h"

#include "companion/system/PressTimeSnapshot.h"
#include "platform/DetachedTask.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "ui/YorbActionToastPresenter.h"

#include <QPointer>
#include <QWidget>

namespace kolvi {

RegionFocusQuestion::RegionFocusQuestion(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

RegionFocusQuestion::~RegionFocusQuestion()
{
    if (m_pendingRegionFocusStartTask)
        m_pendingRegionFocusStartTask->cancel();
}

void RegionFocusQuestion::beginRegionFocus()
{
    PoclaDictationManager& dictation = m_collaborators.dictation;
    // With a busy engine no sound plays and no question is recorded, though completeRegionFocus
    // still stores its image.
    if (dictation.isDictationBusy())
        return;
    m_collaborators.playSound(KeyChordHandler::Sound::press, KeyChordHandler::pressSoundLead);
    m_collaborators.snapshot.captureFrontApplication();
    if (m_pendingRegionFocusStartTask)
        m_pendingRegionFocusStartTask->cancel();
    m_pendingRegionFocusStartTask = CancelToken::create();
    // Set before the start runs, so a gesture that ends while the engine is still starting stops
    // it too.
    m_ownsDictation = true;
    const QPointer<RegionFocusQuestion> self(this);
    PoclaDictationDraftCallbacks callbacks{
        [](const QString&) {},
        [self](const QString& text) {
            if (self)
                self->handleRegionFocusTranscript(text);
        },
    };
    runDetached(dictation.startShortcutDictation(QString(), std::move(callbacks), m_pendingRegionFocusStartTask), this);
}

void RegionFocusQuestion::completeRegionFocus(const QByteArray& imageData)
{
    m_collaborators.playSound(KeyChordHandler::Sound::release, KeyChordHandler::releaseSoundLead);
    // Stored before the stop, because the text may follow the stop and its request needs the
    // image.
    m_collaborators.context.pendingFocusRegionImageData = imageData;
    if (m_pendingRegionFocusStartTask)
        m_pendingRegionFocusStartTask->cancel();
    m_pendingRegionFocusStartTask.reset();
    // Only the recording this gesture started is stopped: a push-to-talk the user holds goes on.
    if (!std::exchange(m_ownsDictation, false))
        return;
    m_collaborators.dictation.stopDictation(PoclaDictationStartSource::keyboardShortcut);
}

void RegionFocusQuestion::abandonRegionFocus()
{
    if (m_pendingRegionFocusStartTask)
        m_pendingRegionFocusStartTask->cancel();
    m_pendingRegionFocusStartTask.reset();
    // Cancels where completion stops, and leaves an image that is already pending in the context.
    if (std::exchange(m_ownsDictation, false))
        m_collaborators.dictation.cancelDictation(false);
}

void RegionFocusQuestion::yieldDictation()
{
    m_ownsDictation = false;
}

void RegionFocusQuestion::handleRegionFocusTranscript(const QString& text)
{
    // This recording is over, so a later complete or abandon must not end one that somebody else
    // started.
    m_ownsDictation = false;
    // White space alone counts as no question: it trims to an empty text, which is not dispatched
    // and at most leads to the toast.
    const QString question = text.trimmed();
    if (!question.isEmpty()) {
        m_collaborators.setLastTranscript(question);
        m_collaborators.handleTranscript(question);
        return;
    }
    // The crop waits for the next request that starts a turn.
    if (m_collaborators.context.pendingFocusRegionImageData)
        m_collaborators.toasts.show(toastIcon, toastTitle, toastSubtitle);
}

} // namespace kolvi
