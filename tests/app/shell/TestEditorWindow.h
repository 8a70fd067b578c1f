// The editor as a user meets it: the program's main window with its editor tab, a
// photo handed over from outside, and the tool catalogue's buttons.
#pragma once

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorSideFrame.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "LvTest.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"

// Starts the main window of d with the editor tab, active, and hands it the photo
// of size; the editor's area once the photo shows and nothing runs, else null.
inline EditorArea *openInEditorWindow(MainApplicationPrivate &d, const QString &photo, const QSize &size)
{
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    EditorWidget::registerTab();
    EditorBasicMode::registerModule();
    d.onInit();
    MainWindow *window = d.mainWindow();
    if (!window || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    d.openFile(photo);
    auto *editor = qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor")));
    if (!editor)
        return nullptr;
    EditorArea *area = editor->editorArea();
    if (!LvTest::waitFor([&] { return area->imageSize() == size && !area->isWaiting(); }, 30000))
        return nullptr;
    return area;
}

// Undoes the registrations of openInEditorWindow, for the next test's window.
inline void forgetEditorWindow()
{
    CommTabRegistry::unregisterTab(QStringLiteral("editor"));
    EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
}

// The catalogue's button of the tool, its group opened first when the row is
// folded away; null when the tool has no visible button.
inline CoIconButton *shownCatalogueButton(EditorArea *area, const QString &id)
{
    CoIconButton *button = area->sideFrame()->toolButton(id);
    if (!button)
        return nullptr;
    if (!button->isVisible()) {
        for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
            if (auto *group = qobject_cast<EditorSideFrame_GroupFrame *>(w)) {
                QTest::mouseClick(group->titleButton(), Qt::LeftButton);
                break;
            }
        }
    }
    return button->isVisible() ? button : nullptr;
}
