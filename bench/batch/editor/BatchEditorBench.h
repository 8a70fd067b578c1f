// Waiting for the batch editor tab in its benchmarks, on the event loop.
#pragma once

#include "BatchControlFrame.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "FilterBatchParameter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace BatchEditorBench {

// Runs the event loop until done() holds or timeoutMs pass; whether it held.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The panel's control of a generated filter's parameter, or null.
inline QWidget *recipeControl(const BatchControlFrame *panel, const char *filter, const char *parameter)
{
    for (const BatchFilterRecord *record : panel->filterRecords()) {
        if (record->name != QLatin1String(filter))
            continue;
        for (QWidget *widget : record->widgets) {
            auto *p = static_cast<FilterBatchParameter *>(widget->property("_paramPtr").value<void *>());
            if (p && p->name() == QLatin1String(parameter))
                return widget;
        }
    }
    return nullptr;
}

// Until the tab's chain has nothing to run.
inline bool waitIdle(BatchWidget *tab)
{
    return waitUntil([tab] { return tab->processing()->state() == BatchWidgetPrivate::State::Idle; });
}

} // namespace BatchEditorBench
