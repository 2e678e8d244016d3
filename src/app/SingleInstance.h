#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace kolvi {

// One running program per user session: the first launch listens on a private local socket; a
// later launch asks it to show its panel and then exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket in $XDG_RUNTIME_DIR (or the temporary folder), private to the user.
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the first instance (it now listens); false when another instance was asked
    // to reopen.
    bool claim();

signals:
    // Another launch asked this instance to show itself.
    void reopenRequested();

private:
    bool askRunningInstance() const;
    void listen();
    void acceptLaunches();
    void readLaunch(QSocketNotifier* client, QByteArray& received);

    QString m_socketPath;
    int m_listening = -1;
};

} // namespace kolvi
