#pragma once

#include "meetings/MeetingSpeaker.h"
#include "platform/Error.h"
#include "speech/dictation/AudioCapture.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class UtteranceRecognizer;

// One side of a meeting: its audio capture and its recognizer, which runs on a worker thread of
// its own so that neither the capture nor the main thread waits for it. Captured audio waits in a
// bounded backlog; when the recognizer falls that far behind, the oldest audio goes. Texts reach
// the main thread through heard(). Main thread only, apart from what it runs on its threads.
class SourceFeed : public QObject {
    Q_OBJECT
public:
    // About two minutes of 16 kHz mono 16-bit audio.
    static constexpr qsizetype defaultBacklogBytes = qsizetype(120) * 16000 * 2;
    // Asked on the capture thread for each block: whether to take it in.
    using Admission = std::function<bool()>;

    SourceFeed(MeetingSpeaker speaker, std::unique_ptr<AudioCapture> capture,
               std::unique_ptr<UtteranceRecognizer> recognizer, Admission admits = {},
               qsizetype backlogBytes = defaultBacklogBytes, QObject* parent = nullptr);
    // Closes the capture and drops what is not recognized yet, without waiting for the recognizer.
    ~SourceFeed() override;

    MeetingSpeaker speaker() const { return m_speaker; }

    // Loads the recognizer's model on the worker; false when it can't be loaded.
    QCoro::Task<bool> loadRecognizer();
    // Starts capturing; an error when the capture can't be opened.
    QCoro::Task<std::optional<Error>> openCapture();
    // Takes no more audio in; nothing captured reaches the feed once this returns.
    void closeCapture();
    // Once the capture is closed: recognizes what still waits, then emits finished().
    void finish();
    bool isFinished() const { return m_isFinished; }

signals:
    void heard(const QString& text);
    // The recognizer fell a whole backlog behind and the oldest audio is being dropped.
    void fellBehind();
    void finished();

private:
    struct Worker;

    MeetingSpeaker m_speaker;
    Admission m_admits;
    std::unique_ptr<AudioCapture> m_capture;
    bool m_captureOpen = false;
    bool m_isFinished = false;
    std::unique_ptr<Worker> m_worker;
};

} // namespace kolvi
