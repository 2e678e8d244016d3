#pragma once

namespace kolvi {

// Qt brings its accessibility bridge up as the event loop starts, when it hands the toolkit the
// application as the root of its tree: the bridge asks the session bus whether accessibility is on,
// with calls the GUI thread waits for, and connects to the accessibility bus. That came before the
// tray item the user waits for. The root held back until the tray is known, the bridge comes up
// right after it, as it would have. GUI thread.
namespace AccessibilityBridgeStart {
// Holds back the root Qt hands the toolkit from here on.
void holdBack();
// Hands the toolkit a root held back; later ones reach it directly again. Harmless when nothing is
// held back.
void letStart();
} // namespace AccessibilityBridgeStart

} // namespace kolvi
