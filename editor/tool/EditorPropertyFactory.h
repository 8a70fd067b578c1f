#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class EditorArea;
class EditorPropertyWidget;

// The one place that turns a tool id ("Sharpen", "Blur" ...) into a new property
// widget. Each area folder of tools (editor/adjust/ ...) enters its rows when the
// editor library loads: the tool id, the title's translation key (empty: no title
// bar) and a constructor taking the editing context. Lookup is whole-string and
// case-sensitive; an id nobody entered has no widget, so menus and lists offer
// only ids() of tools that exist.
//
// A row may carry a help id, which gives the widget's title bar its help button,
// and may require a worker class: such a row counts (contains, ids,
// createPropertyWidget) only while FilterWorkerRegistry holds that class, asked
// at each call, so a tool whose worker's area is not built stays out of every list
// whatever order the areas load in.
//
// Loading this registry hands createPropertyWidget to the property box as its
// widget maker, so the box, and the preset panel through it, find every tool.
// Rows are entered during static initialisation, the rest on the GUI thread.
class EditorPropertyFactory
{
public:
    using Constructor = std::function<EditorPropertyWidget *(EditorArea *area)>;

    // Enters a row; a second row with the same id or class name is refused and
    // logged. Returns whether the row was entered, so that it can initialise a static.
    static bool add(const QString &id, const QString &titleKey, const QString &className, Constructor constructor,
                    const QString &helpId = QString(), const QString &requiredWorker = QString());
    template <class Widget>
    static bool add(const QString &id, const QString &titleKey, const QString &helpId = QString(),
                    const QString &requiredWorker = QString())
    {
        return add(id, titleKey, QString::fromLatin1(Widget::staticMetaObject.className()),
                   [](EditorArea *area) -> EditorPropertyWidget * { return new Widget(area); }, helpId,
                   requiredWorker);
    }
    // Takes a row out again (tests).
    static void remove(const QString &id);

    // A new widget with area as its parent and its title (and help id) set, or null
    // for an unknown id or one whose required worker is missing. Each call makes a
    // new widget; the caller owns it.
    static EditorPropertyWidget *createPropertyWidget(const QString &id, EditorArea *area);
    static bool contains(const QString &id);
    // The entered ids in the order they were entered.
    static QStringList ids();
    static QString titleKey(const QString &id);
    static QString className(const QString &id);
    static QString helpId(const QString &id);
    // The worker class the row requires, empty for none; answered also while that
    // class is missing (a test that takes a row out enters it again with it).
    static QString requiredWorker(const QString &id);
    // Empty for an unknown id; with titleKey and className, what a test that took a
    // row out needs to enter it again.
    static Constructor constructor(const QString &id);
};
