#pragma once

// The band kernels of the tone-mapping operators, HDR fusion and image stacking,
// entered together by FilterThreadTonemap::AddThreadFilter, and the band frame
// they share.
//
// The kernels work on the caller's float planes (row-major, one float per
// element) and 256-entry tables, passed as void* band keys. A plane holds at
// least one float per pixel of the request's source image, as the kernels'
// declarations say; a kernel whose keys would take it past that (a "width" times
// its rows, a source plane of "swidth" by "sheight") or which lacks a pointer
// returns without writing. Numbers are read with toInt, toFloat and toBool, a
// missing key reading as 0 or false.

#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

#include <QMutex>
#include <QVariantMap>
#include <algorithm>
#include <climits>
#include <cmath>

namespace KernelTonemap {

// Units first .. last - 1 of a band (rows, columns or elements, by kernel).
struct Units
{
    int first = 0;
    int last = 0;
};

// The band "startKey" .. "endKey" with its progress started: one step per unit
// over the request's progress range.
inline Units units(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                   const QString &startKey, const QString &endKey)
{
    Units u;
    u.first = band.value(startKey).toInt();
    u.last = band.value(endKey).toInt();
    runner->initProgress(req, u.first, u.last);
    return u;
}

inline Units indexUnits(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    return units(req, band, runner, QStringLiteral("startN"), QStringLiteral("endN"));
}

// Runs unit(i) for each unit of the band and steps the progress after it; with
// checkCancel the band ends after the unit at which the run is cancelled. False
// when it ended so.
template <typename Unit>
inline bool eachUnit(FilterThreadWorker *runner, const Units &u, bool checkCancel, Unit unit)
{
    for (int i = u.first; i < u.last; ++i) {
        unit(i);
        runner->stepProgress();
        if (checkCancel && runner->isCanceled())
            return false;
    }
    return true;
}

// For kernels whose every unit stands alone: unit(i) for each unit the band is
// given as the threads come free (KernelBand::RowBlocks over "startN" .. "endN",
// blocks of block units, within 0 .. limit - 1, the bound the kernel checked),
// the band's progress started by indexUnits; with checkCancel the band ends
// after the unit at which the run is cancelled. False when it ended so.
template <typename Unit>
inline bool eachSharedUnit(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int limit,
                           int block, bool checkCancel, Unit unit)
{
    KernelBand::RowBlocks blocks(req, band, limit, block, std::max(1, block / 4), runner,
                                 KernelBand::RowBlocks::Order::OwnBandFirst, QStringLiteral("startN"),
                                 QStringLiteral("endN"));
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int i = top; i < bottom; ++i) {
            unit(i);
            if (checkCancel && runner->isCanceled())
                return false;
        }
    }
    return true;
}

// Folds a band's partial result into the caller's accumulators under the user
// mutex (unlocked when the runner has none).
template <typename Merge>
inline void merge(FilterThreadWorker *runner, Merge fold)
{
    QMutex *mutex = runner->userMutex();
    if (mutex) {
        QMutexLocker lock(mutex);
        fold();
    } else {
        fold();
    }
}

// The buffer behind a pointer key; null when missing.
template <typename T>
inline T *buffer(const QVariantMap &band, const char *key)
{
    return static_cast<T *>(band.value(QString::fromLatin1(key)).value<void *>());
}

// Elements a declared plane holds: one per pixel of the request's source.
inline qint64 planeElements(const FilterThreadWorkerReq *req)
{
    return req->srcWidth > 0 && req->srcHeight > 0 ? qint64(req->srcWidth) * req->srcHeight : 0;
}

// Whether rows u of planes width elements wide lie within the declared planes.
inline bool rowsFit(const FilterThreadWorkerReq *req, const Units &u, int width)
{
    return width > 0 && u.first >= 0 && u.first < u.last && qint64(u.last) * width <= planeElements(req);
}

// Whether elements u lie within the declared planes.
inline bool elementsFit(const FilterThreadWorkerReq *req, const Units &u)
{
    return u.first >= 0 && u.first < u.last && u.last <= planeElements(req);
}

// The rows of a band over planes "width" floats wide, progress started; empty
// when they do not lie within the declared planes.
inline Units planeRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int width)
{
    const Units u = indexUnits(req, band, runner);
    return rowsFit(req, u, width) ? u : Units();
}

// Red, green and blue ("red", "green", "blue") of the band's rows of planes
// "width" floats wide multiplied in place by ratio(gray, level) of the
// element's "gray" and "level" values, both read before any plane is written
// (a colour plane may be the gray one); with checkCancel the band ends after the
// row at which the run is cancelled.
template <typename Ratio>
inline void scaleByLuminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                             bool checkCancel, Ratio ratio)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *gray = buffer<float>(band, "gray");
    const float *level = buffer<float>(band, "level");
    float *red = buffer<float>(band, "red");
    float *green = buffer<float>(band, "green");
    float *blue = buffer<float>(band, "blue");
    const Units u = planeRows(req, band, runner, width);
    if (!gray || !level || !red || !green || !blue)
        return;
    eachUnit(runner, u, checkCancel, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float s = ratio(gray[at + x], level[at + x]);
            red[at + x] *= s;
            green[at + x] *= s;
            blue[at + x] *= s;
        }
    });
}

// Rows of planes width floats wide that the declared planes hold.
inline int planeRowLimit(const FilterThreadWorkerReq *req, int width)
{
    return width > 0 ? int(std::min<qint64>(planeElements(req) / width, INT_MAX)) : 0;
}

// The entry of a 256-entry table for a value 0 .. 1: v × 255 in double,
// truncated, held within 0 .. 255 (a NaN reads entry 0).
inline int tableIndex(float v)
{
    const double t = double(v) * 255.0;
    return t >= 255.0 ? 255 : t > 0.0 ? int(t) : 0;
}

// The same entry with v × 255 rounded to the nearest, halves upwards.
inline int roundedTableIndex(float v)
{
    const double t = std::floor(double(v) * 255.0 + 0.5);
    return t >= 255.0 ? 255 : t > 0.0 ? int(t) : 0;
}

// Channels and luminance.
void kernelTonemapAmount(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapChannels(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapTransformGRAY(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapAverage(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapTransformCh(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapResult(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapNormalize(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapLuminanceEq(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapLuminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);

// Drago and Reinhard.
void kernelDragoLevel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapScale(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelReinhardLogavg(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelReinhardScalemid(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapMaxvalue(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelReinhardTonemap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);

// Gradient-domain compression.
void kernelFattalLogluminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelFattalGaussblur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapDownsample(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapUpsample(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelFattalGradients(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelFattalApplyGradients(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelFattalAttenuate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelFattalDivergence(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelFattalExponentiate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelFattalSaturation(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);

// Bilateral-filter operator, colour spaces, luminance range, Ashikhmin.
void kernelDurandIntensity(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelDurandLog(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelDurandApply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapRGB2XYZ(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapXYZ2RGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapMinmax(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapNormalizeLum(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelAshikhminScale(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelAshikhminSimple(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);

// Contrast domain, rod and cone responses, 256-entry tone curves.
void kernelMantiukNormalizeRGBL(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelMantiukGradient(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelMantiukMultiply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelMantiukDivergence(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelPattanaikTonemap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapMultiply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelMaiLogLuminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelMaiTonemap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);

// Bilateral filter, cosine transform, 8-bit channel range.
void kernelTonemapBilateral(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapDct2d(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapMinmaxRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
void kernelTonemapNormalizeRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);

} // namespace KernelTonemap
