/*
 * Keeps one table of tool rows and builds widgets from it. add() fills the table; find() answers
 * only for rows whose required worker is registered at that moment and serves contains() and
 * createPropertyWidget(), while the plain getters go through findRow() and answer for any entered
 * row. Loading this code also installs createPropertyWidget as the box's maker, so the box reaches
 * the tools without knowing the table.
 */
#include "EditorPropertyFactory.h"

#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "FilterWorkerRegistry.h"
#include "WidgetUtil.h"

#include <QObject>
#include <QList>

namespace {

struct Row
{
    QString id;
    QString titleKey;
    QString className;
    EditorPropertyFactory::Constructor constructor;
    QString helpId;
    QString requiredWorker;

    bool usable() const { return requiredWorker.isEmpty() || FilterWorkerRegistry::contains(requiredWorker); }
};

// Built on first use, since rows arrive from static initialisers of other files that may run
// before this one's.
QList<Row> &rows()
{
    static QList<Row> table;
    return table;
}

// Every row of that id, usable or not.
const Row *findRow(const QString &id)
{
    for (const Row &row : rows())
        if (row.id == id)
            return &row;
    return nullptr;
}

// The row of that id while it is usable.
const Row *find(const QString &id)
{
    const Row *row = findRow(id);
    return row && row->usable() ? row : nullptr;
}

// Loading the registry makes it the property box's widget maker.
const bool hooked = [] {
    EditorPropertyBox::setWidgetMaker(&EditorPropertyFactory::createPropertyWidget);
    return true;
}();

} // namespace

bool EditorPropertyFactory::add(const QString &id, const QString &titleKey, const QString &className,
                                Constructor constructor, const QString &helpId, const QString &requiredWorker)
{
    // The class name must be unique too, so one widget class cannot serve two ids.
    for (const Row &row : rows())
        if (row.id == id || row.className == className) {
            qWarning("EditorPropertyFactory: refused tool \"%s\" (%s): its id or class is taken",
                     qUtf8Printable(id), qUtf8Printable(className));
            return false;
        }
    if (id.isEmpty() || !constructor) {
        qWarning("EditorPropertyFactory: refused a tool without id or constructor");
        return false;
    }
    rows().append({id, titleKey, className, std::move(constructor), helpId, requiredWorker});
    return true;
}

void EditorPropertyFactory::remove(const QString &id)
{
    QList<Row> &table = rows();
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).id == id) {
            // At most one row can match, because add() refuses a second with the same id.
            table.removeAt(i);
            return;
        }
}

EditorPropertyWidget *EditorPropertyFactory::createPropertyWidget(const QString &id, EditorArea *area)
{
    const Row *row = find(id);
    if (!row)
        return nullptr;
    EditorPropertyWidget *widget = row->constructor(area);
    if (!widget)
        return nullptr;
    // The key is looked up at run time in QObject's translation context. An empty key leaves the
    // title unset, and the row's help id is then unused.
    if (!row->titleKey.isEmpty())
        widget->setTitle(QObject::tr(row->titleKey.toUtf8().constData()), row->helpId);
    // Comes after the constructor and the title, so that children they add are there to be
    // covered.
    WidgetUtil::setNoFocusChildren(widget);
    return widget;
}

bool EditorPropertyFactory::contains(const QString &id)
{
    return find(id) != nullptr;
}

QStringList EditorPropertyFactory::ids()
{
    QStringList list;
    for (const Row &row : rows())
        if (row.usable())
            list << row.id;
    return list;
}

QString EditorPropertyFactory::titleKey(const QString &id)
{
    const Row *row = findRow(id);
    return row ? row->titleKey : QString();
}

QString EditorPropertyFactory::className(const QString &id)
{
    const Row *row = findRow(id);
    return row ? row->className : QString();
}

QString EditorPropertyFactory::helpId(const QString &id)
{
    const Row *row = findRow(id);
    return row ? row->helpId : QString();
}

QString EditorPropertyFactory::requiredWorker(const QString &id)
{
    const Row *row = findRow(id);
    return row ? row->requiredWorker : QString();
}

EditorPropertyFactory::Constructor EditorPropertyFactory::constructor(const QString &id)
{
    const Row *row = findRow(id);
    return row ? row->constructor : Constructor();
}
