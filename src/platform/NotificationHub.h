#pragma once

#include <QObject>
#include <QString>

namespace kolvi {

// The application-wide named notifications between the panel and the rest of the program.
// Delivered on the main thread; the names are kept as the strings the program has always used.
class NotificationHub : public QObject {
    Q_OBJECT
public:
    static inline const QString DismissPanel = QStringLiteral("kolviDismissPanel");
    static inline const QString ShowPanel = QStringLiteral("kolviShowPanel");

    static NotificationHub& shared();

    // Posts name; observers run on the main thread (queued when posted from another thread).
    void post(const QString& name);

signals:
    void posted(const QString& name);
};

} // namespace kolvi
