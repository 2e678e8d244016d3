#pragma once

#include <QString>

namespace kolvi {

// What the statements handed to a database client do, read as a small language common to them: SQL
// statements split at ";", a key-value store's command, a document store's shell calls. Quoted text
// and comments say nothing.
class ShellDatabaseStatements {
public:
    struct Effects {
        // A table, a database or every key dropped, a table emptied, or every row of one deleted: DROP,
        // TRUNCATE, DELETE without WHERE, ALTER … DROP, FLUSHALL, FLUSHDB, dropDatabase(), drop(),
        // deleteMany({}), remove({}).
        bool destroysData = false;
        // A program run by the client or its server: COPY … PROGRAM, psql's \copy … program.
        bool runsCommands = false;
    };

    static Effects read(const QString& statements);
};

} // namespace kolvi
