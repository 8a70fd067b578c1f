/*
 * Makes widgets by name from a shared table of factories and hands them out as plain QWidget or,
 * through the typed forms, as the interface the name stands for. The typed forms go through
 * create() and then typed(), so a missing factory and a widget of the wrong type both end as null
 * for the caller.
 */
#include "ViewerWidgetRegistry.h"

#include "ImageInfoWidget.h"
#include "ZoomNavigationWidget.h"

#include <QHash>

namespace {
QHash<QString, ViewerWidgetRegistry::Factory> &viewerWidgetFactories()
{
    static QHash<QString, ViewerWidgetRegistry::Factory> table;
    return table;
}

// Takes over the widget: the caller gets it back as T or not at all. A null widget passes through
// as null. One of another type is deleted here, since the caller would have no pointer to it; its
// destructor also takes it out of its parent, so no stray child stays on the screen.
template<typename T> T *typed(QWidget *widget)
{
    T *result = qobject_cast<T *>(widget);
    if (widget && !result)
        delete widget;
    return result;
}
} // namespace

const QString ViewerWidgetRegistry::ZoomNavigation = QStringLiteral("zoomNavigation");
const QString ViewerWidgetRegistry::ImageInfoDialog = QStringLiteral("imageInfoDialog");

void ViewerWidgetRegistry::registerFactory(const QString &name, Factory factory)
{
    // Storing null factories is ruled out here, so hasFactory() can test for the key alone and
    // create() can call what it finds.
    if (factory)
        viewerWidgetFactories().insert(name, std::move(factory));
    else
        viewerWidgetFactories().remove(name);
}

bool ViewerWidgetRegistry::hasFactory(const QString &name)
{
    return viewerWidgetFactories().contains(name);
}

QWidget *ViewerWidgetRegistry::create(const QString &name, QWidget *parent)
{
    const auto it = viewerWidgetFactories().constFind(name);
    // constFind() leaves the table unchanged for an unknown name, where operator[] would insert an
    // empty factory and make hasFactory() true.
    return it == viewerWidgetFactories().constEnd() ? nullptr : (*it)(parent);
}

ZoomNavigationWidget *ViewerWidgetRegistry::createZoomNavigation(QWidget *parent)
{
    return typed<ZoomNavigationWidget>(create(ZoomNavigation, parent));
}

ImageInfoWidget *ViewerWidgetRegistry::createImageInfoDialog(QWidget *parent)
{
    return typed<ImageInfoWidget>(create(ImageInfoDialog, parent));
}
