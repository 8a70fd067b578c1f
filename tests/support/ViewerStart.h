// A start of the program on the viewer tab as a user left it last, for the tests
// and benchmarks of the main window.
#pragma once

#include "CoConfig.h"
#include "FS.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ViewerWidget.h"

#include <QTest>

// The viewer tab comes first, its grid in icons over folder (the explorer's
// location).
inline void rememberViewerGrid(const QString &folder)
{
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
    CoConfig::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("icon"));
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());
}

// The same past the notices of a first start.
inline void startOnViewerGrid(const QString &folder)
{
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    rememberViewerGrid(folder);
}

// The window shown at 1400 x 900 and its viewer tab; null when the window was not
// exposed or has no viewer.
inline ViewerWidget *shownViewer(MainWindow &window)
{
    window.resize(1400, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    return qobject_cast<ViewerWidget *>(window.tabs().value(QStringLiteral("viewer")));
}
