// The contact sheet of the artistic effect kernels: the generated photo through
// glass, under water, kaleidoscope, crayon, texture, paper, both mosaics, dither,
// noise, despeckle, scan enhancement, opacity, level test and type mask, each
// labelled with its kernel and keys, saved as "effect-kernels-2.png" into the
// folder given as argument. Until their panels show them, this sheet is where
// these kernels are looked at.
#include "KernelFixtures.h"
#include "SheetPhoto.h"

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
            // The product of sine and cosine lies in -1 .. 1, so v stays within 68 .. 188 and
            // needs no clamp. Column 0 is exactly 128, as sin(0) is 0.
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
    // A new QImage holds undefined pixels; without this fill, leftovers would end up in the mask's
    // alpha.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    QFont font = p.font();
    // Set in pixels, so the letters keep their share of the image at any screen resolution: 110
    // for a height of 220.
    font.setPixelSize(size.height() / 2);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(canvas.rect(), Qt::AlignCenter, QStringLiteral("LVX"));
    p.end();
    // The conversion keeps alpha alone: 255 inside the letters, 0 outside, values between on
    // smoothed edges. The pen's white is dropped; only its opacity counts.
    return canvas.convertToFormat(QImage::Format_Alpha8);
}

// The target of scan enhancement: the luminance stretched, in the red channel.
QImage stretchedLuminance(const QImage &src)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            // Greys up to 70 become 0 and those from 212 on 255; between them the slope is 1.8, so
            // 120 gives (120 - 70) * 1.8 = 90.
            const int l = qBound(0, int((qGray(p) - 70) * 1.8), 255);
            out.setPixel(x, y, qRgb(l, 0, 0));
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Text drawing needs the application object, so it comes before the mask and the sheet's
    // labels.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lv_effect_sheet FOLDER\n");
        return 2;
    }
    using KernelFixtures::pointer;
    using KernelFixtures::runRows;
    const QImage photo = SheetPhoto::photo(320, 220, 3.0);
    // The generator's seed is fixed, so this is the same scene with the same random sequence as
    // above; only the strength of the noise differs.
    const QImage noisy = SheetPhoto::photo(320, 220, 14.0);
    const int threads = FilterWorkerController::defaultThreadCount();
    FilterWorkerController controller(threads);
    // Smaller than the photo, so the kernel repeats it, while the paper below covers the photo
    // once. Both are handed over by address and must live until their runs are done.
    const QImage texture = weave(64, 64);
    const QImage paper = weave(320, 220);
    const QImage mask = textMask(photo.size());
    const QImage noPattern;
    // One entry for each cell plus a spare column and row: 33 x 23. The width holds 32 whole cells
    // of 10, but the offset of 3 used below cuts cells at both sides, which takes the 33rd column.
    QImage tiles4(320 / 10 + 1, 220 / 10 + 1, QImage::Format_ARGB32_Premultiplied);
    // Cells that lie outside the photo keep what the table held, so it starts from a known value.
    tiles4.fill(0);
    // Slanted cells get two spare columns and rows instead of one: 28 x 20.
    QImage triangles(320 / 12 + 2, 220 / 12 + 2, QImage::Format_ARGB32_Premultiplied);
    triangles.fill(0);
    // The dither run receives the address of the elements, so the vector has to outlive the list
    // below; being const, it cannot move them.
    const QVector<int> ordered = KernelFixtures::bayer8Table();
    // Given as fractions of width and height, so this is the middle.
    const QVariantMap centre{{"centerpos", QPointF(0.5, 0.5)}};
    // The runs happen while the list is built, in the order written. The ordered dither adds the
    // table's entry to the grey before comparing with the threshold: at 256, a grey of 100 turns
    // white over an entry of 163 and black over 131. Opacity and Leveltest are chained, the second
    // working on the first one's result. Each result must have the photo's size, or the sheet
    // leaves it out and the program returns 1.
    const QList<QPair<QString, QImage>> tiles = {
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
    };
    return SheetPhoto::writeSheet(tiles, photo.size(), 4, QString::fromLocal8Bit(argv[1]),
                                  QStringLiteral("effect-kernels-2.png"), "lv_effect_sheet");
}
