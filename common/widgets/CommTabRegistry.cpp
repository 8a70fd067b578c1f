/*
 * Keeps the tab factories in one table that registerTab() fills and create() reads, with
 * moduleIds() as the list of accepted ids.
 */
#include "CommTabRegistry.h"

#include "CommWidget.h"

#include <QHash>

namespace {
// Built on first use, so registration works even during static initialisation.
QHash<QString, CommTabRegistry::Factory> &factories()
{
    static QHash<QString, CommTabRegistry::Factory> table;
    return table;
}
} // namespace

const QStringList &CommTabRegistry::moduleIds()
{
    static const QStringList ids{QStringLiteral("viewer"),  QStringLiteral("editor"),  QStringLiteral("cutout"),
                                 QStringLiteral("batch"),   QStringLiteral("collage"), QStringLiteral("combine"),
                                 QStringLiteral("anigif"),  QStringLiteral("print")};
    return ids;
}

bool CommTabRegistry::registerTab(const QString &id, Factory factory)
{
    if (!factory || !moduleIds().contains(id))
        return false;
    // A second registration under the same id replaces the first.
    factories().insert(id, std::move(factory));
    return true;
}

void CommTabRegistry::unregisterTab(const QString &id)
{
    factories().remove(id);
}

bool CommTabRegistry::hasFactory(const QString &id)
{
    return factories().contains(id);
}

CommWidget *CommTabRegistry::create(const QString &id, QWidget *parent)
{
    const auto it = factories().constFind(id);
    if (it == factories().constEnd())
        return nullptr;
    // The factory runs on each call; no tab is kept here.
    return (*it)(parent);
}
