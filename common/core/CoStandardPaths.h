#pragma once

#include <QString>

// The user's standard folders, with "/" separators and no trailing "/". Nothing
// here creates a folder.
class CoStandardPaths
{
public:
    static QString desktop();
    static QString documents();
    static QString pictures();
    static QString downloads();
    static QString movies();
    static QString home();
    // The application's own data folder, where every database lives.
    static QString data();
};
