/*
 * Turns each asynchronous answer of the probe into permission flags, comparing it with the flags
 * before it to decide what to log, report, store and announce. refresh() fetches an answer and
 * hands it to apply(); the poll timer merely starts refresh() while no read is out. The
 * screen-content flag does not come from the probe but from the settings or grantScreenContent().
 */
#include "companion/system/PermissionTracker.h"

#include "companion/system/ApplicationRelauncher.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/system/CompanionPermissionProbe.h"
#include "core/Settings.h"
#include "platform/DetachedTask.h"
#include "platform/LogText.h"
#include "platform/NextSignal.h"

#include <QPointer>

namespace kolvi {

PermissionTracker::PermissionTracker(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

QCoro::Task<> PermissionTracker::refresh()
{
    // The tracker may be destroyed while the desktop answers, so this is checked before any member
    // is touched again.
    const QPointer<PermissionTracker> self(this);
    // A caller arriving during a read waits for its read() signal and returns with the flags
    // already applied, without asking the probe a second time.
    if (m_isReading) {
        NextSignal answered(this, &PermissionTracker::read);
        co_await answered;
        co_return;
    }
    m_isReading = true;
    const CompanionPermissions answers = co_await m_collaborators.probe.readPermissions();
    if (!self)
        co_return;
    // Cleared before apply() emits its signals, so a slot that calls refresh() starts a new read
    // rather than waiting for this one.
    m_isReading = false;
    apply(answers);
    emit read();
}

void PermissionTracker::apply(const CompanionPermissions& answers)
{
    // The old values are copied before any is overwritten, because everything below acts on a
    // change. All flags start false, so the first read of a run reports each permission already
    // held as a grant.
    const bool hadAccessibility = m_accessibility;
    const bool hadScreenRecording = m_screenRecording;
    const bool hadMicrophone = m_microphone;
    const bool hadScreenContent = m_screenContent;
    const bool hadAll = allGranted();

    m_accessibility = answers.accessibility;
    emit accessibilityChecked(m_accessibility);
    m_screenRecording = answers.screenRecording;
    // Saved when found rather than at every poll, which would rewrite the settings file each time.
    if (m_screenRecording && !hadScreenRecording)
        m_collaborators.settings.setValue(Settings::screenRecordingConfirmed, true);
    m_microphone = answers.microphone;

    // The log line gets the screen-content value from before this read, as the settings are
    // consulted only further down.
    if (m_accessibility != hadAccessibility || m_screenRecording != hadScreenRecording || m_microphone != hadMicrophone)
        m_collaborators.console(QStringLiteral("🔑 Permissions — ") + describe(hadScreenContent));
    if (m_accessibility && !hadAccessibility)
        reportGrant(QStringLiteral("accessibility"));
    if (m_screenRecording && !hadScreenRecording) {
        reportGrant(QStringLiteral("screen_recording"));
        // The grant reaches only processes started after it; the first read of a run just finds it.
        if (m_hasCompletedInitialPermissionCheck)
            m_relaunch = m_collaborators.clock.schedule(relaunchDelay, this,
                                                        [this] { m_collaborators.relauncher.relaunchApplication(); });
    }
    if (m_microphone && !hadMicrophone)
        reportGrant(QStringLiteral("microphone"));
    // Looked up only while still false, and never set back here.
    if (!m_screenContent)
        m_screenContent = m_collaborators.settings.value(Settings::screenContentPermission);
    if (allGranted() && !hadAll)
        m_collaborators.analytics.send(QStringLiteral("all_permissions_granted"));
    // Set after the relaunch test above. Set before it, a run that merely finds screen recording
    // granted at its first read would schedule a restart, and so would the run after that.
    m_hasCompletedInitialPermissionCheck = true;

    if (m_accessibility != hadAccessibility || m_screenRecording != hadScreenRecording || m_microphone != hadMicrophone
        || m_screenContent != hadScreenContent)
        emit changed();
}

void PermissionTracker::startPolling()
{
    stopPolling();
    m_pollTimer = m_collaborators.clock.repeat(pollInterval, this, [this] {
        // A slow desktop leaves the tick to the read under way.
        if (!m_isReading)
            runDetached(refresh(), this);
    });
}

void PermissionTracker::stopPolling()
{
    m_pollTimer.cancel();
}

bool PermissionTracker::isPolling() const
{
    return m_pollTimer.isActive();
}

// Stores and reports on every call, but emits changed() only when the flag really goes from false
// to true.
void PermissionTracker::grantScreenContent()
{
    const bool changedNow = !m_screenContent;
    m_screenContent = true;
    m_collaborators.settings.setValue(Settings::screenContentPermission, true);
    reportGrant(QStringLiteral("screen_content"));
    if (changedNow)
        emit changed();
}

QString PermissionTracker::describe(bool screenContent) const
{
    return QStringLiteral("accessibility: ") + LogText::flag(m_accessibility) + QStringLiteral(", screen: ")
        + LogText::flag(m_screenRecording) + QStringLiteral(", mic: ") + LogText::flag(m_microphone)
        + QStringLiteral(", screenContent: ") + LogText::flag(screenContent);
}

void PermissionTracker::reportGrant(const QString& permission)
{
    m_collaborators.analytics.send(QStringLiteral("permission_granted"), {{QStringLiteral("permission"), permission}});
}

} // namespace kolvi
