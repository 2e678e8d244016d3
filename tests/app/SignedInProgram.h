#pragma once

#include "RunningProgram.h"

#include "core/YorbAuthLocalStorage.h"
#include "support/FakeAuthServer.h"
#include "support/FakeModelProxy.h"
#include "support/fixtures/XTestKeyboard.h"

#include <QTemporaryDir>
#include <QTime>

#include <memory>
#include <optional>

namespace kolvi::test {

// The real program of a user who signed in on an earlier run and (unless told otherwise) went
// through the setup: its session waits in the keyring (issued by the loopback auth service), its
// settings say the setup is done, and its ProxyBaseURL names the fake proxy. Driven from outside only: the typing
// card's chord and keys through XTest, its console and its diagnostic log. The session leaves the keyring when the
// object goes.
class SignedInProgram {
public:
    SignedInProgram();
    ~SignedInProgram();

    // Starts the program and waits until its companion runs; why not when it fails. With
    // setupDone false the settings are left as they are: none on a first start, those of the last
    // run on a later one. A program still running from an earlier start ends first.
    std::optional<QString> start(const QString& binary, bool setupDone = true);
    // Starts the program of a user who signed out (or never signed in) and has not been through
    // the setup, and waits until its panel shows the sign-in form. The account exists: signing in
    // with email and password works. The environment's changes come last: a desktop the program
    // finds otherwise.
    std::optional<QString> startSignedOut(const QString& binary, const QProcessEnvironment& changes = {});

    static inline const QString email = QStringLiteral("me@example.com");
    static inline const QString password = QStringLiteral("secret-pass");

    FakeModelProxy& proxy() { return m_proxy; }
    // The user's home folder, where the program's commands run.
    QString homeFolder() const { return m_home.path() + QStringLiteral("/home"); }
    // One of the records the program keeps for the user (its data folder's file name).
    QString recordFile(const QString& name) const
    {
        return m_home.path() + QStringLiteral("/XDG_DATA_HOME/Yorb/") + name;
    }
    // The program's configuration file of that name.
    QString configFile(const QString& name) const
    {
        return m_home.path() + QStringLiteral("/XDG_CONFIG_HOME/Yorb/") + name;
    }
    RunningProgram& program() { return *m_program; }
    bool hasStarted() const { return m_program != nullptr; }
    XTestKeyboard& keyboard() { return m_keyboard; }
    QString output() { return m_program ? m_program->output() : QString(); }

    // Presses the typing card's chord (Super+Ctrl+T) as a person would.
    void pressTypingChord();
    // Opens the typing card with its chord and types the request; Return sends it.
    void typeRequest(const char* text);
    void pressReturn();

    // The names of the usage events the program reported, in order.
    QStringList analyticsEvents() const;

    QString diagnosticLog() const;
    // The voice state the diagnostic log last recorded after its first `from` characters; empty
    // when it recorded none there.
    QString voiceState(qsizetype from = 0) const;
    // Waits until the log, after its first `from` characters, ends on a change to idle.
    bool waitForIdle(qsizetype from, int timeoutMs = 30'000) const;
    // Waits up to timeoutMs until the diagnostic log, past its first from characters, shows text.
    bool waitForLog(const QString& text, qsizetype from, int timeoutMs = 30'000) const;

private:
    std::optional<QString> signIn();
    // Whether the program's active window (once the chord moved the keyboard: the typing card) has
    // a field with the keyboard, as the accessibility bus shows it; true for a program not on the bus.
    bool typingCardHasKeyboard() const;
    // When the program last acted on the typing chord, as its log says.
    std::optional<QTime> lastChordFiredAt() const;
    // Starts the program and waits for its diagnostic log and its panel.
    std::optional<QString> launch(const QString& binary, const QString& awaited,
                                  const QProcessEnvironment& changes = {});

    QTemporaryDir m_home;
    FakeAuthServer m_auth;
    FakeModelProxy m_proxy;
    LoopbackHttpServer m_analytics;
    YorbAuthLocalStorage m_storage{YorbAuthLocalStorage::sharedService};
    XTestKeyboard m_keyboard;
    std::unique_ptr<RunningProgram> m_program;
    QString m_logPath;
};

} // namespace kolvi::test
