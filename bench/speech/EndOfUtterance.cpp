// Weighs the recogniser's two ways of ending an utterance over a table of spoken requests in
// several test voices: with the flat pass over the whole utterance at its end, and from the tree
// search alone. Prints, for each voice, the wrong words (substituted, missing or extra, against
// the words spoken) and the median time from the end of the audio to the text. The decision it
// informed, and the figures it rests on, are in PocketSphinxDecoder.cpp.
// Run: build/bin/bench_end_of_utterance

#include "TestSpeech.h"

#include "speech/dictation/PocketSphinxDecoder.h"
#include "support/RunUserFolders.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kolvi;
using Clock = std::chrono::steady_clock;

namespace {

const QStringList requests{
    QStringLiteral("open the terminal and list my files"),
    QStringLiteral("what is on my screen right now"),
    QStringLiteral("how do i change the font size in this document"),
    QStringLiteral("close all the windows on the left screen"),
    QStringLiteral("search the web for the weather in london tomorrow"),
    QStringLiteral("read me the first paragraph of this page"),
    QStringLiteral("move this file to the documents folder"),
    QStringLiteral("what time is my next meeting"),
    QStringLiteral("turn the volume down a little"),
    QStringLiteral("explain what this error message means"),
    QStringLiteral("write a short reply saying i will be late"),
    QStringLiteral("show me how to make a table in the spreadsheet"),
};
const QStringList voices{QStringLiteral("rms"), QStringLiteral("slt"), QStringLiteral("awb"), QStringLiteral("kal")};

// Words to change, drop or add to turn heard into spoken.
int wrongWords(const QString& spoken, const QString& heard)
{
    const QStringList said = spoken.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList got = heard.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<int> row(size_t(got.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= said.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= got.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j) - 1] + 1, diagonal + (said[i - 1] != got[j - 1])});
            diagonal = above;
        }
    }
    return row.back();
}

struct Outcome {
    int wrong = 0;
    int words = 0;
    std::vector<double> endMs;

    void add(const Outcome& part)
    {
        wrong += part.wrong;
        words += part.words;
        endMs.insert(endMs.end(), part.endMs.begin(), part.endMs.end());
    }

    double medianEnd() const
    {
        std::vector<double> sorted = endMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// Decodes each request as the program does, one after the other on one decoder.
Outcome decode(PocketSphinxDecoder& decoder, const std::vector<QByteArray>& spoken)
{
    Outcome outcome;
    for (size_t i = 0; i < spoken.size(); ++i) {
        decoder.startUtterance();
        decoder.process(reinterpret_cast<const qint16*>(spoken[i].constData()), size_t(spoken[i].size()) / 2);
        const Clock::time_point ended = Clock::now();
        decoder.endUtterance();
        const QString heard = decoder.hypothesis();
        outcome.endMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - ended).count());
        outcome.wrong += wrongWords(requests[qsizetype(i)], heard);
        outcome.words += int(requests[qsizetype(i)].split(QLatin1Char(' ')).size());
    }
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    const kolvi::test::RunUserFolders userFolders;
    QCoreApplication app(argc, argv);
    const auto model =
        PocketSphinxDecoder::Model::find(PocketSphinxDecoder::defaultModelRoot(), QStringLiteral("en-us"));
    if (!model) {
        std::fprintf(stderr, "no on-device model\n");
        return 1;
    }
    QTemporaryDir folder;
    std::printf("%-6s %22s %22s\n", "voice", "with the flat pass", "tree search only");
    Outcome flatTotal;
    Outcome treeTotal;
    for (const QString& voice : voices) {
        std::vector<QByteArray> spoken;
        for (const QString& request : requests) {
            QString error;
            const std::optional<AudioBuffer> speech = test::makeTestSpeech(request, folder.path(), &error, voice);
            if (!speech) {
                std::fprintf(stderr, "no test speech: %s\n", qPrintable(error));
                return 1;
            }
            // Half a second of silence after the words, as when the user lets go a moment later.
            spoken.push_back(speech->data() + QByteArray(16000, '\0'));
        }
        const auto flat = PocketSphinxDecoder::load(*model, PocketSphinxDecoder::Search::withFlatPass);
        const auto tree = PocketSphinxDecoder::load(*model, PocketSphinxDecoder::Search::treeOnly);
        if (!flat || !tree)
            return 1;
        const Outcome withFlat = decode(*flat, spoken);
        const Outcome treeOnly = decode(*tree, spoken);
        std::printf("%-6s %3d/%d wrong, %5.1f ms %3d/%d wrong, %5.1f ms\n", qPrintable(voice), withFlat.wrong,
                    withFlat.words, withFlat.medianEnd(), treeOnly.wrong, treeOnly.words, treeOnly.medianEnd());
        flatTotal.add(withFlat);
        treeTotal.add(treeOnly);
    }
    std::printf("%-6s %3d/%d wrong, %5.1f ms %3d/%d wrong, %5.1f ms\n", "all", flatTotal.wrong, flatTotal.words,
                flatTotal.medianEnd(), treeTotal.wrong, treeTotal.words, treeTotal.medianEnd());
    return 0;
}
