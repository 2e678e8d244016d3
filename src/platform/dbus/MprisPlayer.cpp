#include "platform/dbus/MprisPlayer.h"

#include "platform/SignalOrDeadline.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <memory>

namespace kolvi {

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The awaiting coroutine may be resumed from inside the object's own signal.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T> using Owned = std::unique_ptr<T, DeleteLater>;

} // namespace

MprisPlayer::MprisPlayer(Settings settings, Clock& clock, QDBusConnection bus)
    : m_context{std::move(bus), &clock, std::move(settings)}
{
}

Error MprisPlayer::error(const Context& context, Code code)
{
    const QString& player = context.settings.displayName;
    switch (code) {
    case notRunning:
        return Error::described(domain, code, QStringLiteral("%1 isn't running.").arg(player));
    case timedOut:
        return Error::described(domain, code, QStringLiteral("%1 didn't answer in time.").arg(player));
    case refused:
        return Error::described(domain, code, QStringLiteral("%1 refused the request.").arg(player));
    case notStarted:
        return Error::described(domain, code, QStringLiteral("%1 isn't running and couldn't be started.").arg(player));
    case unexpectedAnswer:
        return Error::described(domain, code, QStringLiteral("%1 sent an answer that couldn't be read.").arg(player));
    case noBus:
        break;
    }
    return Error::described(
        domain, noBus,
        QStringLiteral("The desktop's session bus isn't available, so %1 can't be reached.").arg(player));
}

QCoro::Task<Result<QDBusMessage>> MprisPlayer::send(Context context, QDBusMessage message)
{
    using Outcome = Result<QDBusMessage>;
    if (!context.bus.isConnected())
        co_return Outcome::failure(error(context, noBus));
    // The bus ends the call at the same time-out; the clock's deadline is the one that counts.
    const QDBusPendingCall pending = context.bus.asyncCall(message, int(context.settings.callTimeout.count()));
    const Owned<QDBusPendingCallWatcher> watcher(new QDBusPendingCallWatcher(pending));
    SignalOrDeadline answered(*context.clock, context.settings.callTimeout, watcher.get(),
                              &QDBusPendingCallWatcher::finished);
    if (!co_await answered)
        co_return Outcome::failure(error(context, timedOut));

    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return Outcome::success(reply);
    const QDBusError failure = watcher->error();
    switch (failure.type()) {
    case QDBusError::ServiceUnknown:
        co_return Outcome::failure(error(context, notRunning));
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        co_return Outcome::failure(error(context, timedOut));
    case QDBusError::Disconnected:
        co_return Outcome::failure(error(context, noBus));
    default: {
        Error refusal = error(context, refused);
        // The player's own words, for the log and whoever reads the text.
        if (!failure.message().isEmpty())
            refusal.description += QLatin1Char(' ') + failure.message();
        refusal.userMessage = refusal.description;
        co_return Outcome::failure(refusal);
    }
    }
}

QCoro::Task<Result<void>> MprisPlayer::invoke(Context context, QString interface, QString method,
                                              QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(context.settings.busName, objectPath, interface, method);
    message.setArguments(arguments);
    QCoro::Task<Result<QDBusMessage>> sending = send(context, message);
    const Result<QDBusMessage> reply = co_await sending;
    co_return reply.isSuccess() ? Result<void>::success() : Result<void>::unsuccessful(reply);
}

QCoro::Task<Result<QVariant>> MprisPlayer::property(Context context, QString name)
{
    using Outcome = Result<QVariant>;
    QDBusMessage message = QDBusMessage::createMethodCall(context.settings.busName, objectPath, propertiesInterface,
                                                          QStringLiteral("Get"));
    message << playerInterface << name;
    QCoro::Task<Result<QDBusMessage>> sending = send(context, message);
    const Result<QDBusMessage> reply = co_await sending;
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    const QVariant value = reply.value().arguments().value(0);
    if (value.typeId() != qMetaTypeId<QDBusVariant>())
        co_return Outcome::failure(error(context, unexpectedAnswer));
    co_return Outcome::success(value.value<QDBusVariant>().variant());
}

