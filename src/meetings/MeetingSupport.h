#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace kolvi {

// Whether meetings can be transcribed on this computer: the engine's model is installed and the
// sound server answers. The answer is found off the main thread; until the first one is in,
// meetings count as unavailable. Main thread only.
class MeetingSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    // A check that may take a moment; run on a worker thread.
    using Check = std::function<bool()>;

    // The installed pocketsphinx models and the Pulse server of the session.
    explicit MeetingSupport(QObject* parent = nullptr);
    MeetingSupport(Check modelInstalled, Check soundServerReachable, QObject* parent = nullptr);

    bool available() const { return m_available; }
    // Checks again; ends with the new answer, which available() gives from then on.
    QCoro::Task<bool> refresh();

signals:
    void availableChanged();

private:
    Check m_modelInstalled;
    Check m_soundServerReachable;
    bool m_available = false;
};

} // namespace kolvi
