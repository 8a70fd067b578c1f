#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

namespace IMG {

class DecodeBudget;

// The image encodings of project containers and the information entry of project
// files. Stateless; safe on any thread.
namespace LVQ {

// A raw image block: the 16-byte magic "LUMIVANDRA-IMAGE", the Qt image format
// (big-endian 32-bit), width and height (big-endian 64-bit), 12 zero bytes, then
// the rows without padding. Alpha8 rows keep one byte a pixel; every other image is
// stored as premultiplied ARGB32. With raw false the bytes are a PNG file of the
// band encoder (IMG::Png).
QByteArray encodeImage(const QImage &image, bool raw);

// Only what encodeImage writes decodes: a raw block (recognised by its magic and more
// than 48 bytes) or a PNG file of at most 8 bits a sample, read as PNG by name, never
// by what its content might pass for. A null image for anything else, and for more
// pixels than maxPixels (without it, the most any picture may have).
QImage decodeImage(const QByteArray &bytes);
QImage decodeImage(const QByteArray &bytes, qint64 maxPixels);
// The same at a smaller size (each side at most the picture's): a PNG inflated row
// by row into the reduced picture (IMG::Png::readReduced) without being held whole,
// a raw block decoded and scaled smoothly.
QImage decodeImage(const QByteArray &bytes, qint64 maxPixels, const QSize &size);
// The size decodeImage gives, from the header alone (nothing is decoded); an invalid
// size for what it does not decode.
QSize imageSize(const QByteArray &bytes);
// What decodeImage holds besides the bytes while it makes a picture of size from
// bytes whose first ones are head (the header is all it reads): the result, and the
// whole picture where it is decoded whole.
qint64 decodeBytes(const QByteArray &head, const QSize &size);

// The project information entry ("lvqinfo.json") as indented JSON, and back; an
// empty map when the text is not a JSON object.
QByteArray encodeInfo(const QVariantMap &info);
QVariantMap decodeInfo(const QByteArray &text);

// Whether a path names a project file (".lvqprj", any case).
bool isProjectPath(const QString &path);

// A ".lvqprj" project file read as a photo, through the bounded reader of project
// files (IMGLVQArchive.h): pictures decode only within the file's pixel budget. Each
// call opens its own archive handle, so any thread may call them at once. Only the
// small entries are read where the full picture is not needed.
//
// The picture's size as the header of its entry states it, which is what a read
// of it decodes to (the information entry may state another), once the
// information checks out; (-1, -1) on any failure.
QSize readSize(const QString &path);
// The full picture (null on failure); the metadata JPEG's bytes go to *metadata
// when the project names one.
QImage readFile(const QString &path, QByteArray *metadata);
// The picture fitted to a box or, without one, a pixel budget (the rules of
// IMG::Image::targetSize), read reduced as decodeImage reads it; *size receives the
// size the header of the picture's entry gives it, before anything is decoded. With
// a budget, the read holds the entry's bytes and what decodeImage holds from it,
// and a picture of which that is more than the whole budget is not read at all
// (null, with tooLarge set).
QImage readFile(const QString &path, const QSize &box, unsigned int maxPixels, QByteArray *metadata, QSize *size,
                DecodeBudget *budget = nullptr, bool *tooLarge = nullptr);
// The stored thumbnail under a pixel budget (0: none), read reduced to it. A
// thumbnail entry of more than kMaxThumbnailPixels is no thumbnail this program
// writes and is not decoded. *size receives the full picture's size as soon as the
// project checks out, even if the thumbnail fails.
QImage readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, QByteArray *metadata);
constexpr qint64 kMaxThumbnailPixels = qint64(1) << 22;
// The metadata JPEG's bytes; empty on failure or when the project names none.
QByteArray readMetaJpeg(const QString &path);
// Replaces the metadata JPEG and writes the archive anew; a failure leaves the file
// as it was.
bool writeMetaJpeg(const QString &path, const QByteArray &jpeg);

} // namespace LVQ
} // namespace IMG
