#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace kolvi {

// A page's error line: a warning triangle and the message as it stands, in coral, 16 px in from each
// side. Hidden while there is no message.
class PageErrorLine : public QWidget {
    Q_OBJECT
public:
    explicit PageErrorLine(QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const std::optional<QString>& message);

private:
    QLabel* m_message;
};

} // namespace kolvi
