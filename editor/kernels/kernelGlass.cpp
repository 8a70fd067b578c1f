#include "kernelGlass.h"

#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

// smoothValueNoise of one row of cells at the cell column of every pixel
// (columns[x]), kept while the pixel rows stay in that row of cells; neighbouring
// pixels of the same cell share one evaluation.
class GlassCellRow
{
public:
    explicit GlassCellRow(std::vector<int> columns)
        : mColumns(std::move(columns)), mValues(mColumns.size())
    {
    }

    const float *at(int cellRow)
    {
        if (!mValid || cellRow != mRow) {
            mRow = cellRow;
            mValid = true;
            for (size_t x = 0; x < mColumns.size(); ++x) {
                mValues[x] = x > 0 && mColumns[x] == mColumns[x - 1] ? mValues[x - 1]
                                                                     : smoothValueNoise(mColumns[x], cellRow);
            }
        }
        return mValues.data();
    }

private:
    std::vector<int> mColumns;
    std::vector<float> mValues;
    int mRow = 0;
    bool mValid = false;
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
    // The cell columns of every pixel: of the octave (and its right neighbour, as
    // the position one cell further rounds) and of the finer octave.
    const size_t W = size_t(im.width);
    std::vector<int> cellX(W), cellX1(W), fineX(W), fineX1(W);
    for (size_t x = 0; x < W; ++x) {
        const float fx = float(x) / f;
        cellX[x] = int(fx);
        cellX1[x] = int(fx + 1.0f);
        fineX[x] = int((float(x) - fx) / f);
        fineX1[x] = fineX[x] + 1;
    }
    GlassCellRow c0(cellX), c1(std::move(cellX1)), c2(std::move(cellX));
    GlassCellRow g0(twoOctaves ? fineX : std::vector<int>()), g1(twoOctaves ? std::move(fineX1) : std::vector<int>()),
        g2(twoOctaves ? std::move(fineX) : std::vector<int>());
    for (int y = rows.first; y < rows.last; ++y) {
        const float fy = float(y) / f;
        const int cy = int(fy);
        const int cy1 = int(fy + 1.0f);
        const int gy = int((float(y) - fy) / f);
        const float *n0s = c0.at(cy), *n1s = c1.at(cy), *n2s = c2.at(cy1);
        const float *g0s = twoOctaves ? g0.at(gy) : nullptr, *g1s = twoOctaves ? g1.at(gy) : nullptr,
                    *g2s = twoOctaves ? g2.at(gy + 1) : nullptr;
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            float n0 = n0s[x];
            float n1 = n1s[x];
            float n2 = n2s[x];
            if (twoOctaves) {
                n0 += g0s[x];
                n1 += g1s[x];
                n2 += g2s[x];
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
