#include "EditorObjectPropFrame.h"

#include <QHash>

namespace
{

QHash<int, EditorObjectPropFrameRegistry::Factory> &propFrameFactories()
{
    static QHash<int, EditorObjectPropFrameRegistry::Factory> factories;
    return factories;
}

} // namespace

EditorObjectItem *EditorObjectPropFrame::createNewItem(
    EditorObjectControlItem *, QWidget *, Qt::Alignment, Qt::Alignment)
{
    return nullptr;
}

EditorObjectPropFrameRegistry::Factory EditorObjectPropFrameRegistry::setFactory(int itemType, Factory factory)
{
    Factory previous = propFrameFactories().value(itemType);
    if (factory)
        propFrameFactories().insert(itemType, std::move(factory));
    else
        propFrameFactories().remove(itemType);
    return previous;
}

bool EditorObjectPropFrameRegistry::hasFactory(int itemType)
{
    return propFrameFactories().contains(itemType);
}

EditorObjectPropFrame *EditorObjectPropFrameRegistry::create(int itemType, const QString &name, QWidget *parent)
{
    const Factory factory = propFrameFactories().value(itemType);
    return factory ? factory(name, parent) : nullptr;
}
