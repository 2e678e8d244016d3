#include "platform/media/qt/SystemSynthesizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>

#include <algorithm>
#include <chrono>

namespace kolvi {

namespace {

// Ending waits for the plugin to finish synthesizing the text in hand, a second or two on a busy
// machine; a plugin that never answers must not keep the process from ending.
constexpr std::chrono::seconds endingBudget{10};

} // namespace

SystemSynthesizer& SystemSynthesizer::instance()
{
    // Never destroyed: the plugin's synthesizer in it must not be.
    static SystemSynthesizer* const synthesizer = [] {
        auto* made = new SystemSynthesizer;
        qAddPostRoutine(&SystemSynthesizer::end);
        return made;
    }();
    return *synthesizer;
}

SystemSynthesizer::SystemSynthesizer() : m_thread(new QThread), m_errorWait(new QTimer(this))
{
    m_errorWait->setSingleShot(true);
    m_errorWait->setInterval(errorWait);
    connect(m_errorWait, &QTimer::timeout, this, &SystemSynthesizer::endErrorWait);
    m_thread->setObjectName(QStringLiteral("kolvi.speech.system-voice"));
    moveToThread(m_thread);
    m_thread->start();
}

void SystemSynthesizer::end()
{
    SystemSynthesizer& self = instance();
    QMetaObject::invokeMethod(
        &self,
        [&self] {
            self.m_isEnding = true;
            self.m_waitingText.reset();
            self.m_isRetryDue = false;
            if (self.isQuiet())
                return self.m_thread->quit();
            // No text follows this stop. The plugin carries it out once the text in hand is
            // synthesized, and then tells its state (handleStateChange ends the thread).
            self.m_synthesizer->stop();
        },
        Qt::QueuedConnection);
    self.m_thread->wait(QDeadlineTimer(endingBudget));
}

SpeechSynthesis::Ticket SystemSynthesizer::speak(const QString& text, const QStringList& preferredEngines)
{
    const Ticket ticket = ++m_lastTicket;
    QMetaObject::invokeMethod(
        this,
        [this, text, preferredEngines, ticket] {
            take(text, preferredEngines);
            emit taken(ticket);
        },
        Qt::QueuedConnection);
    return ticket;
}

void SystemSynthesizer::take(const QString& text, const QStringList& preferredEngines)
{
    // Given a blank text the plugin says it speaks and never says it ended (or, for an empty one,
    // says nothing at all): every later text would wait behind it unheard.
    if (m_isEnding || text.trimmed().isEmpty())
        return;
    if (!m_synthesizer)
        makeSynthesizer(preferredEngines);
    if (!m_synthesizer)
        return emit consoleLine(unavailableLine.arg(preferredEngines.join(QStringLiteral(", "))));
    m_waitingText = text;
    sayWaitingText();
    reportSpeaking();
}

void SystemSynthesizer::stop()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_waitingText.reset();
            m_isRetryDue = false;
            if (!isQuiet() && !m_isMuted) {
                // The plugin crashes now and then when it is given a text soon after a stop (it
                // tears its audio output down under the sound server's callbacks): the text plays
                // out unheard, and the next one waits for its end.
                m_isMuted = true;
                m_synthesizer->setVolume(0);
            }
            reportSpeaking();
        },
        Qt::QueuedConnection);
}

QStringList SystemSynthesizer::availableEngines() const
{
    return QTextToSpeech::availableEngines();
}

void SystemSynthesizer::follow(QObject* context, Followers followers)
{
    connect(this, &SystemSynthesizer::speakingChanged, context, std::move(followers.speakingChanged));
    connect(this, &SystemSynthesizer::consoleLine, context, std::move(followers.consoleLine));
    connect(this, &SystemSynthesizer::taken, context, std::move(followers.taken));
}

QString SystemSynthesizer::engine() const
{
    std::lock_guard lock(m_engineMutex);
    return m_engine;
}

