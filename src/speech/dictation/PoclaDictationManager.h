#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "speech/dictation/AudioCapture.h"
#include "speech/dictation/DictationPermissions.h"
#include "speech/dictation/DictationTypes.h"
#include "speech/dictation/PoclaTranscriptionProvider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace kolvi {

class PermissionRequest;

// The push-to-talk dictation engine: one press of a talk control becomes one piece of text.
// It checks the permissions, opens a session of the configured speech-to-text provider, feeds it
// the microphone, and after the stop hands the final text (or, after the provider's delay, the
// latest partial text) to the caller exactly once. Its state is published for the coordinator
// and the views. Main thread only.
class PoclaDictationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecordingFromMicrophoneButton READ isRecordingFromMicrophoneButton NOTIFY
                   isRecordingFromMicrophoneButtonChanged)
    Q_PROPERTY(bool isRecordingFromKeyboardShortcut READ isRecordingFromKeyboardShortcut NOTIFY
                   isRecordingFromKeyboardShortcutChanged)
    Q_PROPERTY(bool isKeyboardShortcutSessionActiveOrFinalizing READ isKeyboardShortcutSessionActiveOrFinalizing NOTIFY
                   isKeyboardShortcutSessionActiveOrFinalizingChanged)
    Q_PROPERTY(bool isFinalizingTranscript READ isFinalizingTranscript NOTIFY isFinalizingTranscriptChanged)
    Q_PROPERTY(bool isPreparingToRecord READ isPreparingToRecord NOTIFY isPreparingToRecordChanged)
    Q_PROPERTY(qreal currentAudioPowerLevel READ currentAudioPowerLevel NOTIFY currentAudioPowerLevelChanged)
    Q_PROPERTY(
        QList<qreal> recordedAudioPowerHistory READ recordedAudioPowerHistory NOTIFY recordedAudioPowerHistoryChanged)
    Q_PROPERTY(QDateTime microphoneButtonRecordingStartedAt READ microphoneButtonRecordingStartedAt NOTIFY
                   microphoneButtonRecordingStartedAtChanged)
    Q_PROPERTY(QString transcriptionProviderDisplayName READ transcriptionProviderDisplayName CONSTANT)
    Q_PROPERTY(QString lastErrorMessage READ lastErrorMessageText NOTIFY lastErrorMessageChanged)
    Q_PROPERTY(
        QString currentPermissionProblem READ currentPermissionProblemName NOTIFY currentPermissionProblemChanged)

public:
    struct Dependencies {
        std::unique_ptr<PoclaTranscriptionProvider> provider;
        std::unique_ptr<AudioCapture> audioCapture;
        std::unique_ptr<DictationPermissions> permissions;
        Clock* clock = nullptr; // required
    };

    static constexpr int audioPowerHistoryLength = 44;
    static constexpr qreal minimumAudioPowerSample = 0.02;
    static constexpr qreal audioPowerDecay = 0.72;
    static constexpr float audioPowerGain = 10.2f;
    static constexpr std::chrono::milliseconds audioPowerSampleInterval{70};
    static constexpr std::chrono::milliseconds initialPermissionPause{200};
    static constexpr std::chrono::milliseconds permissionAnswerReuse{1000};
    static constexpr std::chrono::milliseconds fallbackWithoutSession{2400};
    // How long after the stop a recognizer may take to catch up with the audio before the engine
    // gives up on it and finishes with the text heard so far.
    static constexpr std::chrono::seconds recognizerCatchUpLimit{30};
    static const QStringList defaultKeyterms;

    // The configured provider, the default microphone, the desktop's permissions, the real clock.
    explicit PoclaDictationManager(QObject* parent = nullptr);
    explicit PoclaDictationManager(Dependencies dependencies, QObject* parent = nullptr);
    ~PoclaDictationManager() override;

    // callerTask stands for the caller's own task: cancelling it abandons the start at its next step.
    QCoro::Task<> startDictation(PoclaDictationStartSource source, QString draftText,
                                 PoclaDictationDraftCallbacks callbacks, bool submitWhenFinished,
                                 CancelTokenPtr callerTask = {});
    QCoro::Task<> startShortcutDictation(QString draftText, PoclaDictationDraftCallbacks callbacks,
                                         CancelTokenPtr callerTask = {});
    void stopDictation(PoclaDictationStartSource source);
    void cancelDictation(bool restoreDraft);
    bool isDictationBusy() const;

    QStringList effectiveKeyterms() const;
    static QString userFacingErrorMessage(const Error& error, const QString& fallback);
    // The draft the session started with, joined with the recognized text.
    QString composeFinalDraftText(const QString& recognized) const;

    bool isRecordingFromMicrophoneButton() const { return m_isRecordingFromMicrophoneButton; }
    bool isRecordingFromKeyboardShortcut() const { return m_isRecordingFromKeyboardShortcut; }
    bool isKeyboardShortcutSessionActiveOrFinalizing() const { return m_isKeyboardShortcutSessionActiveOrFinalizing; }
    bool isFinalizingTranscript() const { return m_isFinalizingTranscript; }
    bool isPreparingToRecord() const { return m_isPreparingToRecord; }
    qreal currentAudioPowerLevel() const { return m_currentAudioPowerLevel; }
    QList<qreal> recordedAudioPowerHistory() const { return m_recordedAudioPowerHistory; }
    QDateTime microphoneButtonRecordingStartedAt() const { return m_microphoneButtonRecordingStartedAt; }
    QString transcriptionProviderDisplayName() const { return m_transcriptionProviderDisplayName; }
    const std::optional<QString>& lastErrorMessage() const { return m_lastErrorMessage; }
    QString lastErrorMessageText() const { return m_lastErrorMessage.value_or(QString()); }
    std::optional<PoclaDictationPermissionProblem> currentPermissionProblem() const
    {
        return m_currentPermissionProblem;
    }
    QString currentPermissionProblemName() const;

