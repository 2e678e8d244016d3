#pragma once

#include "core/YorbDebugLog.h"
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

// The panel's glass of one test: a caret, a tint and a log of its own.
struct TestPanelGlass {
    QTemporaryDir logFolder;
    YorbDebugLog log;
    YorbPanelChrome chrome;
    KolviWallpaperTint tint{std::make_unique<NoWallpaper>()};

    explicit TestPanelGlass(Clock& clock) : log(logFolder.path(), clock) { }
    PanelGlass glass() { return {chrome, tint, log}; }
};

} // namespace kolvi::test
