#pragma once

#include "speech/dictation/PoclaTranscriptionProvider.h"
#include "speech/dictation/SpeechRecognizer.h"

#include <functional>
#include <memory>

namespace kolvi {

// The default provider: the on-device recognizer, streaming partial text while the user speaks.
class AppleSpeechTranscriptionProvider : public PoclaTranscriptionProvider {
public:
    using RecognizerFactory = std::function<std::unique_ptr<SpeechRecognizer>()>;

    // The recognizer is made when the first session opens (and kept): loading a model takes a while.
    explicit AppleSpeechTranscriptionProvider(RecognizerFactory makeSpeechRecognizer = &defaultSpeechRecognizer);

    static inline const QString name = QStringLiteral("On-device Speech");

    QString displayName() const override { return name; }
    bool requiresSpeechRecognitionPermission() const override { return true; }
    bool isConfigured() const override { return true; }
    std::optional<QString> unavailableExplanation() const override { return std::nullopt; }

    QCoro::Task<SessionStart> startStreamingSession(QStringList keyterms, TextCallback onTranscriptUpdate,
                                                    TextCallback onFinalTranscriptReady,
                                                    ErrorCallback onError) override;

    // What a session start fails with when there is no recognizer for any language.
    static Error notAvailableError();
    // The model for the user's language, else US English; absent when neither is installed.
    static std::unique_ptr<SpeechRecognizer> defaultSpeechRecognizer();
    // The model languages tried, in order: the user's locale, then US English.
    static QStringList recognizerLanguages(const QLocale& locale);

private:
    RecognizerFactory m_makeSpeechRecognizer;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
};

} // namespace kolvi
