/*
 * Works on planes that belong to the call and keeps no state between calls. doDehaze fixes the
 * order of the steps, each taking the plane the one before it made. It measures the airlight on
 * the veil, not on the dark channel, so no veil byte exceeds it and the transmission stays at a
 * quarter or more.
 */
#include "FilterDehazeEngine.h"

#include "FilterMedianEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// The window of the veil's two medians: 11 x 11.
constexpr int kDehazeMedianRadius = 5;

size_t dehazeEnginePixels(const QSize &size)
{
    // Widening each side before the multiplication keeps the count of a very large picture from
    // overflowing an int.
    return size.width() > 0 && size.height() > 0 ? size_t(size.width()) * size_t(size.height()) : 0;
}

} // namespace

FilterDehazeEngine::~FilterDehazeEngine() = default;

void FilterDehazeEngine::generateDarkestImage(const QImage &image, unsigned char *out)
{
    if (!out || image.depth() != 32)
        return;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        // The plane is packed: its rows are w bytes apart whatever the image's own line length, so
        // "out" must have room for w x h bytes.
        unsigned char *o = out + qint64(y) * w;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            o[x] = static_cast<unsigned char>(
                std::min({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}));
        }
    }
}

int FilterDehazeEngine::estimateA(const QSize &size, const unsigned char *plane)
{
    if (!plane || size.height() <= 0 || size.width() <= 0)
        return 0;
    const size_t n = dehazeEnginePixels(size);
    unsigned char most = 0;
    for (size_t i = 0; i < n; ++i)
        most = std::max(most, plane[i]);
    return most;
}

std::vector<unsigned char> FilterDehazeEngine::doImageSubtract(const QSize &size, const std::vector<unsigned char> &a,
                                                               const std::vector<unsigned char> &b)
{
    // The shortest input sets the length, so a short plane gives a short result instead of a read
    // past its end.
    const size_t n = std::min({dehazeEnginePixels(size), a.size(), b.size()});
    std::vector<unsigned char> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(std::abs(int(a[i]) - int(b[i])));
    return out;
}

std::vector<unsigned char> FilterDehazeEngine::doSmooth(const QSize &size, std::vector<unsigned char> &dark)
{
    const size_t n = dehazeEnginePixels(size);
    if (n == 0 || dark.size() < n)
        return std::vector<unsigned char>();
    const int w = size.width();
    const int h = size.height();
    std::vector<unsigned char> median(n);
    FilterMedianEngine::ctmf(dark.data(), median.data(), w, h, kDehazeMedianRadius, 1);
    const std::vector<unsigned char> deviation = doImageSubtract(size, dark, median);
    std::vector<unsigned char> deviationMedian(n);
    FilterMedianEngine::ctmf(deviation.data(), deviationMedian.data(), w, h, kDehazeMedianRadius, 1);
    // The smoothed deviation is taken off the median. With dark 100, median 110 and a deviation
    // median of 10, b is 100 and the veil is min(95, 100) = 95.
    const std::vector<unsigned char> b = doImageSubtract(size, median, deviationMedian);
    std::vector<unsigned char> veil(n);
    for (size_t i = 0; i < n; ++i)
        veil[i] = static_cast<unsigned char>(std::min(0.95 * b[i], double(dark[i])));
    return veil;
}

std::vector<double> FilterDehazeEngine::estimateTransmission(const QSize &size, unsigned char *veil, int airlight)
{
    const size_t n = dehazeEnginePixels(size);
    std::vector<double> t(n, 255.0);
    if (!veil || airlight == 0)
        return t;
    // A veil of 95 under an airlight of 190 gives (1 - 0.375) x 255 = 159.375. The airlight is the
    // divisor, hence the early return for 0.
    for (size_t i = 0; i < n; ++i)
        t[i] = (1.0 - veil[i] * 0.75 / airlight) * 255.0;
    return t;
}

void FilterDehazeEngine::getDehazed(const QImage &source, QImage &destination, double *transmission, int airlight)
{
    if (!transmission || source.depth() != 32 || destination.depth() != 32 || destination.size() != source.size())
        return;
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
        auto *out = reinterpret_cast<uint32_t *>(destination.scanLine(y));
        const double *t = transmission + qint64(y) * w;
        for (int x = 0; x < w; ++x) {
            const double d = std::max(0.01, t[x] / 255.0);
            uint32_t p = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int b = int((in[x] >> shift) & 255);
                // A byte equal to the airlight keeps its value and the others move away from it:
                // with airlight 200 and d 0.5, 150 becomes -50 / 0.5 + 200 = 100. An alpha of 255
                // stays 255 as long as d is at most 1.
                const double v = (b - airlight) / d + airlight;
                p |= uint32_t(std::min(255.0, std::fabs(v))) << shift;
            }
            out[x] = p;
        }
    }
}

void FilterDehazeEngine::doDehaze(const QImage &source, QImage &destination)
{
    const QSize size = source.size();
    const size_t n = dehazeEnginePixels(size);
    if (n == 0 || source.depth() != 32)
        return;
    std::vector<unsigned char> dark(n);
    generateDarkestImage(source, dark.data());
    std::vector<unsigned char> veil = doSmooth(size, dark);
    const int airlight = estimateA(size, veil.data());
    std::vector<double> t = estimateTransmission(size, veil.data(), airlight);
    // The destination is not allocated here: it must come in as a 32-bit image of the source's
    // size, or this call leaves it untouched.
    getDehazed(source, destination, t.data(), airlight);
}
