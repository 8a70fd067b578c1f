/*
 * Builds mosaics in two passes through a shared tile table, in which a kernel first averages each
 * cell into one tile and then paints the pixels from the tiles. The square and the leaning mosaic
 * differ in kernel, table size and extra parameters, and both go through mosaicRun().
 * processImage() derives the cell size from the photo and returns a square mosaic directly. For
 * the mixed types it makes two mosaics one after the other and blends them.
 */
#include "FilterMosaicWorker.h"

#include "ColorUtil.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <cmath>

namespace {

// A table of one colour per cell, transparent until the averaging pass fills it,
// so that a cell without pixels never shows what the memory held.
QImage mosaicTileTable(int columns, int rows)
{
    return ImageUtil::newTransparentImage(QSize(columns, rows), QImage::Format_ARGB32_Premultiplied);
}

// The two passes of a mosaic kernel: the cells averaged into tiles, then the
// pixels painted from them, each over half the progress range.
QImage mosaicRun(FilterWorker &worker, const QString &kernel, const QImage &source, QImage &tiles, QVariantMap band,
                 int progressStart, int progressEnd)
{
    QImage result = ImageUtil::newTransparentImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || tiles.isNull())
        return QImage();
    // The map is a by-value copy, so the keys added here don't reach the caller's map. The tiles
    // travel by address and have to outlive both passes.
    band.insert(QStringLiteral("tileimage"), bandAddress(&tiles));
    const int mid = progressStart + (progressEnd - progressStart) / 2;
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.setImages(source, result);
    band.insert(QStringLiteral("type"), 0);
    // This pass is divided by the number of cells, not by rows. It has to finish before the next
    // one starts, since painting reads the tiles it fills.
    worker.runThreadWorkerN(&req, band, tiles.width() * tiles.height(), progressStart, mid);
    band.insert(QStringLiteral("type"), 1);
    // The request is used again, so the first pass's bands, which were cut over cells, are cleared
    // before the rows are divided.
    req.bands.clear();
    worker.runThreadWorkerY(&req, band, false, mid, progressEnd);
    return result;
}

} // namespace

int FilterMosaicWorker::cellSize(int amount, const QSize &size)
{
    // The unit is a fiftieth of the shorter side, rounded to nearest. A side of 3000 gives 60, and
    // amount 50 then gives 60 * 50 * 4 / 100 = 120 pixels. A side under 25 gives a unit of 0,
    // which the lower bound turns into cells of 1 pixel.
    const int unit = (qMin(size.width(), size.height()) + 25) / 50;
    return qMax(1, int(std::trunc(double(unit) * amount * 4 / 100)));
}

QImage FilterMosaicWorker::mosaicImage(const QImage &image, const QVariantMap &, int cell, int offsetX,
                                       int progressStart, int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull() || cell < 1)
        return QImage();
    // The extra column and row take the partial cells at the far edges: a width of 1000 with cells
    // of 120 has 8 whole cells and needs 9 columns. When the cells divide the width exactly, one
    // column is spare.
    const int columns = source.width() / cell + 1;
    const int rows = source.height() / cell + 1;
    QImage tiles = mosaicTileTable(columns, rows);
    const QVariantMap band{{QStringLiteral("cellwidth"), cell},
                           {QStringLiteral("tilewidth"), columns},
                           {QStringLiteral("tileheight"), rows},
                           {QStringLiteral("offsetX"), offsetX}};
    return mosaicRun(*this, QStringLiteral("Mosaic"), source, tiles, band, progressStart, progressEnd);
}

QImage FilterMosaicWorker::mosaicTriangleImage(const QImage &image, const QVariantMap &parameters, int cell,
                                               int direction, int progressStart, int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull() || cell < 1)
        return QImage();
    // The leaning grid has one column and one row more than the square one, so a width of 1000
    // with cells of 120 gets 10 columns.
    const int columns = source.width() / cell + 2;
    const int rows = source.height() / cell + 2;
    QImage tiles = mosaicTileTable(columns, rows);
    const QVariantMap band{{QStringLiteral("cellwidth"), cell},
                           {QStringLiteral("tilewidth"), columns},
                           {QStringLiteral("tileheight"), rows},
                           {QStringLiteral("direction"), direction},
                           {QStringLiteral("rate"), parameters.value(QStringLiteral("rate"))}};
    return mosaicRun(*this, QStringLiteral("MosaicTriangle"), source, tiles, band, progressStart, progressEnd);
}

QImage FilterMosaicWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const int amount = parameters.value(QStringLiteral("amount")).toInt();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    const int cell = cellSize(amount, source.size());
    if (type == 0)
        return mosaicImage(source, parameters, cell, 0, progressStart, progressEnd);
    // An unknown type gives the prepared picture unchanged, as a deep copy that shares no pixels
    // with the source.
    if (type < 0 || type > 3)
        return source.copy();
    QVariantMap copy = parameters;
    // The lean comes from the type, so a "rate" in the caller's map is overwritten. Types 1 and 3
    // use 1 and type 2 uses a half.
    if (type == 3)
        copy.insert(QStringLiteral("rate"), 1.0);
    else
        copy.insert(QStringLiteral("rate"), type == 1 ? 1.0f : 0.5f);
    // Two mosaics and the blend share the range equally: 0 to 100 splits at 33 and 66, and
    // mosaicRun() halves each mosaic's part again.
    const float third = float(progressEnd - progressStart) / 3.0f;
    const int first = int(float(progressStart) + third);
    const int second = int(float(progressStart) + 2 * third);
    const QImage a = mosaicTriangleImage(source, copy, cell, -1, progressStart, first);
    // Type 3 takes the square mosaic as its second picture, while types 1 and 2 take the same lean
    // in the opposite direction.
    const QImage b = type == 3 ? mosaicImage(source, copy, cell, 0, first, second)
                               : mosaicTriangleImage(source, copy, cell, 1, first, second);
    if (a.isNull() || b.isNull())
        return QImage();
    QImage result = ImageUtil::newTransparentImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // The second mosaic goes to the blend by address, so b has to stay alive until the run below
    // is over.
    copy.insert(QStringLiteral("pattern"), bandAddress(&b));
    copy.insert(QStringLiteral("alpha"), 50);
    copy.insert(QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendNormal));
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Blend");
    req.setImages(a, result);
    runThreadWorkerY(&req, copy, true, second, progressEnd);
    return result;
}

FilterParamSpec FilterMosaicWorker::parameterSpec() const
{
    return FilterParamSpec().addInt(QStringLiteral("type"), 0, 0, 3).addReal(QStringLiteral("amount"), 50, 1, 100);
}

LV_FILTER_WORKER(FilterMosaicWorker);