QCoro::Task<Result<bool>> MprisPlayer::hasOwner(Context context)
{
    using Outcome = Result<bool>;
    QDBusMessage message =
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("NameHasOwner"));
    message << context.settings.busName;
    QCoro::Task<Result<QDBusMessage>> sending = send(context, message);
    const Result<QDBusMessage> reply = co_await sending;
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    const QVariant owned = reply.value().arguments().value(0);
    if (owned.typeId() != QMetaType::Bool)
        co_return Outcome::failure(error(context, unexpectedAnswer));
    co_return Outcome::success(owned.toBool());
}

QCoro::Task<Result<void>> MprisPlayer::launchAndWait(Context context)
{
    using Outcome = Result<void>;
    // The watch is set up before the check, so a player that appears in between is not missed.
    const Owned<QDBusServiceWatcher> watcher(
        new QDBusServiceWatcher(context.settings.busName, context.bus, QDBusServiceWatcher::WatchForRegistration));
    QCoro::Task<Result<bool>> checking = hasOwner(context);
    const Result<bool> running = co_await checking;
    if (!running.isSuccess())
        co_return Outcome::unsuccessful(running);
    if (running.value())
        co_return Outcome::success();
    if (!context.settings.launch || !context.settings.launch())
        co_return Outcome::failure(error(context, notStarted));

    SignalOrDeadline appeared(*context.clock, context.settings.startTimeout, watcher.get(),
                              &QDBusServiceWatcher::serviceRegistered);
    if (!co_await appeared)
        co_return Outcome::failure(error(context, notStarted));
    co_return Outcome::success();
}

QCoro::Task<Result<QString>> MprisPlayer::readPlaybackStatus(Context context)
{
    using Outcome = Result<QString>;
    QCoro::Task<Result<QVariant>> reading = property(context, QStringLiteral("PlaybackStatus"));
    const Result<QVariant> value = co_await reading;
    if (!value.isSuccess())
        co_return Outcome::unsuccessful(value);
    if (value.value().typeId() != QMetaType::QString)
        co_return Outcome::failure(error(context, unexpectedAnswer));
    co_return Outcome::success(value.value().toString());
}

QCoro::Task<Result<MprisMetadata>> MprisPlayer::readMetadata(Context context)
{
    using Outcome = Result<MprisMetadata>;
    QCoro::Task<Result<QVariant>> reading = property(context, QStringLiteral("Metadata"));
    const Result<QVariant> value = co_await reading;
    if (!value.isSuccess())
        co_return Outcome::unsuccessful(value);
    if (value.value().typeId() != qMetaTypeId<QDBusArgument>())
        co_return Outcome::failure(error(context, unexpectedAnswer));
    const QDBusArgument argument = value.value().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        co_return Outcome::failure(error(context, unexpectedAnswer));
    co_return Outcome::success(MprisMetadata::fromMap(qdbus_cast<QVariantMap>(argument)));
}

QCoro::Task<Result<bool>> MprisPlayer::isRunning() const
{
    return hasOwner(m_context);
}

QCoro::Task<Result<void>> MprisPlayer::start() const
{
    return launchAndWait(m_context);
}

QCoro::Task<Result<void>> MprisPlayer::openUri(const QString& uri) const
{
    return invoke(m_context, playerInterface, QStringLiteral("OpenUri"), {uri});
}

QCoro::Task<Result<void>> MprisPlayer::raise() const
{
    return invoke(m_context, rootInterface, QStringLiteral("Raise"), {});
}

QCoro::Task<Result<void>> MprisPlayer::playPause() const
{
    return invoke(m_context, playerInterface, QStringLiteral("PlayPause"), {});
}

QCoro::Task<Result<void>> MprisPlayer::next() const
{
    return invoke(m_context, playerInterface, QStringLiteral("Next"), {});
}

QCoro::Task<Result<void>> MprisPlayer::previous() const
{
    return invoke(m_context, playerInterface, QStringLiteral("Previous"), {});
}

QCoro::Task<Result<QString>> MprisPlayer::playbackStatus() const
{
    return readPlaybackStatus(m_context);
}

QCoro::Task<Result<MprisMetadata>> MprisPlayer::metadata() const
{
    return readMetadata(m_context);
}

} // namespace kolvi
