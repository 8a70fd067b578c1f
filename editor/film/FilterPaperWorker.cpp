/*
 * Prints the photo on a paper picture: the paper is looked up below its folder, decoded, brought
 * to the photo's size and handed with the photo to the Paper kernel, which fills a new image. A
 * paper that cannot be found or decoded gives back a copy of the photo, whereas a failed resize or
 * allocation gives a null image.
 */
#include "FilterPaperWorker.h"

#include "CoResource.h"
#include "FilterFilmWorker.h"
#include "FilterScaleWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "IMGImage.h"
#include "ImageUtil.h"

#include <QtGlobal>

FilterPaperWorker::FilterPaperWorker() = default;

QString FilterPaperWorker::paperRoot()
{
    return QStringLiteral(":/res/overlay/paper");
}

QImage FilterPaperWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    // A path from a recipe or project opens nothing outside the paper folder.
    const QString file = CoResource::contentFile(parameters.value(QStringLiteral("path")).toString(), paperRoot());
    if (file.isEmpty())
        return source.copy();
    IMG::Image picture;
    picture.readFile(file, FilterFilmWorker::kMaxPicturePixels, 0);
    if (picture.isNull())
        return source.copy();
    QImage paper = picture.qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (paper.isNull())
        return source.copy();

    // Despite its name this marks a quarter of the range: from 0 to 100 the resize reports up to
    // 25 and the kernel the rest. A paper that already fits skips the first part.
    const int half = progressStart + (progressEnd - progressStart) / 4;
    if (paper.size() != source.size()) {
        // Enlarged bilinearly, as area averaging would repeat paper pixels in blocks;
        // reductions keep the averaging.
        QVariantMap scale{{QStringLiteral("size"), source.size()}};
        // One side larger than the photo's is enough to keep the averaging.
        if (paper.width() <= source.width() && paper.height() <= source.height())
            scale.insert(QStringLiteral("interpolation"), QStringLiteral("bilinear"));
        FilterScaleWorker scaler;
        scaler.setController(controller());
        paper = scaler.processImage(paper, scale, progressStart, half);
        scaler.setController(nullptr);
        if (paper.size() != source.size() || isAborted())
            return QImage();
    }

    QImage destination = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Paper");
    req.setImages(source, destination);
    // The kernel gets the address of the local QImage itself, not of its pixels, so paper must
    // outlive the run. Absent keys read as 0 here, giving amount 0 and base 1, not the defaults of
    // parameterSpec; that spec also admits a base of 0, which is why the limit is applied here.
    runThreadWorkerY(&req,
                     {{QStringLiteral("amount"), parameters.value(QStringLiteral("amount")).toInt()},
                      {QStringLiteral("base"), qMax(1, parameters.value(QStringLiteral("base")).toInt())},
                      {QStringLiteral("image"), QVariant::fromValue(static_cast<void *>(&paper))}},
                     true, half, progressEnd);
    return destination;
}

FilterParamSpec FilterPaperWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 20, 1, 100)
        .addInt(QStringLiteral("base"), 128, 0, 255)
        .addText(QStringLiteral("path"), QString());
}

LV_FILTER_WORKER(FilterPaperWorker);
