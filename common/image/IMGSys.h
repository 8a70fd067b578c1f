#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace IMG {

// The system image reader layer: tells a file's format by its content and maps it
// to the ids of the format table. Decoding through platform codecs (HEIF, camera
// raw) is not wired in yet; readFile then has no answer and callers go on with
// their stream decoders.
class Sys
{
public:
    // Format id of the file by content ("jpeg", "png", "gif", "bmp", "tiff",
    // "raw.<maker>", "raw.heif"), or empty.
    static QString format(const QString &path);
    // The same for the first bytes of a file (64 are enough).
    static QString formatFromHeader(const QByteArray &head);

    // The first image of the file, upright, at full size; null when the system
    // reader has no answer. format receives the id when given.
    static QImage readFile(const QString &path, QString *format = nullptr);
};

} // namespace IMG
