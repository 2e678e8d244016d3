#pragma once

namespace kolvi {

class KolviWallpaperTint;
class YorbDebugLog;
class YorbPanelChrome;

// What the panel's glass is drawn from: where its caret points, the desktop picture's colours, and
// the log that says which way the glass was drawn. None is owned here.
struct PanelGlass {
    YorbPanelChrome& chrome;
    KolviWallpaperTint& wallpaperTint;
    YorbDebugLog& log;
};

} // namespace kolvi
