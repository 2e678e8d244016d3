// The recogniser alone, as the floor of the program's memory after a dictation: loads the on-device
// model, decodes the 16 kHz mono 16-bit samples of the file named on the command line and prints
// its resident memory in MB. Started by bench_spoken_turn.

#include "BenchFigures.h"

#include "speech/dictation/PocketSphinxDecoder.h"

#include <QFile>

#include <cstdio>

using namespace kolvi;

int main(int argc, char** argv)
{
    QFile file(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    const auto model =
        PocketSphinxDecoder::Model::find(PocketSphinxDecoder::defaultModelRoot(), QStringLiteral("en-us"));
    if (!file.open(QIODevice::ReadOnly) || !model)
        return 1;
    const QByteArray samples = file.readAll();
    std::unique_ptr<PocketSphinxDecoder> decoder = PocketSphinxDecoder::load(*model);
    if (!decoder || !decoder->startUtterance())
        return 1;
    decoder->process(reinterpret_cast<const qint16*>(samples.constData()), size_t(samples.size()) / 2);
    decoder->endUtterance();
    std::fprintf(stderr, "%s\n", qPrintable(decoder->hypothesis()));
    std::printf("%.1f\n", bench::residentMegabytes(getpid()));
    return 0;
}
