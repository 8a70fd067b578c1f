// Files of the shapes a hostile sender makes of project files, built here from
// nothing: pictures that say far less than they decode to, and entries that inflate
// far beyond the size of their file. Each is made in moments whatever it expands to.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QPair>
#include <QString>

namespace LvTest {

// count zero bytes deflated: raw deflate data, or with zlib a zlib stream (header and
// checksum). One deflated block of zeros that refers to nothing before it, repeated.
QByteArray deflatedZeros(qint64 count, bool zlib);

// A PNG of width x height black pixels (8-bit RGB) with all of its image data: a
// decoder makes every pixel of it. 12000 x 12000 pixels are a few hundred kilobytes.
// With chunkBytes above 0 the deflate stream is split into IDAT chunks of that many
// bytes, as common writers store it. Other colour types (0 grey, 3 palette of one
// black entry, 4 grey and alpha, 6 RGBA, all samples 0) and interlaced files alike.
QByteArray flatPng(int width, int height, int chunkBytes = 0, int colourType = 2, bool interlaced = false);

// A deflated TIFF of width x height black pixels (8-bit RGB) in strips of 16 rows,
// written by libtiff: 8192 x 8192 pixels are a few hundred kilobytes.
QByteArray flatTiff(int width, int height);

// An animated WebP file of frames flat frames of frameSide x frameSide pixels (the
// colour as ARGB) on a canvas of the size, the first at first (even coordinates, as
// the format stores them halved): each frame composed on the canvas is the whole
// canvas, however small the file.
QByteArray animatedWebp(const QSize &canvas, int frames, QRgb colour, int frameSide = 64,
                        const QPoint &first = QPoint());

// A ".lvqprj" project file whose information, picture entry ("image.png") and
// thumbnail entry ("thumbnail.png") are honest: flat PNGs of the sizes in small IDAT
// chunks, within the file's pixel budget; a few kilobytes on disk.
QByteArray flatProject(const QSize &picture, const QSize &thumbnail);

// An icon file whose one directory entry says side x side pixels while the picture
// it holds is the PNG, which an icon reader decodes at the PNG's own size.
QByteArray iconHolding(const QByteArray &png, int side = 16);

// A ZIP archive of the entries (deflated), followed by one entry of count zero bytes
// under zerosName, really deflated: its declared size is true, its data a thousandth.
QByteArray zipWithZeros(const QList<QPair<QString, QByteArray>> &entries, const QString &zerosName, qint64 count);

} // namespace LvTest
