/*
 * Opens and closes a list of option buttons below a main button and keeps both in line with
 * m_current. A click on an option runs choose, which stores the category, closes the list and
 * restyles through refresh, and only then emits chosen; choose called from code emits nothing.
 */
#include "panel/kit/CategoryPicker.h"

#include "glass/PanelColors.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/PanelCard.h"
#include "ui/PixelFont.h"

#include <QVBoxLayout>

namespace kolvi {

namespace {

CapsuleButton::Look optionLook(bool chosen)
{
    // The wider left padding stands in for the missing checkmark: 25 + 10 = 35 px beside the text,
    // against 10 + 10.5 + 5 + 10 = 35.5 with it.
    return {.textFont = pixelFont(12.5, chosen ? QFont::DemiBold : QFont::Normal),
            .symbol = chosen ? QStringLiteral("checkmark") : QString(),
            .padding = {chosen ? 10 : 25, 5, 10, 5},
            .fill = PanelColors::white(chosen ? 0.08 : 0),
            .ink = PanelColors::adaptiveTextColor(chosen ? 1 : 0.75)};
}

} // namespace

CategoryPicker::CategoryPicker(const QStringList& choices, const QString& current, QWidget* parent)
    : QWidget(parent)
    , m_current(current)
    , m_button(new CapsuleButton(current,
                                 {.textFont = pixelFont(12.5),
                                  .symbol = QStringLiteral("list.bullet"),
                                  .padding = {10, 6, 12, 6},
                                  .fill = PanelColors::white(0.06),
                                  .ink = PanelColors::adaptiveTextColor(0.75)}))
    , m_list(new PanelCard(10, 0.05, 0.08))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });

    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(4, 4, 4, 4);
    list->setSpacing(1);
    QStringList offered = choices;
    if (!offered.contains(current))
        offered.append(current);
    for (const QString& category : std::as_const(offered)) {
        auto* option = new CapsuleButton(category, optionLook(false));
        // category is captured by value, since the list it comes from ends with the constructor.
        connect(option, &QAbstractButton::clicked, this, [this, category] {
            choose(category);
            emit chosen(category);
        });
        m_options.append(option);
        list->addWidget(option, 0, Qt::AlignLeft);
    }
    m_list->hide();
    column->addWidget(m_list, 0, Qt::AlignLeft);
    refresh();
}

void CategoryPicker::choose(const QString& category)
{
    m_current = category;
    setOpen(false);
    refresh();
}

bool CategoryPicker::isOpen() const
{
    // isHidden reads the list's own flag, whereas isVisible would also be false while the picker
    // or a parent isn't shown.
    return !m_list->isHidden();
}

void CategoryPicker::setOpen(bool open)
{
    m_list->setVisible(open);
}

void CategoryPicker::refresh()
{
    m_button->setLabel(m_button->look().symbol, m_current);
    // Has to follow setLabel, which makes the bare category the spoken name.
    m_button->setAccessibleName(QStringLiteral("Category: ") + m_current);
    for (CapsuleButton* option : std::as_const(m_options)) {
        // Options are matched by their text, so equal choices would be marked together.
        const bool chosen = option->text() == m_current;
        option->setLook(optionLook(chosen));
    }
}

} // namespace kolvi
