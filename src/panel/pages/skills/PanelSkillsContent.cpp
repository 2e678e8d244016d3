/*
 * Shows the stored skills and the online library as two switchable views, and an editor in their
 * place while a skill is created or changed. The page's own changes go through writeStore and then
 * afterChange, which rereads the store, rebuilds the rows and tells the library view which remote
 * ids are installed. Changes made elsewhere arrive by skillsChanged and take the same reload. Two
 * nested stacks hold the views: m_content switches between segments and editor, m_segmentViews
 * between the two lists.
 */
#include "panel/pages/skills/PanelSkillsContent.h"

#include "glass/PanelColors.h"
#include "knowledge/CatalogSkill.h"
#include "knowledge/YorbSkillStore.h"
#include "panel/PanelContext.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/EmptyState.h"
#include "panel/kit/HoverTracker.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/pages/skills/SkillCard.h"
#include "panel/pages/skills/SkillLibrary.h"
#include "panel/pages/skills/SkillRow.h"
#include "panel/pages/skills/SkillsLibrarySegment.h"
#include "platform/RecordCodec.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kolvi {

namespace {

// Both looks share font and padding, so selecting a pill changes its colours but not its size.
CapsuleButton::Look pillLook(bool selected)
{
    return {.textFont = pixelFont(12.5, QFont::DemiBold),
            .padding = {14, 6, 14, 6},
            .fill = PanelColors::white(selected ? 0.1 : 0),
            .ink = PanelColors::adaptiveTextColor(selected ? 1 : 0.52)};
}

// Hands its argument back so that a widget can be made and set up in one expression, as m_segments
// is.
QWidget* transparent(QWidget* view)
{
    view->setAttribute(Qt::WA_TranslucentBackground);
    return view;
}

// Rows are tracked and compared by this string; both sides must build it here, or no row would
// match the hovered id.
QString rowKey(const QUuid& id)
{
    return RecordCodec::encodeUuid(id);
}

} // namespace

PanelSkillsContent::PanelSkillsContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_store(context.skillStore)
    , m_skillLibrary(context.skillLibrary)
    , m_openSkillsLibrary(context.openSkillsLibrary)
    , m_dismissPanel(context.dismissPanel)
    , m_clock(context.clock)
    , m_errorLine(PageChrome::text(QString(), 11.5, QFont::Normal, 0.75))
    , m_content(new QStackedWidget)
    , m_segments(transparent(new QWidget))
    , m_segmentViews(new QStackedWidget)
    , m_library(new SkillsLibrarySegment(context.skillLibrary, context.clock))
{
    auto* header = new PanelPageHeader(QStringLiteral("Skills"), context.clock, {});
    // The zero is a placeholder until loadSkills, at the end of the constructor, sets the real
    // count.
    m_countBadge = header->addCountBadge(0);
    QVBoxLayout* page = PageOpening::open(this, context, header, {.height = pageHeight});

    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setContentsMargins(16, 0, 16, 8);
    m_errorLine->hide();
    page->addWidget(m_errorLine);

    auto* segments = new QVBoxLayout(m_segments);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    segments->addWidget(makeSegmentRow());
    // The order counts: page 0 is the user's own skills and page 1 the library, and showMine,
    // showLibrary, isShowingLibrary and the pills rely on these numbers.
    m_segmentViews->addWidget(makeMine());
    m_segmentViews->addWidget(m_library);
    segments->addWidget(m_segmentViews, 1);
    m_content->addWidget(m_segments);
    page->addWidget(m_content, 1);

    // Once a list has loaded, the installed ids are read afresh from the store and handed to the
    // library view.
    connect(m_library, &SkillsLibrarySegment::loaded, this, &PanelSkillsContent::refreshInstalledRemoteIDs);
    connect(m_library, &SkillsLibrarySegment::installClicked, this, &PanelSkillsContent::install);
    connect(&m_hover, &HoverTracker::hoveredIdChanged, this, &PanelSkillsContent::showHover);
    // A skill installed from the library window while the page is open shows at once; the page's
    // own changes are shown by afterChange.
    connect(&m_store, &YorbSkillStore::skillsChanged, this, [this] {
        if (!m_writingStore)
            loadSkills();
    });
    // Comes last because it fills the badge, the row list and the library view made above.
    loadSkills();
}

