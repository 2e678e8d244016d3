/*
 * Loads the shared decoder once, on first demand; a failed load is remembered and answered with
 * null, not retried.
 */
#include "speech/dictation/PocketSphinxBackend.h"

namespace kolvi {

PocketSphinxBackend::PocketSphinxBackend(PocketSphinxDecoder::Model model) : m_model(std::move(model))
{
}

PocketSphinxDecoder* PocketSphinxBackend::decoder()
{
    if (!m_loadAttempted) {
        m_loadAttempted = true;
        m_decoder = PocketSphinxDecoder::load(m_model);
    }
    return m_decoder.get();
}

} // namespace kolvi
