#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;

namespace kolvi {

class PlainButton;
class ColorPlate;

// The colours and small pieces the Skills Library window is drawn with: white text at a few
// opacities on a near-black window, faint white plates and capsules.
class LibraryLook {
public:
    static QColor panelBackground() { return QColor(18, 18, 20); }
    static QColor white(qreal opacity);
    static QColor secondaryText() { return white(0.7); }
    static QColor tertiaryText() { return white(0.5); }
    // The blue of primary buttons.
    static QColor accent();
    static QColor trending() { return QColor::fromRgbF(1, 0.55f, 0.22f); }

    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);
    // Text as it stands (never markup) in a colour; wrapped over as many lines as it needs.
    static QLabel* text(const QString& text, qreal pixelSize, QFont::Weight weight, const QColor& color,
                        bool wraps = false);
    // The colour view draws its text in.
    static void setInk(QWidget* view, const QColor& color);
    // A symbol from the symbol table (an unknown name draws the table's fallback).
    static QWidget* symbol(const QString& name, qreal pixelSize, const QColor& color);
    // A row or column without margins, holding content.
    static QBoxLayout* row(QWidget* owner, int spacing, QMargins margins = {});
    static QBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {});

    // A plain button whose face is a shape holding content side by side.
    static PlainButton* shapeButton(ColorPlate* face, const QList<QWidget*>& content, int spacing, QMargins padding,
                                    const QString& accessibleName);
    // A capsule holding text: the look of tags and badges.
    static QWidget* tag(const QString& text, qreal pixelSize, QFont::Weight weight, const QColor& textColor,
                        const QColor& fill, QMargins padding);
    // A hairline in white at 8 %, across (horizontal) or down (vertical) its parent.
    static QWidget* divider(Qt::Orientation orientation);
    // The symbol's tile: the symbol centred on a faint rounded square.
    static QWidget* iconTile(const QString& icon, qreal symbolSize, int side, qreal radius);
};

} // namespace kolvi
