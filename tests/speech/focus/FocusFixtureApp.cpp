// A small window for the focus-probe tests, run as its own process so its accessibility tree is
// served by another process than the test's. Commands arrive one a line on standard input:
//   focus <search|notes|password>   gives the field keyboard focus, answers "focused <name>"
//   text <name>                     answers "text <name> <contents, line feeds as \n>"
//   clear <name>                    empties the field, answers "cleared <name>"
// It prints "ready <pid>" once its window is shown.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

void reply(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString contents(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    return qobject_cast<QTextEdit*>(field)->toPlainText();
}

void clear(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->clear();
    else
        qobject_cast<QTextEdit*>(field)->clear();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Focus fixture"));
    auto* layout = new QVBoxLayout(&window);

    auto* search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Search your notes"));

    auto* notes = new QTextEdit;
    notes->setAccessibleDescription(QStringLiteral("Meeting notes"));
    notes->setPlainText(QStringLiteral("Meeting notes: buy  milk tomorrow"));
    QTextCursor cursor = notes->textCursor();
    cursor.setPosition(15);
    cursor.setPosition(24, QTextCursor::KeepAnchor);
    notes->setTextCursor(cursor);

    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("Password"));
    password->setText(QStringLiteral("hunter2-secret"));
    password->selectAll();

    layout->addWidget(search);
    layout->addWidget(notes);
    layout->addWidget(password);
    const std::map<QString, QWidget*> fields{{QStringLiteral("search"), search},
                                             {QStringLiteral("notes"), notes},
                                             {QStringLiteral("password"), password}};

    window.resize(400, 300);
    window.move(100, 100);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string raw;
        if (!std::getline(std::cin, raw)) {
            QApplication::quit();
            return;
        }
        const QStringList words = QString::fromStdString(raw).split(QLatin1Char(' '));
        const auto field = fields.find(words.value(1));
        if (words.size() != 2 || field == fields.end()) {
            reply(QStringLiteral("error ") + QString::fromStdString(raw));
            return;
        }
        QWidget* widget = field->second;
        if (words[0] == QStringLiteral("focus")) {
            window.activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
            auto* poll = new QTimer(&app);
            QObject::connect(poll, &QTimer::timeout, &app, [poll, widget, name = words[1]] {
                if (!widget->hasFocus())
                    return;
                poll->deleteLater();
                reply(QStringLiteral("focused ") + name);
            });
            poll->start(20);
        } else if (words[0] == QStringLiteral("text")) {
            reply(QStringLiteral("text %1 %2").arg(words[1], contents(widget).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
        } else if (words[0] == QStringLiteral("clear")) {
            clear(widget);
            reply(QStringLiteral("cleared ") + words[1]);
        } else {
            reply(QStringLiteral("error ") + QString::fromStdString(raw));
        }
    });

    QTimer::singleShot(0, &app, [] { reply(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid())); });
    return app.exec();
}
