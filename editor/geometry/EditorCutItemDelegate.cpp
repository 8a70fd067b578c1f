#include "EditorCutItemDelegate.h"

#include "FilterCutWorker.h"

#include <QPainter>

namespace {

// Tiled shapes are loaded at this size; the rows around the middle are the cut.
const QSize kCutThumbSource(320, 180);
constexpr int kCutThumbUpperEnd = 73;
constexpr int kCutThumbLowerStart = 107;

// Every channel from fore and back by the red of the shape's pixel.
void cutRecolour(const QImage &from, int fromX, int fromY, QImage &to, int toY, int width, int rows,
                 const QColor &fore, const QColor &back)
{
    const int f[3] = {fore.red(), fore.green(), fore.blue()};
    const int b[3] = {back.red(), back.green(), back.blue()};
    for (int r = 0; r < rows; ++r) {
        const int sy = fromY + r;
        const int ty = toY + r;
        if (sy < 0 || sy >= from.height() || ty < 0 || ty >= to.height())
            continue;
        const QRgb *src = reinterpret_cast<const QRgb *>(from.constScanLine(sy));
        QRgb *dst = reinterpret_cast<QRgb *>(to.scanLine(ty));
        for (int x = 0; x < width; ++x) {
            const int sx = fromX + x;
            if (sx < 0 || sx >= from.width() || x >= to.width())
                continue;
            const int red = qRed(src[sx]);
            int c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = f[i] * red / 255 + b[i] * (255 - red) / 255;
            dst[x] = qRgba(c[0], c[1], c[2], 255);
        }
    }
}

} // namespace

EditorCutItemDelegate::EditorCutItemDelegate()
    : CoImageListFileItemDelegate(QList<QString>())
{
    setAspectRatioMode(Qt::IgnoreAspectRatio);
}

void EditorCutItemDelegate::initColor(const QColor &fore, const QColor &back)
{
    mFore = fore;
    mBack = back;
}

QImage EditorCutItemDelegate::cellImage(const QString &path, const QImage &loaded, const QSize &size) const
{
    QImage cell(size, QImage::Format_ARGB32_Premultiplied);
    if (cell.isNull() || loaded.isNull())
        return QImage();
    cell.fill(Qt::transparent);
    const QImage shape = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = size.width();
    const int h = size.height();
    if (FilterCutWorker::isStretchedShape(path)) {
        cutRecolour(shape, 0, 0, cell, 0, w, h, mFore, mBack);
        return cell;
    }
    // The edges either side of the cut, stacked: h/2 rows above it, the rest below.
    const int x0 = (kCutThumbSource.width() - w) / 2;
    const int upper = h / 2;
    cutRecolour(shape, x0, kCutThumbUpperEnd - upper, cell, 0, w, upper, mFore, mBack);
    cutRecolour(shape, x0, kCutThumbLowerStart, cell, upper, w, h - upper, mFore, mBack);
    return cell;
}

void EditorCutItemDelegate::drawImage(QPainter *painter, const QString &path, const QVariant &, const QSize &size,
                                      const QRect &rect, bool)
{
    const QImage loaded = loadImage(path, FilterCutWorker::isStretchedShape(path) ? size : kCutThumbSource);
    // Nothing yet while the loader works; the list repaints when it arrives.
    if (loaded.isNull())
        return;
    const QImage cell = cellImage(path, loaded, size);
    if (!cell.isNull())
        painter->drawImage(rect, cell);
}
