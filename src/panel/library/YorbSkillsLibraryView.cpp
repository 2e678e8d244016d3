/*
 * Builds the window's frame once, with the header on top, the list column beside the detail and
 * the publish form over them, and refills the changing parts when the state sends a signal. Typing
 * and clicks go to the state, apart from the close button, which calls the owner's handler; the
 * view then reads back what to show. List and detail are replaced whole, while the category chips
 * and the selection marks are updated in place. The list and the detail both rely on the state's
 * selectedSkill, so they agree on which skill is current.
 */
#include "panel/library/YorbSkillsLibraryView.h"

#include "glass/ColorAlpha.h"
#include "knowledge/YorbSkillCatalog.h"
#include "panel/kit/ColorPlate.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/library/LibraryLook.h"
#include "panel/library/SkillDetailPane.h"
#include "panel/library/SkillListRow.h"
#include "panel/library/SkillPublishForm.h"
#include "panel/library/SkillsLibraryState.h"
#include "ui/PlainButton.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

// The field draws no box of its own; the plate it is laid on in searchRow serves as its frame.
const QString lineEditStyle =
    QStringLiteral("QLineEdit { background: transparent; border: none; color: white; padding: 0; }");

QLabel* heading(const QString& text)
{
    QLabel* label = LibraryLook::text(text, 10, QFont::Bold, LibraryLook::tertiaryText());
    // Replaces the font that text() has just given the label, to add the 0.6 that the call above
    // does not pass.
    label->setFont(LibraryLook::font(10, QFont::Bold, 0.6));
    return label;
}

} // namespace

// The order of the steps matters: header() and listColumn() create the labels, holders and chips
// that the rebuild functions write to, so both must have run before the first signal or rebuild.
YorbSkillsLibraryView::YorbSkillsLibraryView(SkillsLibraryState& state, std::function<void()> onClose, Clock& clock,
                                             QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_onClose(std::move(onClose))
    , m_clock(clock)
{
    // Lets the desktop show through at the corners, outside the rounded shape that paintEvent
    // fills.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(width, height);
    // The dark scheme, whatever the desktop's: typed text white, placeholders dimmed.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, LibraryLook::tertiaryText());
    setPalette(palette);
    QBoxLayout* layout = LibraryLook::column(this, 0);
    layout->addWidget(header());
    layout->addWidget(LibraryLook::divider(Qt::Horizontal));
    auto* body = new QWidget;
    QBoxLayout* bodyLayout = LibraryLook::row(body, 0);
    bodyLayout->addWidget(listColumn());
    bodyLayout->addWidget(LibraryLook::divider(Qt::Vertical));
    m_detailHolder = new QWidget;
    LibraryLook::column(m_detailHolder, 0);
    bodyLayout->addWidget(m_detailHolder, 1);
    layout->addWidget(body, 1);

    // The state sends this when a load starts and again when its library answer is in, so the list
    // goes from the spinner to the rows or to the failure note.
    connect(&m_state, &SkillsLibraryState::libraryChanged, this, [this] {
        rebuildList();
        rebuildDetail();
    });
    // The detail is rebuilt as well, because a filter that hides the chosen skill makes
    // selectedSkill fall back to another one.
    connect(&m_state, &SkillsLibraryState::filterChanged, this, [this] {
        updateChips();
        rebuildList();
        rebuildDetail();
    });
    // This signal also comes when only the role or the queue has changed, for example after a
    // skill was approved, so the switch is made anew to bring its count up to date.
    connect(&m_state, &SkillsLibraryState::reviewChanged, this, [this] {
        rebuildReviewSwitch();
        showSubtitle();
        m_browseTop->setVisible(!m_state.reviewMode());
        m_reviewTop->setVisible(m_state.reviewMode());
        rebuildList();
        rebuildDetail();
    });
    // The rows are re-marked rather than rebuilt, so the list keeps its scroll position and the
    // clicked row outlives its own click.
    connect(&m_state, &SkillsLibraryState::selectionChanged, this, [this] {
        updateSelection();
        rebuildDetail();
    });
    // Installing and moderating in progress change no row, so only the detail is made again for
    // these two signals.
    connect(&m_state, &SkillsLibraryState::installedChanged, this, &YorbSkillsLibraryView::rebuildDetail);
    connect(&m_state, &SkillsLibraryState::moderationChanged, this, &YorbSkillsLibraryView::rebuildDetail);
    // No signal announces the state as it is now, so the first fill is done by hand with the
    // functions the signals use later.
    rebuildReviewSwitch();
    showSubtitle();
    rebuildList();
    rebuildDetail();

    // Made last, so it is stacked above its siblings. It belongs to no layout and gets its
    // geometry here; once is enough because the window has a fixed size.
    m_publishForm = new SkillPublishForm(m_state, m_clock, this);
    m_publishForm->setGeometry(rect());
}

void YorbSkillsLibraryView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(shape, LibraryLook::panelBackground());
}

