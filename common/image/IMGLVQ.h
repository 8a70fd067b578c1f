#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

namespace IMG {

// The image encodings of project containers and the information entry of project
// files. Stateless; safe on any thread.
namespace LVQ {

// A raw image block: the 16-byte magic "LUMIVANDRA-IMAGE", the Qt image format
// (big-endian 32-bit), width and height (big-endian 64-bit), 12 zero bytes, then
// the rows without padding. Alpha8 rows keep one byte a pixel; every other image is
// stored as premultiplied ARGB32. With raw false the bytes are a PNG file.
QByteArray encodeImage(const QImage &image, bool raw);

// Raw blocks are recognised by their magic (and more than 48 bytes); anything else
// goes to Qt's image readers. A null image on any failure.
QImage decodeImage(const QByteArray &bytes);

// The project information entry ("lvqinfo.json") as indented JSON, and back; an
// empty map when the text is not a JSON object.
QByteArray encodeInfo(const QVariantMap &info);
QVariantMap decodeInfo(const QByteArray &text);

// A ".lvqprj" project file read as a photo: the picture's size ((-1, -1) on any
// failure), and the full picture (null on failure) with the bytes of the
// project's metadata JPEG.
QSize readSize(const QString &path);
QImage readFile(const QString &path, QByteArray *metadata);

} // namespace LVQ
} // namespace IMG