QString PanelSkillsContent::iconName(const QString& category)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("Coding"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("Writing"), QStringLiteral("pencil.and.outline")},
        {QStringLiteral("Design"), QStringLiteral("paintbrush.pointed")},
        {QStringLiteral("Productivity"), QStringLiteral("bolt.fill")},
        {QStringLiteral("Video"), QStringLiteral("video.fill")},
    };
    // A category outside the table, an empty one included, gets this symbol.
    return symbols.value(category, QStringLiteral("wand.and.stars"));
}

QWidget* PanelSkillsContent::makeSegmentRow()
{
    auto* row = transparent(new QWidget);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 10);
    layout->setSpacing(8);

    auto* control = new PanelCard(PanelCard::capsule, 0.05, 0);
    auto* pills = new QHBoxLayout(control);
    pills->setContentsMargins(3, 3, 3, 3);
    pills->setSpacing(3);
    // This order has to match the pages of m_segmentViews, since refreshSegmentPills compares a
    // pill's position with the current page.
    for (const auto& [title, show] : {std::pair{QStringLiteral("My Skills"), &PanelSkillsContent::showMine},
                                      std::pair{QStringLiteral("Library"), &PanelSkillsContent::showLibrary}}) {
        // m_pills is empty only for the first pill, so "My Skills" starts out selected, like page
        // 0 of the stack.
        auto* pill = new CapsuleButton(title, pillLook(m_pills.isEmpty()));
        connect(pill, &QAbstractButton::clicked, this, show);
        m_pills.append(pill);
        pills->addWidget(pill);
    }
    layout->addWidget(control);
    layout->addStretch(1);

    auto* open = new CapsuleButton(QStringLiteral("Open Library"),
                                   {.textFont = pixelFont(12, QFont::DemiBold),
                                    .symbol = QStringLiteral("macwindow"),
                                    .padding = {11, 6, 11, 6},
                                    .fill = PanelColors::white(0.06),
                                    .ink = PanelColors::adaptiveTextColor(0.75)});
    open->setObjectName(QStringLiteral("openLibrary"));
    open->setToolTip(QStringLiteral("Open the full Skills Library"));
    connect(open, &QAbstractButton::clicked, this, &PanelSkillsContent::openLibraryWindow);
    layout->addWidget(open);
    return row;
}

QWidget* PanelSkillsContent::makeMine()
{
    auto* mine = transparent(new QWidget);
    auto* column = new QVBoxLayout(mine);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* intro = new QHBoxLayout;
    intro->setContentsMargins(16, 0, 16, 10);
    intro->setSpacing(10);
    QLabel* text =
        PageChrome::text(QStringLiteral("Active skills shape Kolvi's answers and guide every agent it runs."), 11.5,
                         QFont::Normal, 0.52);
    text->setWordWrap(true);
    intro->addWidget(text, 1);
    intro->addSpacing(8);
    auto* create = new CapsuleButton(QStringLiteral("Create a skill"),
                                     {.textFont = pixelFont(12, QFont::DemiBold),
                                      .symbol = QStringLiteral("plus"),
                                      .padding = {12, 7, 12, 7},
                                      .fill = PanelColors::white(0.1),
                                      .ink = PanelColors::adaptiveTextColor(1)});
    create->setObjectName(QStringLiteral("createSkill"));
    connect(create, &QAbstractButton::clicked, this, &PanelSkillsContent::startCreate);
    intro->addWidget(create, 0, Qt::AlignVCenter);
    column->addLayout(intro);

    m_mineViews = new QStackedWidget;
    auto* empty = new EmptyState(QStringLiteral("wand.and.stars"), QStringLiteral("No skills yet."),
                                 QStringLiteral("Create a skill to teach Kolvi a way of working, then activate it to "
                                                "apply it everywhere."));
    empty->setObjectName(QStringLiteral("emptyState"));
    // Page 0 is the empty state and page 1 the list; showSkills picks between them by number.
    m_mineViews->addWidget(empty);
    m_mineViews->addWidget(SkillCard::scrollingList(m_rowList));
    column->addWidget(m_mineViews, 1);
    return mine;
}

void PanelSkillsContent::loadSkills()
{
    takeSnapshot();
    refreshInstalledRemoteIDs();
}

void PanelSkillsContent::takeSnapshot()
{
    m_skills = m_store.skills();
    // Sorts the page's own copy and leaves the store's order alone. The latest change comes first:
    // skills updated at 9:00, 11:00 and 10:00 are listed as 11:00, 10:00, 9:00, and equal times
    // keep the store's order.
    std::stable_sort(m_skills.begin(), m_skills.end(),
                     [](const YorbSkill& a, const YorbSkill& b) { return a.updatedAt > b.updatedAt; });
    m_countBadge->setCount(m_skills.size());
    showSkills();
}

