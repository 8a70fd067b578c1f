/*
 * Cuts source images into tiles, delivering one tile per list entry. The static functions build on
 * each other: cellSize() gives the cell, tileGrid() the number of cells each way and tileRect()
 * the pixels of one tile. During a run, currentImage() keeps the decoded source in mCachedImage
 * and mTileCounter says which tile is due; process() moves the counter on after each finished
 * entry. Entries of one source must therefore follow one another.
 */
#include "BatchSplitWorker.h"

#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

namespace
{

// Rounds up: 100 / 3 gives 33 with a remainder, so 34. The divisor must not be 0.
int splitWorkerCeilDiv(int value, int divisor)
{
    return value / divisor + (value % divisor ? 1 : 0);
}

} // namespace

BatchSplitWorker::BatchSplitWorker(QObject *parent)
    : BatchWorker(parent)
{
}

BatchSplitWorker::~BatchSplitWorker() = default;

QSize BatchSplitWorker::cellSize(const QSize &imageSize, const QVariantMap &parameters)
{
    const int w = imageSize.width();
    const int h = imageSize.height();
    int cw = 0;
    int ch = 0;
    if (parameters.value(QStringLiteral("mode")).toInt() != 0) {
        const int columns = parameters.value(QStringLiteral("columns")).toInt();
        const int rows = parameters.value(QStringLiteral("rows")).toInt();
        // Rounding up puts the remainder in the last tile: 10 pixels in 4 columns are cut 3, 3, 3,
        // 1. It can also yield fewer tiles than asked for: 6 columns give cells of 2 and so only 5
        // tiles.
        cw = columns > 0 && w > 0 ? splitWorkerCeilDiv(w, columns) : 0;
        ch = rows > 0 && h > 0 ? splitWorkerCeilDiv(h, rows) : 0;
    } else {
        cw = parameters.value(QStringLiteral("width")).toInt();
        ch = parameters.value(QStringLiteral("height")).toInt();
    }
    // A missing, zero, negative or oversized value means the full side, so the cell is 0 only for
    // an image without extent.
    if (cw <= 0 || cw > w)
        cw = w;
    if (ch <= 0 || ch > h)
        ch = h;
    return QSize(cw, ch);
}

QSize BatchSplitWorker::tileGrid(const QSize &imageSize, const QVariantMap &parameters)
{
    // An image without a size counts as one tile; this also keeps a zero cell out of the divisions
    // below.
    if (imageSize.width() < 1 || imageSize.height() < 1)
        return QSize(1, 1);
    const QSize cell = cellSize(imageSize, parameters);
    return QSize(splitWorkerCeilDiv(imageSize.width(), cell.width()),
        splitWorkerCeilDiv(imageSize.height(), cell.height()));
}

int BatchSplitWorker::tileCount(const QSize &imageSize, const QVariantMap &parameters)
{
    const QSize grid = tileGrid(imageSize, parameters);
    return grid.width() * grid.height();
}

QRect BatchSplitWorker::tileRect(const QSize &imageSize, const QVariantMap &parameters, int tile)
{
    if (imageSize.width() < 1 || imageSize.height() < 1 || tile < 0)
        return QRect();
    const QSize cell = cellSize(imageSize, parameters);
    const int across = tileGrid(imageSize, parameters).width();
    // Tiles are numbered from 0, row by row. For 250 x 150 with cells of 100 x 100 there are 3
    // across: tile 5 starts at 200, 100 and is trimmed to 50 x 50, while tile 6 would start at y =
    // 200 and gives an empty rectangle.
    const int x = tile % across * cell.width();
    const int y = tile / across * cell.height();
    if (y >= imageSize.height())
        return QRect();
    return QRect(
        x, y, qMin(cell.width(), imageSize.width() - x), qMin(cell.height(), imageSize.height() - y));
}

QImage BatchSplitWorker::currentImage(const QString &src, const QVariantMap &parameters)
{
    auto *naming = static_cast<SaveNameConfig *>(optionPointer(parameters, QStringLiteral("nameConfig")));
    const bool newSource = mCachedPath.isEmpty() || mCachedPath != src;
    // Tiles and numbers start over for a new source, and also when the same file goes on after its
    // last tile, as when it is listed twice: with 4 tiles, the fifth entry is tile 0 again.
    if (newSource || mTileCounter >= tileCount(mCachedImage.size(), parameters)) {
        if (naming)
            naming->runningSerialNumber = naming->serialNumber;
        mTileCounter = 0;
    }
    if (newSource) {
        // The last source goes before the next is decoded: two photos are never held.
        mCachedImage = IMG::Image();
        mCachedImage = IMG::Image(src);
        if (mCachedImage.isNull()) {
            // With the path cleared, the next entry counts as a new source even if it names the
            // same file, and decoding is tried again.
            mCachedPath.clear();
            return QImage();
        }
        mCachedPath = src;
    }
    const QRect rect = tileRect(mCachedImage.size(), parameters, mTileCounter);
    return rect.isEmpty() ? QImage() : mCachedImage.qImage().copy(rect);
}

IMG::Image BatchSplitWorker::readSource(
    const QString &src, const QVariantMap &parameters, qint64 *captureTime)
{
    *captureTime = 0;
    const QImage tile = currentImage(src, parameters);
    if (tile.isNull())
        return IMG::Image();
    // The tile carries no metadata of its source; its resolution and colour
    // profile are the source's.
    IMG::Image image(tile);
    image.setDpi(mCachedImage.dpi());
    image.setIccProfile(mCachedImage.iccProfile());
    const QDateTime captured = mCachedImage.exif().dateTime();
    // The time stays 0 when the source has no valid date, and a date before 1970 is raised to 0.
    if (captured.isValid())
        *captureTime = qMax<qint64>(0, captured.toSecsSinceEpoch());
    return image;
}

int BatchSplitWorker::processFormat(
    const QVariantMap &parameters, const QString &, QString &format, QString &extension)
{
    const auto *option
        = static_cast<SaveOptionConfig *>(optionPointer(parameters, QStringLiteral("optionConfig")));
    format = option ? option->format : QString();
    // A "format" parameter takes precedence over the option config. If the result is empty, the
    // cached source decides, so the source must have been read before this is called.
    if (parameters.contains(QStringLiteral("format")))
        format = parameters.value(QStringLiteral("format")).toString();
    if (format.isEmpty())
        format = mCachedImage.format();
    // A project cannot be written as tiles; its picture goes out as JPEG.
    if (format.compare(QLatin1String("lvqprj"), Qt::CaseInsensitive) == 0)
        format = QStringLiteral("jpeg");
    extension = IMG::Image::extensionFromFormat(format);
    return NoError;
}

void BatchSplitWorker::process(const QString &src, const QVariantMap &parameters)
{
    BatchWorker::process(src, parameters);
    // The overwrite question sends the same entry again for the same tile; after
    // any other answer the entry's tile is done, written or not, and the next entry
    // takes the next tile and number.
    const int code = lastCode();
    if (errorOf(code) == DestinationExists)
        return;
    // Counted for failures too, so that one bad tile does not hold up the rest.
    ++mTileCounter;
    // A failed tile uses up its number here, which keeps the numbers of later tiles in step with
    // their positions.
    if (resultOf(code) == Failed) {
        if (auto *naming
            = static_cast<SaveNameConfig *>(optionPointer(parameters, QStringLiteral("nameConfig"))))
            naming->increaseSerialNumber();
    }
}
