/*
 * Shows one skill as an editable form and reports the user's decision without storing anything
 * itself. The constructor fills the controls from a Form, and form() reads them back into a new
 * one. Each edit of the name or the instructions runs refreshSave, which lets the save button work
 * only while both hold visible text. The button signals carry no data, so a receiver reads form()
 * while the editor still exists.
 */
#include "panel/pages/skills/SkillEditor.h"

#include "glass/ColorAlpha.h"
#include "glass/PanelColors.h"
#include "knowledge/YorbSkillCatalog.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/CategoryPicker.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelScrollArea.h"
#include "ui/PixelFont.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kolvi {

namespace {

QString css(const QColor& color)
{
    // Red, green and blue go in as 0 to 255, the alpha as a fraction from 0 to 1.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// The plate of the text fields and the instructions.
QString fieldStyle(const char* widget, int vertical, int horizontal)
{
    // The first arg call fills %1 to %3 together; the next two fill the lowest marker left, so
    // vertical lands in %4 and horizontal in %5. For example, 8 and 10 give "padding: 8px 10px".
    return QStringLiteral("%1 { background: %2; border: 0.5px solid %3; border-radius: 10px; padding: %4px %5px; }")
        .arg(QLatin1String(widget), css(PanelColors::white(0.05)), css(PanelColors::white(0.08)))
        .arg(vertical)
        .arg(horizontal);
}

void setFieldLook(QWidget* field)
{
    field->setFont(pixelFont(12.5));
    PageChrome::setFieldInk(field);
}

// Only the fill tells the two states apart, at full strength or at 0.4. The look does not enable
// or disable the button, so refreshSave sets both together.
CapsuleButton::Look saveLook(bool enabled)
{
    return {.textFont = pixelFont(12.5, QFont::DemiBold),
            .padding = {18, 8, 18, 8},
            .fill = withAlpha(YorbPalette::royalBlue(), enabled ? 1 : 0.4),
            .ink = Qt::white};
}

} // namespace

// field() already runs in the initializer list, before the later members are set, so it must not
// use any member. The controls start without a parent and get one when their sections join the
// column.
SkillEditor::SkillEditor(const Form& form, bool editing, QWidget* parent)
    : QWidget(parent)
    , m_name(field(QStringLiteral("e.g. Resume Roaster"), form.name))
    , m_summary(field(QStringLiteral("One line on what this skill does"), form.summary))
    , m_whenToUse(field(QStringLiteral("When should Kolvi apply this?"), form.whenToUse))
    , m_category(new CategoryPicker(YorbSkillCatalog::categories, form.category))
    , m_instructions(new QPlainTextEdit(form.instructions))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 18);
    column->setSpacing(14);

    m_instructions->setFixedHeight(160);
    // Tab moves on to the next control, as it does in the single-line fields, instead of typing a
    // tab character.
    m_instructions->setTabChangesFocus(true);
    setFieldLook(m_instructions);
    m_instructions->setStyleSheet(fieldStyle("QPlainTextEdit", 8, 8));
    PanelScrollArea::styleIndicator(m_instructions->verticalScrollBar());

    column->addWidget(section(QStringLiteral("Name"), m_name));
    column->addWidget(section(QStringLiteral("Summary"), m_summary));
    column->addWidget(section(QStringLiteral("When to use"), m_whenToUse));
    column->addWidget(section(QStringLiteral("Category"), m_category));
    column->addWidget(section(QStringLiteral("Instructions"), m_instructions));
    // Has to come before refreshSave below, which uses m_save; the pointer is null until
    // makeButtons sets it.
    column->addWidget(makeButtons(editing));

    // Only these two fields decide whether saving is possible, so the summary, when-to-use and
    // category need no connection.
    connect(m_name, &QLineEdit::textChanged, this, &SkillEditor::refreshSave);
    connect(m_instructions, &QPlainTextEdit::textChanged, this, &SkillEditor::refreshSave);
    // Sets the starting state, as makeButtons gives the button its enabled look whatever the form
    // holds. An empty form therefore opens with saving disabled.
    refreshSave();
    // Typing starts in the name.
    setFocusProxy(m_name);
}

bool SkillEditor::canSave(const QString& name, const QString& instructions)
{
    // Trimming serves the test only: "  " fails and " a " passes, and form() still returns " a "
    // with its spaces.
    return !name.trimmed().isEmpty() && !instructions.trimmed().isEmpty();
}

bool SkillEditor::canSave() const
{
    return canSave(m_name->text(), m_instructions->toPlainText());
}

SkillEditor::Form SkillEditor::form() const
{
    // The values follow the order of Form's members, not the order on screen: the category comes
    // last here though it is shown above the instructions. All five are strings, so a swapped pair
    // would still compile.
    return {m_name->text(), m_summary->text(), m_whenToUse->text(), m_instructions->toPlainText(),
            m_category->current()};
}

QLineEdit* SkillEditor::field(const QString& placeholder, const QString& text)
{
    auto* line = new QLineEdit(text);
    line->setPlaceholderText(placeholder);
    line->setFrame(false);
    setFieldLook(line);
    line->setStyleSheet(fieldStyle("QLineEdit", 8, 10));
    return line;
}

QWidget* SkillEditor::section(const QString& label, QWidget* control)
{
    auto* block = new QWidget;
    block->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    QLabel* title = PageChrome::text(label, 11, QFont::DemiBold, 0.52);
    // The title is a separate label, so the buddy and the accessible name tie it to its control
    // for assistive tools.
    title->setBuddy(control);
    control->setAccessibleName(label);
    layout->addWidget(title);
    layout->addWidget(control);
    return block;
}

QWidget* SkillEditor::makeButtons(bool editing)
{
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_cancel = new CapsuleButton(QStringLiteral("Cancel"),
                                 {.textFont = pixelFont(12.5, QFont::Medium),
                                  .padding = {16, 8, 16, 8},
                                  .fill = PanelColors::white(0.06),
                                  .ink = PanelColors::adaptiveTextColor(0.75)});
    // The caption is chosen once, so moving between creating and editing takes a new SkillEditor.
    m_save =
        new CapsuleButton(editing ? QStringLiteral("Save changes") : QStringLiteral("Create skill"), saveLook(true));
    connect(m_cancel, &QAbstractButton::clicked, this, &SkillEditor::cancelClicked);
    connect(m_save, &QAbstractButton::clicked, this, &SkillEditor::saveClicked);
    layout->addWidget(m_cancel);
    layout->addStretch(1);
    layout->addWidget(m_save);
    return row;
}

// A disabled button sends no click, so the save button emits saveClicked only while canSave()
// holds.
void SkillEditor::refreshSave()
{
    const bool enabled = canSave();
    m_save->setEnabled(enabled);
    m_save->setLook(saveLook(enabled));
}

} // namespace kolvi
