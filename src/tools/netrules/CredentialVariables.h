#pragma once

#include <QString>

namespace kolvi {

// Which variables of an environment a command under the net is not given, as the net's tables
// (NetTables) name them: those that hand it an agent holding keys, and those that hold a credential,
// known by parts and words of their names, by whole names, or by a value that carries a password in
// an address (postgres://user:password@host, http://user:password@proxy).
class CredentialVariables {
public:
    static bool isWithheld(const QString& name, const QString& value);
};

} // namespace kolvi
