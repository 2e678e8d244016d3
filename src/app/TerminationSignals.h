#pragma once

#include <QObject>

class QSocketNotifier;

namespace kolvi {

// Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit. The signal handler only writes the
// signal's number to a socket pair; the event loop reads it and reports it here, so the quit runs
// as one from the menu does. One instance at a time; the default handlers come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // "SIGTERM", "SIGINT" or "SIGHUP".
    static QString nameOf(int signal);

signals:
    void received(int signal);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kolvi
