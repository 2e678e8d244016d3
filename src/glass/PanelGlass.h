#pragma once

namespace kolvi {

class GlassBackdrop;
class KolviWallpaperTint;
class YorbDebugLog;
class YorbPanelChrome;

// What the panel's glass is drawn from: where its caret points, the desktop picture's colours, how
// light what lies behind it is, and the log that says which way the glass was drawn. None is owned
// here.
struct PanelGlass {
    YorbPanelChrome& chrome;
    KolviWallpaperTint& wallpaperTint;
    GlassBackdrop& backdrop;
    YorbDebugLog& log;
};

} // namespace kolvi
