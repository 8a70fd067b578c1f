// One tool of an editor tab (with the test object layer), opened by its tool id
// through the property box; the panel's own runs are counted from then on.
#pragma once

#include "EditorTabDoubles.h"

#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "FilterProcessor.h"

namespace FrameToolTest {

struct FrameToolEditor
{
    FrameToolEditor(const QString &toolId, const QImage &photo)
        : id(toolId)
    {
        window.open(photo);
    }
    EditorPropertyBox *box() const { return window.area()->propertyBox(); }
    template <class Panel>
    Panel *panel()
    {
        auto *tool = qobject_cast<Panel *>(box()->propertyWidget(id));
        if (tool && !counting) {
            counting = true;
            QObject::connect(tool->filterProcessor(), &FilterProcessor::processFinished,
                             [this](const QImage &, const ActionProperty &property, int) {
                                 // The panel's own runs, not its working copy.
                                 if (property.action().isEmpty()) {
                                     ++runs;
                                     lastParameters = property.parameters();
                                 }
                             });
        }
        return tool;
    }
    template <class Panel>
    Panel *open()
    {
        Panel *tool = panel<Panel>();
        box()->showPropertyWidget(id);
        return tool && box()->currentWidget() == tool && finished(tool) ? tool : nullptr;
    }
    // A run has finished since the last call and reached the panel.
    bool finished(EditorPropertyWidget *tool)
    {
        const bool ran = LvTest::waitFor([&] {
            return runs > seen && tool->lastActionProperty().parameters() == lastParameters
                   && !tool->currentImage().isNull() && !tool->isTaskRunning();
        }, 20000);
        seen = runs;
        return ran;
    }
    // No run comes within a while.
    bool quiet()
    {
        QTest::qWait(300);
        return runs == seen;
    }
    // Lets every run a control started finish, then counts from there.
    bool settle(EditorPropertyWidget *tool)
    {
        const bool idle = LvTest::waitFor([&] { return !tool->isTaskRunning(); }, 20000);
        QTest::qWait(300);
        seen = runs;
        return idle && !tool->isTaskRunning();
    }
    int undoCount() const { return window.area()->historyManager()->undoCount(); }

    QString id;
    EditorTest::Layers layers;
    EditorTest::ModeSlots modes;
    EditorTest::Window window;
    bool counting = false;
    int runs = 0;
    int seen = 0;
    QVariantMap lastParameters;
};

} // namespace FrameToolTest
