#pragma once

#include "knowledge/YorbMemoryItem.h"
#include "panel/PanelPage.h"
#include "panel/kit/HoverTracker.h"
#include "platform/Clock.h"

#include <QList>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace kolvi {

class CountBadge;
class PageErrorLine;
class PanelCard;
class PanelScrollArea;
class YorbMemory;
struct PanelContext;

// The panel page of the facts the companion remembers, newest first: each with where it came from
// (an application's badge or none) and its day, a trash on the row under the pointer to forget it,
// and a footer that clears them all. It reads the memory store when it is built and at each change
// of the store, and changes it only through the store, so a fact the store could not forget stays on
// the page.
class PanelMemoryContent : public PanelPage {
    Q_OBJECT
public:
    // Rows are made a batch at a time, as the list scrolls towards its end.
    static constexpr qsizetype rowBatch = 25;

    explicit PanelMemoryContent(const PanelContext& context, QWidget* parent = nullptr);
    ~PanelMemoryContent() override;

    // The short name of an application: the last "."-separated piece of its identity, or the whole
    // identity when that piece is empty.
    static QString appLabel(const QString& bundleID);

    const QList<YorbMemoryItem>& items() const { return m_items; }
    std::optional<QUuid> hoveredRowID() const;

    void loadItems();
    void forget(const YorbMemoryItem& item);
    void clearAll();
    // Leaving a row clears the hover only while it still names that row, so passing from one row to
    // the next keeps the next.
    void updateHover(bool inside, const QUuid& itemID);

private:
    struct Row {
        QUuid id;
        PanelCard* row;
        QWidget* forgetButton;
    };

    // Shows the list, or the empty state when there is nothing to list.
    void showItems();
    QWidget* makeList();
    // Lets go of the list and its scroll bar.
    void releaseList();
    // Makes the next batch of rows while the rows made reach less than a screen below the view.
    void makeMoreRows();
    PanelCard* makeRow(const YorbMemoryItem& item);
    void showHover();
    // Makes the change to the store; a failed write shows the error line, a good one hides it.
    bool writeStore(const std::function<bool()>& change);

    YorbMemory& m_memory;
    Clock& m_clock;
    QList<YorbMemoryItem> m_items;
    HoverTracker m_hover;
    // The rows made so far, for the first entries of m_items.
    QList<Row> m_rows;
    PanelScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_stack = nullptr;
    CountBadge* m_count;
    PageErrorLine* m_error;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    bool m_writingStore = false;
};

} // namespace kolvi
