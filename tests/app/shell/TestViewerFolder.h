// A folder of files shown in the viewer tab of the program's main window and the
// files selected there, as a user opens a folder and selects photos in its grid.
#pragma once

#include "ExplorerWidget.h"
#include "FSPathInfo.h"
#include "ImageFileModel.h"
#include "LvTest.h"
#include "MainWindow.h"
#include "ViewerWidget.h"

#include <QItemSelectionModel>
#include <QStringList>

// Shows the viewer tab on folder and selects files, which lie in it; the tab, or
// null when the folder or a file did not come. The folder is opened once the
// explorer has come back to where it was left, which would take its place.
inline ViewerWidget *selectInViewerFolder(MainWindow *window, const QString &folder, const QStringList &files)
{
    window->showTab(QStringLiteral("viewer"));
    auto *viewer = qobject_cast<ViewerWidget *>(window->tabs().value(QStringLiteral("viewer")));
    ExplorerWidget *explorer = window->explorerWidget();
    if (!viewer || !LvTest::waitFor([&] { return explorer->isRestored(); }, 30000))
        return nullptr;
    const FS::PathInfo location = FS::PathInfo::fromPath(folder);
    const bool shown = LvTest::waitFor(
        [&] {
            if (explorer->currentPath().path() != location.path())
                explorer->setCurrentPath(location);
            for (const QString &file : files)
                if (!viewer->fileModel()->index(file).isValid())
                    return false;
            return true;
        },
        30000);
    if (!shown)
        return nullptr;
    viewer->selectionModel()->clearSelection();
    for (const QString &file : files)
        viewer->selectionModel()->select(viewer->fileModel()->index(file),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return viewer;
}
