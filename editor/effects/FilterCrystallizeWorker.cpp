/*
 * Draws one seed point per grid cell into a heap table, then hands the table's address to the
 * kernel that paints the rows. All points are drawn in one loop before the kernel starts, so their
 * order does not depend on how the rows are run. processImage owns the table and frees it on
 * return, so the kernel run must be finished with it by then.
 */
#include "FilterCrystallizeWorker.h"

#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "KernelRandom.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// The cell size the kernel accepts at most.
constexpr double kMaxCrystalCell = 65536.0;
constexpr int kMinCrystalCell = 4;

// The kernel reads these through a bare address, so the layout is shared with it; cell (i, j) is
// entry i * cols + j.
struct CrystalSeed
{
    qint32 x;
    qint32 y;
};

struct CrystalSeedFree
{
    void operator()(CrystalSeed *p) const { std::free(p); }
};

} // namespace

QImage FilterCrystallizeWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    if (image.isNull())
        return QImage();
    // A missing size reads as 0 and becomes 4, which also keeps the divisions below from dividing
    // by zero.
    const int d = qMax(kMinCrystalCell, parameters.value(QStringLiteral("cellSize")).toInt());
    // Rounded up so that a partial cell at the edge has a seed too: width 10 with d 4 gives 3
    // columns, the last spanning 8 to 11, and its seed may lie outside the picture.
    const int cols = (image.width() + d - 1) / d;
    const int rows = (image.height() + d - 1) / d;
    std::unique_ptr<CrystalSeed, CrystalSeedFree> seeds(
        static_cast<CrystalSeed *>(std::calloc(size_t(rows) * size_t(cols), sizeof(CrystalSeed))));
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (!seeds || result.isNull())
        return QImage();
    // x before y, row by row: the order in which the points are drawn is the look.
    // A recorded "seed" draws the same points again.
    const QVariant seedValue = parameters.value(QStringLiteral("seed"));
    KernelRandom::Sequence sequence(seedValue.toUInt(), 0);
    // Presence decides, not the value: a recorded seed of 0 still uses the sequence.
    const bool seeded = seedValue.isValid();
    auto draw = [&sequence, seeded] { return seeded ? sequence.draw() : std::rand(); };
    CrystalSeed *seed = seeds.get();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j, ++seed) {
            seed->x = j * d + draw() % d;
            seed->y = i * d + draw() % d;
        }
    }
    const QVariantMap band{
        {QStringLiteral("cellSize"), d},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("cols"), cols},
        {QStringLiteral("pts"), bandAddress(seeds.get())},
    };
    EffectKernelRun::rows(*this, QStringLiteral("Crystallize"), image, result, band, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterCrystallizeWorker::parameterSpec() const
{
    // Below 4 the worker raises the size itself.
    return FilterParamSpec()
        .addReal(QStringLiteral("cellSize"), 0.0, 0.0, kMaxCrystalCell)
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX);
}

LV_FILTER_WORKER(FilterCrystallizeWorker);
