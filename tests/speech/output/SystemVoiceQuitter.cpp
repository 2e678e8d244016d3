// A program that quits while its system voice speaks: "at-once" quits right after the text is
// handed over, "speaking" once the voice is heard.
#include "platform/ProcessEnd.h"
#include "speech/output/QtSystemVoice.h"
#include "support/SinkRecorder.h"

#include <QApplication>
#include <QTimer>

#include <chrono>

namespace {

int runApplication(int& argc, char** argv)
{
    QApplication app(argc, argv);
    const bool atOnce = QApplication::arguments().value(1) == QStringLiteral("at-once");
    kolvi::QtSystemVoice voice(kolvi::Console::print, kolvi::MediaLibrary::shared());
    kolvi::test::SinkRecorder speaker;
    voice.speak(QStringLiteral("Sorry, something went wrong, and this sentence is long enough to still be playing."));
    if (atOnce)
        QTimer::singleShot(0, &app, &QApplication::quit);
    QTimer listening;
    QObject::connect(&listening, &QTimer::timeout, &app, [&speaker] {
        if (speaker.loudestSoFar() > 1000)
            QApplication::quit();
    });
    listening.start(std::chrono::milliseconds(50));
    return QApplication::exec();
}

} // namespace

// Ends as the program does.
int main(int argc, char** argv)
{
    kolvi::endProcess(runApplication(argc, argv));
}
