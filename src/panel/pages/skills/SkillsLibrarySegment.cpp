/*
 * Browses the online library by category and offers its skills for installing. A chip click or
 * Retry leads to loadLibrary, which shows the spinner and starts a fetch; finishLoad takes the
 * answer, rebuilds the cards or records an error, and refreshView switches the page. The visible
 * page is always derived by view() from the loading flag, the error and the items, so refreshView
 * must follow a change to them. Installing is only announced through installClicked, and the
 * installed marks come in through setInstalledRemoteIDs.
 */
#include "panel/pages/skills/SkillsLibrarySegment.h"

#include "glass/PanelColors.h"
#include "knowledge/YorbSkillCatalog.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/pages/skills/LibraryCard.h"
#include "panel/pages/skills/SkillCard.h"
#include "panel/pages/skills/SkillLibrary.h"
#include "ui/PixelFont.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kolvi {

namespace {

CapsuleButton::Look chipLook(bool selected)
{
    return {.textFont = pixelFont(11.5, QFont::DemiBold),
            .padding = {11, 5, 11, 5},
            .fill = PanelColors::white(selected ? 0.1 : 0.04),
            .ink = PanelColors::adaptiveTextColor(selected ? 1 : 0.52)};
}

// Content centred between two flexible gaps; content that wraps its lines takes the full width.
QWidget* centred(QWidget* content, Qt::Alignment alignment = Qt::AlignHCenter)
{
    auto* view = new QWidget;
    view->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below share the spare height, which keeps the content in the
    // middle.
    layout->addStretch(1);
    layout->addWidget(content, 0, alignment);
    layout->addStretch(1);
    return view;
}

} // namespace

// Building the segment starts no fetch; the first one begins when loadLibrary is called or another
// category is chosen.
SkillsLibrarySegment::SkillsLibrarySegment(SkillLibrary& library, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_views(new QStackedWidget)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeChipRow());

    auto* spinner = new PanelSpinner(16, QColor(248, 248, 248, 190), clock);
    spinner->setFixedSize(13, 13);
    // refreshView uses the View value as the page index, so the pages must be added in the order
    // of that enum: spinner, error, empty text, list. Inserting or moving one shows the wrong
    // page.
    m_views->addWidget(centred(spinner));
    m_views->addWidget(makeErrorView());
    QLabel* empty = PageChrome::text(QStringLiteral("No skills in the Library yet."), 12.5, QFont::Normal, 0.75);
    empty->setObjectName(QStringLiteral("libraryEmpty"));
    m_views->addWidget(centred(empty));
    m_views->addWidget(SkillCard::scrollingList(m_cardList));
    column->addWidget(m_views, 1);
    refreshView();
}

