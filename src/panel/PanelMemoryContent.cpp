/*
 * Shows the remembered facts from a local copy of the store's items and rebuilds the rows whenever
 * that copy changes. The constructor lays out the fixed parts and calls loadItems, which fills the
 * copy; forget and clearAll write to the store first and touch the copy only when the write
 * succeeded. These paths meet in showItems, which replaces the content widget under the header.
 * Enter and leave events of the rows come in through eventFilter and end in showHover, which
 * restyles the existing rows without a rebuild.
 */
#include "panel/PanelMemoryContent.h"

#include "knowledge/YorbMemory.h"
#include "panel/PanelContext.h"
#include "platform/NotificationHub.h"
#include "ui/PlainButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kolvi {

namespace {

constexpr int pageHeight = 540;
// Dynamic property that carries a row's item id from makeRow to eventFilter, which is handed just
// the watched widget.
const char* const rowIdProperty = "memoryItemId";

QString ink(qreal opacity)
{
    return QStringLiteral("rgba(248, 248, 248, %1)").arg(opacity);
}

// Sizes are rounded to whole pixels, so 11.5 becomes 12 and 10.5 becomes 11. The label has no
// parent until a layout takes it in.
QLabel* inkLabel(const QString& text, qreal pixelSize, QFont::Weight weight, qreal opacity)
{
    auto* label = new QLabel(text);
    // Remembered facts pass through here, so plain text keeps any markup in them from being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink(opacity)));
    return label;
}

// A small label on a faint capsule (the count and the application badges).
QLabel* capsule(const QString& text, const QString& objectName, int sidePadding)
{
    QLabel* label = inkLabel(text, 10, QFont::DemiBold, 0.52);
    label->setObjectName(objectName);
    // This replaces the style sheet set by inkLabel, so the text colour has to be given again.
    label->setStyleSheet(
        QStringLiteral("color: %1; background: rgba(255, 255, 255, 0.06); border-radius: 8px; padding: 2px %2px;")
            .arg(ink(0.52))
            .arg(sidePadding));
    return label;
}

PlainButton* plainButton(const QString& objectName, const QString& accessibleName, QList<QWidget*> label)
{
    auto* button = new PlainButton;
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (QWidget* part : label)
        layout->addWidget(part);
    button->adoptLabelWidgets();
    return button;
}

} // namespace

PanelMemoryContent::PanelMemoryContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_memory(context.memory)
    , m_count(capsule(QString(), QStringLiteral("countBadge"), 7))
    , m_error(inkLabel(QString(), 11.5, QFont::Normal, 0.75))
    , m_column(new QVBoxLayout(this))
{
    setFixedSize(columnWidth, pageHeight);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 6);
    header->setSpacing(8);
    PlainButton* back = plainButton(QStringLiteral("backButton"), QStringLiteral("Back to Home"),
                                    {inkLabel(QStringLiteral("‹ Home"), 12, QFont::Medium, 0.52)});
    // The callback is copied out of the context, so the button doesn't rely on the context struct
    // staying alive.
    connect(back, &PlainButton::clicked, this, [showPage = context.showPage] { showPage(PanelPageId::home); });
    header->addWidget(back);
    header->addWidget(inkLabel(QStringLiteral("Memory"), 14, QFont::DemiBold, 1.0));
    header->addStretch(1);
    header->addWidget(m_count);
    PlainButton* close = plainButton(QStringLiteral("closeButton"), QStringLiteral("Close"),
                                     {inkLabel(QStringLiteral("✕"), 10, QFont::DemiBold, 0.52)});
    close->setFixedSize(22, 22);
    connect(close, &PlainButton::clicked, this, [] { NotificationHub::shared().post(NotificationHub::DismissPanel); });
    header->addWidget(close);
    m_column->addLayout(header);

    QLabel* subtitle =
        inkLabel(QStringLiteral("What Kolvi remembers about you across sessions."), 11.5, QFont::Normal, 0.52);
    subtitle->setContentsMargins(16, 0, 16, 10);
    m_column->addWidget(subtitle);

    m_error->setObjectName(QStringLiteral("errorLine"));
    m_error->setContentsMargins(16, 0, 16, 6);
    m_error->setWordWrap(true);
    m_error->hide();
    m_column->addWidget(m_error);

    // Comes last because showItems appends the content to the column, which must already hold the
    // header, subtitle and error line above it.
    loadItems();
}

