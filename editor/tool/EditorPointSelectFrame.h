#pragma once

#include "ActionProperty.h"
#include "EditorPointSelectItem.h"
#include "GraphicsEvent.h"

#include <QFrame>
#include <QImage>

#include <memory>

class FilterProcessor;
class FilterScaleWorker;
class GraphicsImageItem;
class GraphicsView;

// The effect-centre picker of the effect panels: a view 150 pixels high over a
// thumbnail of the panel's source image with an EditorPointSelectItem on it. The
// thumbnail is scaled once per setOriginalImage by the frame's own processor, to
// at most the screen in device pixels; the view then only zooms it to fit.
//
// Until the thumbnail is shown the frame forwards no changed(), so a panel never
// previews with points of an empty rectangle; showing it places the points (with
// pending parameters applied once) and forwards the item's changed(), which
// starts the panel's first preview. reset() drops the thumbnail when the panel
// closes. GUI thread; only the scaling runs on the filter controller.
class EditorPointSelectFrame : public QFrame, public GraphicsEvent
{
    Q_OBJECT

public:
    static constexpr int kViewHeight = 150;

    explicit EditorPointSelectFrame(QWidget *parent);
    ~EditorPointSelectFrame() override;

    EditorPointSelectItem::POINT_MODE mode() const { return mItem->mode(); }
    void setMode(EditorPointSelectItem::POINT_MODE mode) { mItem->setMode(mode); }
    void setTracking(bool tracking) { mItem->setTracking(tracking); }

    // Starts over: not ready until the thumbnail of image is shown.
    void setOriginalImage(const QImage &image);
    QImage originalImage() const { return mOriginalImage; }

    QVariantMap parameters() const { return mItem->parameters(); }
    void setParameters(const QVariantMap &parameters) { mItem->setParameters(parameters); }

    // Shows an empty image, drops the original image and resets the item; the
    // ready flag stays.
    void reset();
    // Fits the thumbnail into a view of that size and places the points anew.
    void fitScale(const QSize &size);

    bool isReady() const { return mReady; }
    GraphicsView *view() const { return mView; }
    EditorPointSelectItem *item() const { return mItem; }
    GraphicsImageItem *imageItem() const { return mImageItem; }

    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onProgressChanged(int progress);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onChanged();

private:
    void onShow();
    void _fitZoom(const QSize &viewSize);

    GraphicsView *mView;
    GraphicsImageItem *mImageItem;
    EditorPointSelectItem *mItem;
    QImage mOriginalImage;
    std::unique_ptr<FilterScaleWorker> mScaleWorker;
    FilterProcessor *mProcessor;
    bool mReady = false;
};
