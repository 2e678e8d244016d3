#include "TestSpeech.h"

#include "speech/dictation/PocketSphinxDecoder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kolvi;

namespace {

QString recognize(PocketSphinxDecoder& decoder, const QByteArray& samples)
{
    const auto* data = reinterpret_cast<const qint16*>(samples.constData());
    const size_t count = size_t(samples.size()) / sizeof(qint16);
    if (!decoder.startUtterance() || !decoder.process(data, count) || !decoder.endUtterance())
        return QStringLiteral("(failed)");
    return decoder.hypothesis();
}

} // namespace

// A meeting loads two decoders at once while dictation may be decoding with a third: the library
// keeps process-wide state, and loads side by side once closed its log twice and stalled.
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
        while (!loaded || decoded == 0) {
            if (recognize(*decoding, samples).contains(QStringLiteral("terminal")))
                ++decoded;
        }
    });

    constexpr int loaders = 3;
    std::vector<std::unique_ptr<PocketSphinxDecoder>> decoders(loaders);
    std::vector<QString> heard(loaders);
    std::vector<std::thread> threads;
    for (int i = 0; i < loaders; ++i) {
        threads.emplace_back([&, i] {
            decoders[i] = PocketSphinxDecoder::load(*model, PocketSphinxDecoder::Search::treeOnly);
            if (decoders[i])
                heard[i] = recognize(*decoders[i], samples);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    loaded = true;
    dictation.join();

    EXPECT_GT(decoded, 0);
    for (int i = 0; i < loaders; ++i) {
        ASSERT_TRUE(decoders[i]) << "decoder " << i;
        EXPECT_TRUE(heard[i].contains(QStringLiteral("terminal"))) << heard[i].toStdString();
    }
}
