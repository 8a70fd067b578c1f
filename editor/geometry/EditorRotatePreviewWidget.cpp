/*
 * Shows the latest filter result and turns pointer drags and rotate gestures into angle changes.
 * Input runs through _turned, which applies the rules of the mode, and _setAngleFromInput, which
 * stores the angle and emits angleChanged; the widget does not turn the image itself but waits for
 * setImage to bring a new result. The scale comes from the working copy's size and not from the
 * shown image, so setOriginalSize has to be given that size for the drawing to fit. Painting takes
 * a reduced copy from the holder and lays the grid on top.
 */
#include "EditorRotatePreviewWidget.h"

#include "CoSys.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRotatePreviewDegreesPerRadian = 57.29577951308232;
constexpr double kStraightenPreviewLimit = 15.0;
constexpr double kStraightenPreviewSpeed = 0.25;
constexpr int kRotatePreviewGridStep = 48;

} // namespace

EditorRotatePreviewWidget::EditorRotatePreviewWidget(bool rotateMode, QWidget *parent)
    : QFrame(parent)
    , mRotateMode(rotateMode)
{
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::OpenHandCursor);
}

void EditorRotatePreviewWidget::setOriginalSize(const QSize &size)
{
    mOriginalSize = size;
}

void EditorRotatePreviewWidget::setImage(const QImage &image)
{
    mImage = image;
    mHolder.clearAll();
    update();
}

void EditorRotatePreviewWidget::setAngle(double angle)
{
    mAngle = angle;
}

// Truncation removes whole turns and keeps the sign, leaving a value between -360 and 360; one
// more turn at most brings it into range. For example 725 becomes 5, and 270 becomes -90.
double EditorRotatePreviewWidget::fixAngle(double angle)
{
    double a = angle - 360.0 * std::trunc(angle / 360.0);
    if (a > 180.0)
        a -= 360.0;
    if (a < -180.0)
        a += 360.0;
    return a;
}

// In straighten mode a drag of 8 degrees from 14 gives 14 + 2 = 16, which is cut to 15. Rotate
// mode has no limit and simply wraps, so 170 plus 20 gives -170.
double EditorRotatePreviewWidget::_turned(double from, double delta) const
{
    if (mRotateMode)
        return fixAngle(from + delta);
    const double a = fixAngle(from + delta * kStraightenPreviewSpeed);
    if (a > kStraightenPreviewLimit)
        return kStraightenPreviewLimit;
    if (a <= -kStraightenPreviewLimit)
        return -kStraightenPreviewLimit;
    return a;
}

// Stores the angle before emitting, so a listener that answers with setAngle has the last word.
// setAngle emits nothing, which keeps that answer from looping back here.
void EditorRotatePreviewWidget::_setAngleFromInput(double angle)
{
    if (angle == mAngle)
        return;
    mAngle = angle;
    Q_EMIT angleChanged(mAngle);
}

// ---- input ----

void EditorRotatePreviewWidget::mousePressEvent(QMouseEvent *event)
{
    mPressed = true;
    mLastPos = event->localPos().toPoint();
    // A drag builds on the angle at the press and then moves on from step to step, since each move
    // replaces both the last position and this angle.
    mStepAngle = mAngle;
    setCursor(Qt::ClosedHandCursor);
}

void EditorRotatePreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    if (!mPressed || pos == mLastPos)
        return;
    const QPoint centre = contentsRect().center();
    const QPoint from = mLastPos - centre;
    const QPoint to = pos - centre;
    double delta = (std::atan2(double(to.y()), double(to.x())) - std::atan2(double(from.y()), double(from.x())))
                   * kRotatePreviewDegreesPerRadian;
    // atan2 jumps by a full turn on the negative x axis: moving from 179 to -179 degrees gives
    // -358 instead of 2. Straighten mode has to fold this before the quarter speed is applied, or
    // the step would be -89.5 and hit the limit. In rotate mode the fold inside _turned is enough,
    // as a whole turn drops out there.
    if (!mRotateMode)
        delta = fixAngle(delta);
    _setAngleFromInput(_turned(mStepAngle, delta));
    mLastPos = pos;
    // The panel may have snapped the angle while it handled the signal.
    mStepAngle = mAngle;
}

void EditorRotatePreviewWidget::mouseReleaseEvent(QMouseEvent *)
{
    mPressed = false;
    setCursor(Qt::OpenHandCursor);
}

bool EditorRotatePreviewWidget::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::RotateNativeGesture) {
            // The gesture's value is the change in degrees since the previous event, so it is
            // added to the current angle.
            _setAngleFromInput(_turned(mAngle, gesture->value()));
        }
    }
    return QFrame::event(event);
}

// ---- painting ----

