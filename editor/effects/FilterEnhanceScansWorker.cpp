/*
 * Turns a photographed page into a cleaner one, with processImage choosing between a document, a
 * text and a grey route. The document route takes a paper estimate, cached or newly made, and
 * hands it with the source to one kernel; the text route makes an inverted grey first and
 * thresholds it in a second kernel. Helper images and tables reach the kernels by address, so
 * those locals must live until the run returns. The cache is shared between threads, and a
 * generation count read along with its image decides whether a later store is accepted.
 */
#include "FilterEnhanceScansWorker.h"

#include "EffectKernelRun.h"
#include "FilterColorWorker.h"
#include "FilterParamSpec.h"
#include "FilterThreadWorkerReq.h"
#include "ImageUtil.h"
#include "Lut.h"

#include <QMutexLocker>

#include <limits>

namespace {

const QString kScanType = QStringLiteral("type");
const QString kScanRadius = QStringLiteral("amount");
const QString kScanStrength = QStringLiteral("strength");
const QString kScanShadow = QStringLiteral("shadow");
const QString kScanPreImage = QStringLiteral("preimage");

FilterEnhanceScansWorker::PreparedImage *scanPreparedCache(const QVariantMap &parameters)
{
    const QVariant v = parameters.value(kScanPreImage);
    // A missing entry or one of another type counts as no cache, and the run then makes its own
    // estimate. The pointer is borrowed: the caller must keep the object alive for the whole run.
    if (v.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<FilterEnhanceScansWorker::PreparedImage *>(v.value<void *>());
}

} // namespace

// ---- the prepared-image cache ----

void FilterEnhanceScansWorker::PreparedImage::clear()
{
    QImage dropped;
    {
        const QMutexLocker locker(&mLock);
        dropped.swap(mImage);
        // Counted up even when no image was held, since a run may be computing one right now. If
        // that run read generation 4 and this makes it 5, its fill with 4 is refused.
        ++mGeneration;
    }
    // The pixels go after the lock is released.
}

QImage FilterEnhanceScansWorker::PreparedImage::image(quint64 *generation) const
{
    const QMutexLocker locker(&mLock);
    // Count and image are read under one lock, so the count belongs to exactly this image or to
    // its absence.
    if (generation)
        *generation = mGeneration;
    // The returned QImage shares the pixels by reference count, so a clear that follows does not
    // take them away from the run using them.
    return mImage;
}

bool FilterEnhanceScansWorker::PreparedImage::fill(const QImage &image, quint64 generation)
{
    const QMutexLocker locker(&mLock);
    if (generation != mGeneration)
        return false;
    mImage = image;
    return true;
}

// ---- the worker ----

FilterParamSpec FilterEnhanceScansWorker::parameterSpec() const
{
    return FilterParamSpec()
        // Types outside 0 .. 3 are valid: they leave the source as it is.
        .addInt(kScanType, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
        .addReal(kScanRadius, 0, 0, 100)
        .addReal(kScanStrength, 0, 0, 100)
        .addReal(kScanShadow, 0, 0, 100)
        .addPointer(kScanPreImage, false);
}

QImage FilterEnhanceScansWorker::negateImage(const QImage &image, const QVariantMap &, int progressStart,
                                             int progressEnd)
{
    // The kernel reads the table through its address, so it has to outlive the intoNew call.
    Lut lut;
    lut.setNegative();
    return EffectKernelRun::intoNew(*this, QStringLiteral("Lut"), image,
                                    {{QStringLiteral("lutRgb"), bandAddress(&lut)}}, progressStart, progressEnd);
}

QImage FilterEnhanceScansWorker::blendImage(const QImage &image, const QImage &pattern, const QVariantMap &,
                                            int progressStart, int progressEnd, ColorUtil::BlendMode mode)
{
    // Checked before the address is taken, because the pointer to a null image would itself not be
    // null.
    if (pattern.isNull())
        return QImage();
    const QVariantMap band{{QStringLiteral("pattern"), bandAddress(&pattern)},
                           {QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(mode)},
                           {QStringLiteral("alpha"), 100}};
    return EffectKernelRun::intoNew(*this, QStringLiteral("Blend"), image, band, progressStart, progressEnd);
}

QImage FilterEnhanceScansWorker::enhanceDarkenImage(const QImage &image, const QImage &pattern,
                                                    const QVariantMap &parameters, int progressStart, int progressEnd)
{
    return blendImage(image, pattern, parameters, progressStart, progressEnd, ColorUtil::BlendColorDodge);
}

QImage FilterEnhanceScansWorker::enhanceBrightenImage(const QImage &image, const QImage &pattern,
                                                      const QVariantMap &parameters, int progressStart,
                                                      int progressEnd)
{
    return blendImage(image, pattern, parameters, progressStart, progressEnd, ColorUtil::BlendVividLight);
}

QImage FilterEnhanceScansWorker::prepareImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    const int amount = parameters.value(kScanRadius).toInt();
    // The negative gets the first tenth of the progress range and the erosion the rest: for 0 to
    // 100 the border lies at 10.
    const int mid = progressStart + int((progressEnd - progressStart) * 0.1);
    const QImage negative = negateImage(source, parameters, progressStart, mid);
    if (negative.isNull() || isAborted())
        return QImage();
    // On the negative the ink is light and the paper dark: the grey minimum takes
    // the strokes away and leaves the inverted paper.
    return EffectKernelRun::intoNew(*this, QStringLiteral("ErodeGray"), negative,
                                    {{QStringLiteral("kernelSize"), (amount + 10) / 10.0}}, mid, progressEnd);
}

QImage FilterEnhanceScansWorker::_grey(const QImage &image, int start, int end)
{
    FilterColorWorker colour;
    colour.setController(controller());
    return colour.processImage(image, {{QStringLiteral("mode"), QStringLiteral("GrayScale")}}, start, end);
}

QImage FilterEnhanceScansWorker::_paper(const QImage &source, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    QImage paper = ImageUtil::newImage(source.size(), QImage::Format_Grayscale8);
    if (paper.isNull())
        return QImage();
    // The window follows the same formula as in prepareImage, and the two must change together or
    // the estimates differ. An amount of 0 gives a window of 1 pixel, 25 gives 3.5.
    const int amount = parameters.value(kScanRadius).toInt();
    EffectKernelRun::rows(*this, QStringLiteral("EnhanceScansPaper"), source, paper,
                          {{QStringLiteral("kernelSize"), (amount + 10) / 10.0}}, progressStart, progressEnd);
    return paper;
}

QImage FilterEnhanceScansWorker::_document(const QImage &source, const QVariantMap &parameters, int type, int start,
                                           int end)
{
    // For a range of 0 to 100 this gives p0 = 10 and p1 = 60: the estimate reports 10 to 60 and
    // the page 60 to 100. With a usable cached estimate the middle part is skipped.
    const double span = end - start;
    const int t10 = int(0.1 * span);
    const int t50 = int(0.5 * span);
    const int p0 = start + t10;
    const int p1 = p0 + t50;

    // The generation is taken before any estimating starts, so that a clear during the work makes
    // the fill below fail. The run still finishes with its own estimate in that case.
    PreparedImage *cache = scanPreparedCache(parameters);
    quint64 generation = 0;
    QImage paper = cache ? cache->image(&generation) : QImage();
    // An estimate of another size belongs to another photo.
    if (paper.size() != source.size() || paper.format() != QImage::Format_Grayscale8)
        paper = QImage();
    if (paper.isNull()) {
        paper = _paper(source, parameters, p0, p1);
        // The abort test comes before the fill, as an estimate broken off halfway would otherwise
        // be cached and reused by later runs.
        if (paper.isNull() || isAborted())
            return QImage();
        if (cache)
            cache->fill(paper, generation);
    }

    // The dodge, the vivid light at shadows below 100, "EnhanceScans" and for
    // type 1 the grey, pixel by pixel in one pass.
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    QVariantMap band = parameters;
    // The kernel gets the finished estimate under "paper" and has no use for the cache object,
    // whose pointer is therefore taken out of its parameters.
    band.remove(kScanPreImage);
    band.insert(QStringLiteral("paper"), bandAddress(&paper));
    // Declared outside the condition because the band keeps its address until the kernel run ends.
    // Only type 1 passes it on, which is what turns the page grey.
    const Lut grey = FilterColorWorker::grayscaleTable();
    if (type == 1)
        band.insert(QStringLiteral("lutRgb"), bandAddress(&grey));
    EffectKernelRun::rows(*this, QStringLiteral("EnhanceScansPage"), source, result, band, p1, end);
    if (isAborted())
        return QImage();
    return result;
}

QImage FilterEnhanceScansWorker::_text(const QImage &source, const QVariantMap &parameters, int start, int end)
{
    const double span = end - start;
    const int t10 = int(0.1 * span);

    // The inverted grey as one byte per pixel, then in one pass the page with all
    // but the letters (pixels that stand out of their neighbourhood) made white.
    QImage ink = ImageUtil::newImage(source.size(), QImage::Format_Grayscale8);
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    // Both images are allocated before the first pass, so a shortage of memory shows before any
    // work is done.
    if (ink.isNull() || result.isNull())
        return QImage();
    const Lut grey = FilterColorWorker::grayscaleTable();
    EffectKernelRun::rows(*this, QStringLiteral("EnhanceScansInk"), source, ink,
                          {{QStringLiteral("lutRgb"), bandAddress(&grey)}}, start, start + t10);
    if (isAborted())
        return QImage();
    QVariantMap band = parameters;
    band.remove(kScanPreImage);
    // These fixed values replace entries of the same name from the caller. With a neighbourhood
    // mean of 50, an inverted grey of 60 exceeds 57 and keeps its source colour, while 55 turns
    // white.
    band.insert(QStringLiteral("radius"), 12);
    band.insert(QStringLiteral("offset"), 7);
    band.insert(QStringLiteral("ink"), bandAddress(&ink));
    EffectKernelRun::rows(*this, QStringLiteral("EnhanceScansText"), source, result, band, start + t10, end);
    if (isAborted())
        return QImage();
    return result;
}

QImage FilterEnhanceScansWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    // A missing type reads as 0 and is treated as a colour document.
    const int type = parameters.value(kScanType).toInt();
    switch (type) {
    case 0:
    case 1:
        return _document(source, parameters, type, progressStart, progressEnd);
    case 2:
        return _text(source, parameters, progressStart, progressEnd);
    case 3:
        return _grey(source, progressStart, progressEnd);
    default:
        return source;
    }
}
