#include <QByteArray>
#include <QtGlobal>

// These tests show panels and toasts; on the shared test display they would take focus from the
// tests that drive real input there, so they always run on the offscreen platform (set before the
// test main creates the application).
namespace {
const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
} // namespace
