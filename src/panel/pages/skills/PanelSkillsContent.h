#pragma once

#include "knowledge/YorbSkill.h"
#include "panel/PanelPage.h"
#include "panel/PanelPageId.h"
#include "panel/kit/HoverTracker.h"
#include "panel/pages/skills/SkillEditor.h"

#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace kolvi {

class Clock;
class CapsuleButton;
class CountBadge;
class SkillLibrary;
class SkillRow;
class SkillsLibrarySegment;
class YorbSkillStore;
struct CatalogSkill;
struct PanelContext;

// The panel's skills page. "My Skills" lists the installed skills, most recently changed first, each
// with its active switch and, while hovered, edit and delete; "Create a skill" and edit open the
// skill editor in place of the segments. "Library" browses the online library (SkillsLibrarySegment),
// and "Open Library" opens the full Skills Library window and hides the panel. The page keeps a
// snapshot of the skill store, taken when it is built and again at each change of the store.
class PanelSkillsContent : public PanelPage {
    Q_OBJECT
public:
    static constexpr int pageHeight = 540;
    static inline const QString saveFailed = QStringLiteral("Couldn't save your skills. Try again.");

    explicit PanelSkillsContent(const PanelContext& context, QWidget* parent = nullptr);

    // The symbol a skill of the category gets.
    static QString iconName(const QString& category);

    // Takes the sorted snapshot and the installed library ids.
    void loadSkills();
    void showMine();
    // Loads the library the first time, and again while it came back empty.
    void showLibrary();
    void openLibraryWindow();
    void startCreate();
    void startEdit(const QUuid& id);
    // Stores the editor's form as a new skill or over the one being edited, and closes the editor.
    void save();
    void cancelEdit();
    void setActive(const QUuid& id, bool isActive);
    void deleteSkill(const QUuid& id);
    void install(const CatalogSkill& skill);

    const QList<YorbSkill>& skills() const { return m_skills; }
    const QSet<QString>& installedRemoteIDs() const { return m_installedRemoteIDs; }
    bool isShowingLibrary() const;
    bool isEditorVisible() const;
    // Null while the editor is closed.
    SkillEditor* editor() const { return m_editor; }
    QList<SkillRow*> rows() const;
    SkillsLibrarySegment* librarySegment() const { return m_library; }
    CountBadge* countBadge() const { return m_countBadge; }
    // The error line of a change the skill file could not take; hidden while there is none.
    QLabel* errorLine() const { return m_errorLine; }
    HoverTracker& hover() { return m_hover; }

private:
    QWidget* makeSegmentRow();
    QWidget* makeMine();
    void takeSnapshot();
    void refreshInstalledRemoteIDs();
    void showSkills();
    void showHover();
    void openEditor(const SkillEditor::Form& form);
    void closeEditor();
    // Makes the change to the store without following the store's announcement of it.
    bool writeStore(const std::function<bool()>& change);
    // After a change the store took or refused: the snapshot, and the error line when it refused.
    void afterChange(bool stored);
    void refreshSegmentPills();

    YorbSkillStore& m_store;
    SkillLibrary& m_skillLibrary;
    std::function<void()> m_openSkillsLibrary;
    std::function<void()> m_dismissPanel;
    Clock& m_clock;
    QList<YorbSkill> m_skills;
    QSet<QString> m_installedRemoteIDs;
    std::optional<QUuid> m_editingSkillID;
    CountBadge* m_countBadge;
    QLabel* m_errorLine;
    QStackedWidget* m_content;
    QWidget* m_segments;
    QStackedWidget* m_segmentViews;
    QList<CapsuleButton*> m_pills;
    QStackedWidget* m_mineViews = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    SkillsLibrarySegment* m_library;
    SkillEditor* m_editor = nullptr;
    HoverTracker m_hover;
    bool m_writingStore = false;
};

} // namespace kolvi
