#pragma once

#include "overlay/headsup/KeyCap.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace kolvi {

// What the shortcut hint's card shows: whether it is up, the keys lit now and the caption under
// the keyboard. Main thread only; its controller writes it, the card reads it.
class YorbKeyboardHintState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(QSet<QString> highlightedKeyIDs READ highlightedKeyIDs NOTIFY highlightedKeyIDsChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY captionChanged)
public:
    using QObject::QObject;

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    QSet<QString> highlightedKeyIDs() const { return m_highlightedKeyIDs; }
    void setHighlightedKeyIDs(const QSet<QString>& keyIDs);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    const QList<QList<KeyCap>>& rows() const { return keyboardRows(); }

signals:
    void isPresentedChanged();
    void highlightedKeyIDsChanged();
    void captionChanged();

private:
    bool m_isPresented = false;
    QSet<QString> m_highlightedKeyIDs;
    QString m_caption;
};

} // namespace kolvi
