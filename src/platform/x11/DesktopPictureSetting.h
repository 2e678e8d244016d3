#pragma once

#include <QObject>
#include <QString>

struct _GSettings;

namespace kolvi {

// The desktop picture a desktop keeps in its settings rather than on the root window (the
// background schema of the settings store, with its own picture for the dark style). Absent
// where that schema is not installed.
class DesktopPictureSetting : public QObject {
    Q_OBJECT
public:
    explicit DesktopPictureSetting(QObject* parent = nullptr);
    ~DesktopPictureSetting() override;

    // The picture's local file; empty when the desktop names none or names one that is not a
    // local file.
    QString picturePath() const;

signals:
    void changed();

private:
    static void notify(_GSettings*, const char* key, DesktopPictureSetting* self);

    _GSettings* m_background = nullptr;
    _GSettings* m_interface = nullptr;
};

} // namespace kolvi
