#pragma once

#include "EditorObjectItem.h"
#include "EditorObjectParamFrame.h"

#include <QColor>
#include <QVariant>

// The parameter frame's shadow rows applied to an object of any kind that has the
// shadow setters. Each returns false, changing nothing, for another parameter.
namespace EditorObjectShadowParameters {

template <class Item>
bool applyDropShadow(Item *item, int type, const QVariant &value)
{
    switch (type) {
    case EditorObjectParamFrame::DropShadowEnabled:
        item->setShadowMode(value.toBool() ? EditorObjectItem::DropShadow : EditorObjectItem::NoShadow);
        return true;
    case EditorObjectParamFrame::DropShadowColor:
        item->setDropShadowColor(value.value<QColor>());
        return true;
    case EditorObjectParamFrame::DropShadowLength:
        item->setDropShadowLength(value.toInt());
        return true;
    case EditorObjectParamFrame::DropShadowRadius:
        item->setDropShadowRadius(value.toInt());
        return true;
    case EditorObjectParamFrame::DropShadowAngle:
        item->setDropShadowAngle(value.toInt());
        return true;
    default:
        return false;
    }
}

// The drop shadow's rows and the outer shadow's.
template <class Item>
bool applyShadow(Item *item, int type, const QVariant &value)
{
    switch (type) {
    case EditorObjectParamFrame::OuterShadowEnabled:
        item->setShadowMode(value.toBool() ? EditorObjectItem::OuterShadow : EditorObjectItem::NoShadow);
        return true;
    case EditorObjectParamFrame::OuterShadowColor:
        item->setOuterShadowColor(value.value<QColor>());
        return true;
    case EditorObjectParamFrame::OuterShadowLength:
        item->setOuterShadowLength(value.toInt());
        return true;
    case EditorObjectParamFrame::OuterShadowRadius:
        item->setOuterShadowRadius(value.toInt());
        return true;
    default:
        return applyDropShadow(item, type, value);
    }
}

} // namespace EditorObjectShadowParameters
