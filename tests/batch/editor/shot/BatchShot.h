// The main window of the batch editor's screenshot programs, on the batch tab.
#pragma once

#include "WidgetGallery.h"

#include "BatchWidget.h"
#include "CoConfig.h"
#include "MainWindow.h"
#include "PathHistory.h"

#include <QFile>
#include <QSize>
#include <cstdio>

namespace BatchShot {

// Chooses the theme and a fresh window placement, opens on the batch tab, and lets
// the explorer beside it show folder.
inline void prepare(const QString &theme, const QString &folder)
{
    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("batch"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());
    // Each theme starts from the default recipe, not from the one the tab of the
    // theme before kept.
    QFile::remove(BatchWidget::automaticRecipePath());
}

// Shows the window at size on the batch tab; null (said on stderr) without it.
inline BatchWidget *showTab(MainWindow &window, const QSize &size, const char *program)
{
    window.resize(size);
    window.show();
    Gallery::settle(500);
    window.showTab(QStringLiteral("batch"));
    auto *tab = qobject_cast<BatchWidget *>(window.tabs().value(QStringLiteral("batch")));
    if (!tab || window.currentTab() != QLatin1String("batch") || !tab->isVisible()) {
        std::fprintf(stderr, "%s: the main window shows no batch tab\n", program);
        return nullptr;
    }
    return tab;
}

} // namespace BatchShot
