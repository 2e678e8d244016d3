/*
 * Keeps a switch and a stored boolean setting in step. A toggle by the user is stored, shown and
 * then reported through the callback; a change made elsewhere arrives through the watch and is
 * only shown. Both ways end in showValue(), which blocks the switch's signals so that showing a
 * value never counts as a choice.
 */
#include "panel/pages/settings/SettingsSwitchRow.h"

#include "core/Settings.h"
#include "glass/PanelColors.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kolvi {

// The switch takes its title from m_preference because the parameter has been moved from by then,
// so m_preference has to stay declared before m_toggle.
SettingsSwitchRow::SettingsSwitchRow(Preference preference, Settings& settings, std::function<void(bool)> onChosen,
                                     bool darkScheme, QWidget* parent)
    : PanelCard(12, 0.06, 0.06, parent)
    , m_preference(std::move(preference))
    , m_settings(settings)
    , m_onChosen(std::move(onChosen))
    , m_darkScheme(darkScheme)
    , m_toggle(new PanelSwitch(m_preference.title))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(11);
    if (!m_preference.symbol.isEmpty()) {
        m_icon = new InkSymbol(m_preference.symbol, 14);
        m_icon->setFixedWidth(22);
        row->addWidget(m_icon);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(PageChrome::text(m_preference.title, 13, QFont::DemiBold, 1, darkScheme));
    QLabel* subtitle = PageChrome::text(m_preference.subtitle, 11, QFont::Normal, 0.52, darkScheme);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(m_toggle);

    // Toggled, as a screen reader's toggle is no click; showValue() changes the switch silently.
    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool on) {
        m_settings.setValue(m_preference.setting, on);
        showValue(on);
        if (m_onChosen)
            m_onChosen(on);
    });
    m_settings.watch(m_preference.setting, this, [this](bool on) { showValue(on); });
    // Sets the starting state silently: building a row stores nothing and does not call onChosen.
    showValue(m_settings.value(m_preference.setting));
}

QColor SettingsSwitchRow::iconColor() const
{
    return m_icon ? m_icon->palette().color(QPalette::WindowText) : QColor();
}

void SettingsSwitchRow::showValue(bool on)
{
    {
        const QSignalBlocker silent(m_toggle);
        m_toggle->setChecked(on);
    }
    if (!m_icon)
        return;
    QPalette palette = m_icon->palette();
    // A row without an accent keeps its icon in the ink either way.
    const QColor idle = PanelColors::adaptiveTextColor(0.75, m_darkScheme);
    // On with a valid accent gives the accent. Off, or on with an invalid accent as in the taskbar
    // row, gives the idle ink.
    palette.setColor(QPalette::WindowText, on && m_preference.accent.isValid() ? m_preference.accent : idle);
    m_icon->setPalette(palette);
}

} // namespace kolvi
