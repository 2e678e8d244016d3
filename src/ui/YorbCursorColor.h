#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace kolvi {

// The accent the user picks for the companion's pointer; it also tints toasts, key hints and pills.
// Stored in the settings (Settings::cursorColor) as its raw value.
class YorbCursorColor {
public:
    enum Case { blue, red, yellow, green };

    constexpr YorbCursorColor(Case value = blue) : m_case(value) { }

    // The case whose raw value equals text exactly (case-sensitive), else none.
    static std::optional<YorbCursorColor> fromRawValue(const QString& text);
    // The stored choice, blue when there is none or it is unknown. Reads the settings at each call.
    static YorbCursorColor current();
    static QList<YorbCursorColor> allCases();

    Case value() const { return m_case; }
    QString rawValue() const;
    QColor color() const;

    friend bool operator==(YorbCursorColor a, YorbCursorColor b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

} // namespace kolvi
