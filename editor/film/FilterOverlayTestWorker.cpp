/*
 * Lays a list of pictures over the photo, each pass blending onto the result of the one before.
 * processImage normalises the list through listOf, then reads, turns, cuts and resizes each
 * picture before a BlendImage kernel run writes into the shared result. An unreadable picture
 * costs only its own entry, while an abort during the passes gives a null image.
 */
#include "FilterOverlayTestWorker.h"

#include "ColorUtil.h"
#include "FilterFilmWorker.h"
#include "FilterScaleWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "IMGImage.h"

#include <QTransform>

FilterOverlayTestWorker::FilterOverlayTestWorker() = default;

int FilterOverlayTestWorker::registerListType()
{
    // Registering the same type and name again returns the same id, so listOf can call this each
    // time and needs no earlier set-up.
    return qRegisterMetaType<QVector<QVariantMap>>("QVector<QVariantMap>");
}

QVector<QVariantMap> FilterOverlayTestWorker::listOf(const QVariant &value)
{
    const int type = registerListType();
    if (value.userType() == type)
        return value.value<QVector<QVariantMap>>();
    QVector<QVariantMap> list;
    if (value.userType() == QMetaType::QVariantList) {
        // Entries that are not maps are dropped, so later ones move up; the first map becomes
        // entry 0, the one "reverse" applies to.
        for (const QVariant &entry : value.toList())
            if (entry.userType() == QMetaType::QVariantMap)
                list.append(entry.toMap());
    }
    return list;
}

QImage FilterOverlayTestWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    const QVector<QVariantMap> list = listOf(parameters.value(QStringLiteral("overlayList")));
    if (source.isNull() || list.isEmpty())
        return source.copy();
    // The passes write into this image, so it has to be a deep copy or the caller's pixels could
    // change.
    QImage result = source.copy();
    if (result.isNull())
        return QImage();
    const bool reverse = parameters.value(QStringLiteral("reverse")).toBool();
    const QVariant given = parameters.value(QStringLiteral("transform"));
    const QTransform transform = given.userType() == QMetaType::QTransform ? given.value<QTransform>() : QTransform();

    // The list is not empty here, so the division holds. With a range of 0 to 100 and four
    // entries, entry 1 resizes from 25 to 37 and blends from 37 to 50.
    const double share = double(progressEnd - progressStart) / list.size();
    const double half = share / 2;
    for (int i = 0; i < list.size() && !isAborted(); ++i) {
        const QVariantMap &entry = list.at(i);
        const double p = progressStart + i * share;
        IMG::Image read;
        read.readFile(entry.value(QStringLiteral("path")).toString(), FilterFilmWorker::kMaxPicturePixels, 0);
        if (read.isNull())
            continue;
        QImage picture = read.qImage();
        if (!transform.isIdentity())
            picture = picture.transformed(transform, Qt::FastTransformation);
        if (picture.isNull())
            continue;
        if (!entry.value(QStringLiteral("stretch")).toBool()) {
            // Cut about the centre to the photo's shape.
            const double u = double(picture.width()) / picture.height();
            const double v = double(source.width()) / source.height();
            int mx = 0;
            int my = 0;
            // Only the side that is too long is trimmed, equally at both ends. A 400x200 picture
            // for a square photo has u = 2 and v = 1, so mx = 100 and the middle 200x200 remains.
            if (u > v)
                mx = int(picture.height() * (u - v) * 0.5);
            else if (u < v)
                my = int(picture.width() * (1 / u - 1 / v) * 0.5);
            const QRect inner = picture.rect().adjusted(mx, my, -mx, -my);
            if (inner.isEmpty())
                continue;
            if (inner != picture.rect())
                picture = picture.copy(inner);
        }
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (picture.size() != source.size()) {
            // Enlarged bilinearly (area averaging would repeat pixels in blocks);
            // reductions keep the averaging.
            QVariantMap scale{{QStringLiteral("size"), source.size()}};
            // Both sides must fit within the photo: a stretched 3000x500 picture on a 2000x1000
            // photo shrinks in width and so keeps the averaging.
            if (picture.width() <= source.width() && picture.height() <= source.height())
                scale.insert(QStringLiteral("interpolation"), QStringLiteral("bilinear"));
            FilterScaleWorker scaler;
            scaler.setController(controller());
            picture = scaler.processImage(picture, scale, int(p), int(p + half));
            scaler.setController(nullptr);
            if (isAborted())
                return QImage();
            // The blend may receive the picture as a bare pixel pointer that carries no size, so a
            // mismatch must not get past here.
            if (picture.size() != source.size())
                continue;
        }

        // A missing "opacity" reads as 0, not as 100.
        const QVariantMap blend{
            {QStringLiteral("blend"), entry.value(QStringLiteral("blend")).toString()},
            {QStringLiteral("alpha"), qBound(0, entry.value(QStringLiteral("opacity")).toInt(), 100)}};
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BlendImage");
        QVariantMap band = blend;
        // Tied to index 0: if that picture was skipped above, no later entry takes its place
        // beneath the photo.
        if (i == 0 && reverse) {
            // The photo onto the picture: the kernel reads each pixel of result before
            // it writes it.
            req.setImages(picture, result);
            band.insert(QStringLiteral("image"), QVariant::fromValue(static_cast<void *>(result.bits())));
        } else {
            req.setImages(result, result);
            band.insert(QStringLiteral("image"), QVariant::fromValue(const_cast<void *>(
                                                     static_cast<const void *>(picture.constBits()))));
        }
        runThreadWorkerY(&req, band, true, int(p + half), int(p + share));
    }
    // An abort also ends the loop early, and the partly blended result must not pass for a
    // finished one.
    if (isAborted())
        return QImage();
    return result;
}

LV_FILTER_WORKER(FilterOverlayTestWorker);
