/*
 * Maps the widget's corner to global coordinates for QToolTip, with the widget's own
 * toolTipDuration as display time.
 */
#include "CoTipPlacement.h"

#include <QToolTip>
#include <QWidget>

void CoTipPlacement::showAbove(QWidget *widget, const QString &tip)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(0, 0)) - QPoint(0, 36), tip, nullptr, QRect(),
                       widget->toolTipDuration());
}
