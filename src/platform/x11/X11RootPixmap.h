#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

#include <memory>

namespace kolvi {

class X11Connection;

// The desktop picture that desktop programs publish on the root window as the pixmap named by
// _XROOTPMAP_ID, and word of when it or the current workspace changes.
class X11RootPixmap : public QObject {
    Q_OBJECT
public:
    // Watches the root window of $DISPLAY; does nothing where there is none.
    explicit X11RootPixmap(QObject* parent = nullptr);
    ~X11RootPixmap() override;

    // The part of the published picture inside area (root-window pixels; the whole picture when
    // area misses it). A null image when nothing is published, the pixmap has gone or its pixel
    // format is not one of the usual true-colour ones. Opens a connection of its own, so it may run
    // on any thread; it reads the whole area over the wire, so not on the GUI thread.
    static QImage read(const QRect& area);

signals:
    void pictureChanged();
    void workspaceChanged();

private:
    std::unique_ptr<X11Connection> m_connection;
    unsigned long m_pictureAtom = 0;
    unsigned long m_workspaceAtom = 0;
};

} // namespace kolvi
