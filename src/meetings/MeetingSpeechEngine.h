#pragma once

#include "meetings/UtteranceRecognizer.h"

#include <QList>
#include <QLocale>

#include <memory>

namespace kolvi {

// The on-device speech engine behind meeting transcription: the languages whose model is
// installed, and a recognizer for one of them.
class MeetingSpeechEngine {
public:
    virtual ~MeetingSpeechEngine() = default;
    virtual QList<QLocale> supportedLocales() const = 0;
    // Null when the locale's model is not installed. The model loads in UtteranceRecognizer::load.
    virtual std::unique_ptr<UtteranceRecognizer> recognizer(const QLocale& locale) const = 0;
};

} // namespace kolvi
