#include "panel/pages/settings/DeleteAccountButton.h"

#include "glass/ColorAlpha.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelSpinner.h"
#include "ui/PixelFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

const QColor systemRed(255, 59, 48);
const QColor labelRed = QColor::fromRgbF(1.0f, 0.42f, 0.4f);

} // namespace

DeleteAccountButton::Look DeleteAccountButton::lookOf(Phase phase)
{
    switch (phase) {
    case Phase::idle:
        return {QStringLiteral("Delete account"), 0.06, 0.18, false, true};
    case Phase::armed:
        return {QStringLiteral("Tap again to permanently delete"), 0.16, 0.45, false, true};
    case Phase::deleting:
        return {QStringLiteral("Tap again to permanently delete"), 0.16, 0.45, true, false};
    }
    return {};
}

DeleteAccountButton::DeleteAccountButton(Clock& clock, QWidget* parent)
    : PlainButton(parent)
    , m_symbol(new InkSymbol(QStringLiteral("trash"), 12))
    , m_spinner(new PanelSpinner(8, systemRed, clock))
    , m_label(new QLabel)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 11, 14, 11);
    layout->setSpacing(8);
    layout->addWidget(m_symbol);
    layout->addWidget(m_spinner);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(pixelFont(13, QFont::DemiBold));
    layout->addWidget(m_label);
    layout->addStretch(1);
    // The label and the symbol draw in a button's text colour, which is black unless set.
    PageChrome::setForeground(this, labelRed);
    adoptLabelWidgets();
    setPhase(Phase::idle);
}

void DeleteAccountButton::setPhase(Phase phase)
{
    m_phase = phase;
    const Look next = lookOf(phase);
    m_label->setText(next.label);
    setAccessibleName(next.label);
    m_symbol->setVisible(!next.showsSpinner);
    m_spinner->setVisible(next.showsSpinner);
    setEnabled(next.enabled);
    update();
}

DeleteAccountButton::Look DeleteAccountButton::look() const
{
    Look shown = lookOf(m_phase);
    shown.label = m_label->text();
    shown.showsSpinner = !m_spinner->isHidden();
    shown.enabled = isEnabled();
    return shown;
}

void DeleteAccountButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look shown = lookOf(m_phase);
    // The border lies inside the bounds.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath card;
    card.addRoundedRect(bounds, 12, 12);
    painter.fillPath(card, withAlpha(systemRed, shown.fillOpacity));
    painter.strokePath(card, QPen(withAlpha(systemRed, shown.borderOpacity), 0.5));
}

} // namespace kolvi
