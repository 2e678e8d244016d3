#pragma once

#include "meetings/MeetingSpeechEngine.h"

#include <QString>

namespace kolvi {

// The pocketsphinx models installed under one folder (one folder a language, e.g. "en-us").
class PocketSphinxMeetingEngine : public MeetingSpeechEngine {
public:
    explicit PocketSphinxMeetingEngine(QString modelRoot);

    QList<QLocale> supportedLocales() const override;
    std::unique_ptr<UtteranceRecognizer> recognizer(const QLocale& locale) const override;

    // The model folder of a locale: "en-us" for en_US.
    static QString languageFolder(const QLocale& locale);

private:
    QString m_modelRoot;
};

} // namespace kolvi
