#pragma once

#include "app/ProgramSurface.h"
#include "app/SignedInProgram.h"
#include "support/FakeMprisPlayer.h"
#include "support/fixtures/XTestPointer.h"

#include <QDir>
#include <QImage>
#include <QStringList>

#include <functional>

namespace kolvi::test {

// Walks the real program through every window and page a user meets, from outside (the
// accessibility bus, X input, the tray menu and the loopback services it talks to), and saves a
// picture of each into a folder. A window that doesn't appear is named on the error console, and
// the walk goes on where it can.
class Gallery {
public:
    explicit Gallery(const QString& folder);

    // Whether every picture was taken.
    bool run();

private:
    bool signInAndSetUp();
    void signUpForm();
    void typingCardAndKeyHint();
    void voicePillAndReplies();
    void pointerTour();
    void regionLasso();
    void rememberFacts();
    void liveAgentTask();
    void riskyCommand();
    void improvedTextCard();
    void resultCard();
    void typedReplyInCard();
    void railPages();
    void skills();
    void library();
    void meetingPill();
    void savedMeeting();
    void dashboardWithMusic();
    void settingsLowerHalf();
    void errorStates();

    // Types request into the typing card and sends it, the proxy answering with replies and the
    // speech service with spoken; where the diagnostic log stood before.
    qsizetype ask(const char* request, const QList<LoopbackHttpServer::Response>& replies, const QString& spoken);

    qint64 pid() { return m_user.program().processId(); }
    // Records that window did not appear (why) and returns false.
    bool missing(const QString& window, const QString& why);
    // Saves what the screens show of area as name.png.
    void save(const QString& name, const QRect& area);
    // Waits until the program shows text (an element's name or text) and saves the panel.
    bool savePage(const QString& name, const QString& text);
    // Presses the element named text; false (recorded as a missing window) when it isn't there.
    bool press(const QString& window, const QString& text);
    // Flips the switch named title; false (recorded as a missing window) when it isn't there.
    bool flipSwitch(const QString& window, const QString& title);
    // Waits until the program shows text and saves the window of the program that holds it.
    bool saveWindowShowing(const QString& name, const QString& text);
    // Waits until the panel's page shows text, turning the wheel over it as a user looks further down.
    bool scrollPanelTo(const QString& text);
    // Waits for a new window of the program matching the size and saves it.
    bool saveNewWindow(const QString& name, const QList<ProgramWindow>& known,
                       const std::function<bool(const QRect&)>& matches);
    // Waits until the diagnostic log, after from, records the voice state.
    bool waitForVoiceState(const QString& state, qsizetype from);
    bool openPanel();
    void closePanel();
    QRect screen(int index) const;

    QDir m_folder;
    SignedInProgram m_user;
    // The music player the dashboard shows, on the bus once the walk gets to it.
    FakeMprisPlayer m_player;
    XTestPointer m_pointer;
    QStringList m_missing;
};

} // namespace kolvi::test
