#pragma once

#include "platform/Clock.h"
#include "platform/Result.h"
#include "platform/dbus/MprisMetadata.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantList>

#include <chrono>
#include <functional>

namespace kolvi {

// One media player through its MPRIS interface on the session bus ("org.mpris.MediaPlayer2.<name>").
// Every call is asynchronous and ends within the call time-out on the clock, so a player that hangs
// can't hold up its caller; starting the player waits a bounded time for it to appear on the bus.
// Main thread only. A call in flight works on its own copy of the settings, so the player object
// may go away while it runs.
class MprisPlayer {
public:
    static inline const QString domain = QStringLiteral("MprisPlayer");
    enum Code {
        notRunning = 1, // nobody owns the player's name on the bus
        timedOut = 2, // no answer within the call time-out
        refused = 3, // the player answered with an error
        notStarted = 4, // it couldn't be launched, or didn't appear in time
        unexpectedAnswer = 5, // an answer of the wrong shape
        noBus = 6, // no session bus
    };

    // Starts the player's program without waiting for it; false when it couldn't be started.
    using Launcher = std::function<bool()>;

    struct Settings {
        QString busName; // such as "org.mpris.MediaPlayer2.spotify"
        QString displayName; // the player as error texts name it
        Launcher launch; // none: start() only finds a running player
        std::chrono::milliseconds callTimeout{3000};
        std::chrono::milliseconds startTimeout{10000};
    };

    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
    static inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

    explicit MprisPlayer(Settings settings, Clock& clock, QDBusConnection bus = QDBusConnection::sessionBus());

    const Settings& settings() const { return m_context.settings; }

    // Whether someone owns the player's name on the bus.
    QCoro::Task<Result<bool>> isRunning() const;
    // Launches the player when it isn't running and waits until its name appears.
    QCoro::Task<Result<void>> start() const;

    QCoro::Task<Result<void>> openUri(const QString& uri) const;
    // Brings the player's window to the front.
    QCoro::Task<Result<void>> raise() const;
    QCoro::Task<Result<void>> playPause() const;
    QCoro::Task<Result<void>> next() const;
    QCoro::Task<Result<void>> previous() const;

    // "Playing", "Paused" or "Stopped", as the player says it.
    QCoro::Task<Result<QString>> playbackStatus() const;
    QCoro::Task<Result<MprisMetadata>> metadata() const;

private:
    struct Context {
        QDBusConnection bus;
        Clock* clock;
        Settings settings;
    };

    static QCoro::Task<Result<QDBusMessage>> send(Context context, QDBusMessage message);
    static QCoro::Task<Result<void>> invoke(Context context, QString interface, QString method, QVariantList arguments);
    static QCoro::Task<Result<QVariant>> property(Context context, QString name);
    static QCoro::Task<Result<bool>> hasOwner(Context context);
    static QCoro::Task<Result<void>> launchAndWait(Context context);
    static QCoro::Task<Result<QString>> readPlaybackStatus(Context context);
    static QCoro::Task<Result<MprisMetadata>> readMetadata(Context context);
    static Error error(const Context& context, Code code);

    Context m_context;
};

} // namespace kolvi
