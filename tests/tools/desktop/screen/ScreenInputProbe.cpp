// A window that reports on stdout, one line each, what input reaches it: "ready" once it has the
// keyboard focus, then "press left|right X Y", "double left X Y", "wheel DX DY", "key <sequence>" and
// "paste <clipboard text>" for Ctrl+V. Arguments: the window's x y width height on the screen.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

namespace {

void report(const QString& line)
{
    static QTextStream out(stdout);
    out << line << Qt::endl;
}

QString buttonName(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? QStringLiteral("left")
        : button == Qt::RightButton ? QStringLiteral("right")
                                    : QStringLiteral("other");
}

class Probe : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        report(QStringLiteral("press %1 %2 %3")
                   .arg(buttonName(event->button()))
                   .arg(event->position().x())
                   .arg(event->position().y()));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        report(QStringLiteral("double %1 %2 %3")
                   .arg(buttonName(event->button()))
                   .arg(event->position().x())
                   .arg(event->position().y()));
    }
    void wheelEvent(QWheelEvent* event) override
    {
        report(QStringLiteral("wheel %1 %2").arg(event->angleDelta().x()).arg(event->angleDelta().y()));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
            || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
            return;
        if (key == Qt::Key_V && event->modifiers() == Qt::ControlModifier)
            report(QStringLiteral("paste ") + QGuiApplication::clipboard()->text());
        else
            report(QStringLiteral("key ") + QKeySequence(event->keyCombination()).toString());
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    Probe probe;
    probe.setWindowFlag(Qt::FramelessWindowHint);
    probe.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    probe.show();
    probe.activateWindow();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!probe.isActiveWindow()) {
            probe.activateWindow();
            return;
        }
        ready.stop();
        report(QStringLiteral("ready"));
    });
    ready.start(20);
    return app.exec();
}
