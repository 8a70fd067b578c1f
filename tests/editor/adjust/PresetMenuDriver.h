#pragma once

// A panel's preset menu driven as a user drives it: a click on the preset button
// opens it, its entries are read with their ticks, hiding it closes it.

#include "EditorAdjustWidget.h"
#include "LvTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace PresetMenuDriver {

// The entries (separators left out) after a click on the button; the texts of
// the ticked ones go to ticked.
inline QList<QAction *> open(EditorAdjustWidget *panel, QStringList *ticked)
{
    QTest::mouseClick(panel->presetButton(), Qt::LeftButton);
    QList<QAction *> entries;
    if (QMenu *menu = panel->presetMenu())
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) {
                entries << a;
                if (a->isChecked())
                    *ticked << a->text();
            }
    return entries;
}

inline void close(EditorAdjustWidget *panel)
{
    if (QMenu *menu = panel->presetMenu())
        menu->hide();
    QCoreApplication::processEvents();
}

} // namespace PresetMenuDriver
