#pragma once

#include <QWidget>

class QLabel;

namespace kolvi {

// What a list page shows while its list is empty: a symbol, a headline and a hint, centred.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& symbol, const QString& headline, const QString& hint, bool darkScheme = true,
               QWidget* parent = nullptr);

    QLabel* headline() const { return m_headline; }
    QLabel* hint() const { return m_hint; }

private:
    QLabel* m_headline;
    QLabel* m_hint;
};

} // namespace kolvi
