// A light-effect description on untrusted bytes, rendered by the lens-flare
// worker onto a 64 x 64 photo: one small element picture beside the description
// and a small generated resource for "$" elements. Inputs are capped at 4 KiB so
// that elements times instances (each bounded by the reader) stay quick; every
// drawn layer and recoloured image is bounded by the photo or the element size.
#include "FuzzSupport.h"

#include "CoResource.h"
#include "FilterLensFlareWorker.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

struct LensflareFuzzRoot {
    QTemporaryDir dir;
    QString description;
    LensflareFuzzRoot()
    {
        const QString folder = dir.path() + QStringLiteral("/res/filter/fuzz");
        QDir().mkpath(folder);
        QImage dot(6, 6, QImage::Format_ARGB32);
        dot.fill(qRgba(250, 180, 90, 200));
        dot.save(folder + QStringLiteral("/dot.png"));
        CoResource::setResourcePath(dir.path());
        description = folder + QStringLiteral("/input.len");
        LensflareEngine::setResourceImageLoader([](const QVariantMap &rp, const QSize &) {
            const int side = qBound(1, LensflareEngine::getDrawInt(QStringLiteral("width"), rp, 8), 64);
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(qRgba(90, 120, 200, 255));
            return image;
        });
    }
};

} // namespace

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4 * 1024)
        return 0;
    static LensflareFuzzRoot root;
    if (!LvFuzz::writeFile(root.description, QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    static const QImage photo = [] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(40, 60, 80));
        return image;
    }();
    const QVariantMap params{
        {QStringLiteral("path"), root.description},
        {QStringLiteral("seed"), 3u},
        {QStringLiteral("brightness"), 20},
        {QStringLiteral("edgeglare"), 60},
        {QStringLiteral("tint"), size % 2 == 1},
        {QStringLiteral("tintcolor"), 0xff3080c0u},
        {QStringLiteral("controlparameters"), QVariantMap{{QStringLiteral("size"), 12}}},
        {QStringLiteral("pointparameters"),
         QVariantMap{{QStringLiteral("headerpos"), QPointF(0.2, 1.1)}, {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}},
        {QStringLiteral("scale"), 100},
        {QStringLiteral("aspectratio"), 120},
        {QStringLiteral("angle"), 15}};
    FilterLensFlareWorker worker;
    const QImage out = worker.processImage(photo, params, 0, 100);
    if (out.size() != photo.size())
        std::abort();
    // A second render with the light moved reuses what the first kept.
    QVariantMap moved = params;
    moved.insert(QStringLiteral("angle"), 40);
    worker.processImage(photo, moved, 0, 100);
    return 0;
}
