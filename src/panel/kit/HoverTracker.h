#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QWidget;

namespace kolvi {

// Which row of a list page is under the pointer. Entering a row makes it the hovered one; leaving
// clears it only while it still names that row, so moving straight from one row onto the next
// keeps the next.
//
// A page holds its tracker as a member, never as a child object: a member goes before the page's
// widget part, whose hiding of the rows as it goes would otherwise report a hover to a page no
// longer there. Hence no parent.
class HoverTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hoveredId READ hoveredId NOTIFY hoveredIdChanged)
public:
    HoverTracker() = default;

    // Empty while no row is hovered.
    QString hoveredId() const { return m_hoveredId; }
    // Follows the pointer over row, known by id, for as long as row lives.
    void track(QWidget* row, const QString& id);

    void enter(const QString& id);
    void leave(const QString& id);

signals:
    void hoveredIdChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHoveredId(const QString& id);

    QString m_hoveredId;
    QHash<QObject*, QString> m_rows;
};

} // namespace kolvi
