#pragma once

#include "GradientEngine.h"

#include <QColor>
#include <QGradient>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

class QPainter;

// The stop strips of the gradient editor. Both share one horizontal scale: a stop
// at L percent sits at x = L / 100 * 414 + 8 of the 430 pixels, so the gradient
// spans x 8..422. The editing logic (add by clicking, select, drag, drag the
// midpoints beside the selected stop, deselect by clicking it again) is the base
// class's; the two styles only hit-test and draw.
namespace GradientButtonPrivate {

class Gradient_SliderHandle : public QWidget
{
    Q_OBJECT

public:
    explicit Gradient_SliderHandle(QWidget *parent = nullptr);

    // One stop per gradient stop (midpoint 0), or the vector as it is; ends the
    // selection, keeps mode, emits nothing.
    void setHandle(const QGradient &gradient);
    void setHandle(const QVector<GradientEngine::pvtSliderHandle> &handles);
    QGradient getGradient() const;
    GradientEngine::pvtSliderHandle *selectedHandle();
    void resetHandleSelect();
    // Before the first stop further right; a stop at a shared location goes after
    // the others there.
    int insertHandle(GradientEngine::pvtSliderHandle &handle);
    // Removes the selected stop; no minimum is kept here.
    void deleteHandle();
    void changeColor(const QColor &color);
    // The selected stop's location, or its left or right midpoint + 50, by mode.
    int getPosition() const;
    void setPosition(int value);
    // Moves a stop, re-sorting it among its neighbours; the selection follows it.
    void setCenterPositon(int index, int value);
    // The x of the marker of the midpoint between stop index and the next one.
    double centerHandleX(int index, int midpoint) const;
    void setDrawType(int type);

    QPoint pressPos;
    // The stop dragged since the press; -1 while no button is down on the strip.
    int dragIndex = -1;
    int hoverIndex = -1;
    // The midpoint marker under the mouse: 1 left, 2 right, 0 a stop or nothing.
    int hoverMode = -1;
    int selectedIndex = -1;
    // 0 the selected stop, 1 its left midpoint, 2 its right one, -1 after a click
    // that deselected.
    int mode = 0;
    int pressIndex = -1;
    int pressMode = 0;
    // 3 colour stops, 4 opacity stops.
    int drawType = 3;
    // The colour of a new stop: follows the last selected or recoloured stop.
    QColor currentColor{255, 0, 0};
    vSliderHandle handles;
    int leftMidpoint = 0;
    int rightMidpoint = 0;

Q_SIGNALS:
    void handleChanged(int index);
    void valueChanged();
    void commit();

protected:
    // 1 the left, 2 the right midpoint marker of the selected stop under the point, else 0.
    virtual int getHandleMode(const QPoint &point) = 0;
    // The stop under the point, -1 for none.
    virtual int getHandleIndex(const QPoint &point) = 0;
    // A new stop for a click at the point.
    virtual GradientEngine::pvtSliderHandle posToHandle(const QPoint &point) = 0;
    // Adjusts a dragged stop to the mouse beyond its location.
    virtual void updateHandle(const QPoint &point, GradientEngine::pvtSliderHandle &handle);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // A stop of the current colour at the whole percent a click at the point stands
    // for, clamped to the gradient's ends.
    GradientEngine::pvtSliderHandle newHandleAt(const QPoint &point) const;
    // The pixel x of a location.
    static double locationX(float location) { return double(location) / 100.0 * 414.0 + 8.0; }
    // Whether the marker left (1) or right (2) of the selected stop is there and
    // may be hit or drawn in the current mode.
    bool hasMarker(int side, bool forPainting) const;
    // The x of the marker on that side.
    double markerX(int side) const;
    // getHandleMode of both styles: the first marker whose hit rectangle holds the point.
    int markerAt(const QPoint &point) const;
    virtual QRect centerHandleRect(int index, int midpoint) const = 0;

private:
    void _select(int index);
};

// Colour stops as arrows with a swatch, against the bottom edge (placement 1, the
// strip above the preview) or the top edge (placement 2); 430 x 30.
class GradientPS_SliderHandle : public Gradient_SliderHandle
{
    Q_OBJECT

public:
    explicit GradientPS_SliderHandle(int placement, QWidget *parent = nullptr);

    QRect centerHandleRect(int index, int midpoint) const override;
    void drawHandle(QPainter *painter, const GradientEngine::pvtSliderHandle &handle, bool selected);
    void drawCenterHandle(QPainter *painter, float x);

    int placement;

protected:
    int getHandleMode(const QPoint &point) override;
    int getHandleIndex(const QPoint &point) override;
    GradientEngine::pvtSliderHandle posToHandle(const QPoint &point) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The row the arrows point at, and the direction into the strip.
    int _edge() const { return placement == 1 ? height() - 1 : 0; }
    int _inwards() const { return placement == 1 ? -1 : 1; }
};

// Opacity stops as points of a graph whose height is the opacity: opaque at y 20,
// transparent at y 100; dragging a point up or down changes it. 430 x 110.
class GradientOpacity_SliderHandle : public Gradient_SliderHandle
{
    Q_OBJECT

public:
    explicit GradientOpacity_SliderHandle(QWidget *parent = nullptr);

    QPointF getHandlePos(const GradientEngine::pvtSliderHandle &handle) const;
    // (0, 0) for an index outside the stops.
    QPointF getHandlePos(int index) const;
    QRect centerHandleRect(int index, int midpoint) const override;
    void drawHandle(QPainter *painter, const GradientEngine::pvtSliderHandle &handle);
    void drawCenterHandle(QPainter *painter, float x);
    void drawBackground(QPainter &painter);
    void drawHandleLine(QPainter &painter);

protected:
    int getHandleMode(const QPoint &point) override;
    int getHandleIndex(const QPoint &point) override;
    GradientEngine::pvtSliderHandle posToHandle(const QPoint &point) override;
    void updateHandle(const QPoint &point, GradientEngine::pvtSliderHandle &handle) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace GradientButtonPrivate
