#pragma once

#include <QObject>
#include <QPointer>

#include <QWidget>

namespace kolvi {

class CompanionManager;

// The region-focus gesture: hold Alt alone and circle part of the screen, so the next question
// concerns only that region. Created at the end of launch and kept for the whole run.
class YorbRegionFocusController : public QObject {
    Q_OBJECT
public:
    explicit YorbRegionFocusController(CompanionManager& companionManager, QObject* parent = nullptr);

    // Installs the Alt-hold monitor that drives the gesture.
    void start();
    bool isStarted() const { return m_isStarted; }

private:
    CompanionManager& m_companionManager;
    bool m_isStarted = false;
    QPointer<QObject> m_optionHoldMonitor;
    QPointer<QWidget> m_lassoPanel;
    QPointer<QWidget> m_lassoView;
};

} // namespace kolvi
