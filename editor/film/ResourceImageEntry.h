#pragma once

#include <QString>

// One picture of a resource list named by its file: the complete base name in
// lower case (the text shown and the sort key), the full path, and the level that
// leaves a pixel unchanged, read from the number after the name's last "-"
// (128 without one, 0 when the text there is no number).
struct ResourceImageEntry
{
    QString name;
    QString path;
    int base = 128;
};
