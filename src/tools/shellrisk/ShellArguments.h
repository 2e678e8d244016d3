#pragma once

#include "tools/shellrisk/SimpleShellCommand.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace kolvi {

// A program's words read the way getopt reads them: short clusters, long options with "=" or the
// next word as their value, unambiguous abbreviations of long options, "--", and options after
// operands. Options are named by their spelling with dashes ("-R", "--recursive"); a spelling in a
// query that ends in "*" stands for every option it begins. Every table of the risk test (the
// programs, the wrappers, the interpreters, the builtins) describes its options with one Grammar,
// and every reader of options reads them here.
class ShellArguments {
public:
    using Word = SimpleShellCommand::Word;
    using Words = QList<Word>;
    // Words read in place, without a copy: nested commands read what follows them many times over.
    using WordSpan = std::span<const Word>;

    struct Option {
        QString spelling;
        std::optional<Word> value;
    };

    struct Grammar {
        QStringList valued{}; // the spellings of the options that take a value
        QStringList pairs{}; // options that take the next two words (bwrap --bind FROM TO); the first is the value
        // Options whose value, if any, is the rest of their cluster or follows "=": never the next word (sed -i).
        QStringList attachedValue{};
        QStringList wholeWords{}; // options of one dash and several letters ("-TT", "-all", "-ex")
        // Options that end the reading: the words after them (after their value, when valued) are
        // another program's (xterm -e, gdb --args, python -m MODULE).
        QStringList last{};
        bool optionsAfterOperands = true; // false: the first operand ends the options
        // When set, the operand of this index is the last read: a wrapper's command after its own
        // operands (timeout 5 CMD), an interpreter's program file, a subcommand.
        int lastOperand = -1;
        bool dashlessFirst = false; // its first word is a cluster of short options, dash or not (tar xzf)
        bool plusClusters = false; // "+o" clusters set options off (a shell's)
        friend bool operator==(const Grammar&, const Grammar&) = default;
    };

    // Reads `words` from `from` on, up to where the grammar ends the reading.
    ShellArguments(WordSpan words, const Grammar& grammar, qsizetype from = 0);

    const QList<Option>& options() const { return m_options; }
    const Words& operands() const { return m_operands; }
    bool has(const QStringList& spellings) const;
    // The value of the last of these options given.
    std::optional<Word> value(const QStringList& spellings) const;
    Words values(const QStringList& spellings) const;
    // Where the reading ended: the word after an option of Grammar::last, the operand of
    // Grammar::lastOperand, or the end of the words.
    qsizetype end() const { return m_end; }
    // The reading was ended by an option of Grammar::last.
    bool endedByOption() const { return m_endedByOption; }

    static bool matches(const QString& spelling, const QStringList& spellings);
    // Spellings from short option letters and long option names: ("ab", {"all"}) → -a, -b, --all.
    static QStringList spelled(const QString& letters, const QStringList& longNames = {});

private:
    bool readLong(WordSpan words, qsizetype& i, const QString& text, const Grammar& grammar);
    bool readCluster(WordSpan words, qsizetype& i, const QString& text, const Grammar& grammar);
    bool readDashless(WordSpan words, qsizetype& i, const Grammar& grammar);
    bool endsWith(const QString& spelling, const Grammar& grammar, qsizetype next);

    QList<Option> m_options;
    Words m_operands;
    qsizetype m_end = 0;
    bool m_endedByOption = false;
};

} // namespace kolvi
