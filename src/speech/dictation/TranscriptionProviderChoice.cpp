/*
 * Picks the speech-to-text provider from the configuration, with the on-device one as the fallback
 * for a missing preference, another value or a missing key.
 */
#include "speech/dictation/TranscriptionProviderChoice.h"

#include "platform/AppConfig.h"
#include "platform/Console.h"
#include "speech/dictation/AppleSpeechTranscriptionProvider.h"
#include "speech/dictation/OpenAIAudioTranscriptionProvider.h"

namespace kolvi {

std::optional<QString> infoPlistString(const QString& key)
{
    // The configuration already skips blank values and falls back from the environment to the file.
    return AppConfig::value(key);
}

std::unique_ptr<PoclaTranscriptionProvider> resolveTranscriptionProvider()
{
    const auto preference = infoPlistString(AppConfig::VoiceTranscriptionProvider);
    // Compared in lower case, so "OpenAI" matches too. Any other value goes to the on-device
    // provider without a warning.
    if (preference && preference->toLower() == QStringLiteral("openai")) {
        auto provider = std::make_unique<OpenAIAudioTranscriptionProvider>(Clock::system());
        // Only a provider that has its key is handed out; otherwise it is dropped at the end of
        // this block and the warning explains the fallback.
        if (provider->apiKey())
            return provider;
        Console::print(QStringLiteral("⚠️ Transcription: OpenAI preferred but not configured, using ")
                       + AppleSpeechTranscriptionProvider::name);
    }
    return std::make_unique<AppleSpeechTranscriptionProvider>();
}

std::unique_ptr<PoclaTranscriptionProvider> makeTranscriptionProvider()
{
    auto provider = resolveTranscriptionProvider();
    Console::print(QStringLiteral("🎙️ Transcription: using ") + provider->displayName());
    return provider;
}

} // namespace kolvi
