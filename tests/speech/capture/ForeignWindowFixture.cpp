// Another client's window for the capture tests: a solid, frameless window in its own process.
// Usage: capture_foreign_window COLOR X Y WIDTH HEIGHT. Prints "shown" once it is on the screen.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class SolidWindow : public QWidget {
public:
    explicit SolidWindow(QColor color) : m_color(color)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), m_color);
        if (!m_announced) {
            m_announced = true;
            // Give the backing store a moment to reach the X server.
            QTimer::singleShot(150, [] {
                std::puts("shown");
                std::fflush(stdout);
            });
        }
    }

private:
    QColor m_color;
    bool m_announced = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 6)
        return 2;
    SolidWindow window{QColor(QString::fromLocal8Bit(argv[1]))};
    window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    window.show();
    return app.exec();
}
