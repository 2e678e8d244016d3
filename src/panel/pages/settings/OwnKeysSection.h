#pragma once

#include <QWidget>

namespace kolvi {

class UserAPIKeys;
class OwnKeyRow;

// The settings page's card for the user's own service keys: a header, what the keys do, and one
// row for the language-model key and one for the voice key.
class OwnKeysSection : public QWidget {
    Q_OBJECT
public:
    static const QString explanation;

    explicit OwnKeysSection(UserAPIKeys& keys, bool darkScheme = true, QWidget* parent = nullptr);

    OwnKeyRow* anthropicRow() const { return m_anthropic; }
    OwnKeyRow* elevenLabsRow() const { return m_elevenLabs; }

    // Reads what the keyring holds for both rows.
    void refreshKeyFlags();

private:
    OwnKeyRow* m_anthropic;
    OwnKeyRow* m_elevenLabs;
};

} // namespace kolvi
