#pragma once

#include "knowledge/CatalogSkill.h"
#include "panel/library/SkillDetailPane.h"
#include "platform/Clock.h"
#include "ui/PlainButton.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace kolvi {

class SkillListRow;
class SkillPublishForm;
class SkillsLibraryState;

// The content of the Skills Library window: the header with its create, review and close buttons,
// the list column (search and category chips, or the review queue's heading, over the list) and
// the detail pane of the chosen skill. It shows the state and hands the user's actions to it.
class YorbSkillsLibraryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 920;
    static constexpr int height = 640;

    YorbSkillsLibraryView(SkillsLibraryState& state, std::function<void()> onClose, Clock& clock,
                          QWidget* parent = nullptr);

    SkillsLibraryState& state() const { return m_state; }
    QLineEdit* searchField() const { return m_searchField; }
    PlainButton* closeButton() const { return m_closeButton; }
    PlainButton* createButton() const { return m_createButton; }
    PlainButton* categoryChip(const QString& category) const;
    // Null while the user is no moderator.
    PlainButton* reviewSwitch() const { return m_reviewSwitch; }
    // The rows of the list shown, in order.
    QList<SkillListRow*> rows() const;
    // Null while no skill is shown.
    SkillDetailPane* detailPane() const { return m_detail; }
    // Null unless a failed load is shown.
    PlainButton* retryButton() const { return m_retryButton; }
    SkillPublishForm* publishForm() const { return m_publishForm; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* header();
    QWidget* searchRow();
    QWidget* chipRow();
    QWidget* reviewHeading();
    QWidget* listColumn();
    QWidget* rowsView(const QList<CatalogSkill>& skills);
    QWidget* loadFailure();
    // A symbol over a text (and an action), centred in the space given.
    QWidget* centredColumn(const QString& symbol, qreal symbolSize, const QString& text, qreal textSize,
                           QWidget* action = nullptr);
    void showSubtitle();
    void rebuildReviewSwitch();
    void rebuildList();
    void rebuildDetail();
    void updateChips();
    void updateSelection();
    void replace(QWidget* holder, QWidget* content);

    SkillsLibraryState& m_state;
    std::function<void()> m_onClose;
    Clock& m_clock;
    QLineEdit* m_searchField = nullptr;
    PlainButton* m_closeButton = nullptr;
    PlainButton* m_createButton = nullptr;
    QLabel* m_subtitle = nullptr;
    QList<PlainButton*> m_chips;
    QWidget* m_switchHolder = nullptr;
    PlainButton* m_reviewSwitch = nullptr;
    // Over the list: the search and chips while browsing, the queue's heading while reviewing.
    QWidget* m_browseTop = nullptr;
    QWidget* m_reviewTop = nullptr;
    QWidget* m_listHolder = nullptr;
    QWidget* m_detailHolder = nullptr;
    QPointer<SkillDetailPane> m_detail;
    QPointer<PlainButton> m_retryButton;
    SkillPublishForm* m_publishForm = nullptr;
};

} // namespace kolvi
