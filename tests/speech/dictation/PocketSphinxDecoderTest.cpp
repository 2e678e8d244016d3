/*
 * Checks that decoders can be loaded and used on several threads at once. Speech is made first,
 * then one thread decodes it over and over while pairs of short-lived threads load a decoder each
 * and decode the same samples. The threads share the model, the samples, a flag and a counter, but
 * each has a decoder of its own.
 */
#include "TestSpeech.h"

#include "speech/dictation/PocketSphinxDecoder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kolvi;

namespace {

// Runs one utterance through start, process and end, in that order, and gives the text. The count
// is in 16-bit samples, so 3200 bytes make 1600. A failed step gives "(failed)", which lacks the
// word the test looks for.
QString recognize(PocketSphinxDecoder& decoder, const QByteArray& samples)
{
    const auto* data = reinterpret_cast<const qint16*>(samples.constData());
    const size_t count = size_t(samples.size()) / sizeof(qint16);
    if (!decoder.startUtterance() || !decoder.process(data, count) || !decoder.endUtterance())
        return QStringLiteral("(failed)");
    return decoder.hypothesis();
}

} // namespace

// A meeting loads two decoders at once while dictation may be decoding with a third. The library
// keeps process-wide state: when each decoder reset the library's log, loads side by side corrupted
// the heap within a few dozen rounds.
TEST(PocketSphinxDecoder, DecodersLoadSideBySideWhileAnotherDecodes)
{
    QTemporaryDir folder;
    QString error;
    const auto speech = test::makeTestSpeech(QStringLiteral("open the terminal"), folder.path(), &error);
    ASSERT_TRUE(speech) << error.toStdString();
    const auto model =
        PocketSphinxDecoder::Model::find(PocketSphinxDecoder::defaultModelRoot(), QStringLiteral("en-us"));
    ASSERT_TRUE(model);
    const QByteArray& samples = speech->data();

    auto decoding = PocketSphinxDecoder::load(*model);
    ASSERT_TRUE(decoding);
    std::atomic<bool> loaded{false};
    std::atomic<int> decoded{0};
    std::thread dictation([&] {
        // The second condition keeps the thread decoding until the word has been heard once, even
        // if the loaders finish first.
        while (!loaded || decoded == 0) {
            if (recognize(*decoding, samples).contains(QStringLiteral("terminal")))
                ++decoded;
        }
    });

    constexpr int rounds = 5;
    constexpr int loaders = 2;
    // Sized before the threads start, so a loader writes only its own element and needs no lock.
    std::vector<QString> heard(loaders);
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < loaders; ++i) {
            threads.emplace_back([&, i] {
                const auto decoder = PocketSphinxDecoder::load(*model, PocketSphinxDecoder::Search::treeOnly);
                heard[i] = decoder ? recognize(*decoder, samples) : QStringLiteral("(no decoder)");
            });
        }
        // Joined before the next round, whose loaders write to the same elements.
        for (std::thread& thread : threads)
            thread.join();
    }
    loaded = true;
    dictation.join();

    EXPECT_GT(decoded, 0);
    for (const QString& text : heard)
        EXPECT_TRUE(text.contains(QStringLiteral("terminal"))) << text.toStdString();
}
