#pragma once

#include "glass/WallpaperGradientView.h"

namespace kolvi {

// The tint's gradient laid plainly over what lies below.
class KolviWallpaperRim : public WallpaperGradientView {
    Q_OBJECT
public:
    KolviWallpaperRim(KolviWallpaperTint& wallpaperTint, qreal intensity, QWidget* parent = nullptr)
        : WallpaperGradientView(wallpaperTint, intensity, QPainter::CompositionMode_SourceOver, parent)
    {
    }
};

} // namespace kolvi
