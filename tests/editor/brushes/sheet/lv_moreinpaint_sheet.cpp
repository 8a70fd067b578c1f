// The coherence-transport, fast-marching and texture-synthesis fills of one 60 × 40
// hole in the generated photo, beside the photo before the hole and enlarged
// around it; saved as "moreinpaint-fill.png" into the folder given as argument.
#include "BrushInpaintBCTEngine.h"
#include "BrushInpaintEngine.h"
#include "BrushInpaintFMMEngine.h"
#include "SheetPhoto.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstring>
#include <vector>

// Gives three engines the same blackened photo and hole rectangle, each with its own output image,
// so no fill feeds into the next.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an argument the sheet goes into the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QImage clean = SheetPhoto::photo(400, 300, 6).convertToFormat(QImage::Format_ARGB32);
    const QRect hole(170, 130, 60, 40);
    QImage mask(clean.size(), QImage::Format_Grayscale8);
    // A new QImage holds uninitialised pixels, so the mask is zeroed before the hole is painted to
    // 255.
    mask.fill(0);
    QImage photo = clean.copy();
    {
        // Both painters end with this block, so painting is finished before the engines read the
        // two images.
        QPainter painter(&mask);
        painter.fillRect(hole, Qt::white);
        QPainter hidden(&photo);
        hidden.fillRect(hole, Qt::black);
    }
    QImage bct = photo.copy();
    BrushInpaintBCTEngine().run(photo, bct, &mask, hole, 0);
    QImage fmm = photo.copy();
    BrushInpaintFMMEngine().run(photo, fmm, &mask, hole, 0);
    // This engine takes the mask as bare bytes, packed without row padding: 400 × 300 gives 120000
    // bytes, with the hole's first pixel at 130 * 400 + 170 = 52170.
    std::vector<uchar> bytes(size_t(photo.width()) * size_t(photo.height()));
    // Copied row by row because QImage aligns scan lines to 4 bytes, which would skew the packed
    // rows at a width such as 401.
    for (int y = 0; y < photo.height(); ++y)
        std::memcpy(bytes.data() + size_t(y) * size_t(photo.width()), mask.constScanLine(y), size_t(photo.width()));
    QImage synthesis;
    BrushInpaintEngine().run(photo, synthesis, bytes.data(), hole, 0);

    const QSize tile = clean.size();
    // Spans 140 × 100 pixels from (130, 100), inside the photo, so copy() adds no transparent
    // border.
    const QRect around = hole.adjusted(-40, -30, 40, 30);
    auto enlarged = [&](const QImage &image) {
        return image.copy(around).scaled(tile, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    const QList<QPair<QString, QImage>> tiles = {
        {QStringLiteral("photo with a 60 x 40 hole"), photo},
        {QStringLiteral("photo before the hole"), clean},
        {QStringLiteral("coherence transport"), bct},
        {QStringLiteral("coherence transport, 2.5x"), enlarged(bct)},
        {QStringLiteral("fast marching"), fmm},
        {QStringLiteral("fast marching, 2.5x"), enlarged(fmm)},
        {QStringLiteral("texture synthesis"), synthesis},
        {QStringLiteral("texture synthesis, 2.5x"), enlarged(synthesis)},
    };
    // The result becomes the program's exit status.
    return SheetPhoto::writeSheet(tiles, tile, 2, folder, QStringLiteral("moreinpaint-fill.png"), argv[0]);
}
