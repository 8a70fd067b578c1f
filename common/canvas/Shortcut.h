#pragma once

#include <QKeySequence>
#include <QString>

// The shortcut suffix that screens append to their tool tips: " (Ctrl+/)".
class Shortcut
{
public:
    // Return and Escape in their portable words, anything else in the native notation.
    static QString tooltip(const QKeySequence &key);
    // Both sequences in the native notation, joined by a comma.
    static QString tooltip(const QKeySequence &key1, const QKeySequence &key2);
};
