/*
 * Shows a fixed copy of one skill and turns the user's actions on it into signals. The constructor
 * builds the symbol and the control column, then hands them to SkillCard::layOut with the name,
 * category and description. Toggling the switch changes neither the stored copy nor the symbol's
 * colour, so showing a changed skill takes a new row. The row does not watch the pointer itself:
 * its owner calls setHovered.
 */
#include "panel/pages/skills/SkillRow.h"

#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelHoverEffect.h"
#include "panel/kit/PanelSwitch.h"
#include "panel/pages/skills/SkillCard.h"
#include "ui/ElidedLabel.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

SkillRow::SkillRow(const YorbSkill& skill, Clock& clock, QWidget* parent)
    : PanelCard(14, 0.04, 0.06, parent)
    , m_skill(skill)
{
    QLabel* description = SkillCard::twoLineText(SkillRow::description(m_skill));
    description->setObjectName(QStringLiteral("skillDescription"));
    // makeSymbol and makeControlColumn also set the member pointers that symbolColor, setHovered
    // and the button getters rely on, and both read m_skill, which is initialized before this body
    // runs.
    SkillCard::layOut(this,
                      {makeSymbol(),
                       m_skill.name,
                       SkillCard::capsuleLabel(m_skill.category),
                       {description},
                       makeControlColumn(clock)});
}

QString SkillRow::description(const YorbSkill& skill)
{
    // Only a summary without any characters gives way; one made of spaces is still shown. If both
    // texts are empty, the description line is empty too.
    return skill.summary.isEmpty() ? skill.whenToUse : skill.summary;
}

QColor SkillRow::symbolColor() const
{
    // Reads the colour back from the symbol's palette, so it reports what makeSymbol set rather
    // than working it out again from the active flag.
    return m_symbol->palette().color(QPalette::WindowText);
}

QWidget* SkillRow::makeSymbol()
{
    m_symbol = new InkSymbol(m_skill.iconSystemName, 15);
    if (m_skill.isActive) {
        // The palette is copied, changed in one role and set back, which leaves its other colours
        // as they were.
        QPalette blue = m_symbol->palette();
        blue.setColor(QPalette::WindowText, YorbPalette::royalBlue());
        m_symbol->setPalette(blue);
    } else {
        PageChrome::setInk(m_symbol, 0.52);
    }
    return m_symbol;
}

QWidget* SkillRow::makeControlColumn(Clock& clock)
{
    auto* column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_switch = new PanelSwitch(QStringLiteral("Active"), YorbPalette::royalBlue());
    // Set before the connection below, so building a row for an active skill does not emit
    // activeToggled as if the user had switched it.
    m_switch->setChecked(m_skill.isActive);
    // Toggled, as a screen reader's toggle is no click.
    connect(m_switch, &QAbstractButton::toggled, this, &SkillRow::activeToggled);
    layout->addWidget(m_switch, 0, Qt::AlignRight);

    m_hoverButtons = new QWidget;
    m_hoverButtons->setAttribute(Qt::WA_TranslucentBackground);
    auto* buttons = new QHBoxLayout(m_hoverButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    m_edit = PageChrome::roundIconButton(QStringLiteral("pencil"), 20, QStringLiteral("Edit skill"));
    m_delete = PageChrome::roundIconButton(QStringLiteral("trash"), 20, QStringLiteral("Delete skill"));
    for (PlainButton* button : {m_edit, m_delete}) {
        PanelHoverEffect::attach(button, std::nullopt, 1.12, clock);
        buttons->addWidget(button);
    }
    connect(m_edit, &QAbstractButton::clicked, this, &SkillRow::editClicked);
    connect(m_delete, &QAbstractButton::clicked, this, &SkillRow::deleteClicked);
    // The row keeps its height whether the buttons show or not.
    QSizePolicy keepsSpace = m_hoverButtons->sizePolicy();
    // A hidden widget normally gives up its space in a layout. Without this the card would grow
    // when hovered and push the rows below it down.
    keepsSpace.setRetainSizeWhenHidden(true);
    m_hoverButtons->setSizePolicy(keepsSpace);
    // Matches the initial m_hovered of false; from here on setHovered changes both together.
    m_hoverButtons->hide();
    layout->addWidget(m_hoverButtons, 0, Qt::AlignRight);
    return column;
}

void SkillRow::setHovered(bool hovered)
{
    m_hovered = hovered;
    m_hoverButtons->setVisible(hovered);
}

} // namespace kolvi
