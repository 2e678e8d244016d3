#pragma once

#include "speech/dictation/PoclaTranscriptionProvider.h"
#include "speech/dictation/SpeechRecognizer.h"

#include <atomic>
#include <memory>

namespace kolvi {

// A session of the on-device recognizer: audio goes straight into a live recognition, every
// result is passed on as the text so far, and the final text is delivered once. Once the final
// text has been asked for, a recognition error still yields the text heard until then.
class AppleSpeechTranscriptionSession : public PoclaStreamingTranscriptionSession,
                                        public std::enable_shared_from_this<AppleSpeechTranscriptionSession> {
public:
    static std::shared_ptr<AppleSpeechTranscriptionSession>
    start(SpeechRecognizer& recognizer, PoclaTranscriptionProvider::TextCallback onTranscriptUpdate,
          PoclaTranscriptionProvider::TextCallback onFinalTranscriptReady,
          PoclaTranscriptionProvider::ErrorCallback onError);
    ~AppleSpeechTranscriptionSession() override;

    double finalTranscriptFallbackDelaySeconds() const override { return 0.8; }
    void appendAudioBuffer(const AudioBuffer& buffer) override;
    void whenAudioTakenIn(std::function<void()> takenIn) override;
    void requestFinalTranscript() override;
    void cancel() override;

    // The body of the recognizer's result handler (main thread).
    void handleRecognition(const std::optional<RecognitionResult>& result, const std::optional<Error>& error);

private:
    AppleSpeechTranscriptionSession(PoclaTranscriptionProvider::TextCallback onTranscriptUpdate,
                                    PoclaTranscriptionProvider::TextCallback onFinalTranscriptReady,
                                    PoclaTranscriptionProvider::ErrorCallback onError);
    void deliverFinal(const QString& text);

    // Set once before any audio arrives and never replaced, so the capture thread may read it.
    std::shared_ptr<SpeechRecognitionTask> m_recognitionTask;
    bool m_isRecognitionRunning = true;
    PoclaTranscriptionProvider::TextCallback m_onTranscriptUpdate;
    PoclaTranscriptionProvider::TextCallback m_onFinalTranscriptReady;
    PoclaTranscriptionProvider::ErrorCallback m_onError;
    QString m_latestRecognizedText;
    std::atomic<bool> m_hasRequestedFinalTranscript{false};
    bool m_hasDeliveredFinalTranscript = false;
};

} // namespace kolvi
