#pragma once

#include <QDateTime>
#include <QLocale>
#include <QWidget>

class QLabel;

namespace kolvi {

struct SavedMeeting;

// A meeting's title, cut after a number of lines, and below it when it started and how long it
// lasted: the head of a meeting row and of the meeting's detail.
class MeetingTitleBlock : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int lineLimit = 1;
        qreal titleSize = 13;
        int spacing = 4;
    };

    MeetingTitleBlock(const SavedMeeting& meeting, const QDateTime& now, Style style, QWidget* parent = nullptr);

    // "Today at 09:05 · 42 min" for a meeting that started on now's day, else "Mon 3 Mar at 14:30 ·
    // 5 min", in the locale's words. The minutes are whole ones, counted down, and at least one.
    static QString dateLabel(const SavedMeeting& meeting, const QDateTime& now, const QLocale& locale = QLocale());

    QLabel* title() const { return m_title; }
    QLabel* date() const { return m_date; }

private:
    QLabel* m_title;
    QLabel* m_date;
};

} // namespace kolvi
