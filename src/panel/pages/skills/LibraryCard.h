#pragma once

#include "knowledge/CatalogSkill.h"
#include "panel/kit/PanelCard.h"

class QLabel;

namespace kolvi {

class CapsuleButton;

// One skill of the online library: its symbol, name, a trending badge, summary, author and number of
// installs, and "Add", which reads "Added" and does nothing once the skill is installed.
class LibraryCard : public PanelCard {
    Q_OBJECT
public:
    explicit LibraryCard(const CatalogSkill& skill, QWidget* parent = nullptr);

    const CatalogSkill& skill() const { return m_skill; }
    // The install count as the user's locale writes numbers; empty when there is none to show.
    static QString usageText(const std::optional<qint64>& usageCount, const QLocale& locale);

    bool isInstalled() const { return m_installed; }
    void setInstalled(bool installed);
    CapsuleButton* installButton() const { return m_install; }

signals:
    void installClicked();

private:
    QWidget* makeMetaLine();

    CatalogSkill m_skill;
    bool m_installed = false;
    CapsuleButton* m_install;
};

} // namespace kolvi