bool YorbSkillsLibraryView::eventFilter(QObject* watched, QEvent* event)
{
    // A frameless window the window manager may not focus on its own: a click into one of its
    // fields asks for the keyboard.
    if (event->type() == QEvent::MouseButtonPress && window()->windowHandle())
        window()->activateWindow();
    // The base class returns false, so the press still reaches the field and places the cursor.
    return QWidget::eventFilter(watched, event);
}

QWidget* YorbSkillsLibraryView::header()
{
    auto* header = new QWidget;
    QBoxLayout* layout = LibraryLook::row(header, 16, QMargins(26, 22, 26, 22));
    auto* titles = new QWidget;
    QBoxLayout* column = LibraryLook::column(titles, 6);
    column->addWidget(LibraryLook::text(QStringLiteral("Skills Library"), 24, QFont::Bold, Qt::white));
    m_subtitle = LibraryLook::text(QString(), 12.5, QFont::Normal, LibraryLook::secondaryText(), true);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    column->addWidget(m_subtitle);
    column->addSpacing(6);
    m_createButton = LibraryLook::shapeButton(
        // Lighter than the near-black window, like the panel's own "Create a skill".
        new ColorPlate(ColorPlate::capsule, LibraryLook::white(0.1), LibraryLook::white(0.12)),
        {LibraryLook::symbol(QStringLiteral("plus.circle.fill"), 12, Qt::white),
         LibraryLook::text(QStringLiteral("Create a skill"), 12.5, QFont::DemiBold, Qt::white)},
        6, QMargins(14, 8, 14, 8), QStringLiteral("Create a skill"));
    connect(m_createButton, &PlainButton::clicked, &m_state, &SkillsLibraryState::openPublishForm);
    column->addWidget(m_createButton, 0, Qt::AlignLeft);
    layout->addWidget(titles, 1, Qt::AlignTop);
    layout->addSpacing(12);

    // Keeps a place in the header, so that rebuildReviewSwitch can exchange the button without
    // touching the header's own layout.
    m_switchHolder = new QWidget;
    QBoxLayout* switchLayout = LibraryLook::column(m_switchHolder, 0, QMargins(0, 2, 0, 0));
    switchLayout->setAlignment(Qt::AlignTop);
    layout->addWidget(m_switchHolder, 0, Qt::AlignTop);
    m_closeButton = PageChrome::roundIconButton(QStringLiteral("xmark"), 28, QStringLiteral("Close"));
    connect(m_closeButton, &PlainButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so without a handler the click does nothing.
        if (m_onClose)
            m_onClose();
    });
    layout->addWidget(m_closeButton, 0, Qt::AlignTop);
    return header;
}

void YorbSkillsLibraryView::showSubtitle()
{
    // The queue holds skills that are not active anywhere yet: the library's own line would not fit it.
    m_subtitle->setText(
        m_state.reviewMode()
            ? QStringLiteral("Skills people submitted wait here. Approve one to add it to the Library, or reject it.")
            : QStringLiteral(
                "Active skills become part of Kolvi, shaping its answers and guiding every agent it runs for you."));
}

