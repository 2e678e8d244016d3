#pragma once

#include <QProxyStyle>

namespace kolvi {

// The application's style with tool tips that appear without the usual delay.
class InstantToolTipStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace kolvi