void SystemSynthesizer::makeSynthesizer(const QStringList& preferredEngines)
{
    const QStringList installed = QTextToSpeech::availableEngines();
    for (const QString& engine : preferredEngines) {
        if (!installed.contains(engine))
            continue;
        auto synthesizer = std::make_unique<QTextToSpeech>(engine);
        if (synthesizer->state() == QTextToSpeech::Error)
            continue;
        chooseVoice(*synthesizer);
        synthesizer->setRate(speakingRate);
        synthesizer->setPitch(pitch);
        connect(synthesizer.get(), &QTextToSpeech::stateChanged, this, &SystemSynthesizer::handleStateChange);
        m_synthesizer = std::move(synthesizer);
        std::lock_guard lock(m_engineMutex);
        m_engine = engine;
        return;
    }
}

void SystemSynthesizer::chooseVoice(QTextToSpeech& synthesizer)
{
    synthesizer.setLocale(voiceLocale);
    const QList<QVoice> voices = synthesizer.availableVoices();
    const auto usEnglish = std::find_if(voices.begin(), voices.end(), [](const QVoice& voice) {
        return voice.locale().language() == voiceLocale.language()
            && voice.locale().territory() == voiceLocale.territory();
    });
    if (usEnglish == voices.end()) {
        emit consoleLine(
            QStringLiteral("⚠️ System voice: no US-English voice in \"%1\", speaking with its default voice")
                .arg(synthesizer.engine()));
        return;
    }
    synthesizer.setVoice(*usEnglish);
}

void SystemSynthesizer::sayWaitingText()
{
    if (m_isSayPending || m_synthesizer->state() == QTextToSpeech::Speaking)
        return;
    if (m_isRetryDue) {
        m_isRetryDue = false;
        m_synthesizer->setRate(retryRates.at(m_retries++));
    } else if (m_waitingText) {
        m_textInHand = *std::exchange(m_waitingText, std::nullopt);
        m_retries = 0;
        m_synthesizer->setRate(speakingRate);
    } else {
        return;
    }
    if (std::exchange(m_isMuted, false))
        m_synthesizer->setVolume(1);
    m_isSayPending = true;
    // A plugin still in its error state may never answer.
    if (m_synthesizer->state() == QTextToSpeech::Error)
        m_errorWait->start();
    m_synthesizer->say(m_textInHand);
}

void SystemSynthesizer::handleStateChange()
{
    m_isSayPending = false;
    // A failure is mostly followed by the plugin's return to ready, when it can take a text again.
    if (m_synthesizer->state() == QTextToSpeech::Error) {
        noteFailure();
        if (m_isRetryDue || m_waitingText)
            m_errorWait->start();
    } else {
        m_errorWait->stop();
        if (!m_isEnding)
            sayWaitingText();
    }
    settle();
}

void SystemSynthesizer::endErrorWait()
{
    if (std::exchange(m_isSayPending, false))
        noteFailure();
    if (!m_isEnding)
        sayWaitingText();
    settle();
}

void SystemSynthesizer::settle()
{
    reportSpeaking();
    if (m_isEnding && isQuiet())
        m_thread->quit();
}

void SystemSynthesizer::noteFailure()
{
    // A text silenced by a stop plays out unheard: it is not said again.
    if (m_isMuted || m_isEnding) {
        m_isRetryDue = false;
        return;
    }
    m_isRetryDue = m_retries < retryRates.size();
    if (!m_isRetryDue)
        emit consoleLine(failedLine.arg(m_textInHand.size()).arg(engine()).arg(m_retries + 1));
}

void SystemSynthesizer::reportSpeaking()
{
    const bool sounding = m_synthesizer && !m_isMuted
        && (m_isSayPending || m_isRetryDue || m_synthesizer->state() == QTextToSpeech::Speaking);
    const bool speaking = sounding || m_waitingText.has_value();
    if (speaking != std::exchange(m_isSpeakingReported, speaking))
        emit speakingChanged(speaking);
}

bool SystemSynthesizer::isQuiet() const
{
    return !m_synthesizer || (!m_isSayPending && m_synthesizer->state() != QTextToSpeech::Speaking);
}

} // namespace kolvi
