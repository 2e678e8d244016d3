/*
 * Draws one skill of the list as a button: icon tile, name line and, where there is something to
 * credit, a second line beneath. The texts are fixed when the row is built. Only the selection
 * changes afterwards, through setSelected, which repaints the plate behind the content.
 */
#include "panel/library/SkillListRow.h"

#include "glass/ColorAlpha.h"
#include "panel/library/LibraryLook.h"
#include "ui/ElidedLabel.h"

#include <QBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

QWidget* nameLine(const CatalogSkill& skill)
{
    auto* line = new QWidget;
    QBoxLayout* layout = LibraryLook::row(line, 5);
    auto* name = new ElidedLabel;
    name->setFont(LibraryLook::font(13, QFont::DemiBold));
    name->setFullText(skill.name);
    LibraryLook::setInk(name, Qt::white);
    // As wide as the name, cut only when the row is narrower.
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(name);
    if (skill.trending()) {
        const QColor fill = withAlpha(LibraryLook::trending(), 0.15f);
        layout->addWidget(LibraryLook::tag(QStringLiteral("Trending"), 9, QFont::Bold, LibraryLook::trending(), fill,
                                           QMargins(5, 1, 5, 1)));
    }
    // Takes what the name leaves over, so the badge sits right beside the name and not at the
    // row's far edge.
    layout->addStretch(1);
    return line;
}

// The author and the usage figure; none when the skill has neither.
QWidget* creditLine(const CatalogSkill& skill)
{
    // True only if usageCount holds a value of at least 1, which is what allows it to be
    // dereferenced further down. A count of 0 is treated like a missing one.
    const bool used = skill.usageCount.value_or(0) >= 1;
    if (!skill.authorName && !used)
        return nullptr;
    auto* line = new QWidget;
    QBoxLayout* layout = LibraryLook::row(line, 6);
    if (skill.authorName)
        layout->addWidget(LibraryLook::text(QStringLiteral("by ") + *skill.authorName, 10.5, QFont::Normal,
                                            LibraryLook::tertiaryText()));
    if (used) {
        auto* usage = new QWidget;
        QBoxLayout* usageLayout = LibraryLook::row(usage, 3);
        usageLayout->addWidget(LibraryLook::symbol(QStringLiteral("person.2.fill"), 8.5, LibraryLook::tertiaryText()));
        usageLayout->addWidget(
            LibraryLook::text(QLocale().toString(*skill.usageCount), 10.5, QFont::Normal, LibraryLook::tertiaryText()));
        layout->addWidget(usage);
    }
    layout->addStretch(1);
    return line;
}

} // namespace

SkillListRow::SkillListRow(const CatalogSkill& skill, bool isSelected, QWidget* parent)
    : PlainButton(parent)
    , m_skillID(skill.id)
    , m_isSelected(isSelected)
{
    setAccessibleName(skill.name);
    QBoxLayout* layout = LibraryLook::row(this, 10, QMargins(8, 8, 8, 8));
    layout->addWidget(LibraryLook::iconTile(skill.icon, 15, 34, 9), 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    QBoxLayout* lines = LibraryLook::column(texts, 2);
    lines->addWidget(nameLine(skill));
    // Without a credit line the name stands alone, and the centring below puts it level with the
    // middle of the icon.
    if (QWidget* credit = creditLine(skill))
        lines->addWidget(credit);
    layout->addWidget(texts, 1, Qt::AlignVCenter);
    layout->addSpacing(4);
    // Comes last, when the name, tags and credit labels are already inside the row.
    adoptLabelWidgets();
}

void SkillListRow::setSelected(bool selected)
{
    // paintEvent reads this flag, so the change shows with the repaint requested next. No signal
    // is sent; whoever keeps the list has to clear the row selected before.
    m_isSelected = selected;
    update();
}

void SkillListRow::paintEvent(QPaintEvent*)
{
    // An unselected row paints nothing of its own, leaving just its child widgets to be seen.
    if (!m_isSelected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A quarter pixel is half the 0.5 pen, so the outer half of the stroke still falls inside the
    // row.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 12, 12);
    painter.fillPath(shape, LibraryLook::white(0.08));
    painter.strokePath(shape, QPen(LibraryLook::white(0.14), 0.5));
}

} // namespace kolvi
