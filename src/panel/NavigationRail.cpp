/*
 * Builds the rail's rows from the page table and paints the plate of glass behind them. rebuild
 * throws the rows away and makes them again through addSection when the companion or the
 * integrations report a change, while setCurrentPage only moves the highlight. A click goes to
 * select, which runs the route's own action or asks showPage for its page. Painting has two
 * stages: wallpaperLayers renders the coloured sheen and rim as images, which paintEvent keeps
 * between redraws, and paintPlate puts them over the shade and tint.
 */
#include "panel/NavigationRail.h"

#include "companion/services/CompanionIntegrations.h"
#include "glass/GlassBackdrop.h"
#include "glass/KolviWallpaperTint.h"
#include "glass/PanelColors.h"
#include "glass/WallpaperGradientView.h"
#include "panel/PanelCompanionState.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/YorbRailDestinationButton.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// The plate fills the column exactly: 224 wide less the outer margins of 10 and 14 leaves 200.
// Change one and the others must follow.
constexpr int plateWidth = 200;
constexpr qreal plateRadius = 12;
constexpr qreal rimWidth = 1.25;
constexpr qreal sheenIntensity = 0.45;
constexpr qreal rimIntensity = 1;

QLabel* sectionHeader(const QString& text)
{
    QLabel* header = PageChrome::text(text, 9, QFont::DemiBold, 0.52);
    QFont font = header->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    header->setFont(font);
    header->setContentsMargins(8, 0, 0, 5);
    return header;
}

QPainterPath plateShape(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, plateRadius, plateRadius);
    return shape;
}

// The rim lies inside the plate's outline.
QPainterPath rimPath(const QRectF& rect)
{
    // A stroke spreads half its width to either side of its path, so moving the path in by 0.625
    // puts the stroke's outer edge on rect. The radius shrinks by as much, to 11.375, which keeps
    // the corners parallel to the plate's.
    const qreal inset = rimWidth / 2;
    QPainterPath rim;
    rim.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), plateRadius - inset, plateRadius - inset);
    return rim;
}

