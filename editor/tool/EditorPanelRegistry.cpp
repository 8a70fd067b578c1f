/*
 * Keeps one table from tool id to entry behind the static methods; it is built on first use, so
 * ids can be entered during static initialisation too.
 */
#include "EditorPanelRegistry.h"

#include "EditorPanel.h"

#include <QHash>

namespace {
QHash<QString, EditorPanelRegistry::Entry> &entries()
{
    static QHash<QString, EditorPanelRegistry::Entry> table;
    return table;
}
} // namespace

void EditorPanelRegistry::add(const QString &id, const Entry &entry)
{
    if (!entry.create) {
        remove(id);
        return;
    }
    entries().insert(id, entry);
}

void EditorPanelRegistry::remove(const QString &id)
{
    entries().remove(id);
}

bool EditorPanelRegistry::contains(const QString &id)
{
    return entries().contains(id);
}

QStringList EditorPanelRegistry::ids()
{
    return entries().keys();
}

EditorPanelRegistry::Entry EditorPanelRegistry::entry(const QString &id)
{
    return entries().value(id);
}

EditorPanel *EditorPanelRegistry::create(const QString &id, QWidget *parent, const QMargins &margins, int panelType)
{
    const auto it = entries().constFind(id);
    // add() refuses an entry without a creator, so one found here can be called untested.
    return it == entries().constEnd() ? nullptr : it->create(parent, margins, panelType);
}
