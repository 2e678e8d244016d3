/*
 * Fills the gaps in a set of companion dependencies and builds the companion from them.
 * withDesktopParts() keeps what the caller gave and puts a default into the empty slots, through
 * three fill() overloads for owned parts, shared objects and functions. build() then splits the
 * result: the inputs for the parts of a turn are set aside, the manager is constructed on the
 * rest, and the wired parts are handed to it last, because the wiring needs a manager to refer to.
 */
#include "app/CompanionComposition.h"

#include "agent/AgentTaskStore.h"
#include "app/CompanionPartsWiring.h"
#include "companion/services/CompanionServiceFactory.h"
#include "companion/system/ApplicationRelauncher.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/system/DesktopClipboardPaste.h"
#include "companion/system/PressContextSource.h"
#include "companion/system/ScreenContentProbe.h"
#include "companion/system/SystemPermissionProbe.h"
#include "core/AnalyticsClient.h"
#include "core/Settings.h"
#include "core/YorbDebugLog.h"
#include "knowledge/KnowledgeStores.h"
#include "meetings/YorbMeetingStore.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseController.h"
#include "overlay/headsup/YorbKeyboardHintController.h"
#include "overlay/windows/OverlayWindowManager.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/XInputClickMonitor.h"
#include "shortcuts/GlobalPushToTalkShortcutMonitor.h"
#include "speech/capture/CompanionResponseOverlay.h"
#include "speech/capture/QtScreenSource.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "speech/output/QtSystemVoice.h"
#include "ui/SoundClip.h"
#include "ui/YorbActionToastPresenter.h"
#include "ui/YorbSoundPlayer.h"

namespace kolvi {

namespace {

// For parts held by unique_ptr. Default names the derived class to make, as in fill<SystemVoice,
// QtSystemVoice>; left out, T itself is made. The arguments are evaluated even when the slot is
// already taken.
template <typename T, typename Default = T, typename... Args> void fill(std::unique_ptr<T>& part, Args&&... args)
{
    if (!part)
        part = std::make_unique<Default>(std::forward<Args>(args)...);
}

// Stores a borrowed pointer and takes no ownership, so shared has to outlive the companion that
// uses it.
template <typename T> void fill(T*& part, T& shared)
{
    if (!part)
        part = &shared;
}

template <typename T, typename Default> void fill(std::function<T>& part, Default standard)
{
    if (!part)
        part = std::move(standard);
}

void playInterfaceSound(KeyChordHandler::Sound sound, std::chrono::milliseconds lead)
{
    YorbSoundPlayer& sounds = YorbSoundPlayer::shared();
    SoundClip* clip =
        sound == KeyChordHandler::Sound::press ? sounds.pushToTalkActivatePlayer() : sounds.pushToTalkReleasePlayer();
    // A sound that failed to load stays silent.
    if (clip)
        clip->play(lead);
}

// With allScreens false only the cursor's screen is captured, and it still comes back as a list,
// so callers read both cases alike.
QCoro::Task<Result<QList<CompanionScreenCapture>>> captureScreens(bool atPointSize, int maxDimension, bool allScreens)
{
    return allScreens ? captureAllScreens(atPointSize, maxDimension) : captureCursorScreen(atPointSize, maxDimension);
}

// The dependencies keep only a pointer to the stores, so these sit in a static that is set up on
// the first call and lasts until the program exits.
const KnowledgeStores& programKnowledge()
{
    static const KnowledgeStores stores = KnowledgeStores::shared();
    return stores;
}

} // namespace

CompanionManager::Dependencies CompanionComposition::withDesktopParts(CompanionManager::Dependencies given,
                                                                      AnalyticsClient& analytics)
{
    CompanionManager::Dependencies parts = std::move(given);
    fill(parts.clock, Clock::system());
    fill(parts.console, Console::Sink(&Console::print));
    fill(parts.settings, Settings::shared());
    fill(parts.log, YorbDebugLog::shared());
    fill(parts.shortcutMonitor);
    fill(parts.dictationManager);
    fill(parts.overlayWindowManager);
    fill<CompanionPermissionProbe, SystemPermissionProbe>(parts.permissionProbe);
    fill<CompanionAnalytics, AnalyticsClientEvents>(parts.analytics, analytics);
    fill<ApplicationRelauncher, ProcessRelauncher>(parts.relauncher);
    fill<ScreenContentProbe, DisplayStillProbe>(parts.screenContentProbe,
                                                std::make_unique<QtScreenSource>(CaptureExclusions::shared()));
    fill<CompanionServiceFactory, ProgramServiceFactory>(parts.services);
    fill<PressContextSource, DesktopPressContext>(parts.pressContext);
    fill<GlobalClickMonitor, XInputClickMonitor>(parts.tourClickMonitor);
    // A second monitor, since this slot and tourClickMonitor are both owning pointers and cannot
    // share one object.
    fill<GlobalClickMonitor, XInputClickMonitor>(parts.turn.userStepMonitor);
    fill(parts.turn.pointerLocation, &GlobalCoordinates::pointerLocation);
    fill(parts.turn.playChordSound, &playInterfaceSound);
    // Reads parts.console, so it has to come after the console is filled; above that line the
    // voice would get an empty sink when the caller gave none.
    fill<SystemVoice, QtSystemVoice>(parts.systemVoice, parts.console, MediaLibrary::shared());
    fill(parts.captureScreens, &captureScreens);
    fill<ClipboardPaste, DesktopClipboardPaste>(parts.clipboardPaste);
    fill(parts.agentTaskStore, AgentTaskStore::shared());
    fill(parts.turn.knowledge, programKnowledge());
    fill(parts.turn.meetingStore, YorbMeetingStore::shared());
    fill(parts.turn.keyboardHint, YorbKeyboardHintController::shared());
    fill(parts.turn.capabilitiesShowcase, YorbCapabilitiesShowcaseController::shared());
    fill(parts.turn.toasts, YorbActionToastPresenter::shared());
    return parts;
}

std::unique_ptr<CompanionManager>
CompanionComposition::build(AuthManager& authManager, CompanionManager::Dependencies given, AnalyticsClient& analytics)
{
    CompanionManager::Dependencies parts = withDesktopParts(std::move(given), analytics);
    // Taken out before parts is moved into the manager, because the wiring below needs these
    // inputs separately.
    CompanionPartInputs partInputs = std::move(parts.turn);
    auto companion = std::make_unique<CompanionManager>(authManager, std::move(parts));
    // The wiring binds references to the manager, so it must already exist at its final address.
    companion->assemble(CompanionPartsWiring::build(*companion, std::move(partInputs)));
    return companion;
}

std::unique_ptr<CompanionManager> CompanionComposition::build(AuthManager& authManager,
                                                              CompanionManager::Dependencies given)
{
    return build(authManager, std::move(given), AnalyticsClient::shared());
}

} // namespace kolvi
