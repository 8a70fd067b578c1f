/*
 * Evens out a dark spot in three passes over the masked pixels of a block. The first builds a luma
 * histogram, from which a dark and a bright end are taken; the second averages the colours in a
 * band between them; the third paints that average over everything darker than the middle. Without
 * a mask, contrast or usable band, the block is returned with its colours unpainted.
 */
#include "EditorBrushSpotRemove.h"

#include "EditorBrushFactory.h"

LV_EDITOR_BRUSH(EditorBrushSpotRemove, 13, {});

namespace {
inline int spotLuma(QRgb p)
{
    // The weights add up to 1000, so the result stays within 0 to 255 and can index the histogram
    // directly.
    return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
}
} // namespace

EditorBrushSpotRemove::EditorBrushSpotRemove()
{
    setFlags(0xff, false);
    setFlags(HasUndo | ApplyEachStroke, true);
    restoreConfig();
}

QString EditorBrushSpotRemove::name() const
{
    return tr("brush/removemole");
}

QImage EditorBrushSpotRemove::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                           int progressStart, int progressEnd)
{
    Q_UNUSED(parameters)
    Q_UNUSED(progressStart)
    Q_UNUSED(progressEnd)
    QImage result = source.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage *mask = maskImage();
    if (!mask || mask->isNull() || result.isNull())
        return result;
    // Only where the mask covers the image.
    const QRect area = rect & mask->rect() & source.rect();
    // Reads one byte a pixel, so the mask has to be an 8-bit image; zero means the stroke did not
    // touch the pixel.
    auto masked = [&](int x, int y) { return mask->constScanLine(y)[x] != 0; };

    int histogram[256] = {};
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // area and the mask count from the photo's corner while result starts at rect's, hence the
        // subtraction in both directions.
        const QRgb *line = reinterpret_cast<const QRgb *>(result.constScanLine(y - rect.top()));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!masked(x, y))
                continue;
            ++histogram[spotLuma(line[x - rect.left()])];
            ++count;
        }
    }
    int dark = 255;
    for (int level = 0; level < 255; ++level) {
        if (histogram[level] > 0) {
            dark = level;
            break;
        }
    }
    // Up to 3 % of the brightest pixels are passed over, so highlights do not set the bright end.
    // Of 1000 masked pixels, 30 are skipped and the 31st decides; below 34 pixels the threshold is
    // 0 and the brightest one counts.
    const int threshold = count * 3 / 100;
    int bright = 0;
    int above = 0;
    for (int level = 255; level >= 1; --level) {
        above += histogram[level];
        if (above > threshold) {
            bright = level;
            break;
        }
    }
    // One single luma under the mask means there is no spot to tell from its surroundings.
    if (dark == bright)
        return result;
    // With dark 40 and bright 200, mid is 120 and upper 160: pixels from 120 to 159 supply the
    // colour, those below 120 are covered, and those from 160 up are neither averaged nor changed.
    const int mid = (dark + bright) / 2;
    const int upper = (bright + mid) / 2;
    // 64 bits, because a 32-bit sum of channel values could overflow from about 8.4 million pixels
    // on.
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint64 skin = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(result.constScanLine(y - rect.top()));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!masked(x, y))
                continue;
            const QRgb p = line[x - rect.left()];
            const int luma = spotLuma(p);
            if (luma >= mid && luma < upper) {
                red += qRed(p);
                green += qGreen(p);
                blue += qBlue(p);
                ++skin;
            }
        }
    }
    // Guards the divisions below. The band is empty when the ends lie close together, as 100 and
    // 101 give mid 100 and upper 100, and also when no pixel is masked.
    if (skin == 0)
        return result;
    const QRgb colour = qRgba(int(red / skin), int(green / skin), int(blue / skin), 255);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y - rect.top()));
        for (int x = area.left(); x <= area.right(); ++x) {
            // Each pixel is judged by its own value before it is overwritten, so the order of
            // painting does not matter.
            if (masked(x, y) && spotLuma(line[x - rect.left()]) < mid)
                line[x - rect.left()] = colour;
        }
    }
    return result;
}
