#pragma once

#include "ImageUtil.h"

#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <type_traits>

// A two-dimensional array of the tone-mapping planes: cols × rows elements it
// owns, row-major (element (x, y) at y × cols + x). A default array is empty.
// resize frees the old elements and allocates new ones, not cleared; when the
// memory cannot be had the array is left empty and resize says so.
template <typename T>
class Array2D
{
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "Array2D holds plain values, allocated uncleared");

public:
    Array2D() = default;
    Array2D(qint64 cols, qint64 rows) { resize(cols, rows); }
    virtual ~Array2D() = default;

    Array2D(const Array2D &) = delete;
    Array2D &operator=(const Array2D &) = delete;

    // False (and empty) when a side is below 1 or the elements cannot be allocated.
    bool resize(qint64 cols, qint64 rows)
    {
        mData.reset();
        mCols = 0;
        mRows = 0;
        if (cols <= 0 || rows <= 0 || cols > qint64(SIZE_MAX / sizeof(T)) / rows)
            return false;
        mData.reset(static_cast<T *>(ImageUtil::newBuffer(size_t(cols * rows) * sizeof(T))));
        if (!mData)
            return false;
        mCols = cols;
        mRows = rows;
        return true;
    }
    void clear()
    {
        mData.reset();
        mCols = 0;
        mRows = 0;
    }

    qint64 getCols() const { return mCols; }
    qint64 getRows() const { return mRows; }
    qint64 size() const { return mCols * mRows; }
    bool isEmpty() const { return !mData; }

    T *data() { return mData.get(); }
    const T *data() const { return mData.get(); }
    T &operator()(qint64 x, qint64 y) { return mData[y * mCols + x]; }
    const T &operator()(qint64 x, qint64 y) const { return mData[y * mCols + x]; }
    T &operator()(qint64 index) { return mData[index]; }
    const T &operator()(qint64 index) const { return mData[index]; }

private:
    std::unique_ptr<T[], ImageUtil::BufferFree> mData;
    qint64 mCols = 0;
    qint64 mRows = 0;
};
