#include "ProgramSurface.h"

#include "platform/atspi/client/AtspiUiApplications.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace kolvi::test {

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

namespace {

QRect windowFrame(const QString& id)
{
    QMap<QString, int> values;
    for (const QString& line : xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

void collectMenuItems(const QDBusArgument& layout, QMap<QString, int>& items)
{
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        collectMenuItems(qvariant_cast<QDBusArgument>(child.variant()), items);
    }
    layout.endArray();
    layout.endStructure();
    if (properties.contains(QStringLiteral("label")))
        items.insert(properties.value(QStringLiteral("label")).toString(), id);
}

const QString trayItemPath = QStringLiteral("/StatusNotifierItem");
const QString trayItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The bus name of the program's tray item; empty when it has none.
QString trayItemOf(qint64 processId)
{
    const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusInterface watcher(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService);
    for (const QString& item : watcher.property("RegisteredStatusNotifierItems").toStringList()) {
        const QString service = item.section('/', 0, 0);
        if (QDBusConnection::sessionBus().interface()->servicePid(service).value() == processId)
            return service;
    }
    return {};
}

} // namespace

std::unique_ptr<UiElement> findElement(std::unique_ptr<UiElement> element,
                                       const std::function<bool(const UiElement&)>& matches, int depth)
{
    if (!element || depth > 40)
        return nullptr;
    if (matches(*element))
        return element;
    for (std::unique_ptr<UiElement>& child : element->children())
        if (std::unique_ptr<UiElement> found = findElement(std::move(child), matches, depth + 1))
            return found;
    return nullptr;
}

std::unique_ptr<UiElement> programElementWhere(qint64 processId, const std::function<bool(const UiElement&)>& matches)
{
    AtspiUiApplications bus;
    for (UiApplications::Application& application : bus.running())
        if (application.processId == processId)
            return findElement(std::move(application.root),
                               [&](const UiElement& element) { return !element.isHidden() && matches(element); });
    return nullptr;
}

QString describeProgramSurface(qint64 processId)
{
    QString description = QStringLiteral("windows:");
    for (const ProgramWindow& window : visibleWindows(processId))
        description += QStringLiteral(" %1 at %2,%3 %4x%5")
                           .arg(window.id)
                           .arg(window.frame.x())
                           .arg(window.frame.y())
                           .arg(window.frame.width())
                           .arg(window.frame.height());
    QStringList texts;
    programElementWhere(processId, [&](const UiElement& element) {
        QString text = element.title();
        if (text.isEmpty() && element.role() != UiElement::passwordFieldRole)
            text = element.textValue().value_or(QString());
        if (!text.isEmpty())
            texts.append(text);
        return false;
    });
    return description + QStringLiteral("\nshown texts: ") + texts.join(QStringLiteral(" | "));
}

std::unique_ptr<UiElement> programElement(qint64 processId, const QString& text)
{
    return programElementWhere(processId, [&](const UiElement& element) {
        return element.title() == text || element.textValue() == text || element.otherNames().contains(text);
    });
}

std::unique_ptr<UiElement> waitForProgramElement(qint64 processId, const QString& text, int timeoutMs)
{
    std::unique_ptr<UiElement> found;
    (void)QTest::qWaitFor(
        [&] {
            found = programElement(processId, text);
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

bool pressUntilTaken(UiElement& element, int timeoutMs)
{
    return QTest::qWaitFor([&] { return element.press() == std::nullopt; }, timeoutMs);
}

QList<ProgramWindow> visibleWindows(qint64 processId)
{
    QList<ProgramWindow> windows;
    for (const QString& id : xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(processId)})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows.append({id, windowFrame(id)});
    return windows;
}

ProgramWindow waitForNewWindow(qint64 processId, const QList<ProgramWindow>& known,
                               const std::function<bool(const QRect&)>& matches, int timeoutMs)
{
    ProgramWindow found;
    (void)QTest::qWaitFor(
        [&] {
            for (const ProgramWindow& window : visibleWindows(processId)) {
                const bool isKnown = std::any_of(known.begin(), known.end(), [&](const ProgramWindow& old) {
                    return old.id == window.id && old.frame == window.frame;
                });
                if (!isKnown && matches(window.frame)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QRect panelFrame()
{
    const QString id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^Kolvi$")})
                           .section(QLatin1Char('\n'), 0, 0);
    return id.isEmpty() ? QRect() : windowFrame(id);
}

TrayMenu trayMenuOf(qint64 processId)
{
    const QString service = trayItemOf(processId);
    if (service.isEmpty())
        return {};
    QDBusInterface notifier(service, trayItemPath, trayItemInterface);
    return {service, notifier.property("Menu").value<QDBusObjectPath>().path()};
}

bool activateTrayItem(qint64 processId)
{
    const QString service = trayItemOf(processId);
    if (service.isEmpty())
        return false;
    // Where the tray shows the icon: the test desktop's tray host shows none.
    QDBusMessage activate =
        QDBusMessage::createMethodCall(service, trayItemPath, trayItemInterface, QStringLiteral("Activate"));
    activate << 0 << 0;
    return QDBusConnection::sessionBus().call(activate).type() == QDBusMessage::ReplyMessage;
}

QMap<QString, int> trayMenuItems(const TrayMenu& menu)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        menu.service, menu.path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    QMap<QString, int> items;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        collectMenuItems(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), items);
    return items;
}

bool chooseTrayMenuItem(const TrayMenu& menu, const QString& label)
{
    const QMap<QString, int> items = trayMenuItems(menu);
    if (!items.contains(label))
        return false;
    QDBusMessage event = QDBusMessage::createMethodCall(
        menu.service, menu.path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    event << items.value(label) << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    return QDBusConnection::sessionBus().call(event).type() == QDBusMessage::ReplyMessage;
}

QImage grabArea(const QRect& area)
{
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint at = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, at.x(), at.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace kolvi::test
