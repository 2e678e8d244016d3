#pragma once

#include <QWidget>

namespace kolvi {

class CapsuleButton;

// Picks one category: a button showing the chosen one opens the list of choices in place, inside
// the panel (no window of its own), and a choice closes it again. A chosen category that is none of
// the choices (one a library skill came with) is offered too, so it stays until another is picked.
class CategoryPicker : public QWidget {
    Q_OBJECT
public:
    CategoryPicker(const QStringList& choices, const QString& current, QWidget* parent = nullptr);

    const QString& current() const { return m_current; }
    // Shows category as the chosen one; chosen() is for the user's own choices.
    void choose(const QString& category);
    bool isOpen() const;
    void setOpen(bool open);

    CapsuleButton* button() const { return m_button; }
    QList<CapsuleButton*> options() const { return m_options; }

signals:
    // The user picked category from the list.
    void chosen(const QString& category);

private:
    void refresh();

    QString m_current;
    CapsuleButton* m_button;
    QWidget* m_list;
    QList<CapsuleButton*> m_options;
};

} // namespace kolvi
