#pragma once

#include "core/Setting.h"
#include "panel/kit/PanelCard.h"

#include <QColor>

#include <functional>

namespace kolvi {

class InkSymbol;
class PanelSwitch;
class Settings;

// A preference of the settings page: an optional icon in the row's accent while on, a title, a
// subtitle and a switch. The switch shows the stored setting, follows changes made elsewhere and
// stores the user's choice at once.
class SettingsSwitchRow : public PanelCard {
    Q_OBJECT
public:
    struct Preference {
        const Setting<bool>& setting;
        // None: the row has no icon.
        QString symbol;
        // The icon's colour while on; none keeps it in the ink.
        QColor accent;
        QString title;
        QString subtitle;
    };

    // onChosen follows each choice the user makes, after it is stored.
    SettingsSwitchRow(Preference preference, Settings& settings, std::function<void(bool)> onChosen = {},
                      bool darkScheme = true, QWidget* parent = nullptr);

    PanelSwitch* toggle() const { return m_toggle; }
    // Invalid for a row without an icon.
    QColor iconColor() const;

private:
    void showValue(bool on);

    Preference m_preference;
    Settings& m_settings;
    std::function<void(bool)> m_onChosen;
    bool m_darkScheme;
    InkSymbol* m_icon = nullptr;
    PanelSwitch* m_toggle;
};

} // namespace kolvi
