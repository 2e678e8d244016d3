/*
 * Checks that a pronunciation dictionary can be cut down to the words a language model knows
 * without changing what is recognized. The first test filters short texts in memory. The second
 * follows the cut file on disk: made on first use, reused while the model files stay the same,
 * made anew when the dictionary changes, and replaced by the whole dictionary on failure. The last
 * one loads two decoders from the installed model, one with a cut dictionary and one without, and
 * compares their transcripts of the same generated speech.
 */
#include "TestSpeech.h"

#include "speech/dictation/KnownWordsDictionary.h"
#include "speech/dictation/PocketSphinxDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// WriteOnly truncates, so a second call on the same path replaces the whole content. A failed open
// or a short write gives false.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

TEST(KnownWordsDictionary, KeepsTheKnownWordsWithAllTheirPronunciations)
{
    // A line is looked up by its word without the pronunciation number: read(2) stays because read
    // is known, and hello(2) stays even with no plain hello line. The rest has to match in full,
    // so hellos goes though it begins with hello.
    const QSet<QByteArray> vocabulary{"read", "hello", "c++"};
    const struct {
        QByteArray dictionary;
        QByteArray kept;
    } cases[] = {
        {"hello HH AH L OW\nzyzzyva Z IH Z IH V AH\nread R IY D\nread(2) R EH D\n",
         "hello HH AH L OW\nread R IY D\nread(2) R EH D\n"},
        {"hello(2) HH EH L OW\nhellos HH AH L OW Z\n", "hello(2) HH EH L OW\n"},
        {"c++ S IY P L AH S P L AH S\nread",
         "c++ S IY P L AH S P L AH S\n"}, // a last line without a newline, or without phones
        {"", ""},
    };
    for (const auto& [dictionary, kept] : cases)
        EXPECT_EQ(KnownWordsDictionary::keepKnown(dictionary, vocabulary), kept) << dictionary.constData();
}

TEST(KnownWordsDictionary, IsMadeOnceForTheModelsFilesAndTheWholeDictionaryServesWhenItCantBe)
{
    QTemporaryDir folder;
    const QString dictionary = folder.filePath(QStringLiteral("model.dict"));
    const QString languageModel = folder.filePath(QStringLiteral("model.lm.bin"));
    ASSERT_TRUE(writeFile(dictionary, "hello HH AH L OW\nzyzzyva Z IH Z IH V AH\n"));
    ASSERT_TRUE(writeFile(languageModel, "words"));
    const QString cache = folder.filePath(QStringLiteral("cache"));
    // Counts how often the language model's words are asked for, which tells a reused cut from one
    // made again: two calls with unchanged files leave it at 1.
    int asked = 0;
    const KnownWordsDictionary::Vocabulary vocabulary = [&asked]() -> std::optional<QSet<QByteArray>> {
        ++asked;
        return QSet<QByteArray>{"hello"};
    };

    // The language model can't be read: nothing is made and the whole dictionary serves.
    EXPECT_EQ(KnownWordsDictionary::path(dictionary, languageModel, cache, [] { return std::nullopt; }), dictionary);
    EXPECT_FALSE(QDir(cache).exists());

    const QString cut = KnownWordsDictionary::path(dictionary, languageModel, cache, vocabulary);
    ASSERT_NE(cut, dictionary);
    QFile made(cut);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), "hello HH AH L OW\n");
    EXPECT_EQ(KnownWordsDictionary::path(dictionary, languageModel, cache, vocabulary), cut);
    EXPECT_EQ(asked, 1);

    // A changed model gets a cut of its own.
    ASSERT_TRUE(writeFile(dictionary, "hello HH AH L OW\nhello(2) HH EH L OW\n"));
    const QString remade = KnownWordsDictionary::path(dictionary, languageModel, cache, vocabulary);
    EXPECT_NE(remade, cut);
    EXPECT_EQ(asked, 2);

    // A folder that can't be made: the whole dictionary serves.
    EXPECT_EQ(
        KnownWordsDictionary::path(dictionary, languageModel, dictionary + QStringLiteral("/under-a-file"), vocabulary),
        dictionary);
}

// The real model: the decoder that loads the cut dictionary hears what the whole one hears.
TEST(KnownWordsDictionary, TheCutDictionaryChangesNoTranscriptOfTheRealModel)
{
    auto cutModel = PocketSphinxDecoder::Model::find(PocketSphinxDecoder::defaultModelRoot(), QStringLiteral("en-us"));
    ASSERT_TRUE(cutModel) << "the en-us model is installed with the recogniser";
    QTemporaryDir folder;
    cutModel->knownWordsFolder = folder.filePath(QStringLiteral("cache"));
    PocketSphinxDecoder::Model wholeModel = *cutModel;
    wholeModel.knownWordsFolder.clear();
    const auto cut = PocketSphinxDecoder::load(*cutModel);
    const auto whole = PocketSphinxDecoder::load(wholeModel);
    ASSERT_TRUE(cut && whole);
    const QStringList cutFiles = QDir(cutModel->knownWordsFolder).entryList(QDir::Files);
    // One file shows that loading made a cut. Without this check both decoders might have used the
    // whole dictionary, and their agreement would mean nothing.
    ASSERT_EQ(cutFiles.size(), 1);
    EXPECT_LT(QFileInfo(QDir(cutModel->knownWordsFolder).filePath(cutFiles[0])).size(),
              QFileInfo(cutModel->dictionary).size() * 3 / 4);

    // The samples are 16-bit, hence half as many as there are bytes. The hypothesis is read once
    // the utterance has ended.
    const auto hear = [](PocketSphinxDecoder& decoder, const QByteArray& samples) {
        decoder.startUtterance();
        decoder.process(reinterpret_cast<const qint16*>(samples.constData()), size_t(samples.size()) / 2);
        decoder.endUtterance();
        return decoder.hypothesis();
    };
    for (const QString& text : {QStringLiteral("open the terminal and list my files"),
                                QStringLiteral("what is the weather like in paris tomorrow"),
                                QStringLiteral("remind me to call the dentist at noon")}) {
        QString error;
        const auto speech = test::makeTestSpeech(text, folder.path(), &error);
        ASSERT_TRUE(speech) << error.toStdString();
        const QString heard = hear(*whole, speech->data());
        // Two empty transcripts would be equal too, so the comparison below means something only
        // if words were heard.
        EXPECT_FALSE(heard.isEmpty()) << text.toStdString();
        EXPECT_EQ(hear(*cut, speech->data()), heard) << text.toStdString();
    }
}
