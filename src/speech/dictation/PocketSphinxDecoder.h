#pragma once

#include <QString>
#include <memory>
#include <optional>

struct ps_decoder_s;
struct cmd_ln_s;

namespace kolvi {

// The few calls of the pocketsphinx decoder that recognition needs, kept in one place because
// the library's interface changes between releases. Not thread-safe: use from one thread.
class PocketSphinxDecoder {
public:
    struct Model {
        QString acousticModel;
        QString languageModel;
        QString dictionary;
        // Where the dictionary cut down to the language model's words is kept; empty: the whole
        // dictionary is loaded.
        QString knownWordsFolder;
        // The model of a language (e.g. "en-us") under root laid out as Debian installs it;
        // absent when its files are not all there.
        static std::optional<Model> find(const QString& root, const QString& language);
    };

    // Where Debian installs the models.
    static QString defaultModelRoot();

    // How the end of an utterance finds its words: from the tree search that ran while the audio
    // came, or with a second, flat pass over the whole utterance once it ends (slower to end,
    // fewer wrong words: bench_end_of_utterance weighs the two).
    enum class Search { treeOnly, withFlatPass };

    // Absent when the decoder can't be made from the model.
    static std::unique_ptr<PocketSphinxDecoder> load(const Model& model, Search search = Search::withFlatPass);
    ~PocketSphinxDecoder();
    PocketSphinxDecoder(const PocketSphinxDecoder&) = delete;
    PocketSphinxDecoder& operator=(const PocketSphinxDecoder&) = delete;

    bool isInUtterance() const { return m_inUtterance; }
    bool startUtterance();
    // 16 kHz mono 16-bit samples.
    bool process(const qint16* samples, size_t count);
    // The best text so far (or of the finished utterance).
    QString hypothesis() const;
    // Whether the audio processed last is speech, as the decoder's voice detector judges it; it
    // turns false a moment after the speaker pauses.
    bool isInSpeech() const;
    bool endUtterance();

private:
    PocketSphinxDecoder(cmd_ln_s* config, ps_decoder_s* decoder);

    cmd_ln_s* m_config;
    ps_decoder_s* m_decoder;
    bool m_inUtterance = false;
};

} // namespace kolvi
