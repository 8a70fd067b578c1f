// Shared part of the project-reader fuzz targets.
#pragma once

#include "FuzzSupport.h"
#include "LeakSuppressions.h"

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
