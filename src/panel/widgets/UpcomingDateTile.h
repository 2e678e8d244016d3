#pragma once

#include <QWidget>

namespace kolvi {

// The small gradient tile of the upcoming-events card: today's month over today's day.
class UpcomingDateTile : public QWidget {
    Q_OBJECT
public:
    explicit UpcomingDateTile(QWidget* parent = nullptr);

    void setDate(const QString& month, const QString& day);
    QString month() const { return m_month; }
    QString day() const { return m_day; }

    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_month;
    QString m_day;
};

} // namespace kolvi
