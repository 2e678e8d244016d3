#pragma once

namespace kolvi {

// Starts the program afresh and ends this run; used once screen recording was newly granted, which
// the desktop applies only to processes started afterwards.
class ApplicationRelauncher {
public:
    virtual ~ApplicationRelauncher() = default;
    virtual void relaunchApplication() = 0;
};

// Quits the application and starts the same executable with the same arguments once this process
// has gone, so the single-instance guard lets the new one run.
class ProcessRelauncher : public ApplicationRelauncher {
public:
    void relaunchApplication() override;
};

} // namespace kolvi