QWidget* SkillsLibrarySegment::makeChipRow()
{
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The entry for all categories leads the row, followed by the catalog's own order.
    for (const QString& category : QStringList{YorbSkillCatalog::allCategories} + YorbSkillCatalog::categories) {
        auto* chip = new CapsuleButton(category, chipLook(category == m_category));
        // The lambda holds its own copy of the category, as the loop variable is gone by the time
        // of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, category] { selectCategory(category); });
        m_chips.append(chip);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    auto* scroll = new PanelScrollArea(row, Qt::Horizontal);
    scroll->setObjectName(QStringLiteral("categoryChips"));
    auto* frame = new QWidget;
    frame->setAttribute(Qt::WA_TranslucentBackground);
    auto* padded = new QVBoxLayout(frame);
    // The strip keeps to the page's margins, as the cards below do: a chip its end cuts fades out
    // there, rather than running into the panel's edge as if the panel cut it off.
    padded->setContentsMargins(16, 0, 16, 8);
    padded->addWidget(scroll);
    return frame;
}

QWidget* SkillsLibrarySegment::makeErrorView()
{
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->setSpacing(8);
    auto* symbol = new InkSymbol(QStringLiteral("wifi.exclamationmark"), 26);
    PageChrome::setInk(symbol, 0.52);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    m_errorText = PageChrome::text(QString(), 12, QFont::Normal, 0.75);
    m_errorText->setObjectName(QStringLiteral("libraryError"));
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setWordWrap(true);
    layout->addWidget(m_errorText);
    m_retry = new CapsuleButton(QStringLiteral("Retry"),
                                {.textFont = pixelFont(12, QFont::DemiBold),
                                 .padding = {14, 6, 14, 6},
                                 .fill = PanelColors::white(0.1),
                                 .ink = PanelColors::adaptiveTextColor(1)});
    // Retry repeats the load for the category still held in m_category, which a failed load leaves
    // unchanged.
    connect(m_retry, &QAbstractButton::clicked, this, &SkillsLibrarySegment::loadLibrary);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    // No alignment is passed, so the content fills the width and the wrapped error text has a full
    // line to break in.
    return centred(content, {});
}

// The old items and cards stay in place behind the spinner until a successful load replaces them.
// The state is set before the fetch starts, so finishLoad finds it ready.
void SkillsLibrarySegment::loadLibrary()
{
    m_loading = true;
    m_error.reset();
    refreshView();
    // Numbers the loads so that only the latest counts. If load 1 is for Coding and load 2 for
    // Design, an answer to load 1 meets m_newestLoad at 2 and is dropped, and the spinner stays
    // until load 2 ends.
    const int load = ++m_newestLoad;
    // The library takes a missing category to mean every category, so the chip's own label is not
    // sent.
    const std::optional<QString> category =
        m_category == YorbSkillCatalog::allCategories ? std::nullopt : std::optional(m_category);
    // Passing this as the context ties the callback to the segment's lifetime: it is not run once
    // the segment is destroyed.
    QCoro::connect(m_library.fetchSkills(category, std::nullopt), this,
                   [this, load](const Result<QList<CatalogSkill>>& result) { finishLoad(load, result); });
}

void SkillsLibrarySegment::finishLoad(int load, const Result<QList<CatalogSkill>>& result)
{
    // An older load that ends after a newer one started would show another category's skills.
    if (load != m_newestLoad)
        return;
    m_loading = false;
    if (result.isSuccess()) {
        // showCards reads m_items, so they are replaced first. loaded() goes out before the page
        // switches: a receiver already finds the new cards and view(), while the stack still shows
        // the spinner until refreshView below.
        m_items = result.value();
        showCards();
        emit loaded();
    } else if (result.isFailure()) {
        // The user sees this fixed text, not the details of the failure. A result that is neither
        // success nor failure sets no error and leaves the earlier items in place.
        m_error = loadFailed;
    }
    refreshView();
}

void SkillsLibrarySegment::selectCategory(const QString& category)
{
    // Clicking the selected chip does not fetch again.
    if (category == m_category)
        return;
    m_category = category;
    refreshChips();
    loadLibrary();
}

void SkillsLibrarySegment::setInstalledRemoteIDs(const QSet<QString>& ids)
{
    // Kept for the cards a later load creates; the loop brings the cards already shown up to date.
    m_installedRemoteIDs = ids;
    for (LibraryCard* card : cards())
        card->setInstalled(ids.contains(card->skill().id));
}

SkillsLibrarySegment::View SkillsLibrarySegment::view() const
{
    // The order decides: loading hides an earlier error, and an error hides items left from an
    // earlier load. With five old items and a failed reload, the result is error, not list.
    if (m_loading)
        return View::loading;
    if (m_error)
        return View::error;
    return m_items.isEmpty() ? View::empty : View::list;
}

QList<LibraryCard*> SkillsLibrarySegment::cards() const
{
    QList<LibraryCard*> shown;
    for (int index = 0; index < m_cardList->count(); ++index) {
        // The closing stretch has no widget, so the cast yields null and it is skipped.
        if (auto* card = qobject_cast<LibraryCard*>(m_cardList->itemAt(index)->widget()))
            shown.append(card);
    }
    return shown;
}

void SkillsLibrarySegment::showCards()
{
    // Taking a card out of the layout drops it from cards() at once, and hiding it matters because
    // it remains a child of the column until deleted. deleteLater waits for the event loop, so a
    // card still handling its own signal is not destroyed beneath it.
    for (LibraryCard* card : cards()) {
        m_cardList->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    for (const CatalogSkill& skill : std::as_const(m_items)) {
        auto* card = new LibraryCard(skill);
        card->setInstalled(m_installedRemoteIDs.contains(skill.id));
        // The lambda carries a copy of the skill, so the signal stays valid after m_items is
        // replaced.
        connect(card, &LibraryCard::installClicked, this, [this, skill] { emit installClicked(skill); });
        // Inserts before the closing stretch and so keeps the library's order: with only the
        // stretch, count() is 1 and the first card goes to index 0, the next to index 1.
        m_cardList->insertWidget(m_cardList->count() - 1, card);
    }
}

void SkillsLibrarySegment::refreshChips()
{
    // The chip's caption doubles as its category key, so captions that differ from the category
    // names would break the match.
    for (CapsuleButton* chip : std::as_const(m_chips))
        chip->setLook(chipLook(chip->text() == m_category));
}

void SkillsLibrarySegment::refreshView()
{
    // The label is written only when there is an error; an older text may remain in it, unseen,
    // while another page is showing.
    if (m_error)
        m_errorText->setText(*m_error);
    m_views->setCurrentIndex(int(view()));
}

} // namespace kolvi
