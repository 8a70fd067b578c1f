#pragma once

class QObject;

// Operations on a whole widget tree.
class WidgetUtil
{
public:
    // Blocks or unblocks the signals of every widget below object, at all levels;
    // the object itself is left as it is. Null does nothing.
    static void blockSignalsChildren(QObject *object, bool block);
    // Kept for callers written against it; it changes nothing.
    static void setNoFocusChildren(QObject *object);
};
