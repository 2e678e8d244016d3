/*
 * Assembles the shared buttons, labels and rows of the panel's pages out of plain Qt layouts. Most
 * buttons are made in two steps: a face holding its symbols gets its ink, then faceButton wraps it
 * in a button. Ink travels through palettes, so a container's colour reaches the pieces in it that
 * have set none of their own. The functions keep no state, and the widgets they return have no
 * parent until the caller places them.
 */
#include "panel/kit/PageChrome.h"

#include "glass/PanelColors.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelDivider.h"
#include "panel/kit/PanelHoverEffect.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// The alignment keeps the pieces together in the middle when owner is larger than they need.
QHBoxLayout* row(QWidget* owner, qreal spacing, QMargins margins = {})
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(qRound(spacing));
    layout->setAlignment(Qt::AlignCenter);
    return layout;
}

} // namespace

PlainButton* PageChrome::faceButton(QWidget* face, const QString& accessibleName)
{
    auto* button = new PlainButton;
    button->setAccessibleName(accessibleName);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(face);
    // Called after the face is added, so that the face is already among the button's children.
    button->adoptLabelWidgets();
    // Fixed both ways, so a roomy layout can't stretch the button beyond its face.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void PageChrome::setInk(QWidget* view, qreal opacity, bool darkScheme)
{
    setForeground(view, PanelColors::adaptiveTextColor(opacity, darkScheme));
}

void PageChrome::setFieldInk(QWidget* field, bool darkScheme)
{
    // Starts from the field's present palette, so its other colours stay as they are.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, PanelColors::adaptiveTextColor(1, darkScheme));
    palette.setColor(QPalette::PlaceholderText, PanelColors::adaptiveTextColor(0.52, darkScheme));
    field->setPalette(palette);
}

void PageChrome::setForeground(QWidget* view, const QColor& color)
{
    // Children inherit these two roles unless they set them themselves: a label made by text()
    // keeps its own ink when its container is coloured later.
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    // What a button holds draws in the button's text colour.
    palette.setColor(QPalette::ButtonText, color);
    view->setPalette(palette);
}

QLabel* PageChrome::text(const QString& text, qreal pixelSize, QFont::Weight weight, qreal opacity, bool darkScheme)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(pixelSize, weight));
    // Inside a button too: a label would take the button's text colour otherwise.
    label->setForegroundRole(QPalette::WindowText);
    setInk(label, opacity, darkScheme);
    return label;
}

QWidget* PageChrome::backToHomeIcons()
{
    auto* icons = new QWidget;
    icons->setAttribute(Qt::WA_TranslucentBackground);
    QHBoxLayout* layout = row(icons, 5);
    layout->addWidget(new InkSymbol(QStringLiteral("chevron.left"), 11));
    layout->addWidget(new InkSymbol(QStringLiteral("house.fill"), 11));
    return icons;
}

PlainButton* PageChrome::backToHomeButton(Clock& clock, bool hoverEffect, bool darkScheme)
{
    auto* face = new PanelCard(PanelCard::capsule, 0.05, 0);
    row(face, 5, QMargins(10, 6, 10, 6))->addWidget(backToHomeIcons());
    setInk(face, 0.52, darkScheme);
    PlainButton* button = faceButton(face, QStringLiteral("Back to Home"));
    if (hoverEffect)
        PanelHoverEffect::attach(button, std::nullopt, 1.06, clock);
    return button;
}

PlainButton* PageChrome::roundIconButton(const QString& symbol, qreal size, const QString& accessibleName,
                                         bool darkScheme)
{
    auto* face = new PanelCard(PanelCard::capsule, 0.06, 0);
    // A square face makes the capsule a circle.
    face->setFixedSize(qRound(size), qRound(size));
    row(face, 0)->addWidget(new InkSymbol(symbol, 10));
    setInk(face, 0.52, darkScheme);
    return faceButton(face, accessibleName);
}

