/*
 * Holds what the object pages share: passing on the signals of the shared rows, keeping remembered
 * styles as JSON text in the settings, and the table from object kind to page factory. A factory
 * is entered with setFactory(), and create() looks it up and calls it when a page is wanted.
 */
#include "EditorObjectPropFrame.h"

#include "CoConfig.h"
#include "EditorObjectParamFrame.h"
#include "JsonConverter.h"

#include <QHash>

namespace
{

QHash<int, EditorObjectPropFrameRegistry::Factory> &propFrameFactories()
{
    // Made on first use, so a factory can be entered during the static initialization of another
    // source file, whatever order the files are initialized in.
    static QHash<int, EditorObjectPropFrameRegistry::Factory> factories;
    return factories;
}

} // namespace

EditorObjectItem *EditorObjectPropFrame::createNewItem(
    EditorObjectControlItem *, QWidget *, Qt::Alignment, Qt::Alignment)
{
    return nullptr;
}

void EditorObjectPropFrame::forwardRequests(EditorObjectParamFrame *frame)
{
    connect(frame, &EditorObjectParamFrame::requestEnterFastMode, this, &EditorObjectPropFrame::requestEnterFastMode);
    connect(frame, &EditorObjectParamFrame::requestLeaveFastMode, this, &EditorObjectPropFrame::requestLeaveFastMode);
    connect(frame, &EditorObjectParamFrame::requestCommitStateChange, this,
        &EditorObjectPropFrame::requestCommitStateChange);
    connect(frame, &EditorObjectParamFrame::requestChangeAngle, this, &EditorObjectPropFrame::requestChangeAngle);
}

QVariantMap EditorObjectPropFrame::storedState(const QString &key)
{
    return JsonConverter::jsonStringToMap(CoConfig::stringValue(key, QString()), nullptr);
}

void EditorObjectPropFrame::storeState(const QString &key, const QVariantMap &state)
{
    CoConfig::setValue(key, JsonConverter::mapToJsonString(state, true, nullptr));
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
    // value() gives an empty function for an unknown kind; it tests false here, because calling it
    // would throw std::bad_function_call.
    const Factory factory = propFrameFactories().value(itemType);
    return factory ? factory(name, parent) : nullptr;
}
