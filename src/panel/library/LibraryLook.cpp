/*
 * Makes the fonts, colours, layouts and small composed widgets that the Skills Library's views are
 * put together from. The composed pieces build on the basic ones: a tag is a plate with a row and
 * a text in it, a button is a plate inside a PlainButton. The class keeps no state, and pieces
 * come back without a parent, so the caller has to place them in a layout or own them.
 */
#include "panel/library/LibraryLook.h"

#include "glass/PanelColors.h"
#include "panel/kit/ColorPlate.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"
#include "ui/SymbolView.h"
#include "ui/YorbPalette.h"

#include <QBoxLayout>
#include <QLabel>

namespace kolvi {

QColor LibraryLook::white(qreal opacity)
{
    return PanelColors::white(opacity);
}

QColor LibraryLook::accent()
{
    return YorbPalette::royalBlue();
}

QFont LibraryLook::font(qreal pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont font = pixelFont(pixelSize, weight);
    // At zero the font keeps the spacing it came with; a positive value adds that many pixels
    // after each letter.
    if (letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QLabel* LibraryLook::text(const QString& text, qreal pixelSize, QFont::Weight weight, const QColor& color, bool wraps)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(pixelSize, weight));
    label->setWordWrap(wraps);
    setInk(label, color);
    return label;
}

void LibraryLook::setInk(QWidget* view, const QColor& color)
{
    // Inside a button a label would take the button's text role unless told otherwise.
    view->setForegroundRole(QPalette::WindowText);
    // The palette is changed as a copy and set back, so the view's other roles keep their colours.
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    view->setPalette(palette);
}

QWidget* LibraryLook::symbol(const QString& name, qreal pixelSize, const QColor& color)
{
    auto* view = new SymbolView(name, pixelSize, color);
    view->setFixedSize(view->sizeHint());
    return view;
}

QBoxLayout* LibraryLook::row(QWidget* owner, int spacing, QMargins margins)
{
    // Building the layout on owner installs it there, so owner must not have a layout yet.
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QBoxLayout* LibraryLook::column(QWidget* owner, int spacing, QMargins margins)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

PlainButton* LibraryLook::shapeButton(ColorPlate* face, const QList<QWidget*>& content, int spacing, QMargins padding,
                                      const QString& accessibleName)
{
    // The row is installed on face itself, so face must arrive without a layout; the content
    // becomes its children.
    QBoxLayout* inner = row(face, spacing, padding);
    inner->setAlignment(Qt::AlignCenter);
    for (QWidget* piece : content)
        inner->addWidget(piece, 0, Qt::AlignVCenter);
    auto* button = new PlainButton;
    button->setAccessibleName(accessibleName);
    row(button, 0)->addWidget(face);
    // Comes after face and content are placed, when the labels are already descendants of the
    // button.
    button->adoptLabelWidgets();
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QWidget* LibraryLook::tag(const QString& text, qreal pixelSize, QFont::Weight weight, const QColor& textColor,
                          const QColor& fill, QMargins padding)
{
    auto* face = new ColorPlate(ColorPlate::capsule, fill);
    // The parameter text hides the function of that name, hence the qualified call.
    row(face, 0, padding)->addWidget(LibraryLook::text(text, pixelSize, weight, textColor));
    face->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return face;
}

QWidget* LibraryLook::divider(Qt::Orientation orientation)
{
    // Only the thickness is fixed below; the length comes from the layout the line is put in.
    auto* line = new ColorPlate(0, white(0.08));
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

QWidget* LibraryLook::iconTile(const QString& icon, qreal symbolSize, int side, qreal radius)
{
    auto* tile = new ColorPlate(radius, white(0.08));
    tile->setFixedSize(side, side);
    row(tile, 0)->addWidget(symbol(icon, symbolSize, white(0.85)), 0, Qt::AlignCenter);
    return tile;
}

} // namespace kolvi
