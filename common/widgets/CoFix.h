#pragma once

#include <QFont>

class QWidget;

// Small widget fixes used across the screens.
class CoFix
{
public:
    // Drops a stale hover look, for a button that opened a popup or menu or
    // switched a tab while the pointer left it unnoticed.
    static void fixHover(QWidget *w);
    // The font the preview caches build from a family; nothing to adjust here.
    static QFont fixFontStretch(const QFont &f);
};
