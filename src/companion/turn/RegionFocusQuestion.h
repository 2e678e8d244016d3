#pragma once

#include "companion/state/TurnContext.h"
#include "companion/turn/KeyChordHandler.h"
#include "platform/CancelToken.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

class PressTimeSnapshot;
class PoclaDictationManager;
class YorbActionToastPresenter;

// The coordinator's side of the region focus: while the user circles part of the screen with Alt
// held, the question is recorded; the cropped region waits for the request it belongs to, and the
// question is dispatched with it. Main thread only.
class RegionFocusQuestion : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        PoclaDictationManager& dictation;
        YorbActionToastPresenter& toasts;
        std::function<void(KeyChordHandler::Sound, std::chrono::milliseconds lead)> playSound;
        // Remembers the application in front, for the request to come.
        PressTimeSnapshot& snapshot;
        // Where the circled region waits for its request.
        TurnContext& context;
        std::function<void(const QString&)> setLastTranscript;
        // The dispatcher, for the question: no agent task, not dictation, not typed.
        std::function<void(const QString&)> handleTranscript;
    };

    static inline const QString toastIcon = QStringLiteral("viewfinder");
    static inline const QString toastTitle = QStringLiteral("Region focused");
    static inline const QString toastSubtitle = QStringLiteral("Hold Ctrl+Alt and ask about it");

    explicit RegionFocusQuestion(Collaborators collaborators, QObject* parent = nullptr);
    ~RegionFocusQuestion() override;

    void beginRegionFocus();
    void completeRegionFocus(const QByteArray& imageData);
    void handleRegionFocusTranscript(const QString& text);
    // The gesture was given up: its recording ends without a question.
    void abandonRegionFocus();
    // A key chord takes the dictation over: the recording it starts is the user's, not the region's.
    void yieldDictation();

    bool isRecordingQuestion() const { return m_ownsDictation; }

private:
    Collaborators m_collaborators;
    CancelTokenPtr m_pendingRegionFocusStartTask;
    // Set while the keyboard-shortcut recording is the one this gesture started.
    bool m_ownsDictation = false;
};

} // namespace kolvi