void PanelSkillsContent::refreshInstalledRemoteIDs()
{
    // Built from nothing each time, so the id of a deleted skill drops out. Skills without a
    // remote id are passed over.
    m_installedRemoteIDs.clear();
    for (const YorbSkill& skill : m_store.skills()) {
        if (skill.remoteID)
            m_installedRemoteIDs.insert(*skill.remoteID);
    }
    m_library->setInstalledRemoteIDs(m_installedRemoteIDs);
}

void PanelSkillsContent::showSkills()
{
    // The old rows go later: one of them may be the sender of the click that got here.
    for (SkillRow* row : rows())
        PageChrome::discard(row);
    for (const YorbSkill& skill : std::as_const(m_skills)) {
        auto* row = new SkillRow(skill, m_clock);
        // The handlers below keep a copy of the id rather than the skill, because skill refers
        // into m_skills, which the next snapshot replaces.
        const QUuid id = skill.id;
        connect(row, &SkillRow::activeToggled, this, [this, id](bool isActive) { setActive(id, isActive); });
        connect(row, &SkillRow::editClicked, this, [this, id] { startEdit(id); });
        connect(row, &SkillRow::deleteClicked, this, [this, id] { deleteSkill(id); });
        m_hover.track(row, rowKey(id));
        // A rebuild can replace the row under the pointer; if the tracker still names this id, the
        // new row is drawn as hovered at once.
        row->setHovered(m_hover.hoveredId() == rowKey(id));
        // Goes in before the list's last item, which stays last. With just that item present the
        // first row lands at 0 and the next at 1, so the sorted order is kept.
        m_rowList->insertWidget(m_rowList->count() - 1, row);
    }
    m_mineViews->setCurrentIndex(m_skills.isEmpty() ? 0 : 1);
}

QList<SkillRow*> PanelSkillsContent::rows() const
{
    QList<SkillRow*> shown;
    for (int index = 0; index < m_rowList->count(); ++index) {
        // An item without a widget gives null here, and the cast of null is null, so items that
        // are not skill rows are skipped.
        if (auto* row = qobject_cast<SkillRow*>(m_rowList->itemAt(index)->widget()))
            shown.append(row);
    }
    return shown;
}

void PanelSkillsContent::showHover()
{
    // Goes over all rows, so the one the pointer left loses its highlight in the same pass.
    for (SkillRow* row : rows())
        row->setHovered(m_hover.hoveredId() == rowKey(row->skill().id));
}

void PanelSkillsContent::showMine()
{
    m_segmentViews->setCurrentIndex(0);
    refreshSegmentPills();
}

void PanelSkillsContent::showLibrary()
{
    m_segmentViews->setCurrentIndex(1);
    refreshSegmentPills();
    // While no items are held, each switch to the library asks for them again; once there are
    // some, switching back and forth keeps them.
    if (m_library->items().isEmpty())
        m_library->loadLibrary();
}

bool PanelSkillsContent::isShowingLibrary() const
{
    return m_segmentViews->currentIndex() == 1;
}

void PanelSkillsContent::refreshSegmentPills()
{
    for (int index = 0; index < m_pills.size(); ++index)
        m_pills[index]->setLook(pillLook(index == m_segmentViews->currentIndex()));
}

void PanelSkillsContent::openLibraryWindow()
{
    m_openSkillsLibrary();
    m_dismissPanel();
}

void PanelSkillsContent::startCreate()
{
    // Must come before openEditor, which reads m_editingSkillID to tell the editor whether it
    // creates or edits; save reads it too. An id left from an earlier edit would make save
    // overwrite that skill.
    m_editingSkillID.reset();
    openEditor({});
}

void PanelSkillsContent::startEdit(const QUuid& id)
{
    const auto found =
        std::find_if(m_skills.begin(), m_skills.end(), [&id](const YorbSkill& skill) { return skill.id == id; });
    // An id that is no longer in the snapshot opens nothing.
    if (found == m_skills.end())
        return;
    m_editingSkillID = id;
    // The form takes the values from the snapshot; neither m_skills nor the store changes until
    // save.
    openEditor({found->name, found->summary, found->whenToUse, found->instructions, found->category});
}

