/*
 * Draws a thumbnail with the visible part framed and turns mouse drags on that frame into
 * rectangles in content coordinates. The navigator keeps the clip relative to the content's
 * top-left corner, derives one scale from content and view size, and passes pixel rectangles to a
 * child widget that only paints. A drag emits clipChanged without storing the result; the frame
 * moves once setClipRect is called with a new rectangle. The content has to be set before the
 * clip, because both the offset and the scale come from it.
 */
#include "ZoomNavigation.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSys.h"
#include "ViewerWidgetRegistry.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {

const char *const kToggleRight = "common_navigation_toggle_right";
const char *const kToggleLeft = "common_navigation_toggle_left";

// A side of at most limit grows to size, starting at start + side / 2 - offset.
void growSide(double &start, double &side, double limit, double size, double offset)
{
    // With limit 10, size 11 and offset 5, a side of 4 starting at 20 becomes 11 starting at 20 +
    // 2 - 5 = 17. A side above the limit is left untouched.
    if (side <= limit) {
        start = start + side / 2 - offset;
        side = size;
    }
}

} // namespace

// ---------------------------------------------------------------- drawing widget

ZoomNavigation_Widget::ZoomNavigation_Widget(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, so the hover cursor
    // would not follow the pointer. This widget doesn't handle mouse events itself; they propagate
    // to the parent.
    setMouseTracking(true);
}

void ZoomNavigation_Widget::setImage(const QImage &image, const QSizeF &thumbnailSize)
{
    mThumbnailSize = thumbnailSize;
    if (image.isNull() || thumbnailSize.width() <= 0 || thumbnailSize.height() <= 0) {
        mThumbnail = QPixmap();
        mDarkThumbnail = QPixmap();
        update();
        return;
    }
    // Kept at the pixel size it is drawn at, so that painting never scales it.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (thumbnailSize * ratio).toSize().expandedTo(QSize(1, 1));
    QImage thumb = image.size() == pixels
        ? image
        : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    thumb = thumb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, a painter on the image works in logical units, so the rectangle drawn
    // below in thumbnailSize units covers all the pixels.
    thumb.setDevicePixelRatio(ratio);
    mThumbnail = QPixmap::fromImage(thumb);
    QImage dark = thumb.copy();
    {
        // The inner scope ends the painter before the image is turned into a pixmap.
        QPainter painter(&dark);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 96));
        painter.drawRect(QRectF(QPointF(0, 0), thumbnailSize));
    }
    mDarkThumbnail = QPixmap::fromImage(dark);
    update();
}

void ZoomNavigation_Widget::setClipRect(const QRectF &rect)
{
    double x = rect.x();
    double y = rect.y();
    double w = rect.width();
    double h = rect.height();
    // A clip 0.4 wide at x 20 becomes 1 wide at 19.7, so a tiny visible part still gets a frame or
    // line.
    growSide(x, w, 1, 1, 0.5);
    growSide(y, h, 1, 1, 0.5);
    mClipRect = QRectF(x, y, w, h);
    update();
}

void ZoomNavigation_Widget::setBorderEnabled(bool enabled)
{
    if (enabled == mBorder)
        return;
    mBorder = enabled;
    update();
}

void ZoomNavigation_Widget::setOpacity(float opacity)
{
    mOpacity = opacity;
    update();
}