PlainButton* PageChrome::trashButton(const QString& accessibleName, bool darkScheme)
{
    auto* face = new PanelCard(PanelCard::capsule, 0.07, 0);
    face->setFixedSize(24, 24);
    row(face, 0)->addWidget(new InkSymbol(QStringLiteral("trash"), 11));
    setInk(face, 0.52, darkScheme);
    return faceButton(face, accessibleName);
}

QWidget* PageChrome::clearAllButton(std::function<void()> action, QWidget* label, const QString& accessibleName)
{
    auto* footer = new QWidget;
    footer->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new PlainButton;
    button->setAccessibleName(accessibleName);
    auto* face = new QHBoxLayout(button);
    face->setContentsMargins(0, 0, 0, 0);
    face->addWidget(label);
    button->adoptLabelWidgets();
    // The action lives as long as the button's connection, so what it captures must stay valid
    // that long. It is called without a check and must not be empty.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    layout->addStretch(1);
    layout->addWidget(button);
    layout->addStretch(1);
    return footer;
}

QWidget* PageChrome::listWithClearAllFooter(QWidget* list, const QString& text, std::function<void()> clearAll)
{
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the list has a stretch factor, so it takes the spare height while the divider and
    // footer keep theirs.
    layout->addWidget(list, 1);

    auto* divider = new PanelDivider(Qt::Horizontal, 0.06);
    divider->setObjectName(QStringLiteral("divider"));
    layout->addWidget(divider);

    // The symbol has no ink of its own and gets it from tintedActionLabel; the text brings the
    // same 0.52. No scheme is passed, so both use the dark one.
    QWidget* label = tintedActionLabel(
        5, 0.52, {new InkSymbol(QStringLiteral("trash"), 10.5), PageChrome::text(text, 11.5, QFont::Medium, 0.52)});
    QWidget* footer = clearAllButton(std::move(clearAll), label, text);
    footer->setObjectName(QStringLiteral("clearAllFooter"));
    // These margins lie around the footer's layout, outside the button: they add 22 px of height
    // that doesn't react to clicks.
    footer->setContentsMargins(0, 11, 0, 11);
    layout->addWidget(footer);
    return content;
}

QWidget* PageChrome::tintedActionLabel(qreal spacing, qreal opacity, const QList<QWidget*>& content, bool darkScheme)
{
    auto* label = new QWidget;
    label->setAttribute(Qt::WA_TranslucentBackground);
    QHBoxLayout* layout = row(label, spacing);
    for (QWidget* piece : content)
        layout->addWidget(piece);
    setInk(label, opacity, darkScheme);
    return label;
}

QWidget* PageChrome::leadingRow(qreal spacing, const QList<QWidget*>& content)
{
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    // Not built with the row helper, which would centre the pieces; the closing stretch takes the
    // spare width instead.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(qRound(spacing));
    for (QWidget* piece : content)
        layout->addWidget(piece);
    layout->addStretch(1);
    return row;
}

QWidget* PageChrome::symbolTitleLabel(const QString& symbol, const QString& title)
{
    auto* label = new QWidget;
    label->setAttribute(Qt::WA_TranslucentBackground);
    QHBoxLayout* layout = row(label, 6);
    // Replaces the centring set by the row helper, so the title starts at the left edge.
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(new InkSymbol(symbol, 11));
    // Not made with text(), which would give the label its own ink and so block the colour the
    // caller sets on the whole.
    auto* text = new QLabel(title);
    text->setTextFormat(Qt::PlainText);
    text->setForegroundRole(QPalette::WindowText);
    text->setFont(pixelFont(12.5, QFont::DemiBold));
    layout->addWidget(text);
    return label;
}

void PageChrome::discard(QWidget* view)
{
    if (!view)
        return;
    // Hiding a tracked row also lets HoverTracker drop it as the hovered one. Once detached, the
    // view is no longer deleted with its old parent, so deleteLater is what frees it.
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

} // namespace kolvi
