#pragma once

#include <QWidget>

namespace kolvi {

// The number of a list page's entries beside its title: a plain decimal number on a faint capsule.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(qsizetype count = 0, bool darkScheme = true, QWidget* parent = nullptr);

    qsizetype count() const { return m_count; }
    QString text() const;
    void setCount(qsizetype count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;

    qsizetype m_count;
    bool m_darkScheme;
};

} // namespace kolvi