void ZoomNavigation_Widget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    if (mOpacity != 1.0f)
        painter.setOpacity(mOpacity);
    const int w = width();
    const int h = height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    // Leaves a one-pixel edge free for the border. In a 102-pixel view it fills pixels 1 to 100,
    // the same 100 that updateScale gives the thumbnail.
    painter.drawRect(QRect(QPoint(1, 1), QPoint(w - 2, h - 2)));

    const double tw = mThumbnailSize.width();
    const double th = mThumbnailSize.height();
    // Without content (or with an empty one) only the background shows.
    if (tw > 0 && th > 0) {
        // Content of 10 x 4000 in a 100-pixel room gives a thumbnail 0.25 wide, too thin for a
        // pixmap, so a line stands for it.
        if (tw <= 1) {
            // A content far higher than wide: a line, and the visible part on it.
            const int x = w / 2;
            const int y0 = int(std::trunc((h - th) * 0.5));
            painter.setPen(QColor(255, 255, 255, 128));
            painter.drawLine(x, y0, x, int(std::trunc(y0 + th)));
            painter.setPen(QColor(255, 255, 255));
            // drawLine includes both end points, hence the - 1. The minimum side of 1 from
            // setClipRect keeps the end from falling before the start.
            painter.drawLine(x, int(std::trunc(mClipRect.y())), x,
                             int(std::trunc(mClipRect.y() + mClipRect.height() - 1)));
        } else if (th <= 1) {
            const int y = h / 2;
            const int x0 = int(std::trunc((w - tw) * 0.5));
            painter.setPen(QColor(255, 255, 255, 128));
            painter.drawLine(x0, y, int(std::trunc(x0 + tw)), y);
            painter.setPen(QColor(255, 255, 255));
            painter.drawLine(int(std::trunc(mClipRect.x())), y,
                             int(std::trunc(mClipRect.x() + mClipRect.width() - 1)), y);
        } else {
            const QRectF area((w - tw) * 0.5, (h - th) * 0.5, tw, th);
            // The target area is in logical units but the source rectangle is in the pixmap's
            // device pixels, so the two differ on a high-density screen.
            painter.drawPixmap(area, mDarkThumbnail, QRectF(mDarkThumbnail.rect()));
            painter.save();
            painter.setClipRect(mClipRect);
            painter.drawPixmap(area, mThumbnail, QRectF(mThumbnail.rect()));
            // The clip has to be gone before the frame is drawn, since a pen outline reaches one
            // pixel past the rectangle on the right and bottom.
            painter.restore();
            painter.setPen(QColor(255, 255, 255));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(mClipRect);
        }
    }
    if (mBorder) {
        painter.setPen(QColor(255, 255, 255, 128));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline extends one past the rectangle's width, so the corner at w - 2 puts
        // the right edge on the last column, w - 1.
        painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
    }
}

// ---------------------------------------------------------------- navigator

void ZoomNavigation::registerWidget()
{
    ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ZoomNavigation,
                                          [](QWidget *parent) -> QWidget * { return new ZoomNavigation(parent); });
}

ZoomNavigation::ZoomNavigation(QWidget *parent) : ZoomNavigationWidget(parent)
{
    mWidget = new ZoomNavigation_Widget(this);
    mWidget->setFixedSize(mViewSize);
    // At the origin both widgets share coordinates, so mouse positions received by the navigator
    // can be compared directly with scaledClipRect.
    mWidget->move(0, 0);
    mButtonHolder = new QWidget(this);
    mButtonHolder->setObjectName(QStringLiteral("buttonHolder"));
    mToggleButton = new CoIconButton(QString::fromLatin1(kToggleRight), mButtonHolder);
    mToggleButton->setObjectName(QStringLiteral("toggleButton"));
    mToggleButton->setCheckable(true);
    mToggleButton->setChecked(false);
    mToggleButton->setCursor(Qt::ArrowCursor);
    connect(mToggleButton, &CoIconButton::clicked, this, &ZoomNavigation::onButtonClicked);
    mButtonHolder->setFixedSize(mToggleButton->sizeHint());
    mToggleButton->setGeometry(QRect(QPoint(0, 0), mToggleButton->sizeHint()));
    mToggleButton->hide();
    // The string has to match the Q_PROPERTY name of the drawing widget; each animation step then
    // goes through setOpacity, which repaints.
    mOpacityAnimation = new QPropertyAnimation(mWidget, "opacity", this);
    mOpacityAnimation->setDuration(300);
    mOpacityAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    setMouseTracking(true);
}

void ZoomNavigation::setViewSize(const QSize &size)
{
    mViewSize = size;
    mWidget->setFixedSize(size);
    // Until an anchor is given there is no position to compute, so only the drawing widget is
    // resized.
    if (mAnchorSet)
        updatePositionAndSize();
}

QSize ZoomNavigation::sizeHint() const
{
    return mViewSize;
}

void ZoomNavigation::setAnchorPoint(int x, int y)
{
    mAnchorPoint = QPoint(x, y);
    mAnchorSet = true;
    updatePositionAndSize();
}

