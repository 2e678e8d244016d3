#pragma once

#include <QTextToSpeechEngine>

// A speech engine that fails texts as the desktop's engines do when their sound can't be played:
// it says it speaks, then reports an error. The text tells it what to do: one with "fail" fails;
// after such a failure it returns to ready when the text has "recovers", and stays in its error
// state otherwise; a text with "silent" said while it is in that state gets no answer at all. Any
// other text is spoken.
class FailingSpeechEngine : public QTextToSpeechEngine {
    Q_OBJECT
public:
    explicit FailingSpeechEngine(QObject* parent);

    QList<QLocale> availableLocales() const override;
    QList<QVoice> availableVoices() const override;
    void say(const QString& text) override;
    void stop(QTextToSpeech::BoundaryHint boundaryHint) override;
    void pause(QTextToSpeech::BoundaryHint) override { }
    void resume() override { }
    double rate() const override { return m_rate; }
    bool setRate(double rate) override;
    double pitch() const override { return 0; }
    bool setPitch(double) override { return true; }
    QLocale locale() const override;
    bool setLocale(const QLocale&) override { return true; }
    double volume() const override { return m_volume; }
    bool setVolume(double volume) override;
    QVoice voice() const override;
    bool setVoice(const QVoice&) override { return true; }
    QTextToSpeech::State state() const override { return m_state; }
    QTextToSpeech::ErrorReason errorReason() const override;
    QString errorString() const override;

private:
    // Moves to state after the call that asked for it has returned, as an engine working on
    // its own does.
    void moveTo(QTextToSpeech::State state);

    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    double m_rate = 0;
    double m_volume = 1;
};