// A layer of rect's size, transparent, drawn in rect's coordinates.
QImage layer(const QRectF& rect, qreal devicePixelRatio)
{
    // The image is sized in device pixels but drawn in logical ones: a plate of 200 by 300 at
    // ratio 2 gives 400 by 600 pixels.
    QImage image((rect.size() * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

// The wallpaper gradient at intensity, kept only where mask is opaque.
QImage maskedGradient(const QRectF& rect, const QList<QColor>& colors, qreal intensity, const QImage& mask)
{
    QImage image = layer(rect, mask.devicePixelRatio());
    QPainter painter(&image);
    painter.translate(-rect.topLeft());
    WallpaperGradientView::paint(painter, rect, colors, intensity, QPainter::CompositionMode_SourceOver);
    // The mask's origin is the image's own corner, so the shift to rect's coordinates has to go
    // before the mask is drawn.
    painter.resetTransform();
    // Multiplies what is already painted by the mask's alpha; the mask's colours don't count.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), mask);
    return image;
}

QImage cornerGlowMask(const QRectF& rect, qreal devicePixelRatio)
{
    QImage mask = layer(rect, devicePixelRatio);
    QPainter painter(&mask);
    painter.translate(-rect.topLeft());
    painter.fillRect(rect, PanelColors::railCornerGlow(rect));
    return mask;
}

// Both corner glows stacked, then only the rim's stroke of them.
QImage rimGlowMask(const QRectF& rect, qreal devicePixelRatio)
{
    QImage mask = layer(rect, devicePixelRatio);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-rect.topLeft());
    for (const QRadialGradient& glow : PanelColors::railGlowMasks(rect))
        painter.fillRect(rect, glow);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // The stroke needs a layer of its own, as large as the mask. Stroking straight into the mask
    // would touch only the pixels under the stroke and leave the glow inside the rim; the layer's
    // transparent pixels wipe that out.
    QImage stroke = layer(rect, devicePixelRatio);
    QPainter strokePainter(&stroke);
    strokePainter.setRenderHint(QPainter::Antialiasing);
    strokePainter.translate(-rect.topLeft());
    strokePainter.strokePath(rimPath(rect), QPen(Qt::white, rimWidth));
    strokePainter.end();
    painter.drawImage(rect.topLeft(), stroke);
    return mask;
}

} // namespace

NavigationRail::NavigationRail(const PanelContext& context, KolviWallpaperTint& wallpaperTint, GlassBackdrop& backdrop,
                               std::function<void(PanelPageId)> showPage, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_wallpaperTint(&wallpaperTint)
    , m_backdrop(&backdrop)
    , m_showPage(std::move(showPage))
    , m_plate(new QWidget(this))
    , m_rowsLayout(new QVBoxLayout(m_plate))
{
    setObjectName(QStringLiteral("navigationRail"));
    setAccessibleName(QStringLiteral("Navigation"));
    setFixedWidth(columnWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 14, 10);
    outer->setSpacing(0);
    m_plate->setFixedWidth(plateWidth);
    m_rowsLayout->setContentsMargins(10, 14, 10, 14);
    m_rowsLayout->setSpacing(0);
    outer->addWidget(m_plate);
    connect(&m_context.companion, &PanelCompanionState::isTranscribingMeetingChanged, this, &NavigationRail::rebuild);
    connect(&m_context.companion, &PanelCompanionState::meetingTranscriptionAvailableChanged, this,
            &NavigationRail::rebuild);
    connect(&m_context.integrations, &CompanionIntegrations::changed, this, &NavigationRail::rebuild);
    connect(&wallpaperTint, &KolviWallpaperTint::sampledColorsChanged, this, qOverload<>(&QWidget::update));
    connect(&backdrop, &GlassBackdrop::lightnessChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

void NavigationRail::rebuild()
{
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        // Spacers have no widget, so for them only the item goes. deleteLater keeps a row alive
        // until the event loop runs again, in case the rebuild was set off from within that row's
        // own click.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_rows.clear();
    m_rowPages.clear();
    addSection(QStringLiteral("KOLVI"), PanelPages::RailSection::kolvi);
    m_rowsLayout->addSpacing(16);
    addSection(QStringLiteral("ACCOUNT"), PanelPages::RailSection::account);
    m_rowsLayout->addStretch(1);
}

void NavigationRail::addSection(const QString& heading, PanelPages::RailSection section)
{
    m_rowsLayout->addWidget(sectionHeader(heading));
    for (const PanelPages::Route& route : PanelPages::routes()) {
        const std::optional<PanelPages::RailRow> shown =
            route.section == section ? PanelPages::railRow(route, m_context) : std::nullopt;
        if (!shown)
            continue;
        // The handler holds a reference to route, so the table that routes() gives must outlive
        // the rows. Comparing with m_currentPage brings the highlight back after a rebuild.
        auto* row = new YorbRailDestinationButton(
            shown->title, shown->symbol, route.page == m_currentPage, [this, &route] { select(route); }, true,
            m_context.clock);
        row->setAccessibleName(shown->title);
        m_rowsLayout->addWidget(row);
        // Both lists grow together, so one index gives a row and its page; setCurrentPage relies
        // on that.
        m_rows.append(row);
        m_rowPages.append(route.page);
    }
}

// The highlight doesn't move here; it waits for setCurrentPage.
void NavigationRail::select(const PanelPages::Route& route)
{
    if (route.openFromRail)
        route.openFromRail(m_context);
    else
        m_showPage(route.page);
}

void NavigationRail::setCurrentPage(PanelPageId page)
{
    // The page is first mapped by the table; if no row has the result, every row ends up
    // unselected.
    m_currentPage = PanelPages::railPage(page);
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSelected(m_rowPages[i] == m_currentPage);
}

YorbRailDestinationButton* NavigationRail::row(const QString& title) const
{
    for (YorbRailDestinationButton* row : m_rows) {
        if (row->title() == title)
            return row;
    }
    return nullptr;
}

void NavigationRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF plate(m_plate->geometry());
    const QList<QColor> colors = m_wallpaperTint ? m_wallpaperTint->sampledColors() : QList<QColor>();
    // The default size is negative, so the first paint builds the layers. A change of lightness
    // alone reuses them.
    if (plate.size() != m_layersSize || colors != m_layersColors) {
        m_layers = wallpaperLayers(plate.size(), devicePixelRatioF(), colors);
        m_layersSize = plate.size();
        m_layersColors = colors;
    }
    // Looks behind the whole rail, in screen coordinates, not just behind the plate. A backdrop
    // that is gone counts as 0.
    const qreal lightestBehind =
        m_backdrop ? m_backdrop->lightness().lightestIn(QRect(mapToGlobal(QPoint(0, 0)), size())) : 0;
    paintPlate(painter, plate, m_layers, PanelColors::glassClarity(lightestBehind));
}

NavigationRail::WallpaperLayers NavigationRail::wallpaperLayers(const QSizeF& size, qreal devicePixelRatio,
                                                                const QList<QColor>& wallpaperColors)
{
    // Null images tell paintPlate to leave out the sheen and the colours in the rim.
    if (wallpaperColors.isEmpty() || size.isEmpty())
        return {};
    const QRectF rect(QPointF(0, 0), size);
    // The sheen is rendered at full strength and dimmed only when painted, so the clarity can
    // change without new images.
    return {maskedGradient(rect, wallpaperColors, 1, cornerGlowMask(rect, devicePixelRatio)),
            maskedGradient(rect, wallpaperColors, rimIntensity, rimGlowMask(rect, devicePixelRatio))};
}

void NavigationRail::paintPlate(QPainter& painter, const QRectF& rect, const QList<QColor>& wallpaperColors)
{
    // Makes new layers on every call, where paintEvent reuses its own, and leaves the clarity at
    // 1. The painter must already be active, as its device is asked for the pixel ratio.
    paintPlate(painter, rect, wallpaperLayers(rect.size(), painter.device()->devicePixelRatioF(), wallpaperColors));
}

void NavigationRail::paintPlate(QPainter& painter, const QRectF& rect, const WallpaperLayers& layers, qreal clarity)
{
    // The clip set below replaces one the caller may have set and is later switched off; restore
    // brings the caller's back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = plateShape(rect);
    painter.setClipPath(shape);
    painter.fillPath(shape, PanelColors::railShadeGradient(rect));
    painter.fillPath(shape, PanelColors::railTintGradient(rect));
    if (!layers.sheen.isNull()) {
        // The sheen only ever lightens the plate below it.
        painter.setCompositionMode(QPainter::CompositionMode_Screen);
        // At a clarity of 0.5 the sheen's opacity is 0.45 times 0.5, or 0.225.
        painter.setOpacity(sheenIntensity * clarity);
        painter.drawImage(rect.topLeft(), layers.sheen);
        painter.setOpacity(1);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setClipping(false);
    painter.strokePath(rimPath(rect), QPen(PanelColors::railRimStroke(), rimWidth));
    if (!layers.rim.isNull())
        painter.drawImage(rect.topLeft(), layers.rim);
    painter.restore();
}

} // namespace kolvi
