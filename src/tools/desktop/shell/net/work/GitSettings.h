#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// What git makes of a settings file, read by git itself so that no spelling git accepts is missed:
// the settings in it that make git run a program (WorkPlaces), and the file without them. Runs git,
// blocking: off the GUI thread.
class GitSettings {
public:
    // The settings that run a program, each as "key=value"; nothing when git can't read the bytes
    // (then git runs nothing of them either) or isn't there.
    static std::optional<QStringList> programs(const QByteArray& bytes);
    // The bytes without those settings; nothing when they can't be taken out.
    static std::optional<QByteArray> withoutPrograms(const QByteArray& bytes);
};

} // namespace kolvi
