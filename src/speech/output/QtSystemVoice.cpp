#include "speech/output/QtSystemVoice.h"

#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

namespace kolvi {

QtSystemVoice::QtSystemVoice(Console::Sink console, QStringList preferredEngines)
    : m_console(std::move(console))
    , m_preferredEngines(std::move(preferredEngines))
{
}

QtSystemVoice::~QtSystemVoice()
{
    if (!m_synthesizer)
        return;
    m_waitingText.reset();
    m_synthesizer->stop();
    // Qt's flite plugin crashes when its synthesizer is destroyed while its speaking thread still
    // runs, and its state doesn't tell when that thread has ended: a synthesizer that has spoken is
    // left alone for the rest of the process, which ends it.
    static_cast<void>(m_synthesizer.release());
}

std::unique_ptr<QTextToSpeech> QtSystemVoice::makeSynthesizer() const
{
    const QStringList installed = QTextToSpeech::availableEngines();
    for (const QString& engine : m_preferredEngines) {
        if (!installed.contains(engine))
            continue;
        auto synthesizer = std::make_unique<QTextToSpeech>(engine);
        if (synthesizer->state() == QTextToSpeech::Error)
            continue;
        chooseVoice(*synthesizer);
        synthesizer->setRate(speakingRate);
        synthesizer->setPitch(pitch);
        return synthesizer;
    }
    return nullptr;
}

void QtSystemVoice::chooseVoice(QTextToSpeech& synthesizer) const
{
    synthesizer.setLocale(voiceLocale);
    const QList<QVoice> voices = synthesizer.availableVoices();
    const auto usEnglish = std::find_if(voices.begin(), voices.end(), [](const QVoice& voice) {
        return voice.locale().language() == voiceLocale.language()
            && voice.locale().territory() == voiceLocale.territory();
    });
    if (usEnglish == voices.end()) {
        m_console(QStringLiteral("⚠️ System voice: no US-English voice in \"%1\", speaking with its default voice")
                      .arg(synthesizer.engine()));
        return;
    }
    synthesizer.setVoice(*usEnglish);
}

void QtSystemVoice::speak(const QString& text)
{
    if (!m_synthesizer) {
        m_synthesizer = makeSynthesizer();
        if (m_synthesizer) {
            connect(m_synthesizer.get(), &QTextToSpeech::stateChanged, this, &QtSystemVoice::speakingChanged);
            connect(m_synthesizer.get(), &QTextToSpeech::stateChanged, this, [this] {
                m_isSayPending = false;
                sayWaitingText();
            });
        }
    }
    if (!m_synthesizer) {
        m_console(QStringLiteral("⚠️ System voice unavailable: no speech engine (%1) could be loaded")
                      .arg(m_preferredEngines.join(QStringLiteral(", "))));
        return;
    }
    m_waitingText = text;
    sayWaitingText();
}

void QtSystemVoice::sayWaitingText()
{
    if (!m_waitingText || m_isSayPending || m_synthesizer->state() == QTextToSpeech::Speaking)
        return;
    m_isSayPending = true;
    m_synthesizer->say(*std::exchange(m_waitingText, std::nullopt));
}

bool QtSystemVoice::isSpeaking() const
{
    return m_synthesizer && m_synthesizer->state() == QTextToSpeech::Speaking;
}

void QtSystemVoice::stop()
{
    m_waitingText.reset();
    if (m_synthesizer)
        m_synthesizer->stop();
}

QString QtSystemVoice::engine() const
{
    return m_synthesizer ? m_synthesizer->engine() : QString();
}

} // namespace kolvi