void YorbSkillsLibraryView::rebuildReviewSwitch()
{
    // The old switch may be the sender of the running click, since toggleReviewMode emits
    // reviewChanged directly. It is therefore deleted later, and hidden now so that two switches
    // do not show side by side until then.
    if (m_reviewSwitch) {
        m_reviewSwitch->hide();
        m_reviewSwitch->deleteLater();
        m_reviewSwitch = nullptr;
    }
    // Without the moderator role the holder is hidden and m_reviewSwitch stays null, as set above.
    m_switchHolder->setVisible(m_state.isAdmin());
    if (!m_state.isAdmin())
        return;
    const bool reviewing = m_state.reviewMode();
    QList<QWidget*> content{
        LibraryLook::symbol(reviewing ? QStringLiteral("square.grid.2x2.fill") : QStringLiteral("tray.full.fill"), 12,
                            Qt::white),
        LibraryLook::text(reviewing ? QStringLiteral("Browse") : QStringLiteral("Review queue"), 12.5, QFont::DemiBold,
                          Qt::white)};
    // The count stands only on the way into a queue that holds something: three waiting skills add
    // a tag reading 3, while an empty queue or review mode itself adds none.
    if (!reviewing && !m_state.pendingItems().isEmpty())
        content.append(LibraryLook::tag(QString::number(m_state.pendingItems().size()), 11, QFont::Bold, Qt::black,
                                        QColor::fromRgbF(1, 0.72f, 0.28f), QMargins(6, 1, 6, 1)));
    const QColor fill = reviewing ? withAlpha(LibraryLook::accent(), 0.9f) : LibraryLook::white(0.10);
    m_reviewSwitch = LibraryLook::shapeButton(new ColorPlate(ColorPlate::capsule, fill, LibraryLook::white(0.12)),
                                              content, 6, QMargins(14, 8, 14, 8),
                                              reviewing ? QStringLiteral("Browse") : QStringLiteral("Review queue"));
    connect(m_reviewSwitch, &PlainButton::clicked, &m_state, &SkillsLibraryState::toggleReviewMode);
    m_switchHolder->layout()->addWidget(m_reviewSwitch);
}

QWidget* YorbSkillsLibraryView::searchRow()
{
    auto* face = new ColorPlate(10, LibraryLook::white(0.05));
    QBoxLayout* layout = LibraryLook::row(face, 8, QMargins(12, 8, 12, 8));
    layout->addWidget(LibraryLook::symbol(QStringLiteral("magnifyingglass"), 12, LibraryLook::tertiaryText()));
    m_searchField = new QLineEdit;
    m_searchField->setPlaceholderText(QStringLiteral("Search skills"));
    m_searchField->setAccessibleName(QStringLiteral("Search skills"));
    m_searchField->setFont(LibraryLook::font(12.5));
    m_searchField->setStyleSheet(lineEditStyle);
    m_searchField->setText(m_state.searchText());
    m_searchField->installEventFilter(this);
    // textEdited reports the user's typing and not setText, so text put in by code is not sent to
    // the state as a new search.
    connect(m_searchField, &QLineEdit::textEdited, &m_state, &SkillsLibraryState::setSearchText);
    layout->addWidget(m_searchField, 1);
    auto* holder = new QWidget;
    LibraryLook::column(holder, 0, QMargins(18, 16, 18, 0))->addWidget(face);
    return holder;
}

QWidget* YorbSkillsLibraryView::chipRow()
{
    auto* chips = new QWidget;
    QBoxLayout* layout = LibraryLook::row(chips, 6);
    for (const QString& category : QStringList{YorbSkillCatalog::allCategories} + YorbSkillCatalog::categories) {
        auto* label = LibraryLook::text(category, 11.5, QFont::DemiBold, Qt::white);
        PlainButton* chip = LibraryLook::shapeButton(new ColorPlate(ColorPlate::capsule, LibraryLook::white(0.04)),
                                                     {label}, 0, QMargins(11, 5, 11, 5), category);
        // The name is the key by which updateChips and categoryChip find the chip again, so it
        // must equal the category string exactly.
        chip->setObjectName(category);
        // The category is copied into the lambda, because the loop's reference is gone by the time
        // of a click.
        connect(chip, &PlainButton::clicked, &m_state, [this, category] { m_state.setCategory(category); });
        layout->addWidget(chip);
        m_chips.append(chip);
    }
    layout->addStretch(1);
    // The strip keeps to the column's margins, as the search field above it does: a chip its end
    // cuts fades out there, rather than running into the divider as if the column cut it off.
    auto* strip = new PanelScrollArea(chips, Qt::Horizontal);
    strip->setObjectName(QStringLiteral("categoryChips"));
    auto* holder = new QWidget;
    LibraryLook::row(holder, 0, QMargins(18, 12, 18, 12))->addWidget(strip);
    // Lights the chip of the current category from the start; the constructor does not do it, and
    // later calls come only with filterChanged.
    updateChips();
    return holder;
}

