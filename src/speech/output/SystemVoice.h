#pragma once

#include <QObject>
#include <QString>

namespace kolvi {

// The desktop's own speech synthesizer, used when the speech service cannot speak. Speaking is never
// awaited; a new text follows the one still being spoken.
class SystemVoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool speaking READ isSpeaking NOTIFY speakingChanged)
public:
    using QObject::QObject;

    virtual void speak(const QString& text) = 0;
    // Cuts off the text being spoken, if any, and the texts waiting; the voice is silent at once.
    virtual void stop() = 0;
    // From a text handed over until it and those after it have been spoken (or dropped, or cut).
    virtual bool isSpeaking() const = 0;

signals:
    void speakingChanged();
};

} // namespace kolvi
