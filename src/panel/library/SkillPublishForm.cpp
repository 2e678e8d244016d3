/*
 * Shows a dimmed layer with a card on which the user writes a skill and submits it. The data lives
 * in SkillsLibraryState, not here: an edit runs through sendFields into the state, and the state's
 * publishChanged signal runs follow, which brings every widget in line with it. So that this
 * circle does not feed itself, follow writes texts in ways that do not trigger sendFields. The
 * card holds both the form and the thanks message, and follow shows one of the two.
 */
#include "panel/library/SkillPublishForm.h"

#include "glass/ColorAlpha.h"
#include "knowledge/YorbSkillCatalog.h"
#include "panel/kit/CategoryPicker.h"
#include "panel/kit/ColorPlate.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/library/LibraryLook.h"
#include "panel/library/SkillsLibraryState.h"
#include "ui/PlainButton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

namespace kolvi {

namespace {

// The inputs draw no background or border, so the rounded plate behind each one shows as the
// field.
const QString fieldStyle =
    QStringLiteral("QLineEdit, QPlainTextEdit { background: transparent; border: none; color: white; padding: 0; }");

QLabel* fieldLabel(const QString& text)
{
    return LibraryLook::text(text, 11, QFont::DemiBold, LibraryLook::tertiaryText());
}

// Sets a field's text only when it differs, so the caret stays where the user put it.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

SkillPublishForm::SkillPublishForm(SkillsLibraryState& state, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(clock)
    , m_card(new ColorPlate(18, QColor(26, 26, 28), LibraryLook::white(0.10)))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_card->setFixedWidth(460);
    QBoxLayout* card = LibraryLook::column(m_card, 14, QMargins(22, 22, 22, 22));

    auto* titleRow = new QWidget;
    QBoxLayout* titleLayout = LibraryLook::row(titleRow, 8);
    m_title = LibraryLook::text(QStringLiteral("Create a skill"), 17, QFont::Bold, Qt::white);
    titleLayout->addWidget(m_title, 1);
    m_close = PageChrome::roundIconButton(QStringLiteral("xmark"), 24, QStringLiteral("Close"));
    // The cross takes the same way out as a click beside the card, dismissPublishForm, whereas
    // Done calls closePublishForm.
    connect(m_close, &PlainButton::clicked, &m_state, &SkillsLibraryState::dismissPublishForm);
    titleLayout->addWidget(m_close);
    card->addWidget(titleRow);

    m_thanks = new QWidget;
    QBoxLayout* thanks = LibraryLook::column(m_thanks, 14);
    thanks->addWidget(LibraryLook::text(
        QStringLiteral("Thanks! Your skill was submitted and will appear in the Library once it's approved."), 12.5,
        QFont::Normal, LibraryLook::secondaryText(), true));
    m_done = LibraryLook::shapeButton(new ColorPlate(ColorPlate::capsule, LibraryLook::accent()),
                                      {LibraryLook::text(QStringLiteral("Done"), 12.5, QFont::DemiBold, Qt::white)}, 0,
                                      QMargins(18, 8, 18, 8), QStringLiteral("Done"));
    connect(m_done, &PlainButton::clicked, &m_state, &SkillsLibraryState::closePublishForm);
    thanks->addWidget(m_done, 0, Qt::AlignLeft);
    card->addWidget(m_thanks);

    m_form = new QWidget;
    QBoxLayout* form = LibraryLook::column(m_form, 14);
    m_name = field(form, QStringLiteral("Name"), QStringLiteral("e.g. Resume Roaster"));
    m_summary = field(form, QStringLiteral("Summary"), QStringLiteral("One line on what it does"));
    m_whenToUse = field(form, QStringLiteral("When to use"), QStringLiteral("When should Kolvi apply this?"));
    form->addWidget(categoryGroup());
    form->addWidget(instructionsGroup());
    // The message is fixed; follow only shows or hides it, depending on whether the state has a
    // publish error.
    m_error = LibraryLook::text(SkillsLibraryState::publishFailedText, 11.5, QFont::Normal,
                                QColor::fromRgbF(1, 0.42f, 0.38f), true);
    form->addWidget(m_error);
    form->addWidget(submitRow());
    card->addWidget(m_form);

    QBoxLayout* layout = LibraryLook::column(this, 0);
    layout->addWidget(m_card, 0, Qt::AlignCenter);
    connect(&m_state, &SkillsLibraryState::publishChanged, this, &SkillPublishForm::follow);
    // Brings the card to the present state without waiting for a signal. It has to come last,
    // because follow uses nearly every widget created above.
    follow();
}

// Adds a caption and an input on a plate to the layout given, and returns the input so that its
// text can be read and set later.
QLineEdit* SkillPublishForm::field(QLayout* into, const QString& label, const QString& placeholder)
{
    auto* group = new QWidget;
    QBoxLayout* layout = LibraryLook::column(group, 5);
    layout->addWidget(fieldLabel(label));
    auto* face = new ColorPlate(10, LibraryLook::white(0.06));
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(label);
    edit->setFont(LibraryLook::font(12.5));
    edit->setStyleSheet(fieldStyle);
    edit->installEventFilter(this);
    // textEdited reports typing but not setText, so texts written by follow are not sent back to
    // the state.
    connect(edit, &QLineEdit::textEdited, this, &SkillPublishForm::sendFields);
    LibraryLook::row(face, 0, QMargins(10, 8, 10, 8))->addWidget(edit);
    layout->addWidget(face);
    into->addWidget(group);
    return edit;
}

QWidget* SkillPublishForm::categoryGroup()
{
    auto* group = new QWidget;
    QBoxLayout* layout = LibraryLook::column(group, 5);
    layout->addWidget(fieldLabel(QStringLiteral("Category")));
    // The picker opens on the category the state already holds, so a draft keeps its choice.
    m_category = new CategoryPicker(YorbSkillCatalog::categories, m_state.publishFields().category);
    connect(m_category, &CategoryPicker::chosen, this, &SkillPublishForm::sendFields);
    layout->addWidget(m_category);
    return group;
}

QWidget* SkillPublishForm::instructionsGroup()
{
    auto* group = new QWidget;
    QBoxLayout* layout = LibraryLook::column(group, 5);
    layout->addWidget(fieldLabel(QStringLiteral("Instructions")));
    auto* face = new ColorPlate(10, LibraryLook::white(0.06));
    m_instructions = new QPlainTextEdit;
    m_instructions->setAccessibleName(QStringLiteral("Instructions"));
    m_instructions->setFont(LibraryLook::font(12.5));
    m_instructions->setStyleSheet(fieldStyle);
    m_instructions->setFrameShape(QFrame::NoFrame);
    m_instructions->viewport()->setAutoFillBackground(false);
    m_instructions->installEventFilter(this);
    // Mouse presses on the text land on the viewport, not on the editor itself, so the filter is
    // needed there too.
    m_instructions->viewport()->installEventFilter(this);
    // QPlainTextEdit has no signal for user edits alone. This one also fires on setPlainText,
    // which is why follow blocks it.
    connect(m_instructions, &QPlainTextEdit::textChanged, this, &SkillPublishForm::sendFields);
    LibraryLook::row(face, 0, QMargins(8, 8, 8, 8))->addWidget(m_instructions);
    // The height stays at 120 however long the text gets; 104 of it is left for the editor after
    // the margins, and longer text scrolls.
    face->setFixedHeight(120);
    layout->addWidget(face);
    return group;
}

QWidget* SkillPublishForm::submitRow()
{
    auto* row = new QWidget;
    QBoxLayout* layout = LibraryLook::row(row, 0);
    layout->addStretch(1);
    // Plate, spinner and label are kept as members because follow changes each of them as the
    // submission proceeds.
    m_submitFace = new ColorPlate(ColorPlate::capsule, LibraryLook::accent());
    m_submitSpinner = new PanelSpinner(12, Qt::white, m_clock);
    m_submitText = LibraryLook::text(QStringLiteral("Submit for review"), 12.5, QFont::DemiBold, Qt::white);
    m_submit = LibraryLook::shapeButton(m_submitFace, {m_submitSpinner, m_submitText}, 6, QMargins(18, 9, 18, 9),
                                        QStringLiteral("Submit for review"));
    connect(m_submit, &PlainButton::clicked, &m_state, [this] { m_state.submitPublish(); });
    layout->addWidget(m_submit);
    return row;
}

void SkillPublishForm::sendFields()
{
    // Sends all five values together, whichever field changed. They are matched to PublishFields
    // by position, so swapping two of the texts would still compile but mix up the fields.
    m_state.setPublishFields(
        {m_name->text(), m_summary->text(), m_whenToUse->text(), m_instructions->toPlainText(), m_category->current()});
}

void SkillPublishForm::follow()
{
    setVisible(m_state.showPublish());
    const SkillsLibraryState::PublishFields& fields = m_state.publishFields();
    showText(m_name, fields.name);
    showText(m_summary, fields.summary);
    showText(m_whenToUse, fields.whenToUse);
    // setPlainText resets the caret and the undo history, so it runs only when the state holds a
    // different text, as after a reset, and not after the user's own typing.
    if (m_instructions->toPlainText() != fields.instructions) {
        // Without the blocker, setPlainText would call sendFields halfway through this method,
        // while the picker still shows the old category, and that old value would overwrite the
        // new one in the state.
        const QSignalBlocker quiet(m_instructions);
        m_instructions->setPlainText(fields.instructions);
    }
    m_category->choose(fields.category);

    const bool thanks = m_state.publishSubmitted();
    m_title->setText(thanks ? QStringLiteral("Submitted for review") : QStringLiteral("Create a skill"));
    m_thanks->setVisible(thanks);
    m_form->setVisible(!thanks);
    m_error->setVisible(m_state.publishError().has_value());

    // The plate's strength follows canSubmit alone, but the button also needs publishing to be
    // false. If canSubmit stays true during a submission, the plate keeps its full accent while
    // the spinner shows and clicks are disabled.
    const bool publishing = m_state.publishing();
    const bool canSubmit = m_state.canSubmitPublish();
    m_submitSpinner->setVisible(publishing);
    m_submitText->setText(publishing ? QStringLiteral("Submitting…") : QStringLiteral("Submit for review"));
    m_submitFace->setFill(withAlpha(LibraryLook::accent(), canSubmit ? 1 : 0.4f));
    m_submit->setEnabled(canSubmit && !publishing);
}

void SkillPublishForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at 140 of 255, about 55 %, dims whatever lies behind the form while leaving it
    // visible.
    painter.fillRect(rect(), QColor(0, 0, 0, 140));
}

// The card is a direct child, so its geometry and the event's position are in the same
// coordinates. A press beside it dismisses the form.
void SkillPublishForm::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the card's own background stay on the card.
    if (!m_card->geometry().contains(event->position().toPoint()))
        m_state.dismissPublishForm();
    // Accepted in both cases, so the press does not travel on to the parent widget.
    event->accept();
}

bool SkillPublishForm::eventFilter(QObject* watched, QEvent* event)
{
    // The window may not have the keyboard yet when the user clicks into a field.
    if (event->type() == QEvent::MouseButtonPress && window()->windowHandle())
        window()->activateWindow();
    // The press is only observed, not consumed, so the field still receives it and places its
    // caret.
    return QWidget::eventFilter(watched, event);
}

} // namespace kolvi
