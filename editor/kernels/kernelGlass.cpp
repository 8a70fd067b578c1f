#include "kernelGlass.h"

#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>
#include <cstdint>

float latticeNoise(int n)
{
    // Unsigned arithmetic: the hash wraps around as 32-bit integers do.
    const uint32_t u = uint32_t(n);
    const uint32_t q = (u << 13) ^ u;
    const uint32_t h = (q * (q * q * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return float(1.0 - double(h) / 1073741824.0);
}

float smoothValueNoise(int x, int y)
{
    auto at = [](int px, int py) { return latticeNoise(int(uint32_t(px) + 57u * uint32_t(py))); };
    const float corners = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
    const float sides = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
    return corners / 16.0f + sides / 8.0f + at(x, y) / 4.0f;
}

namespace {

// The bounds of "factor" keep every cell coordinate of the largest image within
// an int.
constexpr double kGlassMinFactor = 0.001;
constexpr double kGlassMaxFactor = 100000.0;
constexpr double kGlassMaxRadius = 100000.0;

// smoothValueNoise of the cells of one row, remembered while neighbouring pixels
// share their cell.
struct GlassNoiseCache
{
    int x = 0;
    int y = 0;
    bool valid = false;
    float value = 0.0f;

    float at(int cx, int cy)
    {
        if (!valid || cx != x || cy != y) {
            x = cx;
            y = cy;
            value = smoothValueNoise(cx, cy);
            valid = true;
        }
        return value;
    }
};

// Frosted glass: each pixel is the source pixel displaced by the differences of a
// smoothed value noise with cells "factor" pixels wide (a second, finer octave on
// images where a cell is more than two pixels), scaled by "radius"; positions are
// clamped to the image and not interpolated.
void kernelGlass(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const float f = band.value(QStringLiteral("factor")).toFloat();
    const float r = band.value(QStringLiteral("radius")).toFloat();
    const bool twoOctaves = f > 2.0f;
    for (int y = rows.first; y < rows.last; ++y) {
        const float fy = float(y) / f;
        const int cy = int(fy);
        const int cy1 = int(fy + 1.0f);
        const int gy = int((float(y) - fy) / f);
        GlassNoiseCache c0, c1, c2, g0, g1, g2;
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const float fx = float(x) / f;
            const int cx = int(fx);
            float n0 = c0.at(cx, cy);
            float n1 = c1.at(int(fx + 1.0f), cy);
            float n2 = c2.at(cx, cy1);
            if (twoOctaves) {
                const int gx = int((float(x) - fx) / f);
                n0 += g0.at(gx, gy);
                n1 += g1.at(gx + 1, gy);
                n2 += g2.at(gx, gy + 1);
            }
            const int dx = int(std::floor((n1 - n0) * r + 0.5f));
            const int dy = int(std::floor((n2 - n0) * r + 0.5f));
            const int sx = qMin(qMax(x + dx, 0), im.width - 1);
            const int sy = qMin(qMax(y + dy, 0), im.height - 1);
            dst[x] = im.srcRow(sy)[sx];
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Glass", kernelGlass, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("factor"), 1.0, kGlassMinFactor, kGlassMaxFactor)
        .addReal(QStringLiteral("radius"), 10.0, -kGlassMaxRadius, kGlassMaxRadius));
