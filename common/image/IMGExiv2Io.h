#pragma once

// Opening files and buffers with Exiv2, for the metadata layer only. Every call is
// made with ExifPrivate::metadataMutex() held; library errors pass to the caller.

#include <QByteArray>
#include <QString>

#include <memory>

namespace Exiv2 {
class Image;
}

namespace IMG {
namespace Exiv2Io {

// Null when the library does not know the format; throws when the file cannot be
// opened.
std::unique_ptr<Exiv2::Image> openFile(const QString &path);
// The image reads the bytes in place: they must outlive it.
std::unique_ptr<Exiv2::Image> openMem(const QByteArray &bytes);
// The whole content of the image's I/O after a write; empty on failure.
QByteArray readBack(Exiv2::Image &image);

} // namespace Exiv2Io
} // namespace IMG
