#pragma once

#include "knowledge/YorbMemoryItem.h"
#include "panel/PanelPage.h"

#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kolvi {

class YorbMemory;
struct PanelContext;

// The panel page of the facts the companion remembers, newest first: each with where it came from
// (an application's badge or none) and its day, a trash on the row under the pointer to forget it,
// and a footer that clears them all. It reads the memory store when it is built and changes it
// only through the store, so a fact the store could not forget stays on the page.
class PanelMemoryContent : public PanelPage {
    Q_OBJECT
public:
    explicit PanelMemoryContent(const PanelContext& context, QWidget* parent = nullptr);

    // The short name of an application: the last "."-separated piece of its identity, or the whole
    // identity when that piece is empty.
    static QString appLabel(const QString& bundleID);

    const QList<YorbMemoryItem>& items() const { return m_items; }
    std::optional<QUuid> hoveredRowID() const { return m_hoveredRowID; }

    void loadItems();
    void forget(const YorbMemoryItem& item);
    void clearAll();
    // Leaving a row clears the hover only while it still names that row, so passing from one row to
    // the next keeps the next.
    void updateHover(bool inside, const QUuid& itemID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QUuid id;
        QWidget* row;
        QWidget* forgetButton;
    };

    void showItems();
    QWidget* makeList();
    QWidget* makeRow(const YorbMemoryItem& item);
    void showHover();
    // Shows the short error line after a failed store write; hides it after a good one.
    void noteWrite(bool written);

    YorbMemory& m_memory;
    QList<YorbMemoryItem> m_items;
    std::optional<QUuid> m_hoveredRowID;
    QList<Row> m_rows;
    QLabel* m_count;
    QLabel* m_error;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
};

} // namespace kolvi
