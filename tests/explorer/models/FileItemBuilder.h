// Records with chosen fields, for the filter, comparator and painter tests.
#pragma once

#include "FileItem.h"

#include <QDateTime>

namespace FileItemBuilder {

// A still image of the given format class and size, named name.suffix.
inline FileItem image(const QString &fileName, int width = 0, int height = 0, int formatType = -1)
{
    FileItem item(QStringLiteral("/pictures/") + fileName);
    item.width = width;
    item.height = height;
    if (formatType >= 0)
        item.formatType = formatType;
    return item;
}

inline FileItem ofKind(int fileType, int formatType, int width = 30, int height = 20)
{
    FileItem item = image(QStringLiteral("x.bin"), width, height, formatType);
    item.fileType = fileType;
    return item;
}

// Milliseconds of a wall-clock reading counted as UTC, the form of capture times.
inline qint64 wallClock(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace FileItemBuilder
