/*
 * Decoded rows go either into a full-size picture or through a reducer; the constructor decides by
 * whether mReducer is set, and take() must succeed before put() and result().
 */
#include "IMGRowSink.h"

#include <cstring>
#include <utility>

namespace IMG
{

RowSink::RowSink(const QSize &whole, const QSize &size, bool alpha, bool premultiplied)
    : mWhole(whole)
    , mFormat(alpha ? (premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32)
                    : QImage::Format_RGB32)
{
    if (size == whole)
        return;
    const BoxReducer::Layout layout = alpha
        ? (premultiplied ? BoxReducer::PremultipliedArgb32 : BoxReducer::Argb32)
        : BoxReducer::Rgb32;
    mReducer = std::make_unique<BoxReducer>(whole, size, layout, false);
}

qint64 RowSink::bytes() const
{
    return mReducer ? mReducer->bytes() : heldImageBytes(mWhole, mFormat);
}

bool RowSink::take(DecodeBudget::Hold &hold)
{
    if (mReducer)
        return mReducer->take(hold);
    // RGB32 starts as 0xff000000 because its unused top byte must be 0xff.
    mImage = takeHeldImage(hold, mWhole, mFormat, mFormat == QImage::Format_RGB32 ? 0xff000000u : 0u);
    return !mImage.isNull();
}

void RowSink::put(int y, const QRgb *row)
{
    if (y < 0 || y >= mWhole.height())
        return;
    // Without a reducer, row must hold mWhole.width() words; it is dropped while mImage is null.
    if (mReducer)
        mReducer->addRow(y, reinterpret_cast<const uchar *>(row));
    else if (!mImage.isNull())
        std::memcpy(mImage.scanLine(y), row, size_t(mWhole.width()) * sizeof(QRgb));
}

QImage RowSink::result()
{
    if (!mReducer)
        return std::exchange(mImage, QImage());
    const QImage reduced = mReducer->result();
    // With the reducer gone, another call falls into the branch above and returns the null mImage.
    mReducer.reset();
    return reduced;
}

} // namespace IMG
