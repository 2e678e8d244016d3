#pragma once

#include "core/YorbDebugLog.h"
#include "glass/GlassBackdrop.h"
#include "glass/KolviWallpaperTint.h"
#include "glass/PanelGlass.h"
#include "glass/WallpaperSource.h"
#include "glass/YorbPanelChrome.h"

#include <QTemporaryDir>

#include <memory>

namespace kolvi::test {

// A desktop without a picture: the tint samples nothing.
class NoWallpaper : public WallpaperSource {
public:
    Reader reader() const override
    {
        return [] { return Picture{}; };
    }
};

// The panel's glass of one test: a caret, a tint, a backdrop and a log of its own. The backdrop
// reads the windows below the glass on the test desktop where a compositor runs.
struct TestPanelGlass {
    QTemporaryDir logFolder;
    YorbDebugLog log;
    YorbPanelChrome chrome;
    KolviWallpaperTint tint;
    GlassBackdrop backdrop;

    explicit TestPanelGlass(Clock& clock, std::unique_ptr<WallpaperSource> desktop = std::make_unique<NoWallpaper>())
        : log(logFolder.path(), clock)
        , tint(std::move(desktop))
        , backdrop(tint, clock)
    {
    }
    PanelGlass glass() { return {chrome, tint, backdrop, log}; }
};

} // namespace kolvi::test