double EditorRotatePreviewWidget::displayScale() const
{
    const QRect area = contentsRect();
    const double ow = mOriginalSize.width();
    const double oh = mOriginalSize.height();
    if (mRotateMode) {
        // The diagonal bounds the turned copy at every angle.
        const int diagonal = int(std::lround(std::sqrt(ow * ow + oh * oh)));
        const int m = std::min(area.width(), area.height());
        // Only ever reduces: a 1200 x 900 copy has a diagonal of 1500, so in a 1000 x 750 area the
        // scale is 750 / 1500 = 0.5, while a copy whose diagonal fits is drawn at 1.
        return diagonal > m ? double(m) / std::max(1, diagonal) : 1.0;
    }
    QSize fitted = mOriginalSize;
    if (fitted.width() > area.width() || fitted.height() > area.height())
        fitted = fitted.scaled(area.size(), Qt::KeepAspectRatio);
    // The lower bound of 1 keeps the division valid while the size is still unset at -1 x -1.
    return std::min(fitted.width() / std::max(1.0, ow), fitted.height() / std::max(1.0, oh));
}

QRect EditorRotatePreviewWidget::imageRect() const
{
    const QRect area = contentsRect();
    QSize drawn;
    if (mRotateMode) {
        // The scale is that of the working copy but is applied to the shown image, so a result
        // that grew with its turned corners is drawn larger and the photo inside keeps its size.
        const double s = displayScale();
        drawn = QSize(qRound(mImage.width() * s), qRound(mImage.height() * s));
    } else {
        // Each axis keeps its own factor, so a result smaller than the working copy
        // is shown smaller.
        QSize fitted = mOriginalSize;
        if (fitted.width() > area.width() || fitted.height() > area.height())
            fitted = fitted.scaled(area.size(), Qt::KeepAspectRatio);
        const double sx = fitted.width() / std::max(1.0, double(mOriginalSize.width()));
        const double sy = fitted.height() / std::max(1.0, double(mOriginalSize.height()));
        drawn = QSize(int(mImage.width() * sx), int(mImage.height() * sy));
    }
    return QRect(area.left() + (area.width() - drawn.width()) / 2, area.top() + (area.height() - drawn.height()) / 2,
                 drawn.width(), drawn.height());
}

void EditorRotatePreviewWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (mImage.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect target = imageRect();
    // The reduced copy is made for the display scale times the screen's scale factor, while the
    // target stays in widget coordinates; drawImage fits either image into that rectangle, so
    // falling back to the full one changes nothing in the placement.
    mHolder.setScale(displayScale() * CoSys::scaleFactor(this));
    const QImage reduced = mHolder.image(QStringLiteral("scaled"), mImage, true);
    painter.drawImage(target, reduced.isNull() ? mImage : reduced);
    _paintGrid(painter, target);
}

void EditorRotatePreviewWidget::_paintGrid(QPainter &painter, const QRect &target) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QVector<qreal> dashes{3, 2};
    QPen light(QColor(255, 255, 255, 160));
    light.setCapStyle(Qt::FlatCap);
    light.setDashPattern(dashes);
    QPen shadow(QColor(128, 128, 128, 128));
    shadow.setCapStyle(Qt::FlatCap);
    shadow.setDashPattern(dashes);

    const int x = target.x();
    const int y = target.y();
    const int x1 = x + target.width() - 1;
    const int y1 = y + target.height() - 1;
    // One line of each direction passes through the widget's centre (a truncating
    // remainder, as the lines start from the image's edge).
    const QPoint centre = contentsRect().center();
    // With the image's edge at 100 and the centre at 400, the remainder of 300 by 48 is 12, so
    // lines start at 112 and the seventh falls on 400.
    const int xs = x + (centre.x() - x) % kRotatePreviewGridStep;
    const int ys = y + (centre.y() - y) % kRotatePreviewGridStep;

    painter.setPen(light);
    for (int lx = xs; lx <= x1; lx += kRotatePreviewGridStep)
        painter.drawLine(lx, y, lx, y1);
    for (int ly = ys; ly <= y1; ly += kRotatePreviewGridStep)
        painter.drawLine(x, ly, x1, ly);
    // The shadow repeats the lines one pixel to the right and down, which keeps the grid visible
    // on bright parts of the photo.
    painter.setPen(shadow);
    if (xs < x1)
        for (int lx = xs; lx <= x1; lx += kRotatePreviewGridStep)
            painter.drawLine(lx + 1, y + 1, lx + 1, y1);
    if (ys < y1)
        for (int ly = ys; ly <= y1; ly += kRotatePreviewGridStep)
            painter.drawLine(x + 1, ly + 1, x1, ly + 1);
}
