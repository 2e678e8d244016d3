/*
 * Runs the as-normal-user script as root on a small shell program and checks which user the
 * program runs as, from which folder, and what is left afterwards. A test writes the program into
 * a temporary tree with chosen permission bits; run() then starts the script on it, returns the
 * program's output lines and keeps the script's standard error in m_said. The bits for others
 * decide the outcome: with read and execute the program runs as nobody, without them as root with
 * a message.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// KOLVI_SOURCE_DIR has to be a string literal, since it is joined to the rest of the path at
// compile time.
const QString script = QStringLiteral(KOLVI_SOURCE_DIR "/tests/support/as-normal-user");

// tests/support/as-normal-user run by root on a program in a tree that lies in a folder only root
// may enter (QTemporaryDir makes it 0700), as a clone under root's own home does.
class AsNormalUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "as-normal-user changes user only when root runs it";
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("tree/work")));
        // Others may read it, because the program runs cat on it as nobody.
        write(QStringLiteral("tree/data"), "data\n", QFileDevice::ReadOwner | QFileDevice::ReadOther);
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    void write(const QString& name, const QByteArray& bytes, QFileDevice::Permissions permissions)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes and ends the write access; Linux refuses to execute a file
        // that is still open for writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    }

    // The program's output: its user, its working folder, then the file it is given.
    QStringList run(const QString& program)
    {
        QProcess process;
        process.setWorkingDirectory(path(QStringLiteral("tree/work")));
        process.start(script, {path(program), path(QStringLiteral("tree/data"))});
        EXPECT_TRUE(process.waitForFinished(30'000));
        // The message is evaluated only when the check fails, so after a success standard error is
        // still unread for m_said.
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        m_said = QString::fromLocal8Bit(process.readAllStandardError());
        // Output of the form "uid\nfolder\ndata\n" splits into four parts, the last one empty;
        // skipping empty parts leaves the three lines the tests index.
        return QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    static QByteArray program() { return "#!/bin/sh\nid -u\npwd -P\ncat \"$1\"\n"; }

    QTemporaryDir m_folder;
    QString m_said;
};

TEST_F(AsNormalUserTest, RunsAProgramThatLiesPastAFolderTheUserCantEnterAsTheUserWithTheTreeBoundElsewhere)
{
    // A shell script needs the read bit as well as the execute bit, because the interpreter opens
    // the file itself.
    write(QStringLiteral("tree/program"), program(),
          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QStringList output = run(QStringLiteral("tree/program"));
    ASSERT_EQ(output.size(), 3) << output.join(u'\n').toStdString() << m_said.toStdString();
    EXPECT_EQ(output[0].toUInt(), ::getpwnam("nobody")->pw_uid);
    EXPECT_TRUE(output[1].endsWith(QStringLiteral("/work")) && !output[1].startsWith(m_folder.path()))
        << output[1].toStdString();
    EXPECT_EQ(output[2], QStringLiteral("data"));

    // The folder keeps its permissions, and the tree, bound elsewhere for the command, is still whole.
    EXPECT_EQ(QFileInfo(m_folder.path()).permissions() & (QFileDevice::ExeOther | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tree/program"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tree/data"))));
    EXPECT_FALSE(QFileInfo::exists(output[1])) << "the place it was bound at went with the command";
}

TEST_F(AsNormalUserTest, AProgramTheUserCantReadWhereverItIsBoundRunsAsRootAndSaysSo)
{
    write(QStringLiteral("tree/program"), program(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QStringList output = run(QStringLiteral("tree/program"));
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(output[0], QStringLiteral("0"));
    EXPECT_TRUE(m_said.contains(QStringLiteral("running as root"))) << m_said.toStdString();
}

} // namespace
