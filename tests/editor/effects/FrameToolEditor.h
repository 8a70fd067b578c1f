// One tool of an editor tab (with the test object layer), opened by its tool id
// through the property box; the panel's own runs are counted from then on.
#pragma once

#include "EditorTabDoubles.h"

#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "FilterProcessor.h"

#include <QVariantMap>

#include <iterator>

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
                                     lastParameters = withoutAddresses(property.parameters());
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
    // The addresses of buffers a panel hands its worker for one run (a panel may
    // drop them from its kept property once the run is over).
    static QVariantMap withoutAddresses(QVariantMap parameters)
    {
        for (auto it = parameters.begin(); it != parameters.end();)
            it = it->userType() == QMetaType::VoidStar ? parameters.erase(it) : std::next(it);
        return parameters;
    }
    // A run has finished since the last call and reached the panel.
    bool finished(EditorPropertyWidget *tool)
    {
        const bool ran = LvTest::waitFor([&] {
            return runs > seen && withoutAddresses(tool->lastActionProperty().parameters()) == lastParameters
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
