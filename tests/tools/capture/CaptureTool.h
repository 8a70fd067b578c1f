// The capture tool as a user reaches it: the main window with the shell's test tabs,
// the dialog opened from its tools menu, its sounds recorded instead of played.
#pragma once

#include "LvTest.h"

#include "MainWindow.h"
#include "ScreenCaptureDialog.h"
#include "TestTabs.h"
#include "ToolMenuManager.h"
#include "ToolWindowRegistry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>

struct CaptureTool {
    TestTabs tabs { { "viewer", "editor" } };
    // The tools menu lists what is registered when the window is made.
    bool registered = (ScreenCaptureDialog::registerTool(), true);
    MainWindow window { false };
    ScreenCaptureDialog *dialog = nullptr;
    QStringList sounds;

    CaptureTool()
    {
        window.show();
        window.showTab(QStringLiteral("viewer"));
        for (QAction *action : window.toolsMenu()->actions())
            if (action->property("_cmd").toString() == QLatin1String("screencapture"))
                action->trigger();
        dialog = qobject_cast<ScreenCaptureDialog *>(window.toolMenuManager()->window("screencapture"));
        if (dialog)
            dialog->setSoundPlayer([this](const QString &path) { sounds << path; });
    }
    ~CaptureTool() { ToolWindowRegistry::unregisterTool(QStringLiteral("screencapture")); }

    template<typename T> T *control(const char *name) { return LvTest::child<T>(dialog, name); }
    QString pos() { return control<QLabel>("posLabel")->text(); }
    QString size() { return control<QLabel>("sizeLabel")->text(); }
    void click(const char *name) { control<QAbstractButton>(name)->click(); }
    // The capture runs after the hidden windows have left the screen.
    bool waitForLabels(const QString &position)
    {
        return LvTest::waitFor([&] { return pos() == position && dialog->isVisible(); }, 3000);
    }
    TestTab *editor() { return tabs.last("editor"); }
};
