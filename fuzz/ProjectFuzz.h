// Shared part of the project-reader fuzz targets.
#pragma once

#include "FuzzSupport.h"

#include "ProjectReader.h"

namespace LvFuzz {

// Every entry asked for as a map (which resolves embedded references) and as an image.
inline void readEntries(ProjectReader &reader)
{
    for (const QString &name : reader.names()) {
        QVariantMap map;
        reader.get(name, map);
        QImage image;
        reader.get(name, image);
    }
}

} // namespace LvFuzz

// Qt 5.15's JSON parser loses a few bytes on documents with repeated keys, which is
// none of ours. Qt is built without frame pointers, so the full unwinder is needed
// for the suppression to see the parser's frame.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QJsonDocument::fromJson\n";
}
