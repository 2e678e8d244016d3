#pragma once

namespace kolvi {

// Opens the desktop's settings where the companion's permissions are granted, and shows the
// program's own file in the file manager. Each settings call says whether a settings program of
// this desktop was started; what can't be opened opens nothing.
class WindowPositionManager {
public:
    static bool openMicrophoneSettings();
    static bool openAccessibilitySettings();
    static bool openScreenRecordingSettings();
    static void revealAppInFinder();
};

} // namespace kolvi
