#pragma once

#include <QObject>

#include <memory>

namespace kolvi {

class X11Connection;

// Whether a compositing manager runs, so translucent windows really show what lies below them.
// Without one, windows limit their shape to what they draw and paint it opaque. The display is
// asked once; after that the probe follows the compositor selection's owner, so asking costs no
// trip to the X server (windows ask on every repaint).
class CompositorProbe : public QObject {
    Q_OBJECT
public:
    // The probe of the program's display, made on first use on the main thread.
    static CompositorProbe& shared();
    // shared().compositing().
    static bool isCompositing();

    explicit CompositorProbe(QObject* parent = nullptr);
    ~CompositorProbe() override;

    bool compositing() const { return m_compositing; }

signals:
    void compositingChanged(bool compositing);

private:
    void watchSelection();
    void readOwner();

    std::unique_ptr<X11Connection> m_connection;
    unsigned long m_selection = 0;
    int m_fixesEventBase = 0;
    bool m_compositing = false;
};

} // namespace kolvi
