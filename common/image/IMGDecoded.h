#pragma once

#include "IMGDecodeBudget.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace IMG
{

// What a read of one of the image layer's own format readers (PNG, TIFF, BMP, PSD,
// GIF) asks: the box the picture is fitted in (counted when both sides are above 0,
// never enlarging) or, without one, the most pixels it may have (0: no bound), and
// the budget a reduced read holds its buffers from (null: none). A read takes every
// buffer it allocates from one hold (hold()), asked once it knows them, so that no
// estimate can differ from what it allocates.
struct ReadRequest {
    QSize box;
    unsigned int maxPixels = 0;
    DecodeBudget *budget = nullptr;
    // The box is the size itself: the picture is read at it, its aspect as given (no
    // side above the picture's, none below 1).
    bool exact = false;
    // A whole read made at a smaller size because the whole picture and what its
    // reader holds beside it do not fit within kWholeBytes: it may hold what a whole
    // read holds.
    bool scaledWhole = false;

    // The whole picture, or one read at size exactly, within the budget.
    static ReadRequest whole(DecodeBudget *budget = nullptr);
    static ReadRequest at(const QSize &size, DecodeBudget *budget = nullptr);

    // What the libraries a reader calls keep of their own (codec state, tables,
    // small fixed buffers), charged with every hold; what of theirs grows with the
    // picture the reader charges itself.
    static constexpr qint64 kLibraryBytes = qint64(1) << 20;
    // The most pixels a reduced read walks: four times the pixel bound of a whole
    // one (Jpeg::kMaxPixels).
    static constexpr qint64 kMaxReducedPixels = qint64(4) << 28;
    // What a reduced read without a budget may hold besides its result.
    static constexpr qint64 kReducedWorkBytes = qint64(64) << 20;
    // Any read may hold this many times the whole picture's bytes besides its result
    // (at least kReducedWorkBytes; a whole one without a budget at most eight bytes
    // for each pixel of the pixel bound, a reduced one no more than its budget): a
    // strip or tile far larger than the picture is refused by every read alike,
    // while the largest a picture needs (a 16-bit RGBA one in one uncompressed tile,
    // the tile and its coded bytes) fits.
    static constexpr int kWholeWorkFactor = 8;
    // The most a whole read without a budget holds in all: a picture of the pixel
    // bound (Jpeg::kMaxPixels at 4 bytes) and the work of a reduced read. One that
    // would hold more is refused, or read smaller where its caller lets it
    // (scaledWhole).
    static constexpr qint64 kWholeBytes = (qint64(4) << 28) + kReducedWorkBytes + kLibraryBytes;

    // The size asked of a picture of this size: the box's fit (Image::targetSize()),
    // or the box itself when exact.
    QSize size(const QSize &picture) const;
    // The size a picture of this size is read at: size(), invalid when the read is not
    // to be made at all (a side above the picture's, or below 1), or when the picture
    // has more pixels than a read of its kind walks (a whole one Jpeg::kMaxPixels, a
    // reduced one kMaxReducedPixels).
    QSize target(const QSize &picture) const;
    // The most bytes a read of a picture of this size at target may hold in all,
    // its result included.
    qint64 allowance(const QSize &picture, const QSize &target) const;
    // The hold of such a read for bytes besides kLibraryBytes: from the budget, or
    // bounding the buffers alone without one; not granted when the bytes are beyond
    // allowance().
    DecodeBudget::Hold hold(const QSize &picture, const QSize &target, qint64 bytes) const;
};

// What one of the image layer's own format readers gives for a read, whole or
// reduced: the picture and the verdict on the file.
struct Decoded {
    // The format's id ("png", "tiff", "bmp", "psd", "psb", "gif"); empty when the file
    // is not one the reader takes.
    QString format;
    // Null when the file does not read, or when the read was refused.
    QImage image;
    // The picture's size as the file states it; invalid when the file does not open.
    QSize size;
    // Part of the data was missing or wrong: what was there is in image, the rest
    // left blank.
    bool damaged = false;
    // The read would have held more than its request allows: nothing was decoded (a
    // preview says the picture is too large to preview).
    bool refused = false;
    // Pages or frames the file holds.
    int frames = 1;
};

} // namespace IMG
