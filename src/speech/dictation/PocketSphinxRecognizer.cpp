/*
 * Finds a model for the wished languages and hands out recognitions that share one backend, and so
 * one decoder and one queue.
 */
#include "speech/dictation/PocketSphinxRecognizer.h"

#include "speech/dictation/PocketSphinxBackend.h"
#include "speech/dictation/PocketSphinxRecognitionTask.h"

#include <QStringList>

namespace kolvi {

PocketSphinxRecognizer::PocketSphinxRecognizer(PocketSphinxDecoder::Model model)
    : m_backend(std::make_shared<PocketSphinxBackend>(std::move(model)))
{
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

std::unique_ptr<PocketSphinxRecognizer> PocketSphinxRecognizer::make(const QString& root, const QStringList& languages)
{
    // The order is the preference: for "de", "en-us" with just the files of "en-us" installed, the
    // second is taken.
    for (const QString& language : languages) {
        if (auto model = PocketSphinxDecoder::Model::find(root, language))
            return std::make_unique<PocketSphinxRecognizer>(*model);
    }
    return nullptr;
}

std::shared_ptr<SpeechRecognitionTask> PocketSphinxRecognizer::recognitionTask(ResultHandler handler)
{
    return std::make_shared<PocketSphinxRecognitionTask>(m_backend, std::move(handler));
}

} // namespace kolvi
