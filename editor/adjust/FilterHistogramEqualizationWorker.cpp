/*
 * Equalizes contrast in three kernel passes that share one parameter map: "prehist" and "calc" run
 * on the reduced copy, then "apply" takes the full-size photo into the result. The plane and the
 * distribution table belong to processImage() and reach the kernels as bare addresses, so both
 * must live until the last pass has ended. Only the mode key changes from pass to pass, and the
 * order matters because the passes work on the same buffers. The buffer sizes and the copy all
 * come from reducedSize(), which keeps them in agreement.
 */
#include "FilterHistogramEqualizationWorker.h"

#include "CoSettings.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <cmath>
#include <memory>

namespace {

constexpr int kEqualizationSide = 960;
constexpr int kEqualizationBins = 128;

QVariant addressOf(void *p)
{
    return QVariant::fromValue(p);
}

} // namespace

// The shorter side becomes exactly 960 and the longer one is rounded from the same ratio: 4000 x
// 3000 has a ratio of 3.125 and gives 1280 x 960. A square picture takes the second branch. A size
// that comes back unchanged tells scaleImage() that no copy is needed.
QSize FilterHistogramEqualizationWorker::reducedSize(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    if (w < h && w > kEqualizationSide) {
        const float f = float(w / double(kEqualizationSide));
        return QSize(kEqualizationSide, int(std::round(float(h) / f)));
    }
    if (w >= h && h > kEqualizationSide) {
        const float f = float(h / double(kEqualizationSide));
        return QSize(int(std::round(float(w) / f)), kEqualizationSide);
    }
    return size;
}

int FilterHistogramEqualizationWorker::windowSize(const QSize &size, int radius)
{
    // The radius counts for a shorter side of 960, so a smaller picture shrinks it in proportion:
    // with 480 pixels, 50 becomes 25. A larger picture keeps it, since its histograms are taken on
    // the reduced copy.
    const float factor = float(qMin(size.width(), size.height()) / double(kEqualizationSide));
    if (factor < 1.0f)
        radius = int(float(radius) * factor);
    return qMax(radius, 1);
}

double FilterHistogramEqualizationWorker::clipLevel(int amount)
{
    // Two straight pieces that meet at amount 50: 5 gives 0.0007, 50 gives 0.007 and 100 gives
    // 0.04, so the upper half rises faster.
    return (amount <= 50 ? amount * 7.0 / 50.0 : (amount - 50) * 0.66 + 7.0) / 1000.0;
}

