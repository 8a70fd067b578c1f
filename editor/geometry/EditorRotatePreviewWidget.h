#pragma once

#include "ScaledImageHolder.h"

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QSize>

// The preview of the rotate and straighten panels: the latest result over a dashed
// grid, turned by dragging about the centre or by the rotate gesture. In rotate
// mode a drag turns by the pointer's turn and the display scale follows the working
// copy's diagonal, so the photo keeps its size at every angle. In straighten mode a
// drag turns by a quarter of it, the angle stays within -15 to 15 degrees and the
// working copy is fitted into the widget.
class EditorRotatePreviewWidget : public QFrame
{
    Q_OBJECT

public:
    EditorRotatePreviewWidget(bool rotateMode, QWidget *parent = nullptr);

    bool isRotateMode() const { return mRotateMode; }
    // The working copy's size, which sets the display scale.
    QSize originalSize() const { return mOriginalSize; }
    void setOriginalSize(const QSize &size);
    QImage image() const { return mImage; }
    // Drops the reduced copies of the previous image and repaints.
    void setImage(const QImage &image);
    double angle() const { return mAngle; }

    // Screen pixels per image pixel, and where the image is drawn, for the current
    // contents rectangle, sizes and mode.
    double displayScale() const;
    QRect imageRect() const;

    // Folds an angle into -180 to 180 (both ends kept: 540 gives 180, -190 gives 170).
    static double fixAngle(double angle);

public Q_SLOTS:
    // Stores the angle; the next image shows it.
    void setAngle(double angle);

Q_SIGNALS:
    // A drag or a rotate gesture changed the angle.
    void angleChanged(double angle);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The angle from after a turn by delta degrees, folded and, in straighten mode,
    // slowed to a quarter and limited.
    double _turned(double from, double delta) const;
    void _setAngleFromInput(double angle);
    void _paintGrid(QPainter &painter, const QRect &target) const;

    bool mRotateMode;
    QSize mOriginalSize{-1, -1};
    QImage mImage;
    double mAngle = 0;
    bool mPressed = false;
    QPoint mLastPos;
    double mStepAngle = 0;
    ScaledImageHolder mHolder;
};
