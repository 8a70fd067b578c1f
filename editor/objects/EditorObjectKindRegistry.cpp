#include "EditorObjectKindRegistry.h"

#include "EditorObjectItem.h"

#include <QHash>

namespace
{

const EditorObjectKindRegistry::Kind kObjectKindTable[] = {
    { "text", EditorObjectItem::TextItemType, false },
    { "image", EditorObjectItem::ImageItemType, false },
    { "shape", EditorObjectItem::ShapeItemType, false },
    { "smart", EditorObjectItem::SmartItemType, true },
    { "filter", EditorObjectItem::FilterItemType, true },
    { "glass", EditorObjectItem::GlassItemType, true },
};
constexpr int kObjectKindCount = int(sizeof(kObjectKindTable) / sizeof(kObjectKindTable[0]));

QHash<int, EditorObjectKindRegistry::Constructor> &objectKindConstructors()
{
    static QHash<int, EditorObjectKindRegistry::Constructor> constructors;
    return constructors;
}

} // namespace

const EditorObjectKindRegistry::Kind *EditorObjectKindRegistry::kinds(int *count)
{
    if (count)
        *count = kObjectKindCount;
    return kObjectKindTable;
}

const EditorObjectKindRegistry::Kind *EditorObjectKindRegistry::kindOfId(const QString &id)
{
    for (const Kind &kind : kObjectKindTable) {
        if (id == QLatin1String(kind.id))
            return &kind;
    }
    return nullptr;
}

const EditorObjectKindRegistry::Kind *EditorObjectKindRegistry::kindOfItemType(int itemType)
{
    for (const Kind &kind : kObjectKindTable) {
        if (kind.itemType == itemType)
            return &kind;
    }
    return nullptr;
}

EditorObjectKindRegistry::Constructor EditorObjectKindRegistry::setConstructor(
    const QString &id, Constructor constructor)
{
    const Kind *kind = kindOfId(id);
    if (!kind)
        return Constructor();
    Constructor previous = objectKindConstructors().take(kind->itemType);
    if (constructor)
        objectKindConstructors().insert(kind->itemType, std::move(constructor));
    return previous;
}

bool EditorObjectKindRegistry::hasConstructor(const QString &id)
{
    const Kind *kind = kindOfId(id);
    return kind && objectKindConstructors().contains(kind->itemType);
}

EditorObjectItem *EditorObjectKindRegistry::create(const QVariantMap &entry, IMG::Holder *holder, int *type)
{
    const Kind *kind = kindOfId(entry.value(QStringLiteral("objectType")).toString());
    if (type)
        *type = kind ? kind->itemType : 0;
    if (!kind || (kind->needsHolder && !holder))
        return nullptr;
    const Constructor constructor = objectKindConstructors().value(kind->itemType);
    return constructor ? constructor(entry, kind->needsHolder ? holder : nullptr) : nullptr;
}