QImage FilterHistogramEqualizationWorker::scaleImage(const QImage &image, const QVariantMap &, int progressStart,
                                                     int progressEnd)
{
    const QSize size = reducedSize(image.size());
    if (size == image.size())
        return image;
    QImage reduced = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    if (reduced.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Scale");
    req.setImages(image, reduced);
    runThreadWorkerY(&req, QVariantMap(), false, progressStart, progressEnd);
    return reduced;
}

QImage FilterHistogramEqualizationWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                                       int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const int amount = parameters.value(QStringLiteral("amount")).toInt();
    const int radius = parameters.value(QStringLiteral("radius")).toInt();
    const int saturation = parameters.value(QStringLiteral("saturation")).toInt();
    auto fail = [this](const QString &reason) {
        const QString text = QStringLiteral("FilterHistogramEqualizationWorker: ") + reason;
        if (FilterWorkerController *c = controller())
            c->abortRequest(text);
        else
            CoSettings::addLog(QStringLiteral("Filter"), text);
        return QImage();
    };

    // The table is sized by the reduced copy, whose longer side is not bounded:
    // refuse before anything is allocated.
    const QSize small = reducedSize(image.size());
    // Widened to 64 bits before multiplying, so that a huge picture cannot wrap past the limit.
    // 1280 x 960 needs 1228800 x 256 bytes, which is 300 MB; with a shorter side of 960 the
    // longest picture accepted is 8738 pixels.
    const qint64 pixels = qint64(small.width()) * small.height();
    const qint64 tableBytes = pixels * kEqualizationBins * qint64(sizeof(quint16));
    if (tableBytes > kMaxTableBytes)
        return fail(QStringLiteral("a %1 x %2 picture needs %3 MB of distributions")
                        .arg(image.width())
                        .arg(image.height())
                        .arg(tableBytes >> 20));

    // For a range of 0 to 100, p0 is 10 and step is 27: scaling takes 0 to 10, "prehist" 10 to 37
    // and "calc" 37 to 64.
    const int p0 = progressStart + int((progressEnd - progressStart) * 0.1);
    const int step = int((progressEnd - p0) * 0.3);
    QImage reduced = scaleImage(image, parameters, progressStart, p0);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    const std::unique_ptr<void, ImageUtil::BufferFree> plane(ImageUtil::newBuffer(size_t(pixels) * sizeof(short)));
    // The table's 256 bytes a reduced pixel as the rows of a 32-bit image, so that
    // it comes from the buffers the results come from: the next run on a picture
    // of this size (a slider moved again) finds the memory already mapped.
    QImage tableImage = ImageUtil::newImage(QSize(small.width() * kEqualizationBins / 2, small.height()),
                                            QImage::Format_ARGB32);
    // One check covers all four buffers, so no kernel starts with only some of them. An abort
    // below returns a null image without a message, unlike a failure.
    if (reduced.isNull() || result.isNull() || !plane || tableImage.isNull())
        return fail(QStringLiteral("out of memory"));
    void *table = tableImage.bits();
    if (isAborted())
        return QImage();

    // The width and height are those of the reduced copy and stay so in the "apply" pass, whose
    // request carries the full-size images.
    QVariantMap band{
        {QStringLiteral("srcdata"), addressOf(plane.get())},
        {QStringLiteral("histdata"), addressOf(table)},
        {QStringLiteral("srcdatawidth"), small.width()},
        {QStringLiteral("srcdataheight"), small.height()},
        {QStringLiteral("cliplevel"), clipLevel(amount)},
        {QStringLiteral("windowsize"), windowSize(image.size(), radius)},
        {QStringLiteral("saturation"), saturation},
    };
    FilterThreadWorkerReq pass;
    pass.name = QStringLiteral("HistEqualization");
    pass.src = reduced.constBits();
    pass.srcWidth = reduced.width();
    pass.srcHeight = reduced.height();
    pass.srcBytesPerLine = reduced.bytesPerLine();
    band.insert(QStringLiteral("mode"), QStringLiteral("prehist"));
    runThreadWorkerX(&pass, band, true, p0, p0 + step);
    if (isAborted())
        return QImage();

    FilterThreadWorkerReq calc = pass;
    calc.name = QStringLiteral("HistEqualizationCPU");
    // The copy is wanted for its source fields only; the bands of the previous run must not be
    // carried into this one.
    calc.bands.clear();
    band.insert(QStringLiteral("mode"), QStringLiteral("calc"));
    runThreadWorkerX(&calc, band, true, p0 + step, p0 + 2 * step);
    // The reduced copy goes back before the table, which is then the buffer kept longer.
    reduced = QImage();
    if (isAborted())
        return QImage();

    // A fresh request, because pass and calc still hold the address of the reduced copy's pixels,
    // which have been given up.
    FilterThreadWorkerReq apply;
    apply.name = QStringLiteral("HistEqualization");
    apply.setImages(image, result);
    band.insert(QStringLiteral("mode"), QStringLiteral("apply"));
    // Counted back from the end, so that the rounding of step cannot leave the progress short: 73
    // to 100 in the example above.
    runThreadWorkerX(&apply, band, true, progressEnd - step, progressEnd);
    return result;
}

FilterParamSpec FilterHistogramEqualizationWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 5, 0, 100)
        .addInt(QStringLiteral("radius"), 50, 1, 100)
        .addInt(QStringLiteral("saturation"), 0, -100, 100);
}

LV_FILTER_WORKER(FilterHistogramEqualizationWorker);
