#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// The program starts without the libraries it opens when first needed, nor what they bring: the
// media framework, the speech synthesis and the sound server's client, the accessibility client,
// and GLib's object system and I/O library.
TEST(ProgramStart, LoadsNoneOfTheLibrariesOpenedWhenFirstNeeded)
{
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The dynamic loader lists what the program needs before main and stops there.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(environment);
    loader.start(QStringLiteral(KOLVI_PROGRAM), {});
    ASSERT_TRUE(loader.waitForFinished(30'000));
    const QString loaded = QString::fromLocal8Bit(loader.readAllStandardOutput());
    ASSERT_TRUE(loaded.contains(QLatin1String("libQt6Widgets"))) << loaded.toStdString();
    for (const char* library : {"libQt6Multimedia", "libQt6TextToSpeech", "libpulse", "kolvi-media", "libatspi",
                                "kolvi-accessibility", "libgobject-2.0", "libgio-2.0", "kolvi-desktop-settings"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}
