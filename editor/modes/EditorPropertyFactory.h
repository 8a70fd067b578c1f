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
// Loading this registry hands createPropertyWidget to the property box as its
// widget maker, so the box, and the preset panel through it, find every tool.
// Rows are entered during static initialisation, the rest on the GUI thread.
class EditorPropertyFactory
{
public:
    using Constructor = std::function<EditorPropertyWidget *(EditorArea *area)>;

    // Enters a row; a second row with the same id or class name is refused and
    // logged. Returns whether the row was entered, so that it can initialise a static.
    static bool add(const QString &id, const QString &titleKey, const QString &className, Constructor constructor);
    template <class Widget>
    static bool add(const QString &id, const QString &titleKey)
    {
        return add(id, titleKey, QString::fromLatin1(Widget::staticMetaObject.className()),
                   [](EditorArea *area) -> EditorPropertyWidget * { return new Widget(area); });
    }
    // Takes a row out again (tests).
    static void remove(const QString &id);

    // A new widget with area as its parent and its title set, or null for an
    // unknown id. Each call makes a new widget; the caller owns it.
    static EditorPropertyWidget *createPropertyWidget(const QString &id, EditorArea *area);
    static bool contains(const QString &id);
    // The entered ids in the order they were entered.
    static QStringList ids();
    static QString titleKey(const QString &id);
    static QString className(const QString &id);
    // Empty for an unknown id; with titleKey and className, what a test that took a
    // row out needs to enter it again.
    static Constructor constructor(const QString &id);
};
