#pragma once

#include <QProxyStyle>

// The application-wide style over the base style: a 2-pixel text cursor, tool tips
// without delays, combo boxes that open a plain list at least as wide as their
// widest item.
class MainProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit MainProxyStyle(QStyle *style = nullptr);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // The pop-up rectangle for a base rectangle r of width l, the option rectangle o
    // and the needed width e; height is the widget's height, or r's without a widget.
    static QRect popupRect(const QRect &r, const QRect &o, int neededWidth, int height);
};
