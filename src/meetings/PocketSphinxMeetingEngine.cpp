/*
 * Finds the installed models by turning folder names into locales and locales into folder names.
 * Both directions go through languageFolder, so a locale that supportedLocales lists leads
 * recognizer back to the same folder.
 */
#include "meetings/PocketSphinxMeetingEngine.h"

#include "meetings/PocketSphinxUtteranceRecognizer.h"

#include <QDir>

namespace kolvi {

PocketSphinxMeetingEngine::PocketSphinxMeetingEngine(QString modelRoot) : m_modelRoot(std::move(modelRoot))
{
}

QString PocketSphinxMeetingEngine::languageFolder(const QLocale& locale)
{
    return locale.name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QList<QLocale> PocketSphinxMeetingEngine::supportedLocales() const
{
    QList<QLocale> locales;
    const QStringList folders = QDir(m_modelRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        const QLocale locale(folder);
        // A name Qt can't parse becomes the C locale. The round trip also drops names that
        // recognizer would never look up: "en" parses as en_US, whose folder is "en-us".
        if (locale.language() != QLocale::C && languageFolder(locale) == folder
            && PocketSphinxDecoder::Model::find(m_modelRoot, folder))
            locales.append(locale);
    }
    return locales;
}

std::unique_ptr<UtteranceRecognizer> PocketSphinxMeetingEngine::recognizer(const QLocale& locale) const
{
    auto model = PocketSphinxDecoder::Model::find(m_modelRoot, languageFolder(locale));
    if (!model)
        return nullptr;
    return std::make_unique<PocketSphinxUtteranceRecognizer>(*model);
}

} // namespace kolvi
