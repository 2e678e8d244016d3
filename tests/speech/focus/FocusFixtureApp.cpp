// A small window for the focus-probe tests, run as its own process so its accessibility tree is
// served by another process than the test's. Commands arrive one a line on standard input:
//   focus <search|notes|password|rich>  gives the field keyboard focus, answers "focused <name>"
//   text <name>                     answers "text <name> <contents, line feeds as \n>"
//   clear <name>                    empties the field, answers "cleared <name>"
// It prints "ready <pid>" once its window is shown, and "pressed save" whenever its Save button is pressed.
#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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

// The flush matters: standard output to a pipe is buffered in blocks, and a test waiting for the
// line would not see it until the buffer filled.
void reply(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A rich-text editor as web pages and document editors export theirs: a section, not a text role,
// that says it is editable and offers editable text.
const QString richEditorName = QStringLiteral("rich");

// Works on the string that the widget's richText property points to and keeps no copy, so edits
// made through accessibility show up in the text command, and a clear command shows up here.
class RichEditorAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit RichEditorAccessible(QWidget* editor) : QAccessibleWidget(editor, QAccessible::Section) { }

    // The widget must carry the property, as the pointer is followed directly. A reference is
    // returned so that callers can change the string in place.
    static QString& text(QWidget* editor)
    {
        return *static_cast<QString*>(editor->property("richText").value<void*>());
    }
    QString& text() const { return text(widget()); }

    // Qt finds the text interfaces of an object only through this call. Other types go to the base
    // class, which keeps what a plain widget offers.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        // Starts from the widget's own state, so that focus and visibility are still reported, and
        // adds the two flags.
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        return state;
    }

    // This editor has no selection, so the range is empty and the selection setters do nothing.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    // The caret is always reported at the end of the text, and setting it has no effect.
    int cursorPosition() const override { return int(text().size()); }
    void setCursorPosition(int) override { }
    // The end is exclusive and mid takes a length, hence the subtraction: 0 to 5 of "Draft of a
    // letter" gives "Draft".
    QString text(int start, int end) const override { return text().mid(start, end - start); }
    int characterCount() const override { return int(text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    // Reports the whole text as a single run without attributes, whatever offset is asked for.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
    // This and the two edits below take the same exclusive end as text() and change the shared
    // string directly.
    void deleteText(int start, int end) override { text().remove(start, end - start); }
    void insertText(int offset, const QString& inserted) override { text().insert(offset, inserted); }
    void replaceText(int start, int end, const QString& replacement) override
    {
        text().replace(start, end - start, replacement);
    }
};

// Returns a copy, which the caller may alter freely. A field that is neither kind of Qt editor is
// taken to be the rich one and must have its property.
QString contents(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    if (auto* area = qobject_cast<QTextEdit*>(field))
        return area->toPlainText();
    return RichEditorAccessible::text(field);
}

void clear(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->clear();
    else if (auto* area = qobject_cast<QTextEdit*>(field))
        area->clear();
    else
        RichEditorAccessible::text(field).clear();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt asks this factory when it needs an interface for an object. Null leaves the object to
    // Qt's other factories, so only the widget with the rich name is treated specially. The name
    // also makes the cast valid, as no other object here bears it. Qt takes over the returned
    // interface.
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
        if (object->objectName() != richEditorName)
            return nullptr;
        return new RichEditorAccessible(static_cast<QWidget*>(object));
    });
    QWidget window;
    window.setWindowTitle(QStringLiteral("Focus fixture"));
    // Adding a widget to this layout makes it a child of the window, which then deletes it, so the
    // widgets made with new below need no delete.
    auto* layout = new QVBoxLayout(&window);

    auto* search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Search your notes"));

    auto* notes = new QTextEdit;
    notes->setAccessibleDescription(QStringLiteral("Meeting notes"));
    notes->setPlainText(QStringLiteral("Meeting notes: buy  milk tomorrow"));
    QTextCursor cursor = notes->textCursor();
    // Positions 15 to 24 select "buy  milk": the text before it, "Meeting notes: ", is 15
    // characters long, and the selection is 9 with its two spaces.
    cursor.setPosition(15);
    cursor.setPosition(24, QTextCursor::KeepAnchor);
    notes->setTextCursor(cursor);

    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("Password"));
    password->setText(QStringLiteral("hunter2-secret"));
    // Leaves the password field with both contents and a selection, so that a probe has something
    // to find in each way of reading it.
    password->selectAll();

    QString richText = QStringLiteral("Draft of a letter");
    auto* rich = new QWidget;
    // Hands over the address of the local string. It is set before the window is shown, as the
    // accessible object reads it whenever it is asked for text.
    rich->setProperty("richText", QVariant::fromValue(static_cast<void*>(&richText)));
    rich->setObjectName(richEditorName);
    // A plain QWidget takes no focus from Tab or a click by default.
    rich->setFocusPolicy(Qt::StrongFocus);
    // A plain QWidget has no size hint either, so the layout could leave it without height.
    rich->setMinimumHeight(40);

    layout->addWidget(search);
    layout->addWidget(notes);
    layout->addWidget(password);
    layout->addWidget(rich);
    auto* save = new QPushButton(QStringLiteral("Save"));
    QObject::connect(save, &QPushButton::clicked, save, [] { reply(QStringLiteral("pressed save")); });
    layout->addWidget(save);
    const std::map<QString, QWidget*> fields{{QStringLiteral("search"), search},
                                             {QStringLiteral("notes"), notes},
                                             {QStringLiteral("password"), password},
                                             {richEditorName, rich}};

    window.resize(400, 300);
    window.move(100, 100);
    window.show();

    // Commands are read from within the event loop, so between them the window goes on painting
    // and answering accessibility requests.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string raw;
        // Closed input ends the program, so it does not outlive a test that has closed the pipe.
        if (!std::getline(std::cin, raw)) {
            QApplication::quit();
            return;
        }
        const QStringList words = QString::fromStdString(raw).split(QLatin1Char(' '));
        // value(1) gives an empty string when there is no second word. That matches no field, so
        // the line is answered with an error like any other that is not two words with a known
        // name.
        const auto field = fields.find(words.value(1));
        if (words.size() != 2 || field == fields.end()) {
            reply(QStringLiteral("error ") + QString::fromStdString(raw));
            return;
        }
        QWidget* widget = field->second;
        if (words[0] == QStringLiteral("focus")) {
            window.activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
            // Focus arrives only once the window system has made the window active, so the answer
            // waits for it. The field is checked every 20 ms, and no answer is sent before it has
            // the focus.
            auto* poll = new QTimer(&app);
            QObject::connect(poll, &QTimer::timeout, &app, [poll, widget, name = words[1]] {
                if (!widget->hasFocus())
                    return;
                // Deleted later and not at once, because this code runs inside the timer's own
                // signal.
                poll->deleteLater();
                reply(QStringLiteral("focused ") + name);
            });
            poll->start(20);
        } else if (words[0] == QStringLiteral("text")) {
            // Line feeds are escaped because an answer must be a single line. Both values go into
            // one arg call, so a "%1" within the contents is left as it is.
            reply(QStringLiteral("text %1 %2")
                      .arg(words[1], contents(widget).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
        } else if (words[0] == QStringLiteral("clear")) {
            clear(widget);
            reply(QStringLiteral("cleared ") + words[1]);
        } else {
            reply(QStringLiteral("error ") + QString::fromStdString(raw));
        }
    });

    // Runs on the first turn of the event loop, so a test that has read this line can send
    // commands and have them handled.
    QTimer::singleShot(0, &app, [] { reply(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid())); });
    return app.exec();
}
