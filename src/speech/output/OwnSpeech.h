#pragma once

#include <QObject>
#include <QSet>

namespace kolvi {

class ElevenLabsTTSClient;
class SystemVoice;

// Whether the program's own voice is sounding: a reply or an acknowledgment from the speech
// service, or the system voice. Listeners that must not take that voice for someone else's (the
// meeting transcriber) read it. Main thread only.
class OwnSpeech : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool speaking READ isSpeaking NOTIFY speakingChanged)
public:
    explicit OwnSpeech(QObject* parent = nullptr);

    void follow(ElevenLabsTTSClient& client);
    void follow(SystemVoice& voice);
    // A source of our voice started or stopped sounding; one that goes away stops.
    void setSounding(const QObject* source, bool sounding);

    bool isSpeaking() const { return !m_sounding.isEmpty(); }

signals:
    void speakingChanged();

private:
    QSet<const QObject*> m_sounding;
};

} // namespace kolvi