// Adds a new editor as a further page of m_content and switches to it. The segments page stays in
// the stack with its chosen view, and closeEditor goes back to it.
void PanelSkillsContent::openEditor(const SkillEditor::Form& form)
{
    m_editor = new SkillEditor(form, m_editingSkillID.has_value());
    connect(m_editor, &SkillEditor::saveClicked, this, &PanelSkillsContent::save);
    connect(m_editor, &SkillEditor::cancelClicked, this, &PanelSkillsContent::cancelEdit);
    auto* scroll = new PanelScrollArea(m_editor);
    m_content->addWidget(scroll);
    m_content->setCurrentWidget(scroll);
    m_countBadge->hide();
    m_editor->setFocus();
}

void PanelSkillsContent::closeEditor()
{
    // Takes the current page to be the editor's, so this may run only while the editor is open;
    // otherwise it would remove and delete the segments page. cancelEdit and save both check
    // m_editor first.
    QWidget* scroll = m_content->currentWidget();
    m_content->setCurrentWidget(m_segments);
    // This takes the page out of the stack without deleting it, so the deletion has to be asked
    // for separately.
    m_content->removeWidget(scroll);
    // Later: the editor's own button may be what closes it.
    scroll->deleteLater();
    // Cleared now although the widget still awaits deletion: isEditorVisible turns false, and a
    // second save or cancel does nothing.
    m_editor = nullptr;
    m_countBadge->show();
}

bool PanelSkillsContent::isEditorVisible() const
{
    return m_editor != nullptr;
}

void PanelSkillsContent::cancelEdit()
{
    if (m_editor)
        closeEditor();
}

void PanelSkillsContent::save()
{
    if (!m_editor || !m_editor->canSave())
        return;
    const SkillEditor::Form form = m_editor->form();
    const QString icon = iconName(form.category);
    const QList<YorbSkill>& stored = m_store.skills();
    // Searches the store itself, not the snapshot. For a new skill the id is unset and nothing
    // matches; a skill deleted while its form was open isn't found either, and the form is then
    // added as a new skill with a new id.
    const auto found = std::find_if(stored.begin(), stored.end(), [this](const YorbSkill& skill) {
        return m_editingSkillID && skill.id == *m_editingSkillID;
    });
    bool done;
    if (found != stored.end()) {
        // Changing a copy of the stored skill keeps what the form does not cover, such as its id
        // and remote id.
        YorbSkill edited = *found;
        edited.name = form.name;
        edited.summary = form.summary;
        edited.whenToUse = form.whenToUse;
        edited.instructions = form.instructions;
        edited.category = form.category;
        edited.iconSystemName = icon;
        done = writeStore([&] { return m_store.update(edited); });
    } else {
        // Read once, so both times of a new skill are equal.
        const QDateTime now = m_store.now();
        done = writeStore([&] {
            return m_store.add({QUuid::createUuid(), form.name, form.summary, form.whenToUse, form.instructions,
                                form.category, icon, true, now, now, std::nullopt, std::nullopt, std::nullopt});
        });
    }
    // A form the file could not take stays open, so nothing typed is lost.
    if (done)
        closeEditor();
    // Runs after a failure too, which puts the error line above the form that is still open.
    afterChange(done);
}

void PanelSkillsContent::setActive(const QUuid& id, bool isActive)
{
    // Whether or not the write succeeds, the rows are rebuilt from the store, so the switch ends
    // up showing the state held there.
    afterChange(writeStore([&] { return m_store.setActive(id, isActive); }));
}

void PanelSkillsContent::deleteSkill(const QUuid& id)
{
    afterChange(writeStore([&] { return m_store.remove(id); }));
}

void PanelSkillsContent::install(const CatalogSkill& skill)
{
    // The library view learns of the new skill from the installed ids that afterChange gathers
    // again, not from this result.
    afterChange(writeStore([&] { return m_skillLibrary.install(skill); }));
}

bool PanelSkillsContent::writeStore(const std::function<bool()>& change)
{
    // While the flag is up, a skillsChanged sent from inside change() does not reload the page, so
    // the rows are rebuilt once, by afterChange, and not twice. The earlier value comes back when
    // the scope ends, even if change() throws.
    const QScopedValueRollback writing(m_writingStore, true);
    return change();
}

void PanelSkillsContent::afterChange(bool stored)
{
    // A change that succeeds also clears the message of an earlier failure.
    m_errorLine->setText(stored ? QString() : saveFailed);
    m_errorLine->setVisible(!stored);
    // Not tied to success: after a failed write the page goes back to what the store holds.
    takeSnapshot();
    refreshInstalledRemoteIDs();
}

} // namespace kolvi
