/*
 * Maps command names to the factories that open their windows, in one table shared by the static
 * methods. registerTool() is the gate that keeps unusable entries out, which lets tools() and
 * create() use what they find without further checks.
 */
#include "ToolWindowRegistry.h"

#include <QHash>

namespace {
QHash<QString, ToolWindowRegistry::Entry> &entries()
{
    static QHash<QString, ToolWindowRegistry::Entry> table;
    return table;
}
} // namespace

const QStringList &ToolWindowRegistry::commands()
{
    static const QStringList ids{QStringLiteral("screencapture"), QStringLiteral("colorpicker"),
                                 QStringLiteral("rename")};
    return ids;
}

bool ToolWindowRegistry::registerTool(const QString &command, const QString &titleKey, Factory factory)
{
    // Nothing is stored unless the factory can be called and the command is listed. create()
    // relies on the first, and tools(), which looks up listed commands only, on the second.
    if (!factory || titleKey.isEmpty() || !commands().contains(command))
        return false;
    // The entry repeats its own key because tools() returns entries without the hash's keys.
    // insert() overwrites an existing entry for the command.
    entries().insert(command, Entry{command, titleKey, std::move(factory)});
    return true;
}

void ToolWindowRegistry::unregisterTool(const QString &command)
{
    entries().remove(command);
}

bool ToolWindowRegistry::hasTool(const QString &command)
{
    return entries().contains(command);
}

QList<ToolWindowRegistry::Entry> ToolWindowRegistry::tools()
{
    QList<Entry> list;
    // Walks the fixed list because QHash has no defined order: with "rename" registered before
    // "screencapture", "screencapture" still comes first.
    for (const QString &command : commands()) {
        const auto it = entries().constFind(command);
        if (it != entries().constEnd())
            list << *it;
    }
    return list;
}

QWidget *ToolWindowRegistry::create(const QString &command, QWidget *parent, const CaptureHandler &onCaptured)
{
    const auto it = entries().constFind(command);
    if (it == entries().constEnd())
        return nullptr;
    // The factory is called in place in the table, so it must not register or unregister tools
    // while it runs.
    return it->factory(parent, onCaptured);
}
