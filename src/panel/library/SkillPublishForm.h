#pragma once

#include "platform/Clock.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kolvi {

class PlainButton;
class PanelSpinner;
class SkillsLibraryState;
class CategoryPicker;
class ColorPlate;

// The card over the Skills Library window in which the user submits a skill of their own for
// review: name, summary, when to use, category and instructions, then a thanks note. It lies on a
// dark backdrop; clicking the backdrop or the close button closes it, except while it submits.
class SkillPublishForm : public QWidget {
    Q_OBJECT
public:
    explicit SkillPublishForm(SkillsLibraryState& state, Clock& clock, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* summaryField() const { return m_summary; }
    QLineEdit* whenToUseField() const { return m_whenToUse; }
    CategoryPicker* categoryPicker() const { return m_category; }
    QPlainTextEdit* instructionsField() const { return m_instructions; }
    QLabel* errorLabel() const { return m_error; }
    PlainButton* submitButton() const { return m_submit; }
    PlainButton* closeButton() const { return m_close; }
    PlainButton* doneButton() const { return m_done; }
    QWidget* card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field(QLayout* into, const QString& label, const QString& placeholder);
    QWidget* categoryGroup();
    QWidget* instructionsGroup();
    QWidget* submitRow();
    void sendFields();
    void follow();

    SkillsLibraryState& m_state;
    Clock& m_clock;
    QWidget* m_card;
    QLabel* m_title = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_thanks = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_summary = nullptr;
    QLineEdit* m_whenToUse = nullptr;
    CategoryPicker* m_category = nullptr;
    QPlainTextEdit* m_instructions = nullptr;
    QLabel* m_error = nullptr;
    PlainButton* m_submit = nullptr;
    ColorPlate* m_submitFace = nullptr;
    QLabel* m_submitText = nullptr;
    PanelSpinner* m_submitSpinner = nullptr;
    PlainButton* m_close = nullptr;
    PlainButton* m_done = nullptr;
};

} // namespace kolvi
