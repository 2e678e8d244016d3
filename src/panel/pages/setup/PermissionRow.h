#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace kolvi {

// One permission of the setup checklist: its tile (green once granted, amber while missing), its
// title and description, and then the "Granted" badge or the row's buttons.
class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(const QString& symbol, const QString& title, const QString& description, bool isGranted,
                  const QList<QWidget*>& buttons, QWidget* parent = nullptr);

    bool isGranted() const { return m_granted; }
    QString title() const { return m_title; }
    // Empty for a row without one.
    QString description() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    bool m_granted;
    QLabel* m_description = nullptr;
};

} // namespace kolvi
