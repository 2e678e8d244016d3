#pragma once

#include "panel/PanelPage.h"

namespace kolvi {

class AccountSection;
class OwnKeysSection;
class PanelPageHeader;
class PlainButton;
class SettingsSwitchRow;
struct PanelContext;

// The settings page: the skills and "What can Kolvi do?" rows, the three preferences (reply in
// text, roast mode, show in the taskbar), the shortcuts, the contact row, the user's own service
// keys and the account. 440 by 540, the header fixed above a scrolling column.
class PanelSettingsContent : public PanelPage {
    Q_OBJECT
public:
    static constexpr int pageHeight = 540;
    static const QString feedbackSubject;

    explicit PanelSettingsContent(const PanelContext& context, QWidget* parent = nullptr);

    PanelPageHeader* header() const { return m_header; }
    PlainButton* skillsRow() const { return m_skillsRow; }
    PlainButton* capabilitiesRow() const { return m_capabilitiesRow; }
    SettingsSwitchRow* typedReplyRow() const { return m_typedReplyRow; }
    SettingsSwitchRow* roastModeRow() const { return m_roastModeRow; }
    SettingsSwitchRow* taskbarRow() const { return m_taskbarRow; }
    QWidget* shortcutsSection() const { return m_shortcutsSection; }
    PlainButton* contactRow() const { return m_contactRow; }
    OwnKeysSection* ownKeys() const { return m_ownKeys; }
    AccountSection* account() const { return m_account; }

private:
    PanelPageHeader* m_header;
    PlainButton* m_skillsRow;
    PlainButton* m_capabilitiesRow;
    SettingsSwitchRow* m_typedReplyRow;
    SettingsSwitchRow* m_roastModeRow;
    SettingsSwitchRow* m_taskbarRow;
    QWidget* m_shortcutsSection;
    PlainButton* m_contactRow;
    OwnKeysSection* m_ownKeys;
    AccountSection* m_account;
};

} // namespace kolvi
