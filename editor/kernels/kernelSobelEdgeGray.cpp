#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxSobelGrayAmount = 10000;
// The largest |X| or |Y| of a 3 x 3 Sobel sum over bytes.
constexpr int kMaxSobelGraySum = 4 * 255;

// atan(q) in degrees for the quotients q = 0 .. kMaxSobelGraySum that X / Y can
// take; atan is odd, so a negative quotient reads the entry of its magnitude.
const double *sobelGrayAtanTable()
{
    static const std::array<double, kMaxSobelGraySum + 1> table = [] {
        std::array<double, kMaxSobelGraySum + 1> t{};
        for (int q = 0; q <= kMaxSobelGraySum; ++q)
            t[size_t(q)] = std::atan(double(q)) * 180.0 / M_PI;
        return t;
    }();
    return table.data();
}

// The gradient direction in degrees: 0 without a gradient or for a horizontal
// edge (X = 0), 90 for a vertical one (Y = 0); otherwise from the arc tangent of
// the truncated quotient X / Y, so directions are quantised.
inline float sobelAngle(int X, int Y, const double *atanDegrees)
{
    if (X == 0)
        return 0.0f;
    if (Y == 0)
        return 90.0f;
    const int q = X / Y;
    const double alpha = q >= 0 ? atanDegrees[q] : -atanDegrees[-q];
    return float((X < 0) != (Y < 0) ? 180.0 - alpha : alpha);
}

// The grey level (red weighted by alpha) of a row, with the end pixels repeated
// once on either side.
void loadSobelGrayRow(const uint32_t *src, int width, int32_t *out)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        out[x + 1] = int32_t(((p >> 16) & 255) * (p >> 24) / 255);
    }
    out[0] = out[1];
    out[width + 1] = out[width];
}

// Edges of a grey image (the red channel, weighted by alpha) as opaque grey: 255
// minus the Sobel magnitude, or with "reverse" the magnitude itself; with
// "anglemap" also the gradient direction of every pixel. Border pixels repeat.
void kernelSobelEdgeGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const float f = float(band.value(QStringLiteral("amount")).toInt()) / 50.0f;
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    auto *angles = static_cast<float *>(band.value(QStringLiteral("anglemap")).value<void *>());
    const double *atanDegrees = sobelGrayAtanTable();
    // Rows y - 1, y and y + 1 of the band's current row, rolled down as it moves.
    std::vector<int32_t> lines(3 * (size_t(W) + 2));
    int32_t *top = lines.data();
    int32_t *mid = top + W + 2;
    int32_t *bottom = mid + W + 2;
    loadSobelGrayRow(im.srcRow(qMax(rows.first - 1, 0)), W, top);
    loadSobelGrayRow(im.srcRow(rows.first), W, mid);
    loadSobelGrayRow(im.srcRow(qMin(rows.first + 1, H - 1)), W, bottom);
    for (int y = rows.first; y < rows.last; ++y) {
        if (y > rows.first) {
            int32_t *reuse = top;
            top = mid;
            mid = bottom;
            bottom = reuse;
            loadSobelGrayRow(im.srcRow(qMin(y + 1, H - 1)), W, bottom);
        }
        uint32_t *dst = im.dstRow(y);
        float *angle = angles ? angles + qint64(y) * W : nullptr;
        for (int x = 0; x < W; ++x) {
            const int32_t *t = top + x;
            const int32_t *m = mid + x;
            const int32_t *b = bottom + x;
            const int X = (t[0] + 2 * m[0] + b[0]) - (t[2] + 2 * m[2] + b[2]);
            const int Y = (b[0] + 2 * b[1] + b[2]) - (t[0] + 2 * t[1] + t[2]);
            double magnitude = std::sqrt(double(X * X + Y * Y));
            if (f != 0.0f)
                magnitude *= double(f);
            const int e = magnitude >= 256.0 ? 256 : magnitude > 0.0 ? int(magnitude) : 0;
            int v = 255 - e < 0 ? 0 : 255 - e;
            if (reverse)
                v = 255 - v;
            dst[x] = 0xff000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
            if (angle)
                angle[x] = sobelAngle(X, Y, atanDegrees);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("SobelEdgeGray", kernelSobelEdgeGray, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, -kMaxSobelGrayAmount, kMaxSobelGrayAmount)
        .addBuffer(QStringLiteral("anglemap"), int(sizeof(float)), 0, false)
        .addBool(QStringLiteral("reverse"), false));