QString PanelMemoryContent::appLabel(const QString& bundleID)
{
    // "com.example.Editor" gives "Editor"; "com.example." ends in an empty piece and comes back
    // whole, as does a name without a dot.
    const QString last = bundleID.section(QLatin1Char('.'), -1);
    return last.isEmpty() ? bundleID : last;
}

void PanelMemoryContent::loadItems()
{
    m_items = m_memory.items();
    // The store's last item becomes the first row; the page's newest-first order thus relies on
    // the store listing the oldest first.
    std::reverse(m_items.begin(), m_items.end());
    showItems();
}

// A failed write leaves the copy and the rows as they were, with the error line shown; a later
// successful write hides that line again.
void PanelMemoryContent::forget(const YorbMemoryItem& item)
{
    const bool written = m_memory.remove(item.id);
    noteWrite(written);
    if (!written)
        return;
    // item may be an element of m_items, as items() hands out, and removeIf moves elements while
    // it compares, so the id is copied first.
    const QUuid id = item.id;
    m_items.removeIf([&id](const YorbMemoryItem& shown) { return shown.id == id; });
    showItems();
}

void PanelMemoryContent::clearAll()
{
    const bool written = m_memory.clear();
    noteWrite(written);
    if (!written)
        return;
    m_items.clear();
    showItems();
}

void PanelMemoryContent::updateHover(bool inside, const QUuid& itemID)
{
    if (inside)
        m_hoveredRowID = itemID;
    else if (m_hoveredRowID == itemID)
        m_hoveredRowID.reset();
    showHover();
}

// Watches the rows made by makeRow. The base class's answer is returned, so the events still reach
// the row itself.
bool PanelMemoryContent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        updateHover(event->type() == QEvent::Enter, watched->property(rowIdProperty).toUuid());
    return PanelPage::eventFilter(watched, event);
}

void PanelMemoryContent::noteWrite(bool written)
{
    m_error->setText(written ? QString() : QStringLiteral("Couldn't save the change to memory. Try again."));
    m_error->setVisible(!written);
}

void PanelMemoryContent::showItems()
{
    m_count->setText(QString::number(m_items.size()));
    // These entries point into the content about to be deleted, and makeList fills the list again
    // through makeRow, so it is emptied first.
    m_rows.clear();
    // Deletion is deferred because forget and clearAll are run by clicks on buttons inside this
    // very content; deleting it at once would destroy a button that is still emitting its signal.
    if (m_content)
        m_content->deleteLater();
    m_content = m_items.isEmpty() ? nullptr : makeList();
    if (!m_content) {
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("emptyState"));
        auto* empty = new QVBoxLayout(m_content);
        empty->setContentsMargins(40, 0, 40, 0);
        empty->setSpacing(8);
        empty->addStretch(1);
        for (QLabel* line :
             {inkLabel(QStringLiteral("✦"), 28, QFont::Light, 0.52),
              inkLabel(QStringLiteral("Kolvi hasn't learned anything about you yet."), 12.5, QFont::Medium, 0.75),
              inkLabel(
                  QStringLiteral("Tell it about yourself or what you're working on, and it'll remember next time."),
                  11.5, QFont::Normal, 0.52)}) {
            line->setAlignment(Qt::AlignCenter);
            line->setWordWrap(true);
            empty->addWidget(line);
        }
        empty->addStretch(1);
    }
    m_column->addWidget(m_content, 1);
    // New rows have no hover look yet; this hides their trash buttons and marks the row that
    // m_hoveredRowID still names, if it is among them.
    showHover();
}

