#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace IMG
{

// Averages the rows of a picture, as a reader decodes them, into a smaller one:
// each target pixel is the mean of the source pixels that fall in it (source column
// x lands in target column x * tw / sw, rows alike), colours weighted by their
// alpha. Only sums are kept: one target row of them when the rows come in order
// (wholeTarget false), or sums for the whole target when they come in any order
// and in parts (the passes of an interlaced file). Rows without wholeTarget may come
// from the last to the first as well (a bottom-up file). The readers of PNG, TIFF,
// BMP and PSD files use it to make a reduced copy without holding the picture.
class BoxReducer
{
public:
    // The bytes of a source pixel: grey, grey and alpha, RGB, RGBA with its alpha not
    // premultiplied (the value is the byte count), and RGBA premultiplied (4 bytes);
    // or a QRgb word: opaque (its alpha ignored), straight and premultiplied.
    enum Layout {
        Grey = 1,
        GreyAlpha = 2,
        Rgb = 3,
        Rgba = 4,
        PremultipliedRgba = 5,
        Rgb32 = 6,
        Argb32 = 7,
        PremultipliedArgb32 = 8
    };

    // target no larger than source on either side (and at least 1). The result is
    // ARGB32_Premultiplied for a layout with alpha, else RGB32. Invalid when memory
    // runs short.
    BoxReducer(const QSize &source, const QSize &target, Layout layout, bool wholeTarget);

    bool isValid() const { return !mResult.isNull(); }
    // The bytes of the sums one such reducer holds (checked before one is made).
    static qint64 sumBytes(const QSize &target, Layout layout, bool wholeTarget);

    // Source row y, or a part of it: count pixels (-1: the rest of the row) for
    // the columns start, start + step, ... in the layout. Rows of a reducer without
    // wholeTarget come in order, each whole.
    void addRow(int y, const uchar *pixels, int start = 0, int step = 1, int count = -1);
    // The picture once every source pixel has been added; null when invalid.
    QImage result();

private:
    void _flushRow(int ty);
    quint64 *_sums(int ty) { return mSums.data() + (mWhole ? size_t(ty) * mRowSums : 0); }

    QSize mSource;
    QSize mTarget;
    Layout mLayout;
    // Sums a target pixel keeps, as many as a source pixel has bytes.
    int mChannels;
    bool mAlpha;
    bool mWhole;
    size_t mRowSums = 0;
    // How many source columns fall in each target column.
    std::vector<int> mColumnCount;
    std::vector<quint64> mSums;
    int mCurrentRow = -1;
    bool mDone = false;
    QImage mResult;
};

} // namespace IMG
