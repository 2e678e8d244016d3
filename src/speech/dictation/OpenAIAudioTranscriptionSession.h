#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Result.h"
#include "speech/dictation/PoclaPCM16AudioConverter.h"
#include "speech/dictation/PoclaTranscriptionProvider.h"

#include <QCoroTask>
#include <QUrl>

#include <memory>
#include <mutex>

namespace kolvi {

// A session that keeps the whole recording (16 kHz mono 16-bit) and, when the final text is
// asked for, uploads it once as a WAV file to the transcription service. No partial text.
class OpenAIAudioTranscriptionSession : public PoclaStreamingTranscriptionSession,
                                        public std::enable_shared_from_this<OpenAIAudioTranscriptionSession> {
public:
    struct Settings {
        QString apiKey;
        QString modelName;
        QUrl endpoint;
    };

    // The whole upload, from sending to the last byte of the answer.
    static constexpr std::chrono::seconds resourceTimeout{90};
    // How much of a failed reply's body an error message carries.
    static constexpr qsizetype errorBodyLimit = 300;
    // The largest answer read: a transcript of minutes of speech is a few kilobytes.
    static constexpr qsizetype replyLimit = qsizetype(256) * 1024;

    // The upload's time limit runs on clock.
    OpenAIAudioTranscriptionSession(Settings settings, Clock& clock, QStringList keyterms,
                                    PoclaTranscriptionProvider::TextCallback onTranscriptUpdate,
                                    PoclaTranscriptionProvider::TextCallback onFinalTranscriptReady,
                                    PoclaTranscriptionProvider::ErrorCallback onError);
    ~OpenAIAudioTranscriptionSession() override;

    double finalTranscriptFallbackDelaySeconds() const override { return 8.0; }
    void appendAudioBuffer(const AudioBuffer& buffer) override;
    void requestFinalTranscript() override;
    void cancel() override;

    QByteArray multipartTranscriptionBody(const QString& boundary, const QByteArray& wavData) const;
    static void appendFormField(const QString& name, const QString& value, const QString& boundary, QByteArray& body);
    std::optional<QString> keytermsPrompt() const;

private:
    QCoro::Task<> deliverTranscription(QByteArray audioData, CancelTokenPtr uploadTask);
    QCoro::Task<Result<QString>> transcribe(QByteArray wavData, CancelTokenPtr uploadTask);
    bool isCancelled();
    void deliverFinal(const QString& text);

    Settings m_settings;
    QStringList m_keyterms;
    PoclaTranscriptionProvider::TextCallback m_onTranscriptUpdate;
    PoclaTranscriptionProvider::TextCallback m_onFinalTranscriptReady;
    PoclaTranscriptionProvider::ErrorCallback m_onError;
    PoclaPCM16AudioConverter m_audioPCM16Converter{16000}; // capture thread only
    std::unique_ptr<HttpClient> m_urlSession; // main thread
    bool m_isUrlSessionInvalidated = false; // main thread
    bool m_hasDeliveredFinalTranscript = false; // main thread

    // The recording and the flags that gate it, shared by the capture and the main thread.
    std::mutex m_stateMutex;
    QByteArray m_bufferedPCM16AudioData;
    bool m_hasRequestedFinalTranscript = false;
    bool m_isCancelled = false;
    CancelTokenPtr m_transcriptionUploadTask;
};

} // namespace kolvi
