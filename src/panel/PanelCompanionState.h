#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace kolvi {

struct SavedAgentTask;

// What the panel root reads of the companion and asks of it: the improved text waiting to be
// pasted, whether meetings can be and are being transcribed, and the introduction of what it can do. The
// program shell answers it from the companion; tests answer it with a fake.
class PanelCompanionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> currentImprovedText READ currentImprovedText NOTIFY currentImprovedTextChanged)
    Q_PROPERTY(bool isTranscribingMeeting READ isTranscribingMeeting NOTIFY isTranscribingMeetingChanged)
    Q_PROPERTY(bool meetingTranscriptionAvailable READ meetingTranscriptionAvailable NOTIFY
                   meetingTranscriptionAvailableChanged)
public:
    using QObject::QObject;

    // Set while an improved text waits to be pasted (it is on the clipboard too).
    virtual std::optional<QString> currentImprovedText() const = 0;
    virtual bool isTranscribingMeeting() const = 0;
    // Whether this computer can transcribe meetings at all.
    virtual bool meetingTranscriptionAvailable() const = 0;

    // Forgets the improved text, the one shown and the one a next request would continue; the
    // clipboard keeps it.
    virtual void discardImprovedText() = 0;
    // Starts the spoken introduction, which brings up the capabilities page itself.
    virtual void startCapabilitiesIntro() = 0;
    // Shows a saved task's result card again and hides the panel.
    virtual void reopenSavedAgentTask(const SavedAgentTask& task) = 0;

signals:
    void currentImprovedTextChanged();
    void isTranscribingMeetingChanged();
    void meetingTranscriptionAvailableChanged();
};

} // namespace kolvi
