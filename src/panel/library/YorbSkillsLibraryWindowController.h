#pragma once

#include "platform/Clock.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace kolvi {

class AuthManager;
class OwnWindow;
class SkillsLibraryState;
class YorbSkillStore;
class YorbSkillsLibraryView;

// The Skills Library window: made on the first show and kept for the run, frameless, above other
// windows, left out of screen captures. Each show centres it on the screen under the pointer and
// loads the library again; closing only hides it, so the next show finds its state as it was.
class YorbSkillsLibraryWindowController {
public:
    // The program's window: the configured proxy endpoint and the user's skills.
    static YorbSkillsLibraryWindowController& shared();

    YorbSkillsLibraryWindowController(QString workerBaseURL, YorbSkillStore& store, Clock& clock);
    ~YorbSkillsLibraryWindowController();
    YorbSkillsLibraryWindowController(const YorbSkillsLibraryWindowController&) = delete;
    YorbSkillsLibraryWindowController& operator=(const YorbSkillsLibraryWindowController&) = delete;

    // The account is kept by the window made on the first call; later calls show that window.
    void show(AuthManager& authManager);
    void close();

    // Null before the first show.
    OwnWindow* window() const { return m_window; }
    YorbSkillsLibraryView* view() const { return m_view; }

private:
    void makeWindow(AuthManager& authManager);

    QString m_workerBaseURL;
    YorbSkillStore& m_store;
    Clock& m_clock;
    QPointer<OwnWindow> m_window;
    YorbSkillsLibraryView* m_view = nullptr;
    SkillsLibraryState* m_state = nullptr;
};

} // namespace kolvi
