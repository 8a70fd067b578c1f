// What the viewer's benchmarks of the main window share (bench_openonfile,
// bench_largepictures): a cold start on a remembered location, and the viewer tab.
#pragma once

#include "MainWindow.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QFileInfo>
#include <QString>

namespace ViewerBench {

// An empty media database and memory cache, the viewer tab in its grid, and the
// folder remembered as the explorer's location (the tab opens on it).
inline void forgetThumbnails(const QString &location)
{
    ThumbnailDatabase::instance()->resetTables();
    ThumbnailDatabase::instance()->deleteThumbnailImages();
    ThumbnailCache::instance()->reset();
    rememberViewerGrid(location);
}

inline ViewerWidget *viewerOf(MainWindow &window)
{
    return qobject_cast<ViewerWidget *>(window.tabs().value(QStringLiteral("viewer")));
}

} // namespace ViewerBench
