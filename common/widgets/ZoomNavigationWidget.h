#pragma once

#include <QFrame>
#include <QRectF>

class QGraphicsScene;

// The overview navigator that editing screens lay over their canvas: a thumbnail of
// the scene with a frame around the visible part, which the user drags. The
// viewer supplies it through ViewerWidgetRegistry; screens without a viewer have
// none.
class ZoomNavigationWidget : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // The size of the thumbnail area.
    virtual void setViewSize(const QSize &size) = 0;
    // Which corner of the navigator setAnchorPoint places.
    virtual void setAnchorAlignment(Qt::Alignment alignment) = 0;
    virtual void setAnchorPoint(int x, int y) = 0;
    // Renders the scene into the thumbnail; visible is the part the canvas shows,
    // rescale makes the thumbnail fit the scene's rectangle anew.
    virtual void setContentFromScene(QGraphicsScene *scene, const QRectF &visible, bool rescale) = 0;

public Q_SLOTS:
    virtual void setClipRect(QRectF clipRect) = 0;

Q_SIGNALS:
    void dragStarted();
    void dragFinished();
    // The user moved the frame: the scene rectangle the canvas should show.
    void clipChanged(QRectF clipRect);
};
