#pragma once

#include <QString>

namespace kolvi {

// Opening the program at login: an XDG autostart entry "kolvi.desktop" in the autostart folder.
class LoginItem {
public:
    enum class Status { enabled, notRegistered, disabledByUser };

    // The entry of program in folder.
    LoginItem(QString folder, QString program);
    // The running program in $XDG_CONFIG_HOME/autostart.
    static LoginItem mainApp();

    Status status() const;
    // Writes the entry; the error's description when it couldn't.
    bool registerItem(QString* error) const;
    QString filePath() const;

    // Exec value for program, quoted as desktop entries require.
    static QString execValue(const QString& program);

private:
    QString m_folder;
    QString m_program;
};

} // namespace kolvi
