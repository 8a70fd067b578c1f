// Shared part of the project-reader fuzz targets.
#pragma once

#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "ProjectReader.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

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

// Writes the bytes to a file of this process ("fuzz-<name>-<pid>" in the temporary
// folder, its path in *written when given) and reads it as a ZIP archive; false when
// either fails.
inline bool loadArchive(ProjectReader &reader, const uint8_t *data, size_t size, const char *name,
                        QString *written = nullptr)
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz-%1-%2").arg(QLatin1String(name)).arg(qint64(::getpid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    if (written)
        *written = path;
    QString error;
    return reader.loadSync(path, error);
}

} // namespace LvFuzz