signals:
    void isRecordingFromMicrophoneButtonChanged();
    void isRecordingFromKeyboardShortcutChanged();
    void isKeyboardShortcutSessionActiveOrFinalizingChanged();
    void isFinalizingTranscriptChanged();
    void isPreparingToRecordChanged();
    void currentAudioPowerLevelChanged();
    void recordedAudioPowerHistoryChanged();
    void microphoneButtonRecordingStartedAtChanged();
    void lastErrorMessageChanged();
    void currentPermissionProblemChanged();

private:
    // How opening the provider session ended: an error, or stale when the session it was opened
    // for ended (a stop's fallback, a cancel) while it opened.
    struct Opening {
        std::optional<Error> error;
        bool isStale = false;
    };

    // Session state machine.
    QCoro::Task<Opening> beginRecognitionSession(quint64 setup);
    QCoro::Task<bool> requestPermissionsIfNeeded();
    QCoro::Task<bool> performPermissionRequests();
    QCoro::Task<bool> requestMicrophonePermissionIfNeeded();
    QCoro::Task<bool> requestSpeechRecognitionPermissionIfNeeded();
    bool needsInitialPermissionRequest() const;
    // After a stop: asks for the final text once the capture has handed on all it caught, and
    // waits delay for it once the session has taken that in.
    QCoro::Task<> finalizeOnceCaptured(PoclaStreamingTranscriptionSessionPtr session, std::chrono::milliseconds delay,
                                       bool submit);
    bool isStillFinalizing(quint64 setup) const;
    void scheduleFinalizeFallback(std::chrono::milliseconds delay, bool submit);
    void finishDictation(bool submit);
    void resetDictationState();
    void renewPendingStartRequest() { m_pendingStartRequestIdentifier = QUuid::createUuid(); }
    void cancelFinalizeFallback();
    void handleTranscriptUpdate(const QString& text);
    void handleFinalTranscript(const QString& text);
    void handleTranscriptionError(const Error& error);
    // A provider callback that calls handler later on the main thread, unless the engine is gone
    // or the session it was made for is no longer the one set up.
    template <typename Arg>
    std::function<void(const Arg&)> callbackFor(quint64 setup, void (PoclaDictationManager::*handler)(const Arg&));

    // Microphone capture and level meter.
    QCoro::Task<std::optional<Error>> startAudioCapture();
    void stopAudioCapture();
    void resetAudioPowerMeter();
    void handleCapturedBuffer(const AudioBuffer& buffer); // capture thread
    static std::optional<float> measureAudioPowerLevel(const AudioBuffer& buffer);
    void applyAudioPowerLevel(float level);
    void appendAudioPowerSample(qreal sample);
    void setActiveTranscriptionSession(PoclaStreamingTranscriptionSessionPtr session);

    void setFlag(bool PoclaDictationManager::*field, bool value, void (PoclaDictationManager::*changed)());
    void setLastErrorMessage(std::optional<QString> message);
    void setCurrentPermissionProblem(std::optional<PoclaDictationPermissionProblem> problem);
    void setMicrophoneButtonRecordingStartedAt(const QDateTime& date);

    bool m_isRecordingFromMicrophoneButton = false;
    bool m_isRecordingFromKeyboardShortcut = false;
    bool m_isKeyboardShortcutSessionActiveOrFinalizing = false;
    bool m_isFinalizingTranscript = false;
    bool m_isPreparingToRecord = false;
    qreal m_currentAudioPowerLevel = 0;
    QList<qreal> m_recordedAudioPowerHistory;
    QDateTime m_microphoneButtonRecordingStartedAt;
    QString m_transcriptionProviderDisplayName;
    std::optional<QString> m_lastErrorMessage;
    std::optional<PoclaDictationPermissionProblem> m_currentPermissionProblem;

    std::unique_ptr<PoclaTranscriptionProvider> m_transcriptionProvider;
    std::unique_ptr<AudioCapture> m_audioEngine;
    std::unique_ptr<DictationPermissions> m_permissions;
    Clock& m_clock;

    // Written on the main thread; read by the capture thread under the lock.
    mutable std::mutex m_activeSessionMutex;
    PoclaStreamingTranscriptionSessionPtr m_activeTranscriptionSession;

    std::optional<PoclaDictationStartSource> m_activeStartSource;
    std::optional<PoclaDictationDraftCallbacks> m_draftCallbacks;
    QString m_draftTextBeforeCurrentDictation;
    QString m_latestRecognizedText;
    bool m_shouldAutomaticallySubmitFinalDraft = false;
    bool m_hasFinishedCurrentDictationSession = false;
    TimerHandle m_finalizeFallbackWorkItem;
    QCoro::Task<> m_captureFinishing;
    QUuid m_pendingStartRequestIdentifier = QUuid::createUuid();
    // Identity of the session that is set up; provider callbacks and openings of an older one are
    // stale and must not touch the current one.
    quint64 m_sessionSetup = 0;
    QStringList m_contextualKeyterms;
    std::optional<std::chrono::milliseconds> m_lastRecordedAudioPowerSampleTime;
    std::shared_ptr<PermissionRequest> m_activePermissionRequestTask;
    std::optional<std::chrono::milliseconds> m_lastPermissionRequestCompletedAt;
};

} // namespace kolvi
