#pragma once

#include "RootWallpaper.h"
#include "app/ProgramSurface.h"
#include "app/SignedInProgram.h"
#include "support/FakeMprisPlayer.h"
#include "support/fixtures/XTestPointer.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi::test {

// Walks the real program through every window and page a user meets, from outside (the
// accessibility bus, X input, the tray menu and the loopback services it talks to), and saves a
// picture of each into a folder. A window that doesn't appear is named on the error console, and
// the walk goes on where it can.
class Gallery {
public:
    // On a light wallpaper the walk shows the panel's pages and the overlays, and leaves out what
    // only the speech recogniser makes (the improved text, the meeting), which the other desktops
    // show, with the panel over other programs' windows.
    Gallery(const QString& folder, bool lightWallpaper);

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
    void dictationIntoField();
    void resultCard();
    void typedReplyInCard();
    void railPages();
    void skills();
    void library();
    void meetingPill();
    void savedMeeting();
    void meetingWithoutMicrophone();
    void dashboardWithMusic();
    void settingsLowerHalf();
    // The panel opened over a document on a dark desktop picture, and over a desktop of one dark
    // colour that a program of the desktop draws.
    void panelOverOtherWindows();
    // Pictures the panel's home and Connect apps pages, each name ending in suffix, over what the
    // screens show now.
    void pagesOver(const QString& suffix);
    void errorStates();
    void emptyPages();
    void askBarListening();
    void trayMenu();
    void askBarThinking();
    void failedTurn();
    void libraryError();
    void agentUserStep();
    // Pictures the task's page in the moment it shows the finished task, once the answer logged
    // after from has come; body is where the page's elements were while the task waited.
    void finishedAgentTask(qsizetype from, const QRect& body);
    void connectApps();
    void signInWithoutKeyring();

    // The sign-in form's first field of the role.
    std::unique_ptr<UiElement> formField(const QString& role);
    // Types request into the typing card and sends it, the proxy answering with replies and the
    // speech service with spoken; where the diagnostic log stood before.
    qsizetype ask(const char* request, const QList<LoopbackHttpServer::Response>& replies, const QString& spoken);

    // The program being pictured.
    qint64 pid() { return m_shown->program().processId(); }
    // Waits until the panel has the size the program last fitted it to after the log's first from
    // characters (at once when it fitted it to none).
    bool waitForPanelFit(qsizetype from);
    // When the diagnostic log, past its first from characters, first recorded text.
    std::optional<QTime> loggedAt(const QString& text, qsizetype from) const;
    // Records that window did not appear (why) and returns false.
    bool missing(const QString& window, const QString& why);
    // Saves what the screens show of area as name.png; the picture, null when none was taken.
    QImage save(const QString& name, const QRect& area);
    // Saves the panel as name.png and checks its body.
    bool savePanel(const QString& name);
    // The part of the panel its page or form takes, in screen coordinates.
    QRect panelBody(const QRect& panel);
    // Records a hole in the panel's body in picture, taken of area: a block where the desktop shows
    // as it was before the program started, or black, as a page that fills nothing leaves it.
    void checkPanelBody(const QString& name, const QImage& picture, const QRect& area, const QRect& body);
    // A text of the panel as the accessibility bus shows it: its frame, and the part of it the
    // widgets holding it leave on the screen.
    struct PanelText {
        QString text;
        QRect frame;
        QRect shown;
        bool operator==(const PanelText&) const = default;
    };
    // The texts shown on the panel (labels, headings, links and named buttons), in screen coordinates.
    QList<PanelText> panelTexts(const QRect& panel);
    // Records each text of the panel in picture, taken of area, that reads at less than 4.5:1 against
    // what is drawn behind it, and each that an edge cuts through rather than fading it out.
    void checkPanelTexts(const QString& name, const QImage& picture, const QRect& area, const QList<PanelText>& texts);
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
    // Waits until the pointer's label, flown to its place after from, shows its last letter; false
    // (recorded as the missing window name) when it never does.
    // Waits until the window has left the screen; one that stays is reported missing under name.
    bool waitUntilGone(const ProgramWindow& window, const QString& name);
    bool waitForPointerLabel(const QString& name, qsizetype from);
    // Waits until the diagnostic log, after from, records the voice state.
    bool waitForVoiceState(const QString& state, qsizetype from);
    // Puts a browser opener first in the program's path that only writes down the links it is given.
    void standInForTheBrowser();
    // The links the program handed to the desktop's browser opener, in order.
    QStringList linksOpened() const;
    // The program's voice pill on the screen; an empty frame when it isn't there.
    QRect voicePillFrame();
    // Puts picture on the desktop and waits until it shows; what is shown, null when it never does.
    std::unique_ptr<RootWallpaper> showWallpaper(const QImage& picture);
    // Waits until the screens show colour at point; false (recorded as the missing window name)
    // when they never do.
    bool waitUntilShown(const QString& name, const QPoint& point, const QColor& colour);
    QImage grabDesktop() const;
    bool openPanel();
    void closePanel();
    QRect screen(int index) const;

    QDir m_folder;
    // Holds the stand-in browser opener and the links it was given.
    QTemporaryDir m_browser;
    // The light wallpaper the walk runs on, when it does.
    bool m_lightWallpaper;
    std::unique_ptr<RootWallpaper> m_wallpaper;
    // What the screens showed before the program started, in the coordinates of the whole desktop.
    QImage m_desktop;
    SignedInProgram m_user;
    SignedInProgram* m_shown = &m_user;
    // The music player the dashboard shows, on the bus once the walk gets to it.
    FakeMprisPlayer m_player;
    XTestPointer m_pointer;
    QStringList m_missing;
};

} // namespace kolvi::test
