#pragma once

#include "GraphicsEvent.h"

#include <QFrame>
#include <QImage>
#include <QSize>

class BatchSplitGridItem;
class GraphicsImageItem;
class GraphicsView;

// The split dialog's preview: the picture fitted into the frame (never enlarged)
// with the cut drawn over it. The picture may be a reduced copy; the scene keeps the
// original's pixel size, in which the grid counts.
class BatchSplitPreviewFrame : public QFrame, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit BatchSplitPreviewFrame(QWidget *parent = nullptr);
    ~BatchSplitPreviewFrame() override;

    // originalSize is the picture's full pixel size when image is a reduced copy.
    void setOriginalImage(const QImage &image, const QSize &originalSize = QSize());
    QImage originalImage() const { return mImage; }
    void onShow();
    void setCellsize(int width, int height);
    void setTile(int rows, int columns);
    void setGridHide();
    void fitScale(const QSize &viewSize);

    GraphicsView *view() const { return mView; }
    BatchSplitGridItem *gridItem() const { return mGridItem; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QImage mImage;
    QSize mOriginalSize;
    GraphicsView *mView;
    GraphicsImageItem *mImageItem;
    BatchSplitGridItem *mGridItem;
};
