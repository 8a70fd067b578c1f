// The gallery's canvas page: a large picture in a canvas view with the zoom control
// and the compare button, wired as an editing screen wires them.
#pragma once

#include "GraphicsEvent.h"

#include <QObject>
#include <QSize>

class CoIconButton;
class CompareButtonHelper;
class GraphicsImageCompareItem;
class GraphicsView;
class QWidget;
class ZoomSlider;

class CanvasPage : public QObject, public GraphicsEvent
{
    Q_OBJECT

public:
    // A picture of the given size (24 megapixels by default), its processed copy
    // beside it, split in the middle of the view.
    explicit CanvasPage(QSize pictureSize = QSize(6000, 4000));
    ~CanvasPage() override;

    QWidget *window() const { return mWindow; }
    GraphicsView *view() const { return mView; }
    GraphicsImageCompareItem *item() const { return mItem; }
    ZoomSlider *zoomSlider() const { return mZoom; }
    CoIconButton *compareButton() const { return mCompare; }
    CoIconButton *splitButton() const { return mSplit; }

    // Fits the picture into the view, as a screen does when it opens a picture.
    void fit();

    // The picture and its processed copy, made on the fly.
    static QImage makePicture(QSize size);
    static QImage process(const QImage &picture);

private:
    void _updateRange();
    void _showProcessed();

    QWidget *mWindow;
    GraphicsView *mView;
    GraphicsImageCompareItem *mItem;
    ZoomSlider *mZoom;
    CoIconButton *mCompare;
    CoIconButton *mSplit;
    CompareButtonHelper *mHelper;
};
