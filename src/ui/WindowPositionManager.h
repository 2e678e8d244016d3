#pragma once

namespace kolvi {

// Opens the desktop's settings where the companion's permissions are granted, and shows the
// program's own file in the file manager. Each reports nothing; what can't be opened opens nothing.
class WindowPositionManager {
public:
    static void openAccessibilitySettings();
    static void openScreenRecordingSettings();
    static void revealAppInFinder();
};

} // namespace kolvi
