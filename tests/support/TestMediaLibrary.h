#pragma once

#include "platform/media/MediaLibrary.h"

namespace kolvi::test {

// The media library built with the program, opened by this test binary for itself; kept for the run,
// as work started on it may finish after the test that started it.
inline MediaLibrary& mediaLibrary()
{
    static MediaLibrary library(QStringLiteral(KOLVI_MEDIA_LIBRARY));
    return library;
}

} // namespace kolvi::test
