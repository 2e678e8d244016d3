/*
 * Speaks texts through the shared synthesizer and works out one speaking state from two facts: the
 * synthesizer's last report and the tickets it has not taken up yet. speak() adds a ticket, the
 * callbacks set in followSynthesizer() remove it or change the report, and stop() clears both.
 * After such a change updateSpeaking() signals if the result differs from before.
 */
#include "speech/output/QtSystemVoice.h"

#include <algorithm>

namespace kolvi {

QtSystemVoice::QtSystemVoice(Console::Sink console, MediaLibrary& library, QStringList preferredEngines)
    : m_console(std::move(console))
    , m_preferredEngines(std::move(preferredEngines))
    , m_library(library)
{
}

QtSystemVoice::~QtSystemVoice()
{
    QtSystemVoice::stop();
}

bool QtSystemVoice::isAnyEngineInstalled(SpeechSynthesis& synthesis) const
{
    const QStringList installed = synthesis.availableEngines();
    return std::any_of(m_preferredEngines.begin(), m_preferredEngines.end(),
                       [&](const QString& engine) { return installed.contains(engine); });
}

void QtSystemVoice::followSynthesizer(SpeechSynthesis& synthesis)
{
    // The callbacks are set once, with the first text that finds an engine.
    if (m_synthesis)
        return;
    m_synthesis = &synthesis;
    synthesis.follow(this,
                     {.speakingChanged =
                          [this](bool speaking) {
                              // After a stop() the synthesizer's reports may still concern the
                              // text cut off, so they are ignored until the next speak().
                              if (!m_isListening)
                                  return;
                              m_isSynthesizerSpeaking = speaking;
                              updateSpeaking();
                          },
                      .consoleLine = [this](const QString& line) { m_console(line); },
                      .taken =
                          [this](SpeechSynthesis::Ticket text) {
                              // A ticket cleared by stop() is no longer found, so its late report
                              // changes nothing.
                              if (m_handedOver.remove(text))
                                  updateSpeaking();
                          }});
}

void QtSystemVoice::speak(const QString& text)
{
    MediaBackends* backends = m_library.open();
    if (!backends || !isAnyEngineInstalled(backends->speechSynthesis())) {
        m_console(SpeechSynthesis::unavailableLine.arg(m_preferredEngines.join(QStringLiteral(", "))));
        return;
    }
    followSynthesizer(backends->speechSynthesis());
    m_isListening = true;
    // The ticket holds isSpeaking() true across the gap before the synthesizer takes the text up.
    m_handedOver.insert(m_synthesis->speak(text, m_preferredEngines));
    updateSpeaking();
}

void QtSystemVoice::stop()
{
    if (!m_synthesis)
        return;
    m_synthesis->stop();
    // Silent from now on: the synthesizer silences or drops every text handed over before.
    m_handedOver.clear();
    m_isSynthesizerSpeaking = false;
    m_isListening = false;
    updateSpeaking();
}

void QtSystemVoice::updateSpeaking()
{
    const bool speaking = m_isSynthesizerSpeaking || !m_handedOver.isEmpty();
    if (speaking == m_isSpeaking)
        return;
    m_isSpeaking = speaking;
    emit speakingChanged();
}

QString QtSystemVoice::engine() const
{
    return m_synthesis ? m_synthesis->engine() : QString();
}

} // namespace kolvi
