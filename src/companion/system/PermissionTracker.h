#pragma once

#include "platform/Clock.h"
#include "platform/Console.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>

namespace kolvi {

class Settings;
class ApplicationRelauncher;
class CompanionAnalytics;
class CompanionPermissionProbe;
struct CompanionPermissions;

// The four permissions the companion needs, read again on every poll while the companion runs. A
// grant found by a read is reported once as a usage event; a read that finds screen recording newly
// granted after the first one of the run restarts the program.
class PermissionTracker : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{1500};
    static constexpr std::chrono::milliseconds relaunchDelay{800};

    struct Collaborators {
        CompanionPermissionProbe& probe;
        CompanionAnalytics& analytics;
        ApplicationRelauncher& relauncher;
        Clock& clock;
        Console::Sink console;
        // Keeps what the desktop can't be asked again: the confirmed recording, the screen-content grant.
        Settings& settings;
    };

    explicit PermissionTracker(Collaborators collaborators, QObject* parent = nullptr);

    // Never prompts anyone; the desktop answers later. A refresh asked for while a read is out ends
    // with that read. accessibilityChecked reports each answer before the others are applied.
    QCoro::Task<> refresh();
    // Refreshes every pollInterval until stopPolling(), never with two reads out at once; a second
    // start replaces the first.
    void startPolling();
    void stopPolling();
    bool isPolling() const;

    bool accessibility() const { return m_accessibility; }
    bool screenRecording() const { return m_screenRecording; }
    bool microphone() const { return m_microphone; }
    // Once granted, stays granted for the run.
    bool screenContent() const { return m_screenContent; }
    bool allGranted() const { return m_accessibility && m_screenRecording && m_microphone && m_screenContent; }
    bool hasCompletedInitialPermissionCheck() const { return m_hasCompletedInitialPermissionCheck; }

    // The screen-content test passed: stored, reported and granted.
    void grantScreenContent();

    // "accessibility: true, screen: …, mic: …, screenContent: …"
    QString describe(bool screenContent) const;

signals:
    void accessibilityChecked(bool trusted);
    void changed();
    // A read has been applied.
    void read();

private:
    void apply(const CompanionPermissions& answers);
    void reportGrant(const QString& permission);

    Collaborators m_collaborators;
    bool m_accessibility = false;
    bool m_screenRecording = false;
    bool m_microphone = false;
    bool m_screenContent = false;
    bool m_hasCompletedInitialPermissionCheck = false;
    bool m_isReading = false;
    TimerHandle m_pollTimer;
    TimerHandle m_relaunch;
};

} // namespace kolvi