// Called just for a non-empty list. The scroll area takes the spare height, so the divider and the
// clear button stay at the bottom while the rows scroll.
QWidget* PanelMemoryContent::makeList()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* rows = new QWidget;
    rows->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(16, 2, 16, 8);
    stack->setSpacing(4);
    for (const YorbMemoryItem& item : m_items)
        stack->addWidget(makeRow(item));
    // Takes up the height left by a short list, so its rows stay together at the top.
    stack->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("memoryList"));
    // The row container follows the viewport's width, so long facts wrap; with the horizontal bar
    // off there is no bar to reach text beyond the edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 0.06);"));
    layout->addWidget(divider);

    PlainButton* clear = plainButton(QStringLiteral("clearAllButton"), QStringLiteral("Clear all memory"),
                                     {inkLabel(QStringLiteral("🗑"), 10.5, QFont::DemiBold, 0.52),
                                      inkLabel(QStringLiteral("Clear all memory"), 11.5, QFont::Medium, 0.52)});
    connect(clear, &PlainButton::clicked, this, &PanelMemoryContent::clearAll);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 11, 0, 11);
    footer->addWidget(clear, 0, Qt::AlignHCenter);
    layout->addLayout(footer);
    return content;
}

QWidget* PanelMemoryContent::makeRow(const YorbMemoryItem& item)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("memoryRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setAttribute(Qt::WA_Hover);
    row->setProperty(rowIdProperty, item.id);
    row->installEventFilter(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);

    // An item without an application counts as general: it gets the other symbol here and no badge
    // below.
    QLabel* source = inkLabel(item.appBundleID ? QStringLiteral("▢") : QStringLiteral("◍"), 12, QFont::Normal, 0.52);
    source->setObjectName(QStringLiteral("sourceSymbol"));
    source->setAccessibleName(item.appBundleID ? QStringLiteral("Application") : QStringLiteral("General"));
    source->setFixedWidth(16);
    source->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(source, 0, Qt::AlignTop);

    auto* body = new QVBoxLayout;
    body->setSpacing(4);
    QLabel* text = inkLabel(item.text, 13, QFont::Normal, 1.0);
    text->setObjectName(QStringLiteral("factText"));
    text->setWordWrap(true);
    body->addWidget(text);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(6);
    if (item.appBundleID)
        meta->addWidget(capsule(appLabel(*item.appBundleID), QStringLiteral("appBadge"), 6));
    QLabel* day = inkLabel(m_memory.dayTag(item.createdAt), 10, QFont::Normal, 0.52);
    day->setObjectName(QStringLiteral("dayTag"));
    meta->addWidget(day);
    meta->addStretch(1);
    body->addLayout(meta);
    layout->addLayout(body, 1);

    PlainButton* forgetButton = plainButton(QStringLiteral("forgetButton"), QStringLiteral("Forget this"),
                                            {inkLabel(QStringLiteral("🗑"), 11, QFont::Normal, 0.52)});
    forgetButton->setToolTip(QStringLiteral("Forget this"));
    // item is captured by value because the parameter refers into m_items, which forget changes
    // and loadItems replaces.
    connect(forgetButton, &PlainButton::clicked, this, [this, item] { forget(item); });
    layout->addWidget(forgetButton, 0, Qt::AlignTop);

    m_rows.append({item.id, row, forgetButton});
    return row;
}

void PanelMemoryContent::showHover()
{
    for (const Row& row : m_rows) {
        // An empty m_hoveredRowID equals no id, so then every trash button is hidden.
        const bool hovered = m_hoveredRowID == row.id;
        row.forgetButton->setVisible(hovered);
        // The name selector keeps the background on the row itself, off the labels and the button
        // inside it.
        row.row->setStyleSheet(
            QStringLiteral("#memoryRow { background: %1; border-radius: 12px; }")
                .arg(hovered ? QStringLiteral("rgba(255, 255, 255, 0.05)") : QStringLiteral("transparent")));
    }
}

} // namespace kolvi
