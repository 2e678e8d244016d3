#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kolvi {

// A model's pronunciation dictionary cut down to the words its language model knows. The search
// never proposes a word the language model lacks, so the cut changes no transcript; the decoder
// then holds about 14 MB less and loads faster (the en-us dictionary has 134,723 entries for the
// language model's 72,547 words). Made once for the model's files and kept in a folder.
class KnownWordsDictionary {
public:
    using Vocabulary = std::function<std::optional<QSet<QByteArray>>()>;

    // The lines of dictionary ("word phone phone ...") whose word, less a variant's "(2)"-style
    // mark, is in vocabulary.
    static QByteArray keepKnown(const QByteArray& dictionary, const QSet<QByteArray>& vocabulary);
    // The file in folder that holds the cut of dictionary for languageModel, made first when it
    // isn't there (only then is vocabulary asked); dictionary itself when the cut can't be made.
    static QString path(const QString& dictionary, const QString& languageModel, const QString& folder,
                        const Vocabulary& vocabulary);
};

} // namespace kolvi
