#pragma once

#include "BatchFilenameListModel.h"
#include "GraphicsEvent.h"

#include <QFrame>
#include <QImage>

class GraphicsImageItem;
class GraphicsView;

// One image fitted into the view (never enlarged) at a zoom the user cannot
// change: the stacking picker's shot and the result dialog's entries.
class BatchImageStacksPreviewFrame : public QFrame, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit BatchImageStacksPreviewFrame(QWidget *parent = nullptr);
    ~BatchImageStacksPreviewFrame() override;

    // A null image empties the view.
    void setOriginalImage(const QImage &image);
    QImage originalImage() const { return mImage; }
    GraphicsView *view() const { return mView; }
    // min(width / w, height / h) x 0.95, at most 1 (1 for a null image).
    static double fitZoom(const QSize &viewSize, const QSizeF &imageSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFit(const QSize &viewSize);

    QImage mImage;
    GraphicsView *mView;
    GraphicsImageItem *mItem;
};

// The result dialog's list: shot entries and the result, as file rows.
class BatchImageStacksListModel : public BatchFilenameListModel
{
    Q_OBJECT

public:
    explicit BatchImageStacksListModel(QObject *parent = nullptr);
};
