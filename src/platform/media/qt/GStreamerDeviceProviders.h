#pragma once

namespace kolvi {

// Qt's GStreamer backend watches every device GStreamer's providers list, though it keeps only the
// cameras, and releases a removed device it never kept one time too many: each sound device that
// goes away (a headset pulled out, the sound server's devices reloaded) is freed while GStreamer
// still holds it, which shows as a GObject critical and can end the program. The program lists and
// opens its sound devices through the toolkit's own Pulse code and uses no camera, so nothing needs
// GStreamer's providers.
class GStreamerDeviceProviders {
public:
    // Takes every provider out of the device watch, the first time; call it before anything that may
    // start the backend, which starts the watch with itself. Any thread. Does nothing when GStreamer
    // isn't installed.
    static void switchOff();
};

} // namespace kolvi
