#pragma once

#include <QStringList>

// Fixed lists shared by several screens.
class Constant
{
public:
    // The sort orders of the explorer's and the viewer's file lists: the field
    // before the dot, the direction after it. Shown with the key "sort/" + entry.
    static QStringList imageSortList();
    static int imageSortDefaultIndex() { return 0; }
};
