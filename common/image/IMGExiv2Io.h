#pragma once

// Opening files and buffers with Exiv2, for the metadata layer only. Every call is
// made with ExifPrivate::metadataMutex() held; library errors pass to the caller.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QFile;

namespace Exiv2 {
class Image;
}

namespace IMG {
namespace Exiv2Io {

// The library's parsers of ISO media, video and audio containers overflow, crash or
// never end on malformed files, so content is looked at before the library sees
// it: ISO media and QuickTime files (HEIF, HEIC, AVIF, CR3, MP4, MOV, 3GP), RIFF
// other than WebP, Matroska and WebM, and ASF are never handed to it, whatever the
// file's name. The Exif and XMP blocks of the still images among them reach it
// from memory, taken out by their own readers; clips have FFmpeg's facts.
bool acceptsContent(const QByteArray &head);
// How many first bytes acceptsContent looks at.
constexpr int kHeadBytes = 256;

// Whether the library may read the content: every TIFF structure in it (the content
// itself for TIFF files and raw files of its layout, a JPEG's Exif segments, the
// JPEG a Fuji raw file embeds, a PNG's Exif chunk and raw profiles, a WebP's Exif
// chunk) states no more than the library can hold in a small multiple of the
// structure's size. The library copies every value it reads, twice, also where many
// entries state the same bytes, and splits some arrays of makers' notes into a datum
// per value: a structure of a few megabytes could otherwise claim gigabytes.
bool contentWithinBounds(const char *content, qint64 size);
// The same for an Exif block (a TIFF structure, with or without its "Exif\0\0" mark).
bool exifWithinBounds(const char *data, qint64 size);
// The same for an open file, mapped rather than read; false when it can be neither
// mapped nor read.
bool fileWithinBounds(QFile &file);

// Null when the file cannot be opened, its content is refused (see also
// contentWithinBounds) or the library does not know the format; library errors pass.
std::unique_ptr<Exiv2::Image> openFile(const QString &path);
// The same with the file's first kHeadBytes bytes (or all of a shorter file)
// already read by the caller.
std::unique_ptr<Exiv2::Image> openFile(const QString &path, const QByteArray &head);
// The image reads the bytes in place: they must outlive it. Null for content refused
// as for openFile.
std::unique_ptr<Exiv2::Image> openMem(const QByteArray &bytes);
// How many files and buffers have been handed to the library so far, for tests
// that check what never reaches it.
quint64 openCount();
// The whole content of the image's I/O after a write; empty on failure.
QByteArray readBack(Exiv2::Image &image);

} // namespace Exiv2Io
} // namespace IMG
