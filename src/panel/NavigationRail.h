#pragma once

#include "panel/PanelContext.h"
#include "panel/PanelPageId.h"
#include "panel/PanelPages.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QVBoxLayout;

namespace kolvi {

class GlassBackdrop;
class KolviWallpaperTint;
class YorbRailDestinationButton;

// The panel's left column: the rows the page table gives, in two titled sections on a plate of tinted
// glass, the row of the page on show highlighted. Its rows follow the companion as the table says:
// the meetings row while a meeting is transcribed, the connections row once the calendar is connected.
class NavigationRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 224;

    // showPage opens a destination's page; the plate picks up the colours of wallpaperTint, as much
    // as the glass lets through of what backdrop finds behind it.
    NavigationRail(const PanelContext& context, KolviWallpaperTint& wallpaperTint, GlassBackdrop& backdrop,
                   std::function<void(PanelPageId)> showPage, QWidget* parent = nullptr);

    // Highlights the row of page; none for pages without a row.
    void setCurrentPage(PanelPageId page);
    QList<YorbRailDestinationButton*> rows() const { return m_rows; }
    // The row titled title, else null.
    YorbRailDestinationButton* row(const QString& title) const;

    // The desktop's colours on a plate of a size: as a sheen from the bottom-leading corner, and in
    // the rim, strongest at the bottom-leading and top-trailing corners. Null without colours.
    struct WallpaperLayers {
        QImage sheen;
        QImage rim;
    };
    static WallpaperLayers wallpaperLayers(const QSizeF& size, qreal devicePixelRatio,
                                           const QList<QColor>& wallpaperColors);

    // The plate in rect: its shade and tint, the sheen, the rim, and the colours in the rim.
    // Without wallpaper colours the plate has its own look alone. The sheen glows as much as the
    // glass's clarity lets the desktop's light through (PanelColors::glassClarity).
    static void paintPlate(QPainter& painter, const QRectF& rect, const WallpaperLayers& layers, qreal clarity = 1);
    static void paintPlate(QPainter& painter, const QRectF& rect, const QList<QColor>& wallpaperColors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void addSection(const QString& heading, PanelPages::RailSection section);
    void select(const PanelPages::Route& route);

    PanelContext m_context;
    QPointer<KolviWallpaperTint> m_wallpaperTint;
    QPointer<GlassBackdrop> m_backdrop;
    std::function<void(PanelPageId)> m_showPage;
    PanelPageId m_currentPage = PanelPageId::home;
    QWidget* m_plate;
    QVBoxLayout* m_rowsLayout;
    QList<YorbRailDestinationButton*> m_rows;
    QList<PanelPageId> m_rowPages;
    // Made again only when the plate's size or the desktop's colours change, not on every redraw.
    WallpaperLayers m_layers;
    QSizeF m_layersSize;
    QList<QColor> m_layersColors;
};

} // namespace kolvi
