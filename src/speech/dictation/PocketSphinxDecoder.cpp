#include "speech/dictation/PocketSphinxDecoder.h"

#include <QFileInfo>
#include <pocketsphinx.h>

namespace kolvi {

std::optional<PocketSphinxDecoder::Model> PocketSphinxDecoder::Model::find(const QString& root, const QString& language)
{
    const QString folder = root + QLatin1Char('/') + language;
    Model model{folder + QLatin1Char('/') + language, folder + QLatin1Char('/') + language + QStringLiteral(".lm.bin"),
                folder + QStringLiteral("/cmudict-") + language + QStringLiteral(".dict")};
    if (!QFileInfo(model.acousticModel).isDir() || !QFileInfo::exists(model.languageModel)
        || !QFileInfo::exists(model.dictionary))
        return std::nullopt;
    return model;
}

QString PocketSphinxDecoder::defaultModelRoot()
{
    return QStringLiteral("/usr/share/pocketsphinx/model");
}

std::unique_ptr<PocketSphinxDecoder> PocketSphinxDecoder::load(const Model& model, Search search)
{
    const QByteArray hmm = QFileInfo(model.acousticModel).absoluteFilePath().toLocal8Bit();
    const QByteArray lm = QFileInfo(model.languageModel).absoluteFilePath().toLocal8Bit();
    const QByteArray dict = QFileInfo(model.dictionary).absoluteFilePath().toLocal8Bit();
    // The flat pass costs about 100 ms at the end of each utterance and spares about one wrong
    // word in seven: over the table of bench_end_of_utterance (12 requests in 4 voices) 55 to 57
    // wrong words of 372 with it against 67 without, fewer in every voice. Words matter more
    // than those milliseconds, so dictation keeps it.
    const char* flatPass = search == Search::withFlatPass ? "yes" : "no";
    // The library logs to stderr by default; its chatter is not ours to print.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-fwdflat", flatPass, "-logfn", "/dev/null", nullptr);
    if (!config)
        return nullptr;
    ps_decoder_t* decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        return nullptr;
    }
    return std::unique_ptr<PocketSphinxDecoder>(new PocketSphinxDecoder(config, decoder));
}

PocketSphinxDecoder::PocketSphinxDecoder(cmd_ln_s* config, ps_decoder_s* decoder) : m_config(config), m_decoder(decoder)
{
}

PocketSphinxDecoder::~PocketSphinxDecoder()
{
    if (m_inUtterance)
        ps_end_utt(m_decoder);
    ps_free(m_decoder);
    cmd_ln_free_r(m_config);
}

bool PocketSphinxDecoder::startUtterance()
{
    if (m_inUtterance)
        endUtterance();
    m_inUtterance = ps_start_utt(m_decoder) >= 0;
    return m_inUtterance;
}

bool PocketSphinxDecoder::process(const qint16* samples, size_t count)
{
    return m_inUtterance && ps_process_raw(m_decoder, samples, count, FALSE, FALSE) >= 0;
}

QString PocketSphinxDecoder::hypothesis() const
{
    const char* text = ps_get_hyp(m_decoder, nullptr);
    return text ? QString::fromUtf8(text) : QString();
}

bool PocketSphinxDecoder::isInSpeech() const
{
    return m_inUtterance && ps_get_in_speech(m_decoder) != 0;
}

bool PocketSphinxDecoder::endUtterance()
{
    if (!m_inUtterance)
        return false;
    m_inUtterance = false;
    return ps_end_utt(m_decoder) >= 0;
}

} // namespace kolvi
