#pragma once

#include "platform/x11/DesktopPictureSettings.h"
#include "platform/x11/DesktopSettingsLibrary.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kolvi {

// The desktop picture a desktop keeps in its settings rather than on the root window (the
// background schema of the settings store, with its own picture for the dark style), or the plain
// colours it shows instead. Absent where that schema is not installed, and until the library that
// reads the store has opened: changed tells when a picture or colours come with it.
class DesktopPictureSetting : public QObject {
    Q_OBJECT
public:
    explicit DesktopPictureSetting(DesktopSettingsLibrary& library, QObject* parent = nullptr);
    ~DesktopPictureSetting() override;

    // The picture's local file; empty when the desktop names none, names one that is not a local
    // file, or shows no picture.
    QString picturePath() const;
    // The colours the desktop shows where it shows no picture.
    DesktopColours plainColours() const;

signals:
    void changed();

private:
    void follow(DesktopSettingsBackends* backends);

    std::unique_ptr<DesktopPictureSettings> m_settings;
};

} // namespace kolvi