// Relies on the make-up chipRow gave a chip, a plate with one label: both lookups are used without
// a null check, so a chip built otherwise would crash here.
void YorbSkillsLibraryView::updateChips()
{
    for (PlainButton* chip : m_chips) {
        const bool selected = chip->objectName() == m_state.category();
        chip->findChild<ColorPlate*>()->setFill(LibraryLook::white(selected ? 0.14 : 0.04));
        LibraryLook::setInk(chip->findChild<QLabel*>(), selected ? QColor(Qt::white) : LibraryLook::tertiaryText());
    }
}

// Compares the whole name, case included, and gives null for a category that has no chip.
PlainButton* YorbSkillsLibraryView::categoryChip(const QString& category) const
{
    for (PlainButton* chip : m_chips) {
        if (chip->objectName() == category)
            return chip;
    }
    return nullptr;
}

QWidget* YorbSkillsLibraryView::reviewHeading()
{
    auto* holder = new QWidget;
    QBoxLayout* layout = LibraryLook::row(holder, 0, QMargins(18, 16, 18, 10));
    layout->addWidget(heading(QStringLiteral("PENDING REVIEW")));
    layout->addStretch(1);
    return holder;
}

// The search tools and the review heading are both built once and share the place above the list.
// The handler of reviewChanged shows one and hides the other, and the list takes the height that
// is left.
QWidget* YorbSkillsLibraryView::listColumn()
{
    auto* column = new QWidget;
    column->setFixedWidth(360);
    QBoxLayout* layout = LibraryLook::column(column, 0);
    m_browseTop = new QWidget;
    QBoxLayout* browseLayout = LibraryLook::column(m_browseTop, 0);
    browseLayout->addWidget(searchRow());
    browseLayout->addWidget(chipRow());
    layout->addWidget(m_browseTop);
    m_reviewTop = reviewHeading();
    m_reviewTop->hide();
    layout->addWidget(m_reviewTop);
    m_listHolder = new QWidget;
    LibraryLook::column(m_listHolder, 0);
    layout->addWidget(m_listHolder, 1);
    return column;
}

// The holder must already have a layout, which makes the new content its child. Only direct
// children are removed, since their own children go with them.
void YorbSkillsLibraryView::replace(QWidget* holder, QWidget* content)
{
    // The old content may be sending the click that led here: it goes on the next turn.
    for (QWidget* old : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        // Leaves the holder at once although deletion comes later, so a search such as rows()
        // right after the swap finds none of the old rows.
        old->setParent(nullptr);
        old->deleteLater();
    }
    holder->layout()->addWidget(content);
}

