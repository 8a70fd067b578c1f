/*
 * Holds an action with its parameters and keeps its inverse as a second action and map beside
 * them. startTime has to run before elapsedTime for the difference to mean anything.
 */
#include "ActionProperty.h"

#include <QDateTime>

ActionProperty::ActionProperty(const QString &action, const QVariantMap &parameters)
    : mAction(action), mParameters(parameters)
{
}

ActionProperty::ActionProperty(const QString &action, const QString &actionName, const QVariantMap &parameters)
    : mAction(action), mActionName(actionName), mParameters(parameters)
{
}

void ActionProperty::mergeParameters(const QVariantMap &map)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        mParameters.insert(it.key(), it.value());
}

QVariant ActionProperty::value(const QString &key, const QVariant &defaultValue) const
{
    const auto it = mParameters.constFind(key);
    return it == mParameters.constEnd() ? defaultValue : it.value();
}

// Only one level is kept: the other property's own inverse, name and times are dropped.
void ActionProperty::setUndoProperty(const ActionProperty &other)
{
    mUndoAction = other.mAction;
    mUndoParameters = other.mParameters;
}

ActionProperty ActionProperty::undoProperty() const
{
    // Without a stored inverse the result answers true to isNull.
    return ActionProperty(mUndoAction, mUndoParameters);
}

qint64 ActionProperty::startTime()
{
    mStartTime = QDateTime::currentMSecsSinceEpoch();
    return mStartTime;
}

qint64 ActionProperty::elapsedTime() const
{
    // The wall clock can be set back between the two calls, which would make the difference
    // negative.
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - mStartTime;
    return elapsed < 0 ? 0 : elapsed;
}

int ActionProperty::registerMetaType()
{
    return qRegisterMetaType<ActionProperty>("ActionProperty");
}
