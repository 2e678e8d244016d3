#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace kolvi {

class CapsuleButton;
class CategoryPicker;

// The form in which the user writes a new skill or changes an installed one: name, summary, when to
// use, category and instructions, with Cancel and Save. What is typed is kept exactly as typed.
class SkillEditor : public QWidget {
    Q_OBJECT
public:
    struct Form {
        QString name;
        QString summary;
        QString whenToUse;
        QString instructions;
        QString category = QStringLiteral("General");
    };

    // editing: the form shows an installed skill ("Save changes"), else a new one ("Create skill").
    SkillEditor(const Form& form, bool editing, QWidget* parent = nullptr);

    // A name and instructions with something besides spaces and line breaks.
    static bool canSave(const QString& name, const QString& instructions);
    bool canSave() const;
    Form form() const;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* summaryField() const { return m_summary; }
    QLineEdit* whenToUseField() const { return m_whenToUse; }
    CategoryPicker* categoryPicker() const { return m_category; }
    QPlainTextEdit* instructionsField() const { return m_instructions; }
    CapsuleButton* cancelButton() const { return m_cancel; }
    CapsuleButton* saveButton() const { return m_save; }

signals:
    void saveClicked();
    void cancelClicked();

private:
    QLineEdit* field(const QString& placeholder, const QString& text);
    QWidget* section(const QString& label, QWidget* control);
    QWidget* makeButtons(bool editing);
    void refreshSave();

    QLineEdit* m_name;
    QLineEdit* m_summary;
    QLineEdit* m_whenToUse;
    CategoryPicker* m_category;
    QPlainTextEdit* m_instructions;
    CapsuleButton* m_cancel = nullptr;
    CapsuleButton* m_save = nullptr;
};

} // namespace kolvi
