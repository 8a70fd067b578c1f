/*
 * Clears the under-mouse attribute by hand and repaints; fonts pass through unchanged.
 */
#include "CoFix.h"

#include <QWidget>

void CoFix::fixHover(QWidget *w)
{
    if (!w)
        return;
    w->setAttribute(Qt::WA_UnderMouse, false);
    w->update();
}

QFont CoFix::fixFontStretch(const QFont &f)
{
    return f;
}
