#pragma once

#include "glass/WallpaperGradientView.h"

namespace kolvi {

// The tint's gradient blended in screen mode, so it only ever lightens what lies below.
class KolviWallpaperSheen : public WallpaperGradientView {
    Q_OBJECT
public:
    KolviWallpaperSheen(KolviWallpaperTint& wallpaperTint, qreal intensity, QWidget* parent = nullptr)
        : WallpaperGradientView(wallpaperTint, intensity, QPainter::CompositionMode_Screen, parent)
    {
    }
};

} // namespace kolvi
