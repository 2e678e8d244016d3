/*
 * Shows the remembered facts in the reverse of the store's order, in a list that gains rows as the
 * user scrolls. m_items is the full snapshot and m_rows its first part, the facts that already
 * have a widget; makeMoreRows extends the second from the first in batches, driven by the scroll
 * bar's signals. Forgetting one fact takes it out of both in place, while a reload, a clear or the
 * loss of the last fact rebuilds everything through showItems. Before a list is discarded,
 * releaseList must cut the scroll bar's signals and drop the pointers into it.
 */
#include "panel/pages/memory/PanelMemoryContent.h"

#include "glass/PanelColors.h"
#include "knowledge/YorbMemory.h"
#include "panel/PanelContext.h"
#include "panel/kit/CapsuleLabel.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/EmptyState.h"
#include "panel/kit/HoverTracker.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageErrorLine.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelHoverEffect.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kolvi {

namespace {

constexpr int pageHeight = 540;

// The key under which a row is tracked for hovering. QUuid reads this form without braces too,
// which hoveredRowID relies on to turn the key back into an ID.
QString rowKey(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

QWidget* appBadge(const QString& bundleID)
{
    auto* badge = new CapsuleLabel(PanelMemoryContent::appLabel(bundleID),
                                   {pixelFont(10, QFont::DemiBold), QMargins(6, 2, 6, 2),
                                    PanelColors::adaptiveTextColor(0.52), PanelColors::white(0.06)});
    badge->setObjectName(QStringLiteral("appBadge"));
    return badge;
}

} // namespace

PanelMemoryContent::PanelMemoryContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_memory(context.memory)
    , m_clock(context.clock)
    , m_error(new PageErrorLine)
{
    auto* header = new PanelPageHeader(QStringLiteral("Memory"), m_clock, {});
    m_count = header->addCountBadge(0);
    m_column = PageOpening::open(
        this, context, header,
        {.height = pageHeight, .subtitle = QStringLiteral("What Kolvi remembers about you across sessions.")});
    m_column->addWidget(m_error);

    connect(&m_hover, &HoverTracker::hoveredIdChanged, this, &PanelMemoryContent::showHover);
    // A fact the companion learns while the page is open shows at once; the page's own removals
    // take only their rows away, so the list stays where the user scrolled it.
    connect(&m_memory, &YorbMemory::itemsChanged, this, [this] {
        if (!m_writingStore)
            loadItems();
    });
    loadItems();
}

PanelMemoryContent::~PanelMemoryContent()
{
    // Hiding the rows while the widget part goes changes the scroll bar's range, which this page,
    // no longer there, must not hear of.
    releaseList();
}

QString PanelMemoryContent::appLabel(const QString& bundleID)
{
    // "com.example.Notes" becomes "Notes", and an ID without dots stays whole. One that ends in a
    // dot has an empty last part, so the full ID is shown instead of a blank badge.
    const QString last = bundleID.section(QLatin1Char('.'), -1);
    return last.isEmpty() ? bundleID : last;
}

std::optional<QUuid> PanelMemoryContent::hoveredRowID() const
{
    // No hovered row is told apart from a row with a null ID, which parsing an empty key would
    // give.
    if (m_hover.hoveredId().isEmpty())
        return std::nullopt;
    return QUuid(m_hover.hoveredId());
}

void PanelMemoryContent::loadItems()
{
    m_items = m_memory.items();
    // Turns round the page's own list, so what the store added last comes first and the store's
    // order is untouched.
    std::reverse(m_items.begin(), m_items.end());
    showItems();
}

void PanelMemoryContent::forget(const YorbMemoryItem& item)
{
    const bool written = writeStore([&] { return m_memory.remove(item.id); });
    if (!written)
        return;
    // Copied so the removals below don't compare through item, which could be an element of the
    // very list that removeIf is moving about.
    const QUuid id = item.id;
    m_items.removeIf([&id](const YorbMemoryItem& shown) { return shown.id == id; });
    // The list has to give way to the empty state, which takes a full rebuild.
    if (m_items.isEmpty()) {
        showItems();
        return;
    }
    // Only the forgotten rows go, so the list stays scrolled where the user was.
    QList<PanelCard*> gone;
    // Both lists are shortened before a widget goes, because discarding a row can change the
    // scroll range and so call makeMoreRows, which compares their sizes. With 40 facts and 25
    // rows, forgetting a shown one leaves 39 and 24, and the next row is made from index 24, the
    // fact that was at 25.
    m_rows.removeIf([&id, &gone](const Row& row) {
        if (row.id == id)
            gone.append(row.row);
        return row.id == id;
    });
    for (PanelCard* row : gone)
        PageChrome::discard(row);
    m_count->setCount(m_items.size());
}

void PanelMemoryContent::clearAll()
{
    const bool written = writeStore([this] { return m_memory.clear(); });
    if (!written)
        return;
    // Emptied by hand, since the reload on itemsChanged is muted during the page's own write.
    m_items.clear();
    showItems();
}

void PanelMemoryContent::updateHover(bool inside, const QUuid& itemID)
{
    if (inside)
        m_hover.enter(rowKey(itemID));
    else
        m_hover.leave(rowKey(itemID));
}

bool PanelMemoryContent::writeStore(const std::function<bool()>& change)
{
    // Puts the former value back on every way out, so the reload on itemsChanged can't stay muted.
    const QScopedValueRollback writing(m_writingStore, true);
    const bool written = change();
    m_error->setMessage(written ? std::nullopt
                                : std::optional(QStringLiteral("Couldn't save the change to memory. Try again.")));
    return written;
}

void PanelMemoryContent::showItems()
{
    m_count->setCount(m_items.size());
    // Has to come before the discard: the old scroll bar could otherwise call makeMoreRows while
    // its list is being taken down.
    releaseList();
    PageChrome::discard(m_content);
    if (m_items.isEmpty()) {
        m_content = new EmptyState(
            QStringLiteral("brain"), QStringLiteral("Kolvi hasn't learned anything about you yet."),
            QStringLiteral("Tell it about yourself or what you're working on, and it'll remember next time."));
        m_content->setObjectName(QStringLiteral("emptyState"));
    } else {
        m_content = makeList();
    }
    m_column->addWidget(m_content, 1);
    showHover();
}

QWidget* PanelMemoryContent::makeList()
{
    auto* rows = new QWidget;
    rows->setAttribute(Qt::WA_TranslucentBackground);
    m_stack = new QVBoxLayout(rows);
    m_stack->setContentsMargins(16, 2, 16, 8);
    m_stack->setSpacing(4);
    // Stays the last entry of the stack, as makeMoreRows inserts rows in front of it; it keeps a
    // short list at the top.
    m_stack->addStretch(1);
    m_scroll = new PanelScrollArea(rows);
    m_scroll->setObjectName(QStringLiteral("memoryList"));
    // Makes the first batch before the signals are connected. Once the layout gives the bar its
    // real range, rangeChanged asks for more if the batch was too short.
    makeMoreRows();
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &PanelMemoryContent::makeMoreRows);
    connect(bar, &QScrollBar::rangeChanged, this, &PanelMemoryContent::makeMoreRows);
    return PageChrome::listWithClearAllFooter(m_scroll, QStringLiteral("Clear all memory"), [this] { clearAll(); });
}

