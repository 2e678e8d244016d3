/*
 * Lays out one skill as a scrolling description above a fixed bar, which either installs the skill
 * or passes a verdict on a submitted one. The constructor builds everything once from the skill
 * and from what SkillsLibraryState says at that moment. Clicks go back to the state as
 * installSkill or moderate calls. The pane does not listen for later changes of the state, so its
 * buttons, error and spinner stay as they were built.
 */
#include "panel/library/SkillDetailPane.h"

#include "glass/ColorAlpha.h"
#include "panel/kit/ColorPlate.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/library/LibraryLook.h"
#include "panel/library/SkillsLibraryState.h"
#include "ui/PlainButton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>

namespace kolvi {

namespace {

// Reject's ink, and that of an install that failed.
QColor warningInk()
{
    return QColor::fromRgbF(1, 0.5f, 0.46f);
}

// A caption over one row of capsule tags.
QWidget* tagGroup(const QString& caption, const QStringList& tags)
{
    auto* group = new QWidget;
    QBoxLayout* layout = LibraryLook::column(group, 5);
    QLabel* title = LibraryLook::text(caption, 9.5, QFont::Bold, LibraryLook::tertiaryText());
    // LibraryLook::text takes no letter spacing, so the font is set a second time with it.
    title->setFont(LibraryLook::font(9.5, QFont::Bold, 0.5));
    layout->addWidget(title);
    auto* row = new QWidget;
    QBoxLayout* tagRow = LibraryLook::row(row, 6);
    for (const QString& text : tags)
        tagRow->addWidget(LibraryLook::tag(text, 11.5, QFont::Medium, LibraryLook::white(0.85),
                                           LibraryLook::white(0.08), QMargins(10, 4, 10, 4)));
    // Takes up the spare width, so the tags keep to the left at their own size. They share a
    // single row and do not wrap.
    tagRow->addStretch(1);
    layout->addWidget(row);
    return group;
}

// The titles column takes all the spare width and the icon tile stands to its right. Both are
// aligned to the top, so the tile stays beside the name however many tag groups follow.
QWidget* header(const CatalogSkill& skill)
{
    auto* header = new QWidget;
    QBoxLayout* layout = LibraryLook::row(header, 8);
    auto* titles = new QWidget;
    QBoxLayout* column = LibraryLook::column(titles, 8);
    auto* nameRow = new QWidget;
    QBoxLayout* nameLayout = LibraryLook::row(nameRow, 8);
    nameLayout->addWidget(LibraryLook::text(skill.name, 22, QFont::Bold, Qt::white, true));
    if (skill.trending()) {
        const QColor fill = withAlpha(LibraryLook::trending(), 0.15f);
        nameLayout->addWidget(LibraryLook::tag(QStringLiteral("Trending"), 9, QFont::Bold, LibraryLook::trending(),
                                               fill, QMargins(5, 1, 5, 1)));
    }
    nameLayout->addStretch(1);
    column->addWidget(nameRow);
    // builtFor is one text and becomes a list of one tag, while goodFor is already a list. A value
    // that is missing or empty drops its whole group, caption included.
    if (skill.builtFor && !skill.builtFor->isEmpty())
        column->addWidget(tagGroup(QStringLiteral("BUILT FOR"), {*skill.builtFor}));
    if (skill.goodFor && !skill.goodFor->isEmpty())
        column->addWidget(tagGroup(QStringLiteral("GOOD FOR"), *skill.goodFor));
    layout->addWidget(titles, 1, Qt::AlignTop);
    layout->addWidget(LibraryLook::iconTile(skill.icon, 22, 54, 14), 0, Qt::AlignTop);
    return header;
}

} // namespace

// The pane keeps references to the state and the clock, so both must outlive it. The skill is only
// read while building; what the click handlers need later they copy.
SkillDetailPane::SkillDetailPane(SkillsLibraryState& state, const CatalogSkill& skill, bool reviewMode, Clock& clock,
                                 QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(clock)
{
    QBoxLayout* layout = LibraryLook::column(this, 0);
    // The scroll area alone has a stretch, so it takes the spare height and the bar stays at the
    // bottom however long the instructions are.
    layout->addWidget(new PanelScrollArea(content(skill)), 1);
    layout->addWidget(LibraryLook::divider(Qt::Horizontal));
    layout->addWidget(reviewMode ? moderationBar(skill) : installBar(skill));
}

std::optional<QString> SkillDetailPane::usageText(std::optional<qint64> usageCount)
{
    // A missing figure counts as 0, so it gives no text, just as 0 or a negative number does. 1
    // has its own singular wording, and larger counts are grouped by the user's locale: 1234 reads
    // "1,234 people used this" in US English.
    const qint64 count = usageCount.value_or(0);
    if (count < 1)
        return std::nullopt;
    if (count == 1)
        return QStringLiteral("1 person used this");
    return QLocale().toString(count) + QStringLiteral(" people used this");
}

// Builds the scrolled part from top to bottom. An empty summary or whenToUse is left out
// altogether, so it leaves no double gap of 16 in the column; the instructions are added even when
// empty.
QWidget* SkillDetailPane::content(const CatalogSkill& skill)
{
    auto* content = new QWidget;
    QBoxLayout* layout = LibraryLook::column(content, 16, QMargins(24, 24, 24, 24));
    layout->addWidget(header(skill));
    if (!skill.summary.isEmpty())
        layout->addWidget(LibraryLook::text(skill.summary, 17, QFont::DemiBold, Qt::white, true));
    if (!skill.whenToUse.isEmpty())
        layout->addWidget(LibraryLook::text(skill.whenToUse, 13, QFont::Normal, LibraryLook::secondaryText(), true));
    layout->addWidget(LibraryLook::divider(Qt::Horizontal));
    QLabel* inside =
        LibraryLook::text(QStringLiteral("INSIDE THIS SKILL"), 10, QFont::Bold, LibraryLook::tertiaryText());
    inside->setFont(LibraryLook::font(10, QFont::Bold, 0.6));
    layout->addWidget(inside);
    QLabel* instructions = LibraryLook::text(skill.instructions, 12.5, QFont::Normal, LibraryLook::white(0.82), true);
    // Labels are not selectable by default; this lets the user mark the instructions with the
    // mouse.
    instructions->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(instructions);
    // Keeps a short text at the top instead of spreading the pieces over the height.
    layout->addStretch(1);
    return content;
}

// Reads the installed state and the last install error once, then chooses the wording, ink, plate
// and symbol of the button to match.
QWidget* SkillDetailPane::installBar(const CatalogSkill& skill)
{
    auto* bar = new QWidget;
    QBoxLayout* layout = LibraryLook::row(bar, 12, QMargins(20, 20, 20, 20));
    if (const std::optional<QString> usage = usageText(skill.usageCount)) {
        auto* figure = new QWidget;
        QBoxLayout* figureLayout = LibraryLook::row(figure, 5);
        figureLayout->addWidget(LibraryLook::symbol(QStringLiteral("person.2.fill"), 11, LibraryLook::tertiaryText()));
        figureLayout->addWidget(LibraryLook::text(*usage, 11.5, QFont::Normal, LibraryLook::tertiaryText()));
        layout->addWidget(figure);
    }
    if (const std::optional<QString> error = m_state.installError(skill)) {
        QLabel* why = LibraryLook::text(*error, 11.5, QFont::Normal, warningInk(), true);
        why->setObjectName(QStringLiteral("installError"));
        // The error shares the spare width equally with the stretch after it and wraps within its
        // part, so a long message does not push the button out of the bar.
        layout->addWidget(why, 1);
    }
    layout->addStretch(1);

    const bool installed = m_state.isInstalled(skill);
    const QColor ink = installed ? LibraryLook::white(0.6) : QColor(Qt::white);
    QLabel* title = LibraryLook::text(installed ? QStringLiteral("Activated") : QStringLiteral("Activate Skill"), 13.5,
                                      QFont::DemiBold, ink);
    // The window is near-black, not glass over the desktop: a dark plate would read as a hole, and
    // the one action of the pane takes the accent of the window's other primary buttons.
    auto* face = new ColorPlate(ColorPlate::capsule, installed ? LibraryLook::white(0.08) : LibraryLook::accent(),
                                LibraryLook::white(0.14));
    m_installButton = LibraryLook::shapeButton(
        face,
        {LibraryLook::symbol(installed ? QStringLiteral("checkmark") : QStringLiteral("plus.circle.fill"), 13, ink),
         title},
        7, QMargins(22, 12, 22, 12), title->text());
    // "Activated" is shorter than "Activate Skill"; the minimum keeps the button from shrinking
    // below 180 once the skill is installed.
    m_installButton->setMinimumWidth(180);
    m_installButton->setEnabled(!installed);
    // The handler holds its own copy of skill, because the reference passed in may be gone by the
    // time of the click. With this as context, the connection ends with the pane.
    connect(m_installButton, &PlainButton::clicked, this, [this, skill] { m_state.installSkill(skill); });
    layout->addWidget(m_installButton);
    return bar;
}

QWidget* SkillDetailPane::moderationBar(const CatalogSkill& skill)
{
    auto* bar = new QWidget;
    QBoxLayout* layout = LibraryLook::row(bar, 12, QMargins(20, 20, 20, 20));
    if (skill.authorName)
        layout->addWidget(LibraryLook::text(QStringLiteral("Submitted by ") + *skill.authorName, 11.5, QFont::Normal,
                                            LibraryLook::tertiaryText()));
    layout->addStretch(1);

    // True only while the verdict under way is for this very skill. Both buttons are then
    // disabled, so no second verdict can be sent, and Approve shows a spinner in place of its
    // checkmark. A verdict on another skill leaves this bar enabled.
    const bool moderating = m_state.moderatingID() == skill.id;
    m_rejectButton =
        LibraryLook::shapeButton(new ColorPlate(ColorPlate::capsule, QColor::fromRgbF(1, 0.4f, 0.36f, 0.14f)),
                                 {LibraryLook::text(QStringLiteral("Reject"), 13, QFont::DemiBold, warningInk())}, 0,
                                 QMargins(20, 12, 20, 12), QStringLiteral("Reject"));
    QWidget* mark = moderating ? static_cast<QWidget*>(new PanelSpinner(12, Qt::white, m_clock))
                               : LibraryLook::symbol(QStringLiteral("checkmark.circle.fill"), 13, Qt::white);
    m_approveButton =
        LibraryLook::shapeButton(new ColorPlate(ColorPlate::capsule, LibraryLook::accent()),
                                 {mark, LibraryLook::text(QStringLiteral("Approve"), 13.5, QFont::DemiBold, Qt::white)},
                                 7, QMargins(22, 12, 22, 12), QStringLiteral("Approve"));
    m_approveButton->setMinimumWidth(150);
    for (PlainButton* button : {m_rejectButton, m_approveButton}) {
        button->setEnabled(!moderating);
        layout->addWidget(button);
    }
    // The second argument is the verdict: false rejects, true approves. As with installing, each
    // handler carries its own copy of the skill.
    connect(m_rejectButton, &PlainButton::clicked, this, [this, skill] { m_state.moderate(skill, false); });
    connect(m_approveButton, &PlainButton::clicked, this, [this, skill] { m_state.moderate(skill, true); });
    return bar;
}

} // namespace kolvi
