/*
 * Gives the home pages live answers and passes their actions on. The getters keep no copy but ask
 * the companion, or the session for the resumable summary, on each call, and the companion's
 * change signals are relayed so that pages know when to ask again. Dictated and typed requests end
 * in the same handleTranscript() call. The companion and the session are held by reference and
 * must outlive the bridge.
 */
#include "app/CompanionHomeBridge.h"

#include "companion/CompanionManager.h"
#include "knowledge/YorbSessionState.h"
#include "platform/DetachedTask.h"
#include "speech/dictation/PoclaDictationManager.h"

#include <QPointer>

namespace kolvi {

CompanionHomeBridge::CompanionHomeBridge(CompanionManager& companion, YorbSessionState& session,
                                         std::function<void()> quit, QObject* parent)
    : PanelHomeState(parent)
    , m_companion(companion)
    , m_session(session)
    , m_quit(std::move(quit))
{
    connect(&companion, &CompanionManager::permissionsChanged, this, &PanelHomeState::permissionsChanged);
    connect(&companion, &CompanionManager::isRequestingScreenContentChanged, this,
            &PanelHomeState::isRequestingScreenContentChanged);
    connect(&companion, &CompanionManager::voiceStateChanged, this, &PanelHomeState::voiceStateChanged);
    connect(&companion, &CompanionManager::isOverlayVisibleChanged, this, &PanelHomeState::isOverlayVisibleChanged);
    connect(&companion, &CompanionManager::cursorColorChanged, this, &PanelHomeState::cursorColorChanged);
}

bool CompanionHomeBridge::hasMicrophonePermission() const
{
    return m_companion.hasMicrophonePermission();
}

bool CompanionHomeBridge::hasAccessibilityPermission() const
{
    return m_companion.hasAccessibilityPermission();
}

bool CompanionHomeBridge::hasScreenRecordingPermission() const
{
    return m_companion.hasScreenRecordingPermission();
}

bool CompanionHomeBridge::hasScreenContentPermission() const
{
    return m_companion.hasScreenContentPermission();
}

bool CompanionHomeBridge::isRequestingScreenContent() const
{
    return m_companion.isRequestingScreenContent();
}

CompanionVoiceState CompanionHomeBridge::voiceState() const
{
    return m_companion.voiceState();
}

bool CompanionHomeBridge::isOverlayVisible() const
{
    return m_companion.isOverlayVisible();
}

YorbCursorColor CompanionHomeBridge::cursorColor() const
{
    return m_companion.cursorColor();
}

// This class relays no change signal for the summary, unlike for the values above, so a page has
// to ask again to see a new one.
std::optional<QString> CompanionHomeBridge::resumableActivitySummary() const
{
    return m_session.resumableSummary();
}

void CompanionHomeBridge::setCursorColor(YorbCursorColor color)
{
    m_companion.setCursorColor(color);
}

void CompanionHomeBridge::requestScreenContentPermission()
{
    // Raised before the request is started, so the state is already set when the task takes its
    // first step. The bridge itself never clears it.
    m_companion.setRequestingScreenContent(true);
    runDetached(m_companion.requestScreenContentPermission(), this);
}

void CompanionHomeBridge::triggerOnboarding()
{
    m_companion.triggerOnboarding();
}

void CompanionHomeBridge::startAskBarDictation()
{
    // The recording may outlast the companion: its text is dropped then.
    const QPointer<CompanionManager> companion(&m_companion);
    // The first callback ignores its text; the second sends its text on as a new request, with the
    // same arguments as handleTranscript() below.
    PoclaDictationDraftCallbacks callbacks{[](const QString&) {},
                                           [companion](const QString& text) {
                                               if (companion)
                                                   companion->handleTranscript(text, std::nullopt, false, false);
                                           }};
    runDetached(m_companion.poclaDictationManager().startDictation(PoclaDictationStartSource::microphoneButton,
                                                                   QString(), std::move(callbacks), true),
                this);
}

void CompanionHomeBridge::stopAskBarDictation()
{
    // Names the same start source as startAskBarDictation(), so the two have to be changed
    // together.
    m_companion.poclaDictationManager().stopDictation(PoclaDictationStartSource::microphoneButton);
}

void CompanionHomeBridge::handleTranscript(const QString& text)
{
    m_companion.handleTranscript(text, std::nullopt, false, false);
}

void CompanionHomeBridge::quitApplication()
{
    // The constructor has to be given a real function: calling an empty one throws
    // std::bad_function_call.
    m_quit();
}

} // namespace kolvi
