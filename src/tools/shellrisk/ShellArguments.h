#pragma once

#include "tools/shellrisk/SimpleShellCommand.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// A program's words read the way getopt reads them: short clusters, long options with "=" or the
// next word as their value, unambiguous abbreviations of long options, "--", and options after
// operands. Options are named by their spelling with dashes ("-R", "--recursive"); a spelling in a
// query that ends in "*" stands for every option it begins.
class ShellArguments {
public:
    using Word = SimpleShellCommand::Word;
    using Words = QList<Word>;

    struct Option {
        QString spelling;
        std::optional<Word> value;
    };

    struct Grammar {
        QStringList valued{}; // the spellings of the options that take a value
        QStringList wholeWords{}; // options of one dash and several letters ("-TT", "-cmd")
        bool optionsAfterOperands = true; // false: the first operand ends the options
        bool dashlessFirst = false; // its first word is a cluster of short options, dash or not (tar xzf)
    };

    ShellArguments(const Words& words, const Grammar& grammar);

    const QList<Option>& options() const { return m_options; }
    const Words& operands() const { return m_operands; }
    bool has(const QStringList& spellings) const;
    // The value of the last of these options given.
    std::optional<Word> value(const QStringList& spellings) const;
    Words values(const QStringList& spellings) const;

    static bool matches(const QString& spelling, const QStringList& spellings);

private:
    QList<Option> m_options;
    Words m_operands;
};

} // namespace kolvi
