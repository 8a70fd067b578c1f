// The set-up shared by the Collage tab's screenshot programs: four landscape
// photos in a folder of their own, the settings of a fresh start on the collage
// tab in a theme, the tab shown in the main window, a template picked from the
// chooser as a user clicks it, and mouse events sent to the canvas at scene points.
#pragma once

#include "WidgetGallery.h"

#include "CoConfig.h"
#include "CollageControlFrame.h"
#include "CollageTemplate.h"
#include "CollageTemplateListFrame.h"
#include "CollageWidget.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

namespace CollageShot {

// Writes the photos once (IMG_<first> to IMG_<first + 3>); empty when one cannot be written.
inline QStringList photos(const QTemporaryDir &folder, int first, const char *program)
{
    const QSize sizes[] = {QSize(1600, 1200), QSize(1200, 1600), QSize(1600, 1000), QSize(1500, 1500)};
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(first + i));
        if (!QFileInfo::exists(path) && !Gallery::landscape(sizes[i]).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", program);
            return {};
        }
        files << path;
    }
    return files;
}

// The settings of a first start on the collage tab, the explorer in folder.
inline void prepare(const QString &theme, const QString &folder)
{
    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("collage"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    CoConfig::deleteCategory(QStringLiteral("Collage"));
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());
}

// Shows the window and its collage tab; null, with a message, when there is none.
inline CollageWidget *showTab(MainWindow &window, const char *program)
{
    window.resize(1500, 950);
    window.show();
    Gallery::settle(500);
    window.showTab(QStringLiteral("collage"));
    auto *tab = qobject_cast<CollageWidget *>(window.tabs().value(QStringLiteral("collage")));
    if (!tab || window.currentTab() != QLatin1String("collage") || !tab->isVisible()) {
        std::fprintf(stderr, "%s: the main window shows no collage tab\n", program);
        return nullptr;
    }
    return tab;
}

// Jumps to the group and clicks the first of its templates that fits; the index,
// or -1 when none fits.
inline int pickTemplate(CollageWidget *tab, const QString &group, const std::function<bool(const CollageTemplate *)> &fits)
{
    CollageTemplateListFrame *chooser = tab->controlFrame()->templateList();
    int index = -1;
    for (int i = 0; i < chooser->count() && index < 0; ++i) {
        const CollageTemplate *t = chooser->templateAt(i);
        if (t->name().startsWith(group + QLatin1Char('-')) && fits(t))
            index = i;
    }
    if (index < 0)
        return -1;
    if (auto *button = tab->findChild<QAbstractButton *>(QStringLiteral("indexButton") + group))
        button->click();
    Gallery::settle(600);
    QTest::mouseClick(chooser, Qt::LeftButton, Qt::NoModifier, chooser->cellRect(index).center());
    return index;
}

inline void mouse(GraphicsView *view, QEvent::Type type, const QPointF &scene, Qt::MouseButtons buttons)
{
    QWidget *viewport = view->viewport();
    const QPoint pos = view->mapFromScene(scene);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The program's main: the tabs the main window offers, then the shots per theme.
inline int run(int argc, char **argv, const char *program, int (*shootTheme)(const QString &, const QString &))
{
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    return Gallery::runThemeShots(argc, argv, program, shootTheme);
}

} // namespace CollageShot
