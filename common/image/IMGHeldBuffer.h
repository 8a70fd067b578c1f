#pragma once

#include "IMGDecodeBudget.h"

#include <QImage>
#include <QSize>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace IMG
{

// A buffer of count values taken from a read's hold (DecodeBudget::Hold): sized
// first, so that the read asks its budget for what its buffers take (bytes()), then
// taken, its bytes counted against the hold while it lives. Its values start as
// zero. One thread.
template<typename T>
class HeldBuffer
{
public:
    HeldBuffer() = default;
    explicit HeldBuffer(qint64 count) { resize(count); }
    HeldBuffer(const HeldBuffer &) = delete;
    HeldBuffer &operator=(const HeldBuffer &) = delete;
    ~HeldBuffer() { reset(); }

    // Sizes the buffer anew; one taken is let go first.
    void resize(qint64 count)
    {
        reset();
        mCount = std::max<qint64>(0, count);
    }
    // The bytes it takes (the largest count when they would not fit a count).
    qint64 bytes() const
    {
        constexpr qint64 kMost = std::numeric_limits<qint64>::max() / qint64(sizeof(T));
        return mCount > kMost ? std::numeric_limits<qint64>::max() : mCount * qint64(sizeof(T));
    }
    // Allocates the values against the hold; false when the hold has fewer bytes
    // left, or memory runs short.
    bool take(DecodeBudget::Hold &hold)
    {
        reset();
        if (!hold.take(bytes()))
            return false;
        try {
            mData.reset(new T[size_t(std::max<qint64>(1, mCount))]());
        } catch (const std::bad_alloc &) {
            hold.give(bytes());
            return false;
        }
        mHold = &hold;
        return true;
    }
    // Lets the values go, keeping the size.
    void reset()
    {
        if (mHold)
            mHold->give(bytes());
        mHold = nullptr;
        mData.reset();
    }

    qint64 size() const { return mCount; }
    T *data() { return mData.get(); }
    const T *data() const { return mData.get(); }
    T &operator[](qint64 i) { return mData[size_t(i)]; }
    const T &operator[](qint64 i) const { return mData[size_t(i)]; }
    T *begin() { return data(); }
    T *end() { return data() + mCount; }

private:
    std::unique_ptr<T[]> mData;
    qint64 mCount = 0;
    DecodeBudget::Hold *mHold = nullptr;
};

// The bytes of a picture of the size and format, as QImage allocates them.
inline qint64 heldImageBytes(const QSize &size, QImage::Format format)
{
    if (size.width() < 1 || size.height() < 1)
        return 0;
    const int depth = format == QImage::Format_Grayscale8 || format == QImage::Format_Indexed8 ? 8 : 32;
    const qint64 line = ((qint64(size.width()) * depth + 31) >> 5) << 2;
    return line * size.height();
}

// A picture taken from the hold, its pixels as they come: its bytes stay counted
// until the hold ends, since the picture outlives the read that made it. Null when
// the hold has fewer bytes left or memory runs short.
inline QImage takeHeldImage(DecodeBudget::Hold &hold, const QSize &size, QImage::Format format)
{
    const qint64 bytes = heldImageBytes(size, format);
    if (bytes <= 0 || !hold.take(bytes))
        return QImage();
    QImage image(size, format);
    if (image.isNull())
        hold.give(bytes);
    return image;
}

// The same, filled with fill.
inline QImage takeHeldImage(DecodeBudget::Hold &hold, const QSize &size, QImage::Format format, uint fill)
{
    QImage image = takeHeldImage(hold, size, format);
    if (!image.isNull())
        image.fill(fill);
    return image;
}

} // namespace IMG
