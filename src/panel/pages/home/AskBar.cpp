/*
 * Turns a voice state into a Look and draws the bar from it. setState is the one entry point: it
 * stores the look and the accent, then updates symbol, prompt, colours and enabled state, and
 * starts or stops the two animations. The pulse belongs to listening and the sweep to thinking,
 * and no look has both. The border and fill are painted here from the same stored look.
 */
#include "panel/pages/home/AskBar.h"

#include "glass/ColorAlpha.h"
#include "glass/PanelColors.h"
#include "overlay/headsup/KeyboardShortcutHint.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelHoverEffect.h"
#include "platform/Clock.h"
#include "ui/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kolvi {

namespace {

constexpr qreal cornerRadius = 12;
constexpr int pulseMs = 1000;
// One bar of the thinking waveform after another, the whole sweep in about a second.
constexpr std::chrono::milliseconds sweepStep{180};

// Shows the chord of the first shortcut hint, so that list must hold at least one entry.
QWidget* keyHint()
{
    auto* plate = new PanelCard(6, 0.07, 0);
    plate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(plate);
    layout->setContentsMargins(7, 2, 7, 2);
    layout->addWidget(PageChrome::text(keyboardShortcutHints().first().chord, 11, QFont::Medium, 0.75));
    return plate;
}

} // namespace

// The switch has no default, so a compiler can warn when a new state is left out. Awaiting a user
// step looks like idle and leaves the bar open to taps.
AskBar::Look AskBar::lookFor(CompanionVoiceState state)
{
    switch (state) {
    case CompanionVoiceState::listening:
        return {QStringLiteral("stop.fill"), QStringLiteral("Listening…"), 1.0, true, false};
    case CompanionVoiceState::processing:
    case CompanionVoiceState::responding:
        return {QStringLiteral("waveform"), QStringLiteral("Thinking…"), 1.0, false, true};
    case CompanionVoiceState::idle:
    case CompanionVoiceState::awaitingUserStep:
        break;
    }
    return {QStringLiteral("mic.fill"), QStringLiteral("Ask Kolvi anything…"), 0.52, false, false};
}

AskBar::AskBar(Clock& clock, QWidget* parent)
    : PlainButton(parent)
    , m_clock(clock)
    , m_symbol(new InkSymbol(QStringLiteral("mic.fill"), 14))
    , m_prompt(PageChrome::text(QString(), 13.5, QFont::Normal, 0.52))
    , m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("askBar"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(9);
    m_symbol->setFixedSize(18, 18);
    layout->addWidget(m_symbol);
    layout->addWidget(m_prompt);
    layout->addStretch(1);
    layout->addSpacing(6);
    layout->addWidget(keyHint(), 0, Qt::AlignVCenter);
    adoptLabelWidgets();

    m_pulse->setDuration(pulseMs);
    // The opacity ends where it began, so the endless loop has no jump between rounds.
    m_pulse->setKeyValues({{0, 1.0}, {0.5, 0.35}, {1, 1.0}});
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, m_symbol,
            [this](const QVariant& value) { m_symbol->setOpacity(value.toReal()); });
    PanelHoverEffect::attach(this, cornerRadius, 1.01, clock);
    // Comes last because setState uses the symbol, the prompt and the pulse, and it brings the bar
    // to a complete idle look before the first real state arrives.
    setState(CompanionVoiceState::idle, QColor(Qt::white));
}

void AskBar::setState(CompanionVoiceState state, const QColor& accent)
{
    // Stored first, because symbolColor and the other getters read the look and the accent from
    // these members.
    m_look = lookFor(state);
    m_accent = accent;
    m_symbol->setName(m_look.symbol);
    QPalette palette = m_symbol->palette();
    palette.setColor(QPalette::WindowText, symbolColor());
    m_symbol->setPalette(palette);
    m_prompt->setText(m_look.prompt);
    PageChrome::setInk(m_prompt, m_look.promptOpacity);
    setAccessibleName(m_look.prompt);
    // A bar that is thinking takes no tap.
    setEnabled(!m_look.isThinking);
    // A repeated call while listening leaves a running pulse in its phase.
    if (m_look.isListening && m_pulse->state() != QAbstractAnimation::Running) {
        m_pulse->start();
    } else if (!m_look.isListening) {
        // Stopping leaves the symbol at whatever opacity the pulse had reached, perhaps 0.35, so
        // it is set back to full.
        m_pulse->stop();
        m_symbol->setOpacity(1);
    }
    // Runs after the symbol has its new name, since the lit layer counts the bars of that symbol.
    followThinking();
    update();
}

void AskBar::followThinking()
{
    // Thinking lights the waveform's bars one after another: it reads as working, where a pulse of
    // the whole symbol would read as the listening one.
    if (!m_look.isThinking) {
        m_sweep.cancel();
        m_symbol->setLitLayer(std::nullopt);
        return;
    }
    // Going from processing to responding keeps the sweep where it is instead of restarting it at
    // the first bar.
    if (m_sweep.isActive())
        return;
    // Without layers there is nothing to light, and the remainder in the timer below would divide
    // by zero.
    const int layers = SymbolIcon::layerCount(m_look.symbol);
    if (layers == 0)
        return;
    // Lights the first bar at once; the timer's first step comes 180 ms later. With five layers
    // the sequence is 0, 1, 2, 3, 4 and then (4 + 1) % 5 = 0 again.
    m_symbol->setLitLayer(0);
    m_sweep = m_clock.repeat(
        sweepStep, this, [this, layers] { m_symbol->setLitLayer((m_symbol->litLayer().value_or(-1) + 1) % layers); });
}

QString AskBar::prompt() const
{
    return m_prompt->text();
}

QColor AskBar::symbolColor() const
{
    return m_look.isListening ? stopColor : m_accent;
}

QColor AskBar::borderColor() const
{
    return m_look.isListening ? withAlpha(stopColor, 0.6f) : withAlpha(m_accent, 0.3f);
}

// A stroke is centred on its path, so the path is moved in by half the border to keep the line
// inside the widget. While listening the border is 1.2, the inset 0.6 and the path's radius 11.4,
// which puts the outer edge at the full radius of 12.
void AskBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = borderWidth() / 2;
    const QRectF plate = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(plate, cornerRadius - inset, cornerRadius - inset);
    painter.fillPath(shape, PanelColors::white(0.06));
    painter.strokePath(shape, QPen(borderColor(), borderWidth()));
}

} // namespace kolvi
