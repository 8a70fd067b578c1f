#pragma once

// Fixtures of the colour, chroma-key and geometry kernel tests: small images
// given pixel by pixel, the Lab table that the requesting workers build, and
// 8-bit masks.

#include "ColorUtil.h"
#include "KernelHarness.h"

#include <vector>

namespace KernelFixtures {

inline QVariant pointer(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

inline QImage imageOf(int w, int h, const QList<QRgb> &pixels)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < w * h; ++i)
        reinterpret_cast<QRgb *>(image.scanLine(i / w))[i % w] = pixels[i];
    return image;
}

// An image of one pixel value, and an opaque (or alpha a) grey premultiplied.
inline QImage filledImage(int w, int h, QRgb p)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(p);
    return image;
}

inline QRgb greyPixel(int v, int a = 255)
{
    return qRgba(v, v, v, a);
}

inline QImage rowOf(const QList<QRgb> &pixels)
{
    return imageOf(pixels.size(), 1, pixels);
}

// Three floats L, a, b per pixel of the stored channels, width triples per row.
inline std::vector<float> labTableOf(const QImage &image)
{
    std::vector<float> t;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
            float L, a, b;
            ColorUtil::RgbToLab(qRed(p), qGreen(p), qBlue(p), L, a, b);
            t.insert(t.end(), {L, a, b});
        }
    }
    return t;
}

inline QImage clearMask(const QSize &size)
{
    QImage m(size, QImage::Format_Alpha8);
    m.fill(0);
    return m;
}

// The bytes of row y of an 8-bit mask, as a list.
inline QList<int> maskRow(const QImage &mask, int y, int width = -1)
{
    QList<int> out;
    for (int x = 0; x < (width < 0 ? mask.width() : width); ++x)
        out << mask.constScanLine(y)[x];
    return out;
}

// The kernel's result on src over one or more bands (rows), starting from start.
inline QImage runRows(const QString &kernel, const QImage &src, const QVariantMap &keys, int threads = 3,
                      const QImage &start = QImage())
{
    FilterWorkerController controller(threads);
    return KernelHarness::run(controller, kernel, FilterParamSpec::Bands::Rows, src, keys, start);
}

// The two passes of a mosaic kernel the way the mosaic worker runs them: "type" 0
// over every cell of table (the caller's scratch image, "tilewidth" its width),
// then "type" 1 over the rows.
inline QImage runMosaic(FilterWorkerController &controller, const QString &kernel, const QImage &src, QImage &table,
                        QVariantMap keys)
{
    keys.insert("tilewidth", table.width());
    keys.insert("tileimage", pointer(&table));
    KernelHarness::Worker cells;
    cells.kernel = kernel;
    cells.bands = FilterParamSpec::Bands::Items;
    cells.items = table.width() * table.height();
    cells.common = keys;
    cells.common.insert("type", 0);
    cells.dst = src.copy();
    controller.processImage(nullptr, &cells, src, ActionProperty(kernel, {}), 0, 0, 100);
    keys.insert("type", 1);
    return KernelHarness::run(controller, kernel, FilterParamSpec::Bands::Rows, src, keys);
}

// The ordered-dither tables of the dither worker: 4 x 4 as 16 B4[j][i] + 15 (the
// transpose), 8 x 8 as 4 B8[i][j] + 3.
inline QVector<int> bayer4Table()
{
    const int b4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    QVector<int> t;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            t << 16 * b4[j][i] + 15;
    }
    return t;
}

inline QVector<int> bayer8Table()
{
    const int b8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                          {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                          {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                          {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    QVector<int> t;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j)
            t << 4 * b8[i][j] + 3;
    }
    return t;
}

} // namespace KernelFixtures
