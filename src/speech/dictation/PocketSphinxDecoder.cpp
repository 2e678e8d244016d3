#include "speech/dictation/PocketSphinxDecoder.h"

#include "platform/AppPaths.h"
#include "speech/dictation/KnownWordsDictionary.h"

#include <QFileInfo>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/ngram_model.h>

#include <optional>

#include <dlfcn.h>

namespace kolvi {

namespace {

// The library's calls, found when the first decoder is made: the library and what it brings
// (sphinxbase, BLAS, LAPACK, the Fortran runtime) are loaded only once someone dictates.
struct Library {
    decltype(&ps_args) args = nullptr;
    decltype(&cmd_ln_init) configure = nullptr;
    decltype(&cmd_ln_free_r) freeConfiguration = nullptr;
    decltype(&ps_init) init = nullptr;
    decltype(&ps_free) free = nullptr;
    decltype(&ps_start_utt) startUtterance = nullptr;
    decltype(&ps_process_raw) processRaw = nullptr;
    decltype(&ps_get_hyp) hypothesis = nullptr;
    decltype(&ps_get_in_speech) inSpeech = nullptr;
    decltype(&ps_end_utt) endUtterance = nullptr;
    decltype(&err_set_logfp) setLogFile = nullptr;
    decltype(&logmath_init) logMathInit = nullptr;
    decltype(&logmath_free) logMathFree = nullptr;
    decltype(&ngram_model_read) languageModelRead = nullptr;
    decltype(&ngram_model_get_counts) languageModelCounts = nullptr;
    decltype(&ngram_word) languageModelWord = nullptr;
    decltype(&ngram_model_free) languageModelFree = nullptr;
};

std::optional<Library> openLibrary()
{
    void* handle = dlopen(KOLVI_POCKETSPHINX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    Library library;
    bool found = true;
    auto bind = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(handle, name));
        found = found && call;
    };
    bind(library.args, "ps_args");
    bind(library.configure, "cmd_ln_init");
    bind(library.freeConfiguration, "cmd_ln_free_r");
    bind(library.init, "ps_init");
    bind(library.free, "ps_free");
    bind(library.startUtterance, "ps_start_utt");
    bind(library.processRaw, "ps_process_raw");
    bind(library.hypothesis, "ps_get_hyp");
    bind(library.inSpeech, "ps_get_in_speech");
    bind(library.endUtterance, "ps_end_utt");
    bind(library.logMathInit, "logmath_init");
    bind(library.logMathFree, "logmath_free");
    bind(library.languageModelRead, "ngram_model_read");
    bind(library.languageModelCounts, "ngram_model_get_counts");
    bind(library.languageModelWord, "ngram_word");
    bind(library.languageModelFree, "ngram_model_free");
    bind(library.setLogFile, "err_set_logfp");
    if (!found)
        return std::nullopt;
    // The library's log is one file for the whole process, and a decoder given a log file of its
    // own closes the one before while other decoders may be writing to it: decoders loading side
    // by side closed it twice and corrupted the heap. The chatter is not ours to print, so it is
    // off before any decoder is made.
    library.setLogFile(nullptr);
    // Kept open for the rest of the process: decoders made later use it too.
    return library;
}

// Null when the library can't be loaded.
const Library* library()
{
    static const std::optional<Library> loaded = openLibrary();
    return loaded ? &*loaded : nullptr;
}

// The words the language model knows; absent when it can't be read.
std::optional<QSet<QByteArray>> vocabulary(const Library& calls, const QByteArray& languageModel)
{
    logmath_t* logMath = calls.logMathInit(1.0001, 0, FALSE);
    ngram_model_t* model =
        logMath ? calls.languageModelRead(nullptr, languageModel.constData(), NGRAM_AUTO, logMath) : nullptr;
    std::optional<QSet<QByteArray>> words;
    if (model) {
        const uint32 count = calls.languageModelCounts(model)[0];
        words.emplace();
        words->reserve(qsizetype(count));
        for (uint32 word = 0; word < count; ++word)
            words->insert(QByteArray(calls.languageModelWord(model, int32(word))));
        calls.languageModelFree(model);
    }
    if (logMath)
        calls.logMathFree(logMath);
    return words;
}

} // namespace

std::optional<PocketSphinxDecoder::Model> PocketSphinxDecoder::Model::find(const QString& root, const QString& language)
{
    const QString folder = root + QLatin1Char('/') + language;
    Model model{folder + QLatin1Char('/') + language, folder + QLatin1Char('/') + language + QStringLiteral(".lm.bin"),
                folder + QStringLiteral("/cmudict-") + language + QStringLiteral(".dict"), AppPaths::cacheDir()};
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
    const Library* calls = library();
    if (!calls)
        return nullptr;
    const QByteArray hmm = QFileInfo(model.acousticModel).absoluteFilePath().toLocal8Bit();
    const QByteArray lm = QFileInfo(model.languageModel).absoluteFilePath().toLocal8Bit();
    const QString dictionary = model.knownWordsFolder.isEmpty()
        ? model.dictionary
        : KnownWordsDictionary::path(model.dictionary, model.languageModel, model.knownWordsFolder,
                                     [&] { return vocabulary(*calls, lm); });
    const QByteArray dict = QFileInfo(dictionary).absoluteFilePath().toLocal8Bit();
    // The flat pass costs about 100 ms at the end of each utterance and spares about one wrong
    // word in seven: over the table of bench_end_of_utterance (12 requests in 4 voices) 55 to 57
    // wrong words of 372 with it against 67 without, fewer in every voice. Words matter more
    // than those milliseconds, so dictation keeps it.
    const char* flatPass = search == Search::withFlatPass ? "yes" : "no";
    cmd_ln_t* config = calls->configure(nullptr, calls->args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                        "-dict", dict.constData(), "-fwdflat", flatPass, nullptr);
    if (!config)
        return nullptr;
    ps_decoder_t* decoder = calls->init(config);
    if (!decoder) {
        calls->freeConfiguration(config);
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
        library()->endUtterance(m_decoder);
    library()->free(m_decoder);
    library()->freeConfiguration(m_config);
}

bool PocketSphinxDecoder::startUtterance()
{
    if (m_inUtterance)
        endUtterance();
    m_inUtterance = library()->startUtterance(m_decoder) >= 0;
    return m_inUtterance;
}

bool PocketSphinxDecoder::process(const qint16* samples, size_t count)
{
    return m_inUtterance && library()->processRaw(m_decoder, samples, count, FALSE, FALSE) >= 0;
}

QString PocketSphinxDecoder::hypothesis() const
{
    const char* text = library()->hypothesis(m_decoder, nullptr);
    return text ? QString::fromUtf8(text) : QString();
}

bool PocketSphinxDecoder::isInSpeech() const
{
    return m_inUtterance && library()->inSpeech(m_decoder) != 0;
}

bool PocketSphinxDecoder::endUtterance()
{
    if (!m_inUtterance)
        return false;
    m_inUtterance = false;
    return library()->endUtterance(m_decoder) >= 0;
}

} // namespace kolvi
