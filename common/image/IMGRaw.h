#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace IMG {

class Format;

// Camera raw files: each question goes to the system reader first; the raw
// developer is asked only when the system has no answer.
class Raw
{
public:
    // The raw rows of the format table (HEIF among them).
    static QList<Format> formatList();

    static bool isRawFile(const QString &path, bool *byLibRaw = nullptr);
    static QSize readSize(const QString &path, bool *byLibRaw = nullptr);
    static QImage readFile(const QString &path, QString *format = nullptr, bool *byLibRaw = nullptr);
};

} // namespace IMG
