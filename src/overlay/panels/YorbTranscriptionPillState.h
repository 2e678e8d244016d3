#pragma once

#include <QObject>
#include <QString>

namespace kolvi {

// What the meeting recording pill shows: whether it is presented and the meeting's running time,
// which the meeting flow writes from outside. Main thread only.
class YorbTranscriptionPillState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
public:
    using QObject::QObject;

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);

    QString elapsedText() const { return elapsedText(m_elapsed); }
    // "m:ss" under an hour, "h:mm:ss" from then on, of the whole seconds; a value that is not a
    // finite, non-negative number shows as 0:00.
    static QString elapsedText(double seconds);

signals:
    void isPresentedChanged();
    void elapsedChanged();

private:
    bool m_isPresented = false;
    double m_elapsed = 0;
};

} // namespace kolvi
