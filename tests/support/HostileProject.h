// Files of the shapes a hostile sender makes of project files and pictures, built
// here from nothing: pictures that say far less than they decode to, and entries that
// inflate far beyond the size of their file. Each is made in moments whatever it
// expands to. Their headers are honest: each states the size it decodes to (a
// chunk that claims more than its file holds says so).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QPair>
#include <QString>

#include <functional>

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

// flatPng's picture (8-bit RGB) with count compressed text chunks ("zTXt") before
// its image data, each inflating to textBytes letters: a few kilobytes of file for
// each that decode to megabytes.
QByteArray inflatingTextPng(int width, int height, int count, int textBytes);

// A deflated TIFF of width x height black pixels (8-bit RGB) in strips of 16 rows,
// written by libtiff: 8192 x 8192 pixels are a few hundred kilobytes.
QByteArray flatTiff(int width, int height);

// A deflated 8-bit RGB TIFF of the size in strips of 16 rows, written by libtiff a row
// at a time: row(y, samples) fills each row's red, green and blue samples (zeros
// where it leaves them), and a profile, when given, goes in the file's tag.
QByteArray rgbTiff(const QSize &size, const std::function<void(int y, uchar *samples)> &row,
                   const QByteArray &icc = QByteArray());

// An animated WebP file of frames flat frames of frameSide x frameSide pixels (the
// colour as ARGB) on a canvas of the size, the first at first (even coordinates, as
// the format stores them halved): each frame composed on the canvas is the whole
// canvas, however small the file. The frames' headers state statedSide as their side
// where it is above 0 (whatever their data holds), and a profile, when given, goes in
// the file's chunk for it.
QByteArray animatedWebp(const QSize &canvas, int frames, QRgb colour, int frameSide = 64,
                        const QPoint &first = QPoint(), int statedSide = 0, const QByteArray &icc = QByteArray());

// A ".lvqprj" project file whose picture entry ("image.png") and thumbnail entry
// ("thumbnail.png") are honest: flat PNGs of the sizes in small IDAT chunks, within
// the file's pixel budget; a few kilobytes on disk. Its information states the
// picture's size, or stated where that is valid (a project that lies about it).
QByteArray flatProject(const QSize &picture, const QSize &thumbnail, const QSize &stated = QSize());

// A progressive JPEG of the size (three components, 4:2:0) cut after bytes bytes, a
// little into its first scan: its tables and frame header whole, the picture data
// missing; 539 bytes hold all of it before the data.
QByteArray cutProgressiveJpeg(const QSize &size, int bytes = 539);

// A whole progressive JPEG of the size, flat mid grey, in a few hundred bytes: its
// one scan a component codes only the AC coefficients of every block, all of them
// ended at once in runs of up to 32767 blocks (the DC ones are never coded, and the
// decoder takes them as zero). Grey (components 1) or YCbCr, 4:2:0 (sampling 2) or
// 4:4:4 (1). Whatever the size, the decoder keeps the coefficients of the whole
// picture, two bytes a sample.
QByteArray flatProgressiveJpeg(const QSize &size, int components = 3, int sampling = 2);

// A lossless WebP still of the size (each side at most 16384) in one colour: every
// prefix code holds one symbol, so its pixels take no bits at all and the file has 32
// bytes whatever the size.
QByteArray losslessWebp(const QSize &size, QRgb colour);

// An 8-bit RLE BMP of the size, its palette grey (entry i is i, i, i), whose run data
// are runs: by default the end of the picture at once (every pixel the palette's first
// colour, black), 1,080 bytes.
QByteArray rleBmp(const QSize &size, const QByteArray &runs = QByteArray("\x00\x01", 2));

// RLE8 run data whose first row never ends: runs of 255 pixels of index 200 and,
// after every 64 of them, a jump 255 columns right (and no row up), until the column
// has passed columns; then the end of that row, a run of 5 pixels of index 100 on the
// next and the end of the picture. Past 2^31 columns they are some 17 MB.
QByteArray endlessRowRuns(qint64 columns);

// A Photoshop document of the size, 8-bit RGB, its merged picture RLE-compressed
// (rows of zeros in runs of 128 bytes): about 0.75 bytes for each pixel of a side.
QByteArray rlePsd(const QSize &size);

// A deflated TIFF of the size, black, 8-bit grey (samples 1) or RGB (3), in one
// strip of the whole picture or, tiled, in one tile of it.
QByteArray oneStripTiff(const QSize &size, int samples, bool tiled = false);

// An uncompressed TIFF of the size in one strip whose pixels are palette indices of
// bits each (1 to 8, a sample of 3 or 5 bits crossing bytes): index (x + 3 y) modulo
// 2^bits at (x, y), each row packed from the highest bit of its first byte; palette
// entry i is (17 i modulo 256, 255 - i, 64).
QByteArray paletteTiff(const QSize &size, int bits);

// A 1-bit grey TIFF of the size in tiles of tile pixels, which may reach far past the
// picture (a tile may be wider than 2^31), each tile's data cut to its first byte.
QByteArray cutTileTiff(const QSize &size, quint32 tileWidth, quint32 tileHeight);

// The JPEG with count empty APP2 markers (the kind that carry ICC profiles) right
// after its start marker: 4 bytes each.
QByteArray withEmptyApp2Markers(const QByteArray &jpeg, int count);

// A deflated TIFF of the size, black, in tiles of tileWidth x tileRows pixels
// whatever the size, one across and as many down as the rows take (all of them the
// same data): RGBA of 16-bit samples (samples 4, bits 16), or grey of bits a sample
// with samples - 1 more beside it that mean nothing. A picture of 16 x 16 in an
// RGBA tile 2^23 pixels wide and 16 high decodes a gigabyte of tile from a file of
// a megabyte.
QByteArray wideTileTiff(const QSize &size, quint32 tileWidth, quint32 tileRows = 16, int samples = 4,
                        int bits = 16);

// An interlaced PNG of the size, 8 bits a sample, of colour type 0 (grey), 3
// (palette of one colour) or 6 (RGBA), all of its pixels zero.
QByteArray interlacedPng(const QSize &size, int colourType);

// A PNG of 16 x 16 pixels in 57 bytes: its header, then an international text chunk
// (iTXt) whose length claims claimed bytes (a gibibyte), cut after its keyword. libpng
// takes a chunk of any length below its user chunk limit (png_set_chunk_malloc_max;
// none where the reader lifts it) into a buffer of that length before it reads it.
QByteArray claimingTextPng(quint32 claimed = 1u << 30);

// Writes a blank binary bitmap ("P4") of the size to path, a format only the
// toolkit's own reader reads, whole: its rows of zeros are a sparse file. False when
// it cannot be written.
bool writeBlankBitmap(const QString &path, const QSize &size);

// An icon file whose one directory entry says side x side pixels while the picture
// it holds is the PNG, which an icon reader decodes at the PNG's own size.
QByteArray iconHolding(const QByteArray &png, int side = 16);

// A ZIP archive of the entries (deflated), followed by one entry of count zero bytes
// under zerosName, really deflated: its declared size is true, its data a thousandth.
QByteArray zipWithZeros(const QList<QPair<QString, QByteArray>> &entries, const QString &zerosName, qint64 count);

} // namespace LvTest
