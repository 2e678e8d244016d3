/*
 * Lists the showcase's capabilities as rows and passes the highlighted position on to them. The
 * constructor makes one row per item; after that showHighlight is the single place that sets their
 * state, run once at the start and again when the showcase's index or the cursor colour setting
 * changes. The rows do the animating themselves, so this page only tells them their target.
 */
#include "panel/pages/capabilities/PanelCapabilitiesContent.h"

#include "core/Settings.h"
#include "overlay/headsup/KeyboardShortcutHint.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseState.h"
#include "panel/PanelContext.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/pages/capabilities/CapabilityRow.h"
#include "ui/YorbCursorColor.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

QWidget* titleBlock()
{
    auto* block = new QWidget;
    block->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(PageChrome::text(QStringLiteral("Here's what I can do"), 14, QFont::DemiBold, 1));
    // The chord comes from the first shortcut hint, so that list must not be empty and its order
    // matters.
    const QString talk = keyboardShortcutHints().first().chord;
    column->addWidget(
        PageChrome::text(QStringLiteral("Hold %1 and just ask me anything").arg(talk), 11, QFont::Normal, 0.52));
    return block;
}

} // namespace

PanelCapabilitiesContent::PanelCapabilitiesContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_showcase(context.showcase)
    , m_settings(context.settings)
    , m_header(new PanelPageHeader(titleBlock(), context.clock, {.top = 12, .bottom = 12}))
{
    QVBoxLayout* page = PageOpening::open(this, context, m_header);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(16, 0, 16, 16);
    list->setSpacing(6);
    // Rows are kept in the order of the items, which lets showHighlight use the showcase's index
    // as a position in m_rows. The items are read only here.
    for (const CapabilityShowcaseItem& item : m_showcase.items()) {
        auto* row = new CapabilityRow(item, context.clock);
        m_rows.append(row);
        list->addWidget(row);
    }
    page->addLayout(list);
    // This is each row's first setState, which takes effect at once, so a page opened in the
    // middle of the introduction shows its highlight without animating.
    showHighlight();

    // Only changes resize the panel: showing the page fits it already.
    connect(&m_showcase, &YorbCapabilitiesShowcaseState::highlightedIndexChanged, this,
            [this, resize = context.postPanelResize] {
                showHighlight();
                resize();
            });
    // Another pointer colour shows the next time the rows are drawn.
    m_settings.watch(Settings::cursorColor, this, [this](const QString&) { showHighlight(); });
}

void PanelCapabilitiesContent::showHighlight()
{
    // A position outside the list presents no card: nothing is highlighted or dimmed.
    std::optional<int> highlighted = m_showcase.highlightedIndex();
    if (highlighted && (*highlighted < 0 || *highlighted >= m_rows.size()))
        highlighted.reset();
    // A stored colour that fromRawValue doesn't recognise falls back to blue.
    const QColor pointer =
        YorbCursorColor::fromRawValue(m_settings.value(Settings::cursorColor)).value_or(YorbCursorColor::blue).color();
    for (qsizetype position = 0; position < m_rows.size(); ++position) {
        // By position, not by the item's id.
        const bool isHighlighted = highlighted && *highlighted == position;
        // With index 2 of five rows, row 2 gets (true, false) and the other four (false, true).
        // With no index, every row gets (false, false) and returns to its plain look.
        m_rows[position]->setState(isHighlighted, highlighted && !isHighlighted, pointer);
    }
}

} // namespace kolvi