// The equal stretches above and below share the free height and so centre the group. The action
// may be null; otherwise the column becomes its parent.
QWidget* YorbSkillsLibraryView::centredColumn(const QString& symbol, qreal symbolSize, const QString& text,
                                              qreal textSize, QWidget* action)
{
    auto* column = new QWidget;
    QBoxLayout* layout = LibraryLook::column(column, 8, QMargins(24, 0, 24, 0));
    layout->addStretch(1);
    layout->addWidget(LibraryLook::symbol(symbol, symbolSize, LibraryLook::tertiaryText()), 0, Qt::AlignHCenter);
    QLabel* label = LibraryLook::text(text, textSize, QFont::Normal, LibraryLook::secondaryText(), true);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    if (action)
        layout->addWidget(action, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return column;
}

// Call this only while the state has an error, because errorText is dereferenced; rebuildList
// checks it first.
QWidget* YorbSkillsLibraryView::loadFailure()
{
    m_retryButton =
        LibraryLook::shapeButton(new ColorPlate(ColorPlate::capsule, LibraryLook::white(0.12)),
                                 {LibraryLook::text(QStringLiteral("Retry"), 12, QFont::DemiBold, Qt::white)}, 0,
                                 QMargins(14, 6, 14, 6), QStringLiteral("Retry"));
    // The returned task can be dropped: a QCoro task starts at once and runs on without its
    // handle. The outcome arrives through libraryChanged.
    connect(m_retryButton, &PlainButton::clicked, &m_state, [this] { m_state.load(); });
    return centredColumn(QStringLiteral("wifi.exclamationmark"), 24, *m_state.errorText(), 12, m_retryButton);
}

QWidget* YorbSkillsLibraryView::rowsView(const QList<CatalogSkill>& skills)
{
    auto* rows = new QWidget;
    QBoxLayout* layout = LibraryLook::column(rows, 6, QMargins(14, 0, 14, 14));
    // Asks for the resolved skill rather than the selected id, so the first row is marked even
    // when nothing was chosen or the filter hides the choice, just as the detail shows it.
    const std::optional<CatalogSkill> selected = m_state.selectedSkill();
    for (const CatalogSkill& skill : skills) {
        auto* row = new SkillListRow(skill, selected && selected->id == skill.id);
        // The id is copied, since the skill is only a reference into the caller's list.
        connect(row, &PlainButton::clicked, &m_state, [this, id = skill.id] { m_state.select(id); });
        layout->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    layout->addStretch(1);
    return new PanelScrollArea(rows);
}

// The order of the cases decides what wins. Review mode comes first, so neither a running library
// load nor its failure covers the queue; loading comes before the error, so Retry shows the
// spinner.
void YorbSkillsLibraryView::rebuildList()
{
    // The button is about to go with the old content, and only loadFailure sets the pointer again.
    m_retryButton = nullptr;
    if (m_state.reviewMode()) {
        replace(m_listHolder,
                m_state.pendingItems().isEmpty()
                    ? centredColumn(QStringLiteral("checkmark.circle"), 24, QStringLiteral("Nothing to review."), 12.5)
                    : rowsView(m_state.pendingItems()));
    } else if (m_state.loading()) {
        auto* holder = new QWidget;
        LibraryLook::column(holder, 0)->addWidget(new PanelSpinner(20, QColor(248, 248, 248, 190), m_clock), 0,
                                                  Qt::AlignCenter);
        replace(m_listHolder, holder);
    } else if (m_state.errorText()) {
        replace(m_listHolder, loadFailure());
    } else {
        // When the filter matches nothing, the list is simply empty and the detail shows its
        // placeholder.
        replace(m_listHolder, rowsView(m_state.filteredItems()));
    }
}

// Searches at every depth, because the rows lie inside the scroll area and not directly in the
// holder. Asking the widgets each time leaves no separate list to keep in step with the rebuilds.
QList<SkillListRow*> YorbSkillsLibraryView::rows() const
{
    return m_listHolder->findChildren<SkillListRow*>();
}

// Works on whatever rows are present. On a switch of mode the state sends reviewChanged before
// selectionChanged, so the rows are already those of the new list.
void YorbSkillsLibraryView::updateSelection()
{
    const std::optional<CatalogSkill> selected = m_state.selectedSkill();
    for (SkillListRow* row : rows())
        row->setSelected(selected && selected->id == row->skillID());
}

// Makes a new pane on each call, so the pane starts from the present skill and mode.
void YorbSkillsLibraryView::rebuildDetail()
{
    const std::optional<CatalogSkill> selected = m_state.selectedSkill();
    if (!selected) {
        // Cleared so that it does not go on pointing at the pane that replace() is about to
        // discard.
        m_detail = nullptr;
        replace(m_detailHolder,
                centredColumn(QStringLiteral("wand.and.stars"), 30,
                              QStringLiteral("Select a skill to see what it does."), 12.5));
        return;
    }
    m_detail = new SkillDetailPane(m_state, *selected, m_state.reviewMode(), m_clock);
    replace(m_detailHolder, m_detail);
}

} // namespace kolvi
