#pragma once

#include "BatchWorker.h"
#include "IMGImage.h"

#include <QRect>
#include <QSize>

// The batch worker that cuts images into tiles. The run's list holds each image once
// per tile, its entries together; every request writes the next tile of that image
// through the base's pipeline, named by the run's name option (the split dialog's is
// the base name, "-" and a three-digit number from 001 per image). The decoded image
// is kept between the requests of one image.
//
// Parameters: "mode" (0 cut by cell size "width" x "height"; any other value by
// "rows" and "columns"), and "format", which when present replaces the output
// option's format. An empty format writes the source's own; a project source is
// written as JPEG.
class BatchSplitWorker : public BatchWorker
{
    Q_OBJECT

public:
    explicit BatchSplitWorker(QObject *parent = nullptr);
    ~BatchSplitWorker() override;

    // The tile rule, shared with the split dialog. The cell size for an image of that
    // size: in rows and columns the image's sides divided and rounded up; a side not
    // positive or beyond the image's becomes the image's. The rightmost column and the
    // bottom row hold the remainders.
    static QSize cellSize(const QSize &imageSize, const QVariantMap &parameters);
    // Tiles across and down; an image without a size (-1 x -1) counts as one tile.
    static QSize tileGrid(const QSize &imageSize, const QVariantMap &parameters);
    static int tileCount(const QSize &imageSize, const QVariantMap &parameters);
    // Tile number (0-based, left to right, then top to bottom) within the image.
    static QRect tileRect(const QSize &imageSize, const QVariantMap &parameters, int tile);

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;

protected:
    int processFormat(const QVariantMap &parameters, const QString &srcFormat, QString &format,
        QString &extension) override;
    IMG::Image readSource(
        const QString &srcFilePath, const QVariantMap &parameters, qint64 *captureTime) override;

private:
    // The next tile of the source (null when it cannot be read). A new source, or a
    // source whose tiles are all taken (listed again right after itself), starts
    // again at the first tile and the name option's first number.
    QImage currentImage(const QString &srcFilePath, const QVariantMap &parameters);

    QString mCachedPath;
    IMG::Image mCachedImage;
    int mTileCounter = 0;
};