void ZoomNavigation::setAnchorAlignment(Qt::Alignment alignment)
{
    if (alignment == mAnchorAlignment)
        return;
    mAnchorAlignment = alignment;
    if (mAnchorSet)
        updatePositionAndSize();
    mToggleButton->setIconName(QString::fromLatin1(alignment & Qt::AlignLeft ? kToggleLeft : kToggleRight));
}

QSize ZoomNavigation::thumbnailSize() const
{
    // With a factor of 2, a 102-pixel view asks for (102 - 2) * 2 = 200 pixels.
    const double d = CoSys::scaleFactor(this);
    return QSize(qRound((mViewSize.width() - 2) * d), qRound((mViewSize.height() - 2) * d));
}

void ZoomNavigation::updateScale()
{
    if (mContentRect.width() <= 0 || mContentRect.height() <= 0) {
        // An empty content (a failed image reports 0 x 0) has no scale.
        mThumbnailSize = QSizeF(0, 0);
        // Hit tests check for a scale above 0 before a drag starts, because the drag divides by
        // it.
        mScale = 0;
        return;
    }
    const QSizeF room(std::max(1, mViewSize.width() - 2), std::max(1, mViewSize.height() - 2));
    // In a 102 x 102 view the room is 100 x 100, so content of 4000 x 2000 gives a 100 x 50
    // thumbnail and a scale of 0.025. Keeping the aspect ratio lets one scale serve both axes.
    mThumbnailSize = mContentRect.size().scaled(room, Qt::KeepAspectRatio);
    mScale = mThumbnailSize.width() / mContentRect.width();
}

void ZoomNavigation::updateRect(const QRectF &clip)
{
    // For content starting at (100, 50), a clip at (300, 150) is stored as (200, 100).
    // mouseMoveEvent adds the offset back.
    mClipRect = clip.translated(-mContentRect.topLeft());
}

void ZoomNavigation::setContent(const QRectF &content, const QRectF &clip, const QImage &image)
{
    mContentRect = content;
    mImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Order matters: the scale needs mContentRect, and scaledClipRect below needs the scale, the
    // thumbnail size and the clip.
    updateScale();
    updateRect(clip);
    mWidget->setImage(mImage, mThumbnailSize);
    mWidget->setClipRect(scaledClipRect(false));
}

void ZoomNavigation::setContentFromScene(QGraphicsScene *scene, const QRectF &clip, bool smooth)
{
    if (!scene)
        return;
    const QRectF source = scene->sceneRect();
    // A very thin scene can scale to a side of 0, which would make a null image; the minimum of 1
    // prevents that.
    const QSize size = source.size().toSize().scaled(thumbnailSize(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would show wherever the scene paints nothing.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (smooth)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        scene->render(&painter, QRectF(image.rect()), source, Qt::KeepAspectRatio);
    }
    setContent(source, clip, image);
}

void ZoomNavigation::setClipRect(QRectF clipRect)
{
    updateRect(clipRect);
    mWidget->setClipRect(scaledClipRect(false));
}

QRectF ZoomNavigation::scaledClipRect(bool forHitTest) const
{
    // The second term centres the thumbnail in the view. At scale 0.025 with a 100 x 50 thumbnail
    // in 102 x 102, a clip at (1000, 500) lands at 25 + 1 = 26 and 12.5 + 26 = 38.5.
    double x = mClipRect.x() * mScale + (mViewSize.width() - mThumbnailSize.width()) * 0.5;
    double y = mClipRect.y() * mScale + (mViewSize.height() - mThumbnailSize.height()) * 0.5;
    double w = mClipRect.width() * mScale;
    double h = mClipRect.height() * mScale;
    if (forHitTest) {
        growSide(x, w, 10, 11, 5);
        growSide(y, h, 10, 11, 5);
    }
    return QRectF(x, y, w, h);
}

void ZoomNavigation::updatePositionAndSize()
{
    const bool left = mAnchorAlignment & Qt::AlignLeft;
    const bool top = mAnchorAlignment & Qt::AlignTop;
    const QSize holder = mButtonHolder->size();
    // Checked means collapsed: the navigator shrinks to the button's size, while the anchored
    // corner stays in place.
    if (mToggleButton->isChecked()) {
        setGeometry(mAnchorPoint.x() - (left ? 0 : holder.width()), mAnchorPoint.y() - (top ? 0 : holder.height()),
                    holder.width(), holder.height());
        mWidget->hide();
        mButtonHolder->move(0, 0);
    } else {
        // An anchor of (800, 600) at the bottom right with a 102 x 102 view puts the top-left
        // corner at (698, 498).
        setGeometry(mAnchorPoint.x() - (left ? 0 : mViewSize.width()),
                    mAnchorPoint.y() - (top ? 0 : mViewSize.height()), mViewSize.width(), mViewSize.height());
        mWidget->show();
        mButtonHolder->move(mViewSize.width() - holder.width(), 0);
    }
    mButtonHolder->raise();
}

void ZoomNavigation::updateButtonVisibility()
{
    // When collapsed, the button stays visible without hover, as it is the only way to expand the
    // navigator again.
    mToggleButton->setVisible(mHovered || mToggleButton->isChecked());
}

void ZoomNavigation::onButtonClicked()
{
    CoFix::fixHover(mToggleButton);
    updatePositionAndSize();
    updateButtonVisibility();
}

bool ZoomNavigation::event(QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // The size hint can change once the style is applied, so the sizes taken in the
        // constructor are refreshed here.
        mButtonHolder->setFixedSize(mToggleButton->sizeHint());
        mToggleButton->setGeometry(QRect(QPoint(0, 0), mToggleButton->sizeHint()));
        updatePositionAndSize();
    }
    return QFrame::event(event);
}

