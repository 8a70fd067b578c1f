#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class CommWidget;
class QWidget;

// Factories of the module tabs, keyed by tab id ("viewer", "editor", "cutout",
// "batch", "collage", "combine", "anigif", "print"). Each module registers its tab
// at start-up; the main window shows a button only for a tab that has a factory.
// GUI thread only.
class CommTabRegistry
{
public:
    using Factory = std::function<CommWidget *(QWidget *parent)>;

    // The ids a module tab may be registered under, in the order of the tab row.
    static const QStringList &moduleIds();

    // False (and nothing stored) for an id that is not a module tab or a null factory.
    static bool registerTab(const QString &id, Factory factory);
    static void unregisterTab(const QString &id);
    static bool hasFactory(const QString &id);
    // A new tab, or null when the id has no factory.
    static CommWidget *create(const QString &id, QWidget *parent);
};
