#pragma once

#include "core/YorbDebugLog.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>

namespace kolvi::test {

// A temporary data folder for record stores, with the fake clock and a diagnostic log of its own.
struct StoreFolder {
    QTemporaryDir root;
    QString path = root.filePath(QStringLiteral("Yorb"));
    FakeClock clock;
    QTemporaryDir logFolder;
    YorbDebugLog log{logFolder.path(), clock};

    QString filePath(const QString& name) const { return QDir(path).filePath(name); }

    // The bytes of a file; empty when it is missing.
    QByteArray bytes(const QString& name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonDocument json(const QString& name) const { return QJsonDocument::fromJson(bytes(name)); }

    void write(const QString& name, const QByteArray& content) const
    {
        QDir().mkpath(path);
        QFile file(filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
    void write(const QString& name, const QJsonDocument& document) const { write(name, document.toJson()); }

    // Puts a file where the store's folder was, so nothing can be written there; unblockWrites
    // gives the folder back, empty.
    void blockWrites() const
    {
        QDir(path).removeRecursively();
        QFile blocker(path);
        blocker.open(QIODevice::WriteOnly);
    }
    void unblockWrites() const { QFile::remove(path); }

    // The files set aside in place of an unreadable one.
    QStringList setAside(const QString& name) const { return beside(name, QStringLiteral("corrupt")); }
    // The copies kept of a list longer than its store keeps, before a change cut it.
    QStringList uncutCopies(const QString& name) const { return beside(name, QStringLiteral("uncut")); }
    QStringList beside(const QString& name, const QString& what) const
    {
        return QDir(path).entryList({name + QLatin1Char('.') + what + QStringLiteral("-*")}, QDir::Files);
    }

    // The log's lines so far.
    QStringList logLines()
    {
        log.flush();
        QFile file(log.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log's lines that end with text.
    qsizetype logged(const QString& text)
    {
        const QStringList lines = logLines();
        return std::count_if(lines.begin(), lines.end(), [&text](const QString& line) { return line.endsWith(text); });
    }
};

} // namespace kolvi::test
