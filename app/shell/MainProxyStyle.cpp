/*
 * Overrides a few answers of the wrapped style: the place and width of combo box lists, the text
 * cursor's width and the tooltip delays. Other queries go through to QProxyStyle. For a list,
 * subControlRect measures the entries and leaves the arithmetic to popupRect.
 */
#include "MainProxyStyle.h"

#include <QComboBox>
#include <QStyleOptionComboBox>

MainProxyStyle::MainProxyStyle(QStyle *style)
    : QProxyStyle(style)
{
}

QRect MainProxyStyle::popupRect(const QRect &r, const QRect &o, int neededWidth, int height)
{
    const int l = r.width();
    QRect result;
    // With r 100 wide, 140 needed and o.left() at 10, the left edge is 10 + 4 - 20 = -6, and the
    // list gains 20 pixels on each side. setLeft keeps the right edge in place, so setWidth has to
    // follow it.
    if (l < neededWidth) {
        // The wider list grows equally to both sides.
        result.setLeft(o.left() + 4 + (l - neededWidth) / 2);
        result.setWidth(neededWidth);
    } else {
        result.setLeft(o.left() + 4);
        result.setWidth(l);
    }
    result.setTop(o.top() + 1);
    result.setHeight(height);
    return result;
}

QRect MainProxyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                     SubControl subControl, const QWidget *widget) const
{
    const QRect r = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (!option || control != CC_ComboBox || subControl != SC_ComboBoxListBoxPopup)
        return r;
    const auto *comboOption = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!comboOption || comboOption->version < 1)
        return r;

    int needed = 0;
    // For any other widget needed stays 0, which keeps the base style's width.
    if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        const QFontMetrics metrics(combo->font());
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i) {
            int w = metrics.horizontalAdvance(combo->itemText(i));
            if (!combo->itemIcon(i).isNull())
                w += combo->iconSize().width() + 4;
            widest = qMax(widest, w);
        }
        QStyleOptionComboBox contentsOption;
        contentsOption.initFrom(combo);
        contentsOption.editable = combo->isEditable();
        // Turns the widest entry into a full combo width, with what the combo's own style adds
        // around its contents.
        const QSize contents =
            combo->style()->sizeFromContents(CT_ComboBox, &contentsOption, QSize(widest, 0), combo);
        needed = qMax(contents.width(), combo->width());
    }
    // The height is that of the closed box, not of the list.
    const int height = widget ? qMax(1, widget->height()) : r.height();
    return popupRect(r, option->rect, needed, height);
}

int MainProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_TextCursorWidth)
        return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int MainProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    // Zero here asks for a plain drop-down list instead of a menu-like popup.
    case SH_ComboBox_Popup:
    case SH_ToolTip_WakeUpDelay:
    case SH_ToolTip_FallAsleepDelay:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
