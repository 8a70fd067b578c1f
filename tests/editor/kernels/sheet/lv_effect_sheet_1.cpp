// The contact sheet of the colour-space, lens, resampling, light, paint-bucket
// and tiled highlight-and-shadow kernels: the generated photo through each, with
// the kernel and its settings as label, saved as "effect-kernels-1.png" into the
// folder given as argument. No tool of the application runs these kernels on
// their own yet, so this sheet is where they are looked at.
#include "CoBrush.h"
#include "SheetPhoto.h"
#include "FilterScaleEngine.h"
#include "KernelHarness.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using KernelHarness::Bands;

// The variant carries a bare address and owns nothing, so the table or image behind it must live
// until the run returns. Dropping const gives tables that are only read the same variant type as
// those a kernel writes.
QVariant pointerOf(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// Transparent black, because a new QImage holds undefined pixels. As the start of the distortion
// runs it lets the sheet's background show wherever the kernel writes nothing.
QImage cleared(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

// The methods share one controller, and most take their sizes from photo, so photo has to be set
// before they are called.
struct EffectSheet
{
    FilterWorkerController controller{FilterWorkerController::defaultThreadCount()};
    QImage photo;

    // The start image is what the destination holds before the kernel runs; lightbeam() passes its
    // filled layer this way.
    QImage rows(const QString &kernel, const QImage &src, const QVariantMap &keys, const QImage &start = QImage())
    {
        return KernelHarness::run(controller, kernel, Bands::Rows, src, keys, start);
    }

    // "L" of the Lab table as grey.
    QImage labLightness()
    {
        // Three floats for each pixel, row after row. The cast comes first so that the product is
        // computed in size_t, not int.
        std::vector<float> lab(size_t(photo.width()) * photo.height() * 3);
        // The returned image is ignored: the result is what the kernel writes into the table
        // through the pointer.
        rows(QStringLiteral("Rgb2LAB"), photo, {{"labTable", pointerOf(lab.data())}});
        QImage out(photo.size(), QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < photo.width() * photo.height(); ++i) {
            // L runs from 0 to 100 and comes first of the three values, so 2.55 spreads it over a
            // byte: 50 gives 127.
            const int l = qBound(0, int(lab[size_t(i) * 3] * 2.55f), 255);
            KernelHarness::setAt(out, i % photo.width(), i / photo.width(), qRgb(l, l, l));
        }
        return out;
    }

    // The image scaler's gamma tables as the working space.
    QImage resampled(const QString &kernel, const QImage &src, const QSize &size)
    {
        const FilterScaleEngine::GammaTables t = FilterScaleEngine::gammaTables();
        // The target size travels with the start image, not with the source: one caller reduces
        // 240 x 165 to 80 x 55, another enlarges 120 x 82 to 240 x 165.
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
        // Half axes of the ellipse, with the angle in radians. For 240 x 165 they are 108 and
        // 36.3, which puts each focus sqrt(108² - 36.3²), about 101.7, from the centre. The root
        // needs a >= b, so a much taller photo would call for other factors.
        const double a = photo.width() * 0.45, b = photo.height() * 0.22, angle = 0.5;
        const double f = std::sqrt(a * a - b * b);
        // Vector from the centre to a focus, about (89.3, 48.8). As y grows downwards, centre -
        // axis is the upper left focus, near (30.7, 33.7).
        const QPointF axis(std::cos(angle) * f, std::sin(angle) * f);
        const QVariantMap ellipse{{"center", centre}, {"a", a}, {"b", b}, {"f1", centre - axis}, {"f2", centre + axis},
                                  {"angle", angle}, {"padlength", 0.0}};
        QImage layer(photo.size(), QImage::Format_ARGB32_Premultiplied);
        // Black at the opacity that an ambient light of 30 leaves: 0.7 * 255, cut to 178. The 30
        // is repeated as "ambient" below, and the two have to change together.
        layer.fill(qRgba(0, 0, 0, int((100 - 30) / 100.0 * 255)));
        QImage mask(photo.size(), QImage::Format_Alpha8);
        // Lightbeam fills this mask through its address and LightbeamMask reads it afterwards, so
        // the two runs cannot change places.
        mask.fill(0);
        layer = rows(QStringLiteral("Lightbeam"), photo,
                     {{"ambient", 30}, {"diffuse", 70}, {"pad", 40}, {"ellipseParam", ellipse}, {"mask", pointerOf(&mask)}},
                     layer);
        QImage lit = photo.copy();
        // The temporary painter ends with this statement, so the image is finished before it is
        // returned.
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
                // Distance from the disc's centre in units of its radius, 0.3 of the height or
                // 49.5 pixels here.
                const double d = std::hypot(x - photo.width() * 0.6, y - photo.height() * 0.6) / (photo.height() * 0.3);
                // Mask value 0 takes the full fill and 255 none. Up to d = 0.7 it is 0, at 0.85 it
                // is 127, and from 1 on 255, which gives the soft rim.
                mask.scanLine(y)[x] = uchar(qBound(0.0, (d - 0.7) / 0.3, 1.0) * 255);
            }
        }
        // The bounds are inclusive, hence width - 1. There is no lower bound here: the number of
        // rows comes from items(). The mask goes in as an image, not as an address.
        const QVariantMap rect{{"x1", 0}, {"x2", photo.width() - 1}, {"y1", 0}, {"mask", mask}};
        QVariantMap fill = rect;
        fill.insert("brush", CoBrush(QColor(255, 140, 0), QString(), 255).save());
        fill.insert("blend", 2);
        QImage sky(photo.size(), QImage::Format_Alpha8);
        // Sky ends where SheetPhoto::photo ends it, at height * 2 / 5: rows 0 to 65 of 165 get 0
        // and are erased, the others 255 and stay.
        for (int y = 0; y < sky.height(); ++y)
            std::memset(sky.scanLine(y), y < photo.height() * 2 / 5 ? 0 : 255, size_t(sky.width()));
        QVariantMap erase = rect;
        // Replaces the disc mask copied from rect.
        erase.insert("mask", sky);
        erase.insert("transparent", true);
        return {items(photo, fill), items(photo, erase)};
    }

    // Runs the bucket kernel by a count of items, one for each image row, instead of by bands of
    // rows. The kernel changes pixels in place, so the destination starts as a copy of the source
    // and the photo stays as it was for the next run.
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
        // Squares of 16 pixels alternating between 0 and 200: (0, 0) is 0, (16, 0) is 200 and (16,
        // 16) is 0 again.
        QImage mask(photo.size(), QImage::Format_Alpha8);
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x)
                mask.scanLine(y)[x] = ((x / 16 + y / 16) % 2) ? 200 : 0;
        }
        // One bit for each mask pixel, rounded up to whole bytes: 240 pixels take 30 bytes, 241
        // would take 31. A single bit cannot carry the level 200, only whether a pixel is set.
        QImage bits((mask.width() + 7) / 8, mask.height(), QImage::Format_Alpha8);
        bits.fill(0);
        bits = KernelHarness::run(controller, QStringLiteral("BucketCompress"), Bands::Rows, mask, {}, bits);
        QImage back(mask.size(), QImage::Format_Alpha8);
        // Starts at 255 rather than 0, so a pixel the kernel failed to write would show as white.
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
                // The centre lies between pixels 11 and 12, so the spot is symmetrical. The four
                // middle pixels are 243, the middle of an edge 48, and the corners fall below 0
                // and are clamped.
                const int v = qBound(0, 255 - int(std::hypot(x - 11.5, y - 11.5) * 18), 255);
                KernelHarness::setAt(mask, x, y, qRgb(v, v, v));
            }
        }
        // Over 240 x 165 the mask repeats 10 times across and not quite 7 times down.
        return rows(QStringLiteral("Test"), photo,
                    {{"pattern", pointerOf(&mask)}, {"shadowAlpha", 100}, {"shadowGamma", 1.0}, {"highlightAlpha", 60},
                     {"highlightGamma", 1.0}});
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lv_effect_sheet_1 FOLDER\n");
        return 2;
    }
    EffectSheet s;
    // Set before any other method runs, since lightbeam(), bucket() and the others read its size.
    s.photo = SheetPhoto::photo(240, 165, 4);
    const QImage &photo = s.photo;
    // Kept in a variable because the packed image is both a tile and the source of the conversion
    // back; the same goes for yuv.
    const QImage hsv = s.rows(QStringLiteral("Rgb2HSV"), photo, {});
    const QImage yuv = s.rows(QStringLiteral("Rgb2YUV"), photo, {});
    // This run and the bucket's give two tiles each, so they are done once, ahead of the list.
    const auto beam = s.lightbeam();
    const auto bucket = s.bucket();
    const QList<QPair<QString, QImage>> tiles = {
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
    };
    // Tiles of another size (the reduction) sit in the corner of a photo-sized one.
    QList<QPair<QString, QImage>> shown;
    for (const auto &tile : tiles) {
        QImage framed = tile.second;
        // A null image is passed on unframed, so writeSheet still reports it and the program
        // returns 1. Any other size is framed and does not count as a failure.
        if (!framed.isNull() && framed.size() != photo.size()) {
            framed = QImage(photo.size(), QImage::Format_ARGB32_Premultiplied);
            // The same grey as the sheet's background, so the frame does not show around the
            // smaller tile.
            framed.fill(qRgb(40, 40, 44));
            QPainter(&framed).drawImage(0, 0, tile.second);
        }
        shown.append({tile.first, framed});
    }
    // Twenty tiles in five columns make four rows. The result is the exit code: 1 for a null tile
    // or a file that cannot be written, apart from the 2 for a missing argument.
    return SheetPhoto::writeSheet(shown, photo.size(), 5, QString::fromLocal8Bit(argv[1]),
                                  QStringLiteral("effect-kernels-1.png"), "lv_effect_sheet_1");
}
