<<<<<<< HEAD
// The contact sheet of the artistic effect kernels: the generated photo through
// glass, under water, kaleidoscope, crayon, texture, paper, both mosaics, dither,
// noise, despeckle, scan enhancement, opacity, level test and type mask, each
// labelled with its kernel and keys, saved as "effect-kernels-2.png" into the
// folder given as argument. Until their panels show them, this sheet is where
// these kernels are looked at.
#include "KernelFixtures.h"
#include "SheetPhoto.h"
=======
// The contact sheet of the colour-space, lens, resampling, light, paint-bucket
// and tiled highlight-and-shadow kernels: the generated photo through each, with
// the kernel and its settings as label, saved as "effect-kernels-1.png" into the
// folder given as argument. No tool of the application runs these kernels on
// their own yet, so this sheet is where they are looked at.
#include "CoBrush.h"
#include "ContactSheet.h"
#include "FilterScaleEngine.h"
#include "KernelHarness.h"
>>>>>>> bc7f2e8 (The kernel tests: names kept apart in the folder's unity batches, the scaler's gamma tables, and the ringing, white and barrel cases as the kernels compute them; a ring of filtered rows no longer takes Qt's slots keyword as its size)

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstdio>

namespace {

// A woven grey texture: red carries the level, around 128.
QImage weave(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = 128 + int(60 * std::sin(x * 0.9) * std::cos(y * 0.7));
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgb(v, v, v);
        }
    }
    return image;
}

// Text as an 8-bit mask of the given size.
QImage textMask(const QSize &size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    QFont font = p.font();
    font.setPixelSize(size.height() / 2);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(canvas.rect(), Qt::AlignCenter, QStringLiteral("LVX"));
    p.end();
    return canvas.convertToFormat(QImage::Format_Alpha8);
}

// The target of scan enhancement: the luminance stretched, in the red channel.
QImage stretchedLuminance(const QImage &src)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            const int l = qBound(0, int((qGray(p) - 70) * 1.8), 255);
            out.setPixel(x, y, qRgb(l, 0, 0));
        }
    }
