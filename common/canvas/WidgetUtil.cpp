/*
 * Sets a plain flag on each descendant widget, not a counter, so one unblocking call undoes
 * several blocking ones.
 */
#include "WidgetUtil.h"

#include <QWidget>

void WidgetUtil::blockSignalsChildren(QObject *object, bool block)
{
    if (!object)
        return;
    const QList<QWidget *> widgets = object->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        widget->blockSignals(block);
}

void WidgetUtil::setNoFocusChildren(QObject *)
{
}
