#pragma once

#include <QObject>

namespace kolvi {

// One permission request in flight, awaited by every start that comes while it runs.
class PermissionRequest : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_isFinished; }
    bool isGranted() const { return m_isGranted; }

    void finish(bool granted)
    {
        m_isFinished = true;
        m_isGranted = granted;
        emit finished(granted);
    }

signals:
    void finished(bool granted);

private:
    bool m_isFinished = false;
    bool m_isGranted = false;
};

} // namespace kolvi