<<<<<<< HEAD
    return out;
}
=======

    // The image scaler's gamma tables as the working space.
    QImage resampled(const QString &kernel, const QImage &src, const QSize &size)
    {
        const FilterScaleEngine::GammaTables t = FilterScaleEngine::gammaTables();
        QImage start(size, QImage::Format_ARGB32_Premultiplied);
        start.fill(0);
        return KernelHarness::run(controller, kernel, Bands::Rows, src,
                                  {{"togamma", pointerOf(t.toLinear)}, {"fromgamma", pointerOf(t.fromLinear)}}, start,
                                  false);
    }

    // The darkening layer and the mask of a beam from the upper left, the layer
    // drawn over the photo, and the photo faded by the mask.
    QPair<QImage, QImage> lightbeam()
    {
        const QPointF centre(photo.width() * 0.5, photo.height() * 0.5);
        const double a = photo.width() * 0.45, b = photo.height() * 0.22, angle = 0.5;
        const double f = std::sqrt(a * a - b * b);
        const QPointF axis(std::cos(angle) * f, std::sin(angle) * f);
        const QVariantMap ellipse{{"center", centre}, {"a", a}, {"b", b}, {"f1", centre - axis}, {"f2", centre + axis},
                                  {"angle", angle}, {"padlength", 0.0}};
        QImage layer(photo.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(qRgba(0, 0, 0, int((100 - 30) / 100.0 * 255)));
        QImage mask(photo.size(), QImage::Format_Alpha8);
        mask.fill(0);
        layer = rows(QStringLiteral("Lightbeam"), photo,
                     {{"ambient", 30}, {"diffuse", 70}, {"pad", 40}, {"ellipseParam", ellipse}, {"mask", pointerOf(&mask)}},
                     layer);
        QImage lit = photo.copy();
        QPainter(&lit).drawImage(0, 0, layer);
        const QImage faded = rows(QStringLiteral("LightbeamMask"), photo, {{"mask", pointerOf(&mask)}}, photo);
        return {lit, faded};
    }

    // A soft disc filled with orange in "multiply", and the sky erased.
    QPair<QImage, QImage> bucket()
    {
        QImage mask(photo.size(), QImage::Format_Alpha8);
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const double d = std::hypot(x - photo.width() * 0.6, y - photo.height() * 0.6) / (photo.height() * 0.3);
                mask.scanLine(y)[x] = uchar(qBound(0.0, (d - 0.7) / 0.3, 1.0) * 255);
            }
        }
        const QVariantMap rect{{"x1", 0}, {"x2", photo.width() - 1}, {"y1", 0}, {"mask", mask}};
        QVariantMap fill = rect;
        fill.insert("brush", CoBrush(QColor(255, 140, 0), QString(), 255).save());
        fill.insert("blend", 2);
        QImage sky(photo.size(), QImage::Format_Alpha8);
        for (int y = 0; y < sky.height(); ++y)
            std::memset(sky.scanLine(y), y < photo.height() * 2 / 5 ? 0 : 255, size_t(sky.width()));
        QVariantMap erase = rect;
        erase.insert("mask", sky);
        erase.insert("transparent", true);
        return {items(photo, fill), items(photo, erase)};
    }

    QImage items(const QImage &src, const QVariantMap &keys)
    {
        KernelHarness::Worker worker;
        worker.kernel = QStringLiteral("BucketUpdate");
        worker.bands = Bands::Items;
        worker.common = keys;
        worker.items = src.height();
        worker.dst = src.copy();
        controller.processImage(nullptr, &worker, src, ActionProperty(worker.kernel, {}), 0, 0, 100);
        return worker.dst;
    }

    // The disc mask of the bucket packed and unpacked, as grey.
    QImage bucketBits()
    {
        QImage mask(photo.size(), QImage::Format_Alpha8);
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x)
                mask.scanLine(y)[x] = ((x / 16 + y / 16) % 2) ? 200 : 0;
        }
        QImage bits((mask.width() + 7) / 8, mask.height(), QImage::Format_Alpha8);
        bits.fill(0);
        bits = KernelHarness::run(controller, QStringLiteral("BucketCompress"), Bands::Rows, mask, {}, bits);
        QImage back(mask.size(), QImage::Format_Alpha8);
        back.fill(255);
        back = KernelHarness::run(controller, QStringLiteral("BucketRestore"), Bands::Rows, bits, {}, back);
        QImage grey(mask.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const int v = back.constScanLine(y)[x];
                KernelHarness::setAt(grey, x, y, qRgb(v, v, v));
            }
        }
        return grey;
    }

    // "Test" under a 24 x 24 radial mask tiled over the photo.
    QImage tiledHighlightShadow()
    {
        QImage mask(24, 24, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const int v = qBound(0, 255 - int(std::hypot(x - 11.5, y - 11.5) * 18), 255);
                KernelHarness::setAt(mask, x, y, qRgb(v, v, v));
            }
        }
        return rows(QStringLiteral("Test"), photo,
                    {{"pattern", pointerOf(&mask)}, {"shadowAlpha", 100}, {"shadowGamma", 1.0}, {"highlightAlpha", 60},
                     {"highlightGamma", 1.0}});
    }
};
>>>>>>> bc7f2e8 (The kernel tests: names kept apart in the folder's unity batches, the scaler's gamma tables, and the ringing, white and barrel cases as the kernels compute them; a ring of filtered rows no longer takes Qt's slots keyword as its size)

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lv_effect_sheet FOLDER\n");
        return 2;
    }
    using KernelFixtures::pointer;
    using KernelFixtures::runRows;
    const QImage photo = SheetPhoto::photo(320, 220, 3.0);
    const QImage noisy = SheetPhoto::photo(320, 220, 14.0);
    const int threads = FilterWorkerController::defaultThreadCount();
    FilterWorkerController controller(threads);
    const QImage texture = weave(64, 64);
    const QImage paper = weave(320, 220);
    const QImage mask = textMask(photo.size());
    const QImage noPattern;
    QImage tiles4(320 / 10 + 1, 220 / 10 + 1, QImage::Format_ARGB32_Premultiplied);
    tiles4.fill(0);
    QImage triangles(320 / 12 + 2, 220 / 12 + 2, QImage::Format_ARGB32_Premultiplied);
    triangles.fill(0);
    const QVector<int> ordered = KernelFixtures::bayer8Table();
    const QVariantMap centre{{"centerpos", QPointF(0.5, 0.5)}};
    const QList<QPair<QString, QImage>> tiles = {
<<<<<<< HEAD
        {QStringLiteral("source"), photo},
        {QStringLiteral("Glass, factor 1, radius 6"), runRows("Glass", photo, {{"factor", 1.0}, {"radius", 6.0}}, threads)},
        {QStringLiteral("Underwater, 40 / 50"),
         runRows("Underwater", photo, {{"amount", 40}, {"turbulence", 50.0}, {"rate", 1.0}}, threads)},
        {QStringLiteral("Kaleidoscope, 20, 30 deg"),
         runRows("Kaleidoscope", photo, {{"amount", 20}, {"angle", 30}, {"pointparameters", centre}}, threads)},
        {QStringLiteral("Crayon, 50"), runRows("Crayon", photo, {{"amount", 50}}, threads)},
        {QStringLiteral("Texture, 80, base 128"),
         runRows("Texture", photo, {{"amount", 80}, {"base", 128}, {"image", pointer(&texture)}}, threads)},
        {QStringLiteral("Paper, 10, base 128"),
         runRows("Paper", photo, {{"amount", 10}, {"base", 128}, {"image", pointer(&paper)}}, threads)},
        {QStringLiteral("Mosaic, cells of 10"),
         KernelFixtures::runMosaic(controller, "Mosaic", photo, tiles4, {{"cellwidth", 10}, {"offsetX", 3}})},
        {QStringLiteral("MosaicTriangle, 12, rate 1"),
         KernelFixtures::runMosaic(controller, "MosaicTriangle", photo, triangles,
                                   {{"cellwidth", 12}, {"rate", 1.0}, {"direction", 1}})},
        {QStringLiteral("Dither, threshold 128"),
         runRows("Dither", photo, {{"ditherType", 0}, {"threshold", 128}}, threads)},
        {QStringLiteral("Dither, ordered 8 x 8"),
         runRows("Dither", photo,
                 {{"ditherType", 2}, {"threshold", 256}, {"table", pointer(ordered.constData())},
                  {"tableWidth", 8}, {"tableHeight", 8}},
                 threads)},
        {QStringLiteral("Noise, Gaussian 100"), runRows("Noise", photo, {{"amount", 100}, {"type", 1}}, threads)},
        {QStringLiteral("noisy source"), noisy},
        {QStringLiteral("Despeckle, r 3, adaptive"),
         runRows("Despeckle", noisy, {{"radius", 3}, {"black", 0}, {"white", 255}, {"adaptive", true}}, threads)},
        {QStringLiteral("EnhanceScans, 80 / 0"),
         runRows("EnhanceScans", photo, {{"strength", 80}, {"shadow", 0}}, threads, stretchedLuminance(photo))},
        {QStringLiteral("Opacity 50, Leveltest +60"),
         runRows("Leveltest", runRows("Opacity", photo, {{"opacity", 50}}, threads), {{"amount", 60}}, threads)},
        {QStringLiteral("TypeMask, blue fill 200"),
         runRows("TypeMask", photo,
                 {{"color", QColor(30, 60, 160)}, {"alpha", 200}, {"mask", pointer(&mask)},
                  {"patternImage", pointer(&noPattern)}},
                 threads)},
=======
        {QStringLiteral("photo"), photo},
        {QStringLiteral("Rgb2HSV (packed)"), hsv},
        {QStringLiteral("Rgb2HSV, vonly"), s.rows(QStringLiteral("Rgb2HSV"), photo, {{"vonly", true}})},
        {QStringLiteral("HSV2Rgb of Rgb2HSV"), s.rows(QStringLiteral("HSV2Rgb"), hsv, {})},
        {QStringLiteral("Rgb2YUV (packed)"), yuv},
        {QStringLiteral("YUV2Rgb of Rgb2YUV"), s.rows(QStringLiteral("YUV2Rgb"), yuv, {})},
        {QStringLiteral("Rgb2LAB, L"), s.labLightness()},
        {QStringLiteral("Distortion 40"), s.rows(QStringLiteral("Distortion"), photo, {{"amount", 40}}, cleared(photo.size()))},
        {QStringLiteral("Distortion -40, crop"),
         s.rows(QStringLiteral("Distortion"), photo, {{"amount", -40}, {"crop", true}}, cleared(photo.size()))},
        {QStringLiteral("Aberration redcyan 100"), s.rows(QStringLiteral("ColorAberration"), photo, {{"redcyan", 100}})},
        {QStringLiteral("Aberration blueyellow -100"),
         s.rows(QStringLiteral("ColorAberration"), photo, {{"blueyellow", -100}})},
        {QStringLiteral("Supersample to 1/3"), s.resampled(QStringLiteral("ScaleDownSupersample"), photo, photo.size() / 3)},
        {QStringLiteral("Lanczos of a 1/2 crop"),
         s.resampled(QStringLiteral("ScaleUpLanczos"), photo.copy(60, 40, 120, 82), photo.size())},
        {QStringLiteral("Lensflare hue 40, tint"),
         s.rows(QStringLiteral("LensflarePrepare"), photo,
                {{"addhue", 40}, {"addsat", 30}, {"brightness", 20}, {"tint", true}, {"tintColor", qRgb(60, 120, 255)}}, photo)},
        {QStringLiteral("Lightbeam over the photo"), beam.first},
        {QStringLiteral("LightbeamMask"), beam.second},
        {QStringLiteral("Bucket multiply, disc"), bucket.first},
        {QStringLiteral("Bucket erase sky"), bucket.second},
        {QStringLiteral("BucketCompress + Restore"), s.bucketBits()},
        {QStringLiteral("Test, tiled mask"), s.tiledHighlightShadow()},
>>>>>>> bc7f2e8 (The kernel tests: names kept apart in the folder's unity batches, the scaler's gamma tables, and the ringing, white and barrel cases as the kernels compute them; a ring of filtered rows no longer takes Qt's slots keyword as its size)
    };
    return SheetPhoto::writeSheet(tiles, photo.size(), 4, QString::fromLocal8Bit(argv[1]),
                                  QStringLiteral("effect-kernels-2.png"), "lv_effect_sheet");
}
