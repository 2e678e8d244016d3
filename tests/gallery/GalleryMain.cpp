#include "Gallery.h"

#include "platform/atspi/AccessibilityBus.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

// Usage: kolvi_gallery FOLDER [--light-wallpaper], inside the test desktop (scripts/gallery runs it).
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream errors(stderr);
    const bool lightWallpaper = argc == 3 && QByteArray(argv[2]) == "--light-wallpaper";
    if (argc != 2 && !lightWallpaper) {
        errors << "Usage: kolvi_gallery FOLDER [--light-wallpaper]\n";
        return 2;
    }
    using kolvi::test::Facility;
    for (const Facility facility :
         {Facility::Display, Facility::SessionBus, Facility::Keyring, Facility::Audio, Facility::Accessibility}) {
        const QString missing = kolvi::test::missingReason(facility);
        if (!missing.isEmpty()) {
            errors << "gallery: the test desktop lacks what the program needs: " << missing << "\n";
            return 1;
        }
    }
    // As for a user of a screen reader: the program's windows can be read and pressed from outside.
    if (!kolvi::AccessibilityBus::setEnabled(true)) {
        errors << "gallery: the accessibility bus can't be switched on\n";
        return 1;
    }
    kolvi::test::Gallery gallery(QString::fromLocal8Bit(argv[1]), lightWallpaper);
    return gallery.run() ? 0 : 1;
}
