/*
 * Acts out a speech engine's states without making a sound. say() picks a series of states from
 * words in the text, and moveTo() delivers each one later through the event loop, so a caller sees
 * them after its call has returned. The error reason and its text are derived from the current
 * state, not stored.
 */
#include "FailingSpeechEngine.h"

#include <QTimer>

FailingSpeechEngine::FailingSpeechEngine(QObject* parent) : QTextToSpeechEngine(parent)
{
}

QList<QLocale> FailingSpeechEngine::availableLocales() const
{
    return {locale()};
}

QList<QVoice> FailingSpeechEngine::availableVoices() const
{
    return {voice()};
}

QLocale FailingSpeechEngine::locale() const
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QVoice FailingSpeechEngine::voice() const
{
    return createVoice(QStringLiteral("failing"), locale(), QVoice::Female, QVoice::Adult, {});
}

void FailingSpeechEngine::say(const QString& text)
{
    // m_state is the last state delivered; moves still queued don't count here.
    if (m_state == QTextToSpeech::Error && text.contains(QLatin1String("silent")))
        return;
    moveTo(QTextToSpeech::Speaking);
    if (!text.contains(QLatin1String("fail")))
        return moveTo(QTextToSpeech::Ready);
    // A failing text thus goes through Speaking and Error, and then Ready if it recovers.
    moveTo(QTextToSpeech::Error);
    if (text.contains(QLatin1String("recovers")))
        moveTo(QTextToSpeech::Ready);
}

void FailingSpeechEngine::stop(QTextToSpeech::BoundaryHint)
{
    if (m_state == QTextToSpeech::Speaking)
        moveTo(QTextToSpeech::Ready);
}

bool FailingSpeechEngine::setRate(double rate)
{
    m_rate = rate;
    return true;
}

bool FailingSpeechEngine::setVolume(double volume)
{
    m_volume = volume;
    return true;
}

QTextToSpeech::ErrorReason FailingSpeechEngine::errorReason() const
{
    return m_state == QTextToSpeech::Error ? QTextToSpeech::ErrorReason::Playback : QTextToSpeech::ErrorReason::NoError;
}

QString FailingSpeechEngine::errorString() const
{
    return m_state == QTextToSpeech::Error ? QStringLiteral("Audio streaming error.") : QString();
}

void FailingSpeechEngine::moveTo(QTextToSpeech::State state)
{
    // With this as the context, a move still waiting is dropped when the engine is destroyed.
    QTimer::singleShot(0, this, [this, state] {
        // The new state is stored before the signals go out, so errorReason() already answers for
        // it. A move to the state already held emits nothing.
        if (state == std::exchange(m_state, state))
            return;
        emit stateChanged(state);
        if (state == QTextToSpeech::Error)
            emit errorOccurred(errorReason(), errorString());
    });
}
