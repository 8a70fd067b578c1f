/*
 * Folds the nine shifts into one table per channel and lets a kernel apply them in row bands. The
 * constructor computes fixed weights of the three ranges; each run loads the shifts, rebuilds the
 * tables through updateLut and passes their address on. Shifts and tables are members overwritten
 * by each run, so one object cannot serve two runs at the same time.
 */
#include "FilterColorBalanceWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QtGlobal>
#include <cmath>

namespace {

double clamp01(double x)
{
    return qMax(qMin(x, 1.0), 0.0);
}

// Truncated toward zero; far-off sums from huge shifts are held within a range
// that no in-range shift reaches, so the truncation stays defined.
double truncated(double v)
{
    return std::trunc(qBound(-1.0e9, v, 1.0e9));
}

const char *const kChannelKeys[3] = {"red%1", "green%1", "blue%1"};

} // namespace

FilterColorBalanceWorker::FilterColorBalanceWorker()
{
    for (int i = 0; i < 256; ++i) {
        // The ramps are 64 levels wide. Shadows weigh 1.785 up to 53 and reach 0 at 117; midtones
        // rise over that same stretch, stay full to 138 and fall to 0 at 202; highlights mirror
        // the shadows.
        const double t = (i - 85) * 0.015625;
        const double s = clamp01(0.5 - t) * 1.785;
        const double u = (i + 85 - 255) * 0.015625;
        mWeight[0][i] = s;
        mWeight[1][i] = (clamp01(0.5 - u) * clamp01(t + 0.5)) * 1.785;
        mWeight[2][255 - i] = s;
    }
}

QImage FilterColorBalanceWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    return processLutImage(image, parameters, progressStart, progressEnd);
}

QImage FilterColorBalanceWorker::processLutImage(const QImage &image, const QVariantMap &parameters,
                                                 int progressStart, int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    mLut.reset();
    for (int c = 0; c < 3; ++c) {
        // A missing shift reads as 0 and overwrites the one left by the previous run.
        for (int r = 0; r < 3; ++r)
            shift[c][r] = parameters.value(QString::fromLatin1(kChannelKeys[c]).arg(r)).toInt();
    }
    updateLut();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ColorBalanceLut");
    req.setImages(image, result);
    // The kernel reads the member tables by address, so they must not change until the bands have
    // finished.
    const QVariantMap band{
        {QStringLiteral("preserve_luminosity"), parameters.value(QStringLiteral("preserve_luminosity"))},
        {QStringLiteral("lutRgb"), QVariant::fromValue<void *>(&mLut)},
    };
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

void FilterColorBalanceWorker::updateLut()
{
    for (int c = 0; c < 3; ++c) {
        unsigned char *table = mLut.table(c);
        for (int i = 0; i < 256; ++i) {
            // The weights are looked up by the input level i, not by the running sum, and the
            // fraction is dropped after each range. A midtone shift of 50 at i = 128 adds 89.25
            // and gives 217. Sums may leave 0..255 on the way, since only the last one is limited.
            const double sh = truncated(shift[c][0] * mWeight[0][i] + i);
            const double mid = truncated(sh + shift[c][1] * mWeight[1][i]);
            const double hi = truncated(mid + shift[c][2] * mWeight[2][i]);
            table[i] = uchar(qBound(0.0, hi, 255.0));
        }
    }
}

FilterParamSpec FilterColorBalanceWorker::parameterSpec() const
{
    FilterParamSpec spec;
    for (const char *key : kChannelKeys) {
        for (int range = 0; range < 3; ++range)
            spec.addInt(QString::fromLatin1(key).arg(range), 0, -100, 100);
    }
    return spec.addBool(QStringLiteral("preserve_luminosity"), true);
}

LV_FILTER_WORKER(FilterColorBalanceWorker);
