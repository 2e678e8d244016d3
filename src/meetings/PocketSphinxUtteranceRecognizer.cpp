/*
 * Feeds audio to the decoder in short pieces and ends the utterance at the first silent piece
 * after speech. load must succeed first, since it creates the decoder and opens the first
 * utterance; from then on endUtterance closes one and opens the next.
 */
#include "meetings/PocketSphinxUtteranceRecognizer.h"

namespace kolvi {

PocketSphinxUtteranceRecognizer::PocketSphinxUtteranceRecognizer(PocketSphinxDecoder::Model model)
    : m_model(std::move(model))
{
}

PocketSphinxUtteranceRecognizer::~PocketSphinxUtteranceRecognizer() = default;

bool PocketSphinxUtteranceRecognizer::load()
{
    // A repeated call keeps the loaded decoder, and one after a failure tries again.
    if (!m_decoder)
        m_decoder = PocketSphinxDecoder::load(m_model);
    return m_decoder && (m_decoder->isInUtterance() || m_decoder->startUtterance());
}

QStringList PocketSphinxUtteranceRecognizer::process(const QByteArray& samples)
{
    QStringList finals;
    if (!m_decoder)
        return finals;
    // The last piece may be shorter: 5000 bytes go in as 2048, 2048 and 904.
    for (qsizetype at = 0; at < samples.size(); at += pieceBytes) {
        const QByteArray piece = samples.mid(at, pieceBytes);
        if (!m_decoder->process(reinterpret_cast<const qint16*>(piece.constData()), size_t(piece.size() / 2))) {
            // A decoder that failed on this audio starts over with the next.
            finals += endUtterance();
            continue;
        }
        const bool inSpeech = m_decoder->isInSpeech();
        // Silence before any speech doesn't end the utterance.
        if (inSpeech)
            m_heardSpeech = true;
        else if (m_heardSpeech)
            finals += endUtterance();
    }
    return finals;
}

QStringList PocketSphinxUtteranceRecognizer::finish()
{
    return m_decoder ? endUtterance() : QStringList();
}

QStringList PocketSphinxUtteranceRecognizer::endUtterance()
{
    m_heardSpeech = false;
    const bool ended = m_decoder->endUtterance();
    // Read before the next utterance starts, which begins a new hypothesis.
    const QString text = ended ? m_decoder->hypothesis().trimmed() : QString();
    m_decoder->startUtterance();
    return text.isEmpty() ? QStringList() : QStringList{text};
}

} // namespace kolvi
