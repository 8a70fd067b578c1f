#pragma once

#include "JsonConverter.h"

#include <QVariant>

// Registers a Curve or Level as a meta type under typeName and with the typed-JSON
// converter, which cannot include editor headers and so learns of it through its
// hook: the value travels as the typed value of its variant form.
template <class Value>
bool registerFilterValueType(const QString &jsonName, const char *typeName)
{
    auto toForm = [](const QVariant &value) { return value.value<Value>().toVariant(); };
    auto fromForm = [](const QVariant &form) {
        Value v;
        v.fromVariant(form);
        return QVariant::fromValue(v);
    };
    JsonConverter::registerValueType(
        {jsonName, QString::fromLatin1(typeName), qRegisterMetaType<Value>(typeName), toForm, fromForm});
    return true;
}
