// What the light-effect tools' screenshot programs share: opening a tool by its id
// in the property box over the shot window's photo and choosing one entry of its
// list with the mouse, each step waiting for the preview.
#pragma once

#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLightEffect.h"

#include <QTest>

#include <cstdio>

namespace LightEffectShot {

inline bool idle(EditorPropertyLightEffect *panel)
{
    for (int i = 0; i < 400 && !(!panel->currentImage().isNull() && !panel->isTaskRunning()); ++i)
        Gallery::settle(20);
    return !panel->currentImage().isNull();
}

// The tool id open with the entry shown as name chosen, its preview done; null
// (with the reason on stderr) when any step fails.
inline EditorPropertyLightEffect *openOn(EditorShotWindow &editor, const QString &id, const QString &name,
                                         const char *program)
{
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(id)) {
        std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", program, qPrintable(id));
        return nullptr;
    }
    box->showPropertyWidget(id);
    auto *panel = qobject_cast<EditorPropertyLightEffect *>(box->currentWidget());
    if (!panel || !idle(panel)) {
        std::fprintf(stderr, "%s: the tool shows no preview\n", program);
        return nullptr;
    }
    CoImageListWidgetPrivate::ListWidget *list = panel->list()->listWidget();
    int cell = -1;
    for (int i = 0; i < 200 && cell < 0; ++i) {
        for (int c = 0; c < list->cells.size(); ++c)
            if (list->cells.at(c).name == name)
                cell = c;
        if (cell < 0)
            Gallery::settle(20);
    }
    if (cell < 0) {
        std::fprintf(stderr, "%s: the list has no entry \"%s\"\n", program, qPrintable(name));
        return nullptr;
    }
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(cell).hitRect.center());
    Gallery::settle(100);
    if (!idle(panel)) {
        std::fprintf(stderr, "%s: \"%s\" shows no preview\n", program, qPrintable(name));
        return nullptr;
    }
    return panel;
}

} // namespace LightEffectShot
