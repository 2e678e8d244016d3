/*
 * Holds back Qt's log messages while a MissingDisplayNotice exists, so that a start without a
 * usable display ends with one plain sentence instead of Qt's own errors. A fatal message decides:
 * if no display can be opened, the sentence is printed and the process ends with status 1;
 * otherwise the held messages go on to the earlier handler in their order.
 */
#include "app/MissingDisplayNotice.h"

#include "platform/ProcessEnd.h"
#include "platform/x11/XcbConnection.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <vector>

namespace kolvi {

namespace {

// A message with copies of its context's texts, which may not outlive the call.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

// Null stays null: Qt's formatting tells an absent text from an empty one.
const char* orNull(const QByteArray& text)
{
    return text.isNull() ? nullptr : text.constData();
}

// Kept at file level because a Qt message handler is a plain function without an object.
QMutex heldMutex;
std::vector<HeldMessage> held;
QtMessageHandler passOnTo = nullptr;

void passOn(const HeldMessage& message)
{
    const QMessageLogContext context(orNull(message.file), message.line, orNull(message.function),
                                     orNull(message.category));
    passOnTo(message.type, context, message.text);
}

void passOnHeld()
{
    for (const HeldMessage& message : held)
        passOn(message);
    held.clear();
}

QString noDisplayMessage()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString reason = display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                             : QStringLiteral("the display \"%1\" can't be opened").arg(display);
    return QStringLiteral("Kolvi needs an X11 session, but %1.\n").arg(reason);
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QMutexLocker lock(&heldMutex);
    held.push_back({type, context.file, context.function, context.category, context.line, text});
    if (type != QtFatalMsg)
        return;
    // Tried by opening a connection, since a fatal message can have other causes; those are passed
    // on, the fatal one last.
    if (!XcbConnection().isOpen()) {
        std::fputs(noDisplayMessage().toLocal8Bit().constData(), stderr);
        endProcess(1);
    }
    passOnHeld();
}

} // namespace

MissingDisplayNotice::MissingDisplayNotice()
{
    passOnTo = qInstallMessageHandler(holdOrEnd);
}

MissingDisplayNotice::~MissingDisplayNotice()
{
    // Put back before the held messages are passed on, so that a message logged meanwhile goes to
    // the earlier handler and not into the list being walked.
    qInstallMessageHandler(passOnTo);
    const QMutexLocker lock(&heldMutex);
    passOnHeld();
}

} // namespace kolvi
