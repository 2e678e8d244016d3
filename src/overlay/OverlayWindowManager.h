#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QScreen>

namespace kolvi {

// Owns the click-through overlay windows, one per screen, that carry the companion's pointer and
// annotations. The coordinator shows them on every screen and hides them again; what they draw
// comes with the overlay's views.
class OverlayWindowManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShowingOverlay READ isShowingOverlay NOTIFY overlayChanged)
public:
    using QObject::QObject;

    // While false, the next show plays the overlay's first-appearance welcome.
    bool hasShownOverlayBefore = false;

    // Replaces whatever is shown by one overlay per given screen.
    void showOverlay(const QList<QScreen*>& screens);
    // Takes every overlay down; harmless when none is shown.
    void hideOverlay();

    bool isShowingOverlay() const { return !m_screens.isEmpty(); }
    // The screens that carry an overlay (screens that went away are left out).
    QList<QScreen*> overlayScreens() const;

signals:
    void overlayChanged();

private:
    QList<QPointer<QScreen>> m_screens;
};

} // namespace kolvi
