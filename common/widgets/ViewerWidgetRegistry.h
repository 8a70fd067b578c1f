#pragma once

#include <QString>
#include <functional>

class ImageInfoWidget;
class QWidget;
class ZoomNavigationWidget;

// Widgets of the viewer that screens below it show too (the editor's navigator and
// information dialog), made by factories that the viewer registers under a name at
// start-up. Screens ask for them by type; without a registered factory they do
// without the widget. GUI thread only.
class ViewerWidgetRegistry
{
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    // A ZoomNavigationWidget.
    static const QString ZoomNavigation;
    // An ImageInfoWidget.
    static const QString ImageInfoDialog;

    // A null factory removes the name's factory.
    static void registerFactory(const QString &name, Factory factory);
    static bool hasFactory(const QString &name);
    // A new widget of the name, or null without a factory.
    static QWidget *create(const QString &name, QWidget *parent);

    // Typed forms of create(); a widget of another type is deleted and null returned.
    static ZoomNavigationWidget *createZoomNavigation(QWidget *parent);
    static ImageInfoWidget *createImageInfoDialog(QWidget *parent);
};
