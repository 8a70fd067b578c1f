#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <functional>

class QIODevice;

namespace IMG {
namespace Jpeg {

// Decodes one JPEG from the device's current position. The decoder's DCT scaling
// does most of the shrinking when a box (both sides above 0) or, without one, a
// pixel budget (non-zero) asks for a smaller image; the rest of the way to the
// exact target each pixel is the mean of the decoded area it covers (BoxReducer),
// the rows summed as they decode. sourceSize receives the size stored in the file.
// Of flags only bit 1 is read: keep the colours of an embedded RGB (or, in a grey
// file, grey) profile instead of converting to sRGB; a grey file converted through
// its profile comes back indexed, its palette the colour of each grey. CMYK files
// are always converted. False, with image made null, on any error. After a decode
// the device stands just behind the data that the decoder consumed (a sequential
// device is not moved back). damaged, when given, tells whether picture data was
// missing or garbled (a file cut short, corrupt entropy-coded data): the decode
// still succeeds, but part of the picture is made up. memoryLimit, when above 0, is
// the most the decoder may allocate for itself (its coefficient buffers above all);
// a picture that needs more is not decoded, and overLimit, when given, tells so (a
// failure of its own, not damage). sourceSize is set even then.
// scale, when above the DCT scale the target asks (1, 2, 4 or 8 as the
// denominator), is the scale decoded at instead: the picture comes as the decoder
// gives it at that scale, not reduced to the target.
bool readImage(QIODevice *device, const QSize &box, unsigned int maxPixels, QSize *sourceSize, QImage *image,
               int flags, bool *damaged = nullptr, qint64 memoryLimit = 0, bool *overLimit = nullptr, int scale = 1);

// The DCT scale (1, 2, 4 or 8 as the denominator) that decodes source at no less
// than target.
int scaleDenominator(const QSize &source, const QSize &target);

// What the frame header says of the picture, read from the markers before the
// first scan; size is invalid when no frame header comes before it (or the device
// is sequential). The device is left where it was.
struct Header {
    QSize size;
    bool progressive = false;
    // The decoder keeps the coefficients of the whole picture through its scans: a
    // progressive frame, or a first scan of fewer components than the frame has.
    bool wholeCoefficients = false;
    // The samples of all components for each pixel (1 for grey, 1.5 for 4:2:0
    // colour, 3 for 4:4:4).
    double samplesPerPixel = 0;
    int components = 0;
};
Header readHeader(QIODevice *device);

// What the decoder holds of its own for a picture with this header decoded at the
// DCT scale (the denominator): the coefficients of the whole picture where it keeps
// them (at full size, whatever the scale: two bytes a sample), and its rows and
// state. The limit a decode is given (readImage's memoryLimit) so that a header the
// count missed cannot make it hold more. 0 without a frame header.
qint64 decoderBytes(const Header &header, int scale);

// Decoded images larger than this many pixels are refused before allocation.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// Rotates or flips one JPEG from in to out on its DCT coefficients, keeping every
// pixel: 1 none (the coefficients are written again), 2 flip horizontally, 3 flip
// vertically, 4 rotate 90 degrees clockwise, 5 rotate 180, 6 rotate 270, 7 transpose
// (mirror across the diagonal from the top left), 8 transverse (across the other
// diagonal); any other code counts as 1. The bytes are those of libjpeg-turbo's
// transformer in its perfect mode (markers, tables and the Exif pixel size
// included), but only the source's coefficients are held: the result's are made a
// row of blocks at a time as they are encoded. Every marker (Exif, ICC profile,
// comments) is copied and the sides are kept, swapped by 4, 6, 7 and 8. A transform
// that would bring a partial edge block group to the left or top edge, which the
// format has no room for, is refused (see movesWholeBlocks). width and height, when
// given, are set to 0 and then receive the written size. False on any error or
// warning of the codec (a premature end of data among them), for images above
// kMaxPixels, for inputs above kMaxTransformBytes and when out refuses the bytes;
// out may then hold part of them.
bool losslessTransform(int code, QIODevice *in, QIODevice *out, int *width, int *height);

// Whether losslessTransform can carry out code on the JPEG in bytes: every block
// that it moves is whole (a partial group at the right or bottom edge stays at the
// right or bottom). Reads the header only; false when it cannot be read.
bool movesWholeBlocks(int code, const QByteArray &bytes);

// The segments of a JPEG marker stream before the scan, read once from the
// device's start, with the standard XMP packets held apart so that a metadata
// reader can be given the rest and the packets decoded only when asked for.
struct XmpSegments
{
    // The stream from its start to the scan (or end) marker, each APP1 segment
    // named "http://ns.adobe.com/xap/1.0/" in it holding n blanks in place of its
    // packet, n counting those segments from 1.
    QByteArray head;
    // Their packets, in stream order.
    QList<QByteArray> packets;
    // The packets the walk counts as standard XMP (those longer than the name);
    // a later one replaces an earlier one, as writers that append one expect.
    int standardCount = 0;
    QByteArray lastStandard;
    // True when the stream is a plain run of segments up to the scan or end
    // marker, so that head reads as the stream does; false when the walk met fill
    // bytes, markers without a length, stray bytes, a short segment or the end of
    // the data, or when the head or the packets would be too large to hold (head
    // and packets are then empty; the count and the last packet are those seen).
    bool plain = false;
    // Where the scan marker starts in the stream when the plain run ends in one
    // (not in the end marker); -1 otherwise.
    qint64 scanAt = -1;
};
XmpSegments xmpSegments(QIODevice *device);

// The rows top .. top + rows - 1 of a picture being written, as a 32-bit image
// (RGB32 or an ARGB32 format) of the picture's width whose first row is top.
using Band = std::function<QImage(int top, int rows)>;

// Writes a picture of the given size and resolution as a baseline JPEG with the
// settings, markers and bytes of Qt's JPEG writer for a 32-bit image (RGB, alpha
// left out; quality 0..100, 75 when negative), asking band for its rows a few at a
// time, so that the picture need never be held in the form it is written in. False
// on any error of the codec or of the device.
bool writeImage(QIODevice *device, const QSize &size, int dotsPerMeterX, int dotsPerMeterY, int quality,
                const Band &band);

// Encoded JPEGs larger than this are not transformed.
constexpr qint64 kMaxTransformBytes = qint64(1) << 30;

} // namespace Jpeg
} // namespace IMG
