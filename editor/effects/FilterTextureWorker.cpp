/*
 * Lays a tiled texture picture over a photo. processImage checks the base, reads the texture, has
 * fittedTexture cut and scale it for the photo's size, and passes the outcome to the row kernel by
 * address. Whatever is wrong with the texture or base returns the photo unchanged, while a result
 * that cannot be allocated returns a null image.
 */
#include "FilterTextureWorker.h"

#include "CoResource.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "IMGImage.h"
#include "ImageUtil.h"

#include <cmath>

namespace {

const QString kTextureRoot = QStringLiteral(":/res");
const QString kTexturePath = QStringLiteral("path");
const QString kTextureScale = QStringLiteral("scale");
// This key and the next name both the worker's parameters and the entries the kernel reads from
// its band.
const QString kTextureAmount = QStringLiteral("amount");
const QString kTextureBase = QStringLiteral("base");
// The shorter photo side at which a texture shows at scale 1 as it is.
constexpr double kTextureReferenceSide = 720.0;

// A null image covers both a path that contentFile turns down and a file that does not decode;
// processImage treats them alike.
QImage readTexture(const QString &path)
{
    const QString file = CoResource::contentFile(path, kTextureRoot);
    if (file.isEmpty())
        return QImage();
    IMG::Image picture;
    picture.readFile(file, FilterTextureWorker::kMaxTexturePixels, 0);
    if (picture.isNull())
        return QImage();
    return picture.qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// A photo of 1620 x 1080 has 1080 / 720 = 1.5, so scale 2 gives 3. Photos with a shorter side up
// to 720 use the scale alone, and a scale that is not finite counts as 1.
double FilterTextureWorker::scaleFactor(const QSize &photo, double scale)
{
    const double s = std::isfinite(scale) ? qBound(0.5, scale, 10.0) : 1.0;
    const int m = qMin(photo.width(), photo.height());
    return s * (m > kTextureReferenceSide ? m / kTextureReferenceSide : 1.0);
}

QImage FilterTextureWorker::fittedTexture(const QImage &texture, const QSize &photo, double scale)
{
    if (texture.isNull() || photo.isEmpty())
        return QImage();
    const double f = scaleFactor(photo, scale);
    QImage cut = texture;
    // Only what the scaled texture lays over the photo is scaled.
    const int w = qMin(texture.width(), int(std::ceil(photo.width() / f)) + 2);
    const int h = qMin(texture.height(), int(std::ceil(photo.height() / f)) + 2);
    // For that photo and factor 3 a 1000 x 1000 texture is cut to 542 x 362. A side that is
    // already shorter stays whole, since it repeats as a tile.
    if (w < texture.width() || h < texture.height())
        cut = texture.copy(0, 0, w, h);
    if (f != 1.0) {
        const QSize scaled(qMax(1, qRound(texture.width() * f)), qMax(1, qRound(texture.height() * f)));
        // The cut is scaled by the same factor as the whole texture would be, here to 1626 x 1086,
        // so cutting does not change the texture's size on the photo.
        const QSize target(qMin(scaled.width(), qMax(1, qRound(w * f))), qMin(scaled.height(), qMax(1, qRound(h * f))));
        cut = cut.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return cut.format() == QImage::Format_ARGB32_Premultiplied
               ? cut
               : cut.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage FilterTextureWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    // A missing or unreadable base becomes 0 here and so ends in the unchanged photo.
    const int base = parameters.value(kTextureBase).toInt();
    if (image.isNull() || base < 1 || base > 255)
        return image;
    const QImage texture = readTexture(parameters.value(kTexturePath).toString());
    if (texture.isNull())
        return image;
    const QImage fitted = fittedTexture(texture, image.size(), parameters.value(kTextureScale, 1.0).toDouble());
    if (fitted.isNull())
        return image;
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // The band holds only the address of fitted, which therefore has to live until the rows have
    // run.
    const QVariantMap band{{kTextureAmount, parameters.value(kTextureAmount).toInt()},
                           {kTextureBase, base},
                           {QStringLiteral("image"), bandAddress(&fitted)}};
    EffectKernelRun::rows(*this, QStringLiteral("Texture"), prepareSourceImage(image), result, band, progressStart,
                          progressEnd);
    return result;
}

FilterParamSpec FilterTextureWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addText(kTexturePath, QString())
        .addReal(kTextureScale, 1.0, 0.5, 10.0)
        .addInt(kTextureAmount, 50, 0, 100)
        .addInt(kTextureBase, 128, 1, 255);
}

LV_FILTER_WORKER(FilterTextureWorker);
