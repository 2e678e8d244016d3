/*
 * Opens dictation sessions on one speech recognizer, which is made on first use and shared by
 * later sessions. startStreamingSession() calls the factory if there is no recognizer yet, then
 * passes the recognizer and the caller's callbacks to a new session. By default the factory looks
 * for a PocketSphinx model in the languages recognizerLanguages() lists.
 */
#include "speech/dictation/AppleSpeechTranscriptionProvider.h"

#include "speech/dictation/AppleSpeechTranscriptionSession.h"
#include "speech/dictation/PocketSphinxRecognizer.h"

#include <QLocale>

namespace kolvi {

AppleSpeechTranscriptionProvider::AppleSpeechTranscriptionProvider(RecognizerFactory makeSpeechRecognizer)
    : m_makeSpeechRecognizer(std::move(makeSpeechRecognizer))
{
}

Error AppleSpeechTranscriptionProvider::notAvailableError()
{
    return Error::described(QStringLiteral("AppleSpeechTranscriptionProviderError"), 0,
                            QStringLiteral("dictation is not available on this computer."));
}

QStringList AppleSpeechTranscriptionProvider::recognizerLanguages(const QLocale& locale)
{
    // Locale names such as de_DE become de-de, giving "de-de", "en-us". For en_US both entries are
    // equal and one is removed, so the same model isn't tried twice.
    QStringList languages{locale.name().toLower().replace(QLatin1Char('_'), QLatin1Char('-')), QStringLiteral("en-us")};
    languages.removeDuplicates();
    return languages;
}

std::unique_ptr<SpeechRecognizer> AppleSpeechTranscriptionProvider::defaultSpeechRecognizer()
{
    return PocketSphinxRecognizer::make(PocketSphinxDecoder::defaultModelRoot(),
                                        recognizerLanguages(QLocale::system()));
}

QCoro::Task<PoclaTranscriptionProvider::SessionStart>
AppleSpeechTranscriptionProvider::startStreamingSession(QStringList /*keyterms: the recognizer takes no hints*/,
                                                        TextCallback onTranscriptUpdate,
                                                        TextCallback onFinalTranscriptReady, ErrorCallback onError)
{
    // Only a recognizer that was made is kept. After a factory returned null, the next start calls
    // it again.
    if (!m_recognizer)
        m_recognizer = m_makeSpeechRecognizer();
    if (!m_recognizer) {
        // The failure travels in the returned value, with a null session; onError isn't called for
        // it.
        co_return SessionStart{nullptr, notAvailableError()};
    }
    // The provider keeps ownership of the recognizer; the session is only given access to it.
    co_return SessionStart{AppleSpeechTranscriptionSession::start(*m_recognizer, std::move(onTranscriptUpdate),
                                                                  std::move(onFinalTranscriptReady),
                                                                  std::move(onError)),
                           std::nullopt};
}

} // namespace kolvi
