#pragma once

#include <QString>

#include <optional>

namespace kolvi {

// Whether read_file or write_file must wait for the user's Allow, by the rules the risk test of
// shell commands applies to the same files and with its texts: reading a secret asks, and so does
// writing into a secret place or into a file some program runs later. Reads the file system (to
// follow links), so it runs off the GUI thread.
class ProtectedFileCheck {
public:
    // path as the model gave it.
    static std::optional<QString> reasonToRead(const QString& path);
    static std::optional<QString> reasonToWrite(const QString& path);
};

} // namespace kolvi
