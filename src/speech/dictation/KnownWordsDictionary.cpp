#include "speech/dictation/KnownWordsDictionary.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace kolvi {

namespace {

// Names the cut after the files it was made from, so a changed model gets a cut of its own.
QString cutFileName(const QString& dictionary, const QString& languageModel)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& file : {dictionary, languageModel}) {
        const QFileInfo info(file);
        hash.addData(info.absoluteFilePath().toUtf8());
        hash.addData(QByteArray::number(info.size()));
        hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return QStringLiteral("known-words-%1.dict").arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

} // namespace

QByteArray KnownWordsDictionary::keepKnown(const QByteArray& dictionary, const QSet<QByteArray>& vocabulary)
{
    QByteArray kept;
    kept.reserve(dictionary.size());
    qsizetype start = 0;
    while (start < dictionary.size()) {
        qsizetype end = dictionary.indexOf('\n', start);
        end = end < 0 ? dictionary.size() : end + 1;
        const QByteArrayView line(dictionary.constData() + start, end - start);
        QByteArrayView word = line.first(std::max<qsizetype>(line.indexOf(' '), 0));
        if (word.endsWith(')') && word.contains('('))
            word = word.first(word.lastIndexOf('('));
        if (!word.isEmpty() && vocabulary.contains(word.toByteArray()))
            kept += line;
        start = end;
    }
    return kept;
}

QString KnownWordsDictionary::path(const QString& dictionary, const QString& languageModel, const QString& folder,
                                   const Vocabulary& vocabulary)
{
    QString cut = folder + QLatin1Char('/') + cutFileName(dictionary, languageModel);
    // A meeting loads two decoders at once: the second waits for the first's cut instead of
    // reading the language model and writing the same file again.
    static std::mutex making;
    const std::lock_guard lock(making);
    if (QFileInfo(cut).isFile())
        return cut;
    QFile whole(dictionary);
    const std::optional<QSet<QByteArray>> words = vocabulary();
    if (!words || words->isEmpty() || !whole.open(QIODevice::ReadOnly) || !QDir().mkpath(folder))
        return dictionary;
    QSaveFile file(cut);
    if (!file.open(QIODevice::WriteOnly) || file.write(keepKnown(whole.readAll(), *words)) < 0 || !file.commit())
        return dictionary;
    return cut;
}

} // namespace kolvi