// Leaves the widgets themselves to the caller. With no list shown m_scroll is null and the call
// changes nothing, so showItems and the destructor can both call it at any time.
void PanelMemoryContent::releaseList()
{
    if (m_scroll)
        m_scroll->verticalScrollBar()->disconnect(this);
    m_scroll = nullptr;
    m_stack = nullptr;
    m_rows.clear();
}

void PanelMemoryContent::makeMoreRows()
{
    if (!m_stack || m_rows.size() >= m_items.size())
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Enough is ready while more than one viewport height lies below the visible part. With a
    // viewport of 400 and a maximum of 1000, a value of 500 leaves 500 and adds nothing, while 650
    // leaves 350 and adds a batch. The longer list changes the range, which calls this again until
    // there is enough or the facts run out.
    if (!m_rows.isEmpty() && bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return;
    const qsizetype end = std::min(m_items.size(), m_rows.size() + rowBatch);
    // With three rows and the stretch, count() is 4, so the next row goes in at 3, after the last
    // row and before the stretch.
    for (qsizetype index = m_rows.size(); index < end; ++index)
        m_stack->insertWidget(m_stack->count() - 1, makeRow(m_items.at(index)));
    // makeRow doesn't hide the trash button, so this hides it on the new rows that aren't hovered.
    showHover();
}

PanelCard* PanelMemoryContent::makeRow(const YorbMemoryItem& item)
{
    auto* row = new PanelCard(12, 0, 0);
    row->setObjectName(QStringLiteral("memoryRow"));
    m_hover.track(row, rowKey(item.id));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);

    auto* source = new InkSymbol(item.appBundleID ? QStringLiteral("app.dashed") : QStringLiteral("globe"), 12);
    source->setObjectName(QStringLiteral("sourceSymbol"));
    source->setFixedWidth(16);
    source->setContentsMargins(0, 1, 0, 0);
    PageChrome::setInk(source, 0.52);
    layout->addWidget(source, 0, Qt::AlignTop);

    auto* body = new QVBoxLayout;
    body->setSpacing(4);
    QLabel* text = PageChrome::text(item.text, 13, QFont::Normal, 1.0);
    text->setObjectName(QStringLiteral("factText"));
    text->setWordWrap(true);
    body->addWidget(text);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(6);
    if (item.appBundleID)
        meta->addWidget(appBadge(*item.appBundleID));
    QLabel* day = PageChrome::text(m_memory.dayTag(item.createdAt), 10, QFont::Normal, 0.52);
    day->setObjectName(QStringLiteral("dayTag"));
    meta->addWidget(day);
    meta->addStretch(1);
    body->addLayout(meta);
    layout->addLayout(body, 1);
    layout->addSpacing(8);

    PlainButton* forgetButton = PageChrome::trashButton(QStringLiteral("Forget this"));
    forgetButton->setObjectName(QStringLiteral("forgetButton"));
    forgetButton->setToolTip(QStringLiteral("Forget this"));
    PanelHoverEffect::attach(forgetButton, std::nullopt, 1.12, m_clock);
    // The row keeps its height whether the trash shows or not.
    QSizePolicy keepSpace = forgetButton->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    forgetButton->setSizePolicy(keepSpace);
    // The handler keeps its own copy of the fact, as m_items changes under it.
    connect(forgetButton, &QAbstractButton::clicked, this, [this, item] { forget(item); });
    layout->addWidget(forgetButton, 0, Qt::AlignTop);

    // The size of m_rows is the index of the next fact to draw, so this must run once for each
    // fact, in the order of m_items.
    m_rows.append({item.id, row, forgetButton});
    return row;
}

void PanelMemoryContent::showHover()
{
    const std::optional<QUuid> hovered = hoveredRowID();
    for (const Row& row : m_rows) {
        // An empty optional equals no ID, so with nothing hovered each row turns plain.
        const bool isHovered = hovered == row.id;
        row.forgetButton->setVisible(isHovered);
        row.row->setFillOpacity(isHovered ? 0.05 : 0);
    }
}

} // namespace kolvi
