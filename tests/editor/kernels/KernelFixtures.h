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

} // namespace KernelFixtures
