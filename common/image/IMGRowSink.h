#pragma once

#include "IMGBoxReducer.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace IMG
{

// Where a reader of the image layer puts the rows it decodes, as QRgb words: into
// the whole picture when it is read at its own size, else into a BoxReducer, so
// that the full and the reduced read are one loop. Rows of a reduced read come in
// order, from the first or from the last; those of a whole read in any order, and a
// row never put stays blank (transparent black, or black without alpha). Sized
// first and taken from the read's hold after, as the read's other buffers.
class RowSink
{
public:
    // alpha: the rows carry it, premultiplied or not.
    RowSink(const QSize &whole, const QSize &size, bool alpha, bool premultiplied);
    RowSink(const RowSink &) = delete;
    RowSink &operator=(const RowSink &) = delete;

    // The bytes take() takes: the picture, or the reducer's sums and result.
    qint64 bytes() const;
    // False when the hold has too few bytes left or memory runs short.
    bool take(DecodeBudget::Hold &hold);
    void put(int y, const QRgb *row);
    // The whole picture (RGB32, ARGB32 or ARGB32_Premultiplied as the rows are), or
    // the reduced one (RGB32, or ARGB32_Premultiplied with alpha), handed over: the
    // sink keeps no share of it, so that setting its resolution copies nothing.
    // Asked once.
    QImage result();

private:
    QSize mWhole;
    QImage::Format mFormat;
    QImage mImage;
    std::unique_ptr<BoxReducer> mReducer;
};

} // namespace IMG