void ZoomNavigation::_setCursor(Qt::CursorShape shape)
{
    if (mWidget->cursor().shape() != shape)
        mWidget->setCursor(shape);
}

void ZoomNavigation::mousePressEvent(QMouseEvent *event)
{
    if (!mWidget->isVisible()) {
        QFrame::mousePressEvent(event);
        return;
    }
    const QPoint p = event->localPos().toPoint();
    if (mScale > 0 && scaledClipRect(true).contains(p)) {
        mDragging = true;
        // Moves are measured from this snapshot and not from mClipRect, which setClipRect may
        // change during the drag; otherwise the offsets would add up.
        mDragClip = mClipRect;
        mDragStart = p;
        Q_EMIT dragStarted();
        _setCursor(Qt::ClosedHandCursor);
    }
}

void ZoomNavigation::mouseMoveEvent(QMouseEvent *event)
{
    if (!mWidget->isVisible()) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->localPos().toPoint();
    if (mDragging) {
        // Pixels become content units: 10 pixels at scale 0.025 move the clip by 400.
        const int dx = qRound((p.x() - mDragStart.x()) / mScale);
        const int dy = qRound((p.y() - mDragStart.y()) / mScale);
        // The size stays as it was at the press, and no limit to the content's bounds is applied
        // here.
        Q_EMIT clipChanged(QRectF(mDragClip.x() + dx + mContentRect.x(), mDragClip.y() + dy + mContentRect.y(),
                                  mDragClip.width(), mDragClip.height()));
        return;
    }
    _setCursor(mScale > 0 && scaledClipRect(true).contains(p) ? Qt::OpenHandCursor : Qt::CrossCursor);
}

void ZoomNavigation::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mWidget->isVisible()) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    if (mDragging) {
        // Emitted only when a press had started a drag, so it pairs with dragStarted.
        Q_EMIT dragFinished();
        _setCursor(Qt::OpenHandCursor);
    }
    mDragging = false;
}

void ZoomNavigation::_animateOpacity(float from, float to)
{
    // Starting an animation that is already running has no effect, so a quick enter and leave
    // needs the stop to begin the new fade from its start.
    mOpacityAnimation->stop();
    mOpacityAnimation->setStartValue(from);
    mOpacityAnimation->setEndValue(to);
    mOpacityAnimation->start();
}

void ZoomNavigation::enterEvent(QEvent *event)
{
    mHovered = true;
    updateButtonVisibility();
    mWidget->setBorderEnabled(true);
    _animateOpacity(0.5f, 1.0f);
    QFrame::enterEvent(event);
}

void ZoomNavigation::leaveEvent(QEvent *event)
{
    mHovered = false;
    updateButtonVisibility();
    mWidget->setBorderEnabled(false);
    _animateOpacity(1.0f, 0.5f);
    QFrame::leaveEvent(event);
}
