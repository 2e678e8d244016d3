#pragma once

namespace kolvi {

// Ends the process with code, once the application object is gone, without the exit-time
// destructors of the libraries: Qt 6.4's media framework takes its sound server connections down at
// exit without holding the lock of the thread that serves them, which now and then aborts the
// process on its way out. What the caller keeps for later must be on disk before; the standard
// streams are flushed here.
[[noreturn]] void endProcess(int code);

} // namespace kolvi
