#pragma once

// The editor's light panel (made with the editor's flags) over the generated
// 6000 x 4000 photo with its first preview made, and the tab of one action id with
// its button; the tab is not entered.

#include "../EditorBench.h"
#include "BenchKernels.h"

#include "EditorFilmLightTab.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"
#include "EditorPanelRegistry.h"

#include <QAbstractButton>
#include <QLatin1String>
#include <QWidget>

struct LightPanelBench
{
    explicit LightPanelBench(QLatin1String actionId)
    {
        host.resize(1600, 1000);
        host.show();
        item.setImage(BenchKernels::image24());
        panel = qobject_cast<EditorFilmPanel *>(EditorPanelRegistry::create("Light", &host, QMargins(), 1));
        if (!panel)
            return;
        panel->setImageItem(&item);
        panel->showPanel();
        if (!EditorBench::spinUntil([&] { return !panel->previewImage().isNull(); }))
            return;
        for (int i = 0; i < panel->tabCount(); ++i) {
            auto *t = qobject_cast<EditorFilmLightTab *>(panel->tab(i));
            if (t && t->actionId() == actionId) {
                tab = t;
                button = panel->tabButton(i);
            }
        }
    }
    ~LightPanelBench() { delete panel; }
    LightPanelBench(const LightPanelBench &) = delete;
    LightPanelBench &operator=(const LightPanelBench &) = delete;

    static bool idle(const EditorFilmLightTab *t) { return !t->isTaskRunning() && !t->isTaskPending(); }
    bool idle() const { return idle(tab); }

    QWidget host;
    EditorImageItem item;
    EditorFilmPanel *panel = nullptr;
    EditorFilmLightTab *tab = nullptr;
    QAbstractButton *button = nullptr;
};
