/*
 * Finds the windows and display areas that can be captured, grabs them, and runs the overlay on
 * which the user picks one. In region mode a press, moves and a release build a selection in
 * overlay coordinates; in window mode the press alone decides. Either result is shifted to global
 * points and sent out as a signal, while the grabbing itself is done by static functions that need
 * no overlay. Overlays enter a shared list while they live, so that the window search can leave
 * them out. Screen and mode have to be set before an overlay is shown.
 */
#include "ScreenCaptureFullScreen.h"

#include "ScreenCaptureX11.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>

namespace
{

// The list holds plain pointers and owns nothing; the constructor and destructor of the overlay
// keep it in step.
QList<ScreenCaptureFullScreen *> &liveOverlays()
{
    static QList<ScreenCaptureFullScreen *> list;
    return list;
}

QPoint roundedPos(const QMouseEvent *event)
{
    // QPointF::toPoint rounds halves away from zero.
    return event->localPos().toPoint();
}

// Edges are inclusive, so a single pixel, with right equal to left, is valid, while a null
// rectangle, with right at -1, is not.
bool isValid(const QRect &r)
{
    return r.right() >= r.left() && r.bottom() >= r.top();
}

} // namespace

void appendWindowInfo(QList<WindowInfo> &list, const ScreenWindowDescription &window)
{
    const bool ordinary = window.type == ScreenWindowDescription::TypeUnset
        || window.type == ScreenWindowDescription::TypeNormal
        || window.type == ScreenWindowDescription::TypeDialog;
    if (!ordinary || window.overrideRedirect || window.opacity != 0xffffffffu)
        return;
    // The overlays are up while the user picks a window: they must not be found.
    if (ScreenCaptureFullScreen::isOverlayWindow(window.id))
        return;
    WindowInfo info;
    // The id is stored as an int and cast back to quint32 in captureWindow, which restores the
    // same bits even for large ids.
    info.number = int(window.id);
    info.ownerName = window.className.isEmpty() ? QStringLiteral("(unknown)") : window.className;
    info.bounds = window.bounds;
    list.append(info);
}

bool findWindowAtPoint(const QPoint &point, WindowInfo &info)
{
    QList<ScreenWindowDescription> windows;
    if (!ScreenCaptureX11::readWindowList(windows))
        return false;
    QList<WindowInfo> list;
    for (const ScreenWindowDescription &window : windows)
        appendWindowInfo(list, window);
    // The first hit wins, so the result is the front-most window only as long as the list runs
    // from front to back. info is written on a hit alone.
    for (const WindowInfo &candidate : list) {
        if (candidate.bounds.contains(point)) {
            info = candidate;
            return true;
        }
    }
    return false;
}

ScreenCaptureFullScreen::ScreenCaptureFullScreen()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The focus may be on another overlay or window of the application; the wider context lets
    // Escape work there too.
    escape->setContext(Qt::ApplicationShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);
    // With one overlay per screen every Escape shortcut is ambiguous; any of them ends
    // the selection on all screens.
    connect(escape, &QShortcut::activatedAmbiguously, this, &QWidget::hide);
    liveOverlays().append(this);
}

ScreenCaptureFullScreen::~ScreenCaptureFullScreen()
{
    // isOverlayWindow follows every pointer in the list, so a destroyed overlay must not stay in
    // it.
    liveOverlays().removeAll(this);
}

bool ScreenCaptureFullScreen::isOverlayWindow(quint32 id)
{
    // winId() would create a native window for an overlay that has none yet, so the created state
    // is tested first.
    for (ScreenCaptureFullScreen *overlay : liveOverlays())
        if (overlay->testAttribute(Qt::WA_WState_Created) && quint32(overlay->winId()) == id)
            return true;
    return false;
}

void ScreenCaptureFullScreen::setMode(Mode mode)
{
    mMode = mode;
    // Overlays are reused, and a finished drag leaves mSelecting set; without this reset the old
    // rectangle would show undimmed at the next opening.
    mSelection = QRect();
    mSelecting = false;
    mPressed = false;
    update();
}

QRect ScreenCaptureFullScreen::selectedRect() const
{
    if (!mSelecting)
        return QRect();
    // The two corners are points the pointer was at, not pixels to be included both:
    // the rectangle spans the distance between them.
    const QPoint a = mSelection.topLeft();
    const QPoint b = mSelection.bottomRight();
    // A drag from x 500 back to x 100 starts at 100 and is 400 wide, covering 100 to 499. A click
    // has distance 0, which qMax raises to 1.
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())),
        QSize(qMax(1, qAbs(b.x() - a.x())), qMax(1, qAbs(b.y() - a.y()))));
}

void ScreenCaptureFullScreen::setScreen(int i)
{
    // value() gives a default Display for an index out of range, where at() would fail. The
    // geometry is applied at the next show event.
    mScreenGeometry = ScreenCaptureX11::displays().value(i).geometry;
}

QRect ScreenCaptureFullScreen::screenRectOfWidget(QWidget *w)
{
    const QList<ScreenCaptureX11::Display> displays = ScreenCaptureX11::displays();
    if (displays.isEmpty() || !w)
        return QRect();
    // A widget that straddles two displays belongs to the one that holds its centre.
    const QPoint centre = w->frameGeometry().center();
    for (const ScreenCaptureX11::Display &display : displays)
        if (display.geometry.contains(centre))
            return display.geometry;
    return displays.first().geometry;
}

bool ScreenCaptureFullScreen::mapFullScreenWidgetPointToScreenPoint(QWidget *w, const QPoint &p, QPoint &out)
{
    const QRect s = screenRectOfWidget(w);
    if (!isValid(s))
        return false;
    // Adding the corner of the display is right only for a widget that covers its display exactly.
    // On a display that starts at 1920,0 the point 100,50 becomes 2020,50.
    out = p + s.topLeft();
    return true;
}

bool ScreenCaptureFullScreen::mapFullScreenWidgetRectToScreenRect(QWidget *w, const QRect &r, QRect &out)
{
    const QRect s = screenRectOfWidget(w);
    if (!isValid(s))
        return false;
    out = r.translated(s.topLeft());
    return true;
}

QImage ScreenCaptureFullScreen::captureRect(const QRect &requested)
{
    const QList<ScreenCaptureX11::Display> displays = ScreenCaptureX11::displays();
    QRect rect = requested;
    // A remembered or badly mapped rectangle can be of any size: one larger than the
    // desktop is cut to it before its picture is allocated.
    QRect desktop;
    for (const ScreenCaptureX11::Display &display : displays)
        desktop |= display.geometry;
    // A rectangle that fits the desktop's size but lies partly outside is not cut, and its outer
    // part stays transparent. With no display the desktop is empty, so the cut leaves nothing and
    // the result is null.
    if (rect.width() > desktop.width() || rect.height() > desktop.height())
        rect &= desktop;
    if (rect.isEmpty())
        return QImage();

    QList<int> touched;
    qreal scale = 1.0;
    scaleOfRect(rect, touched, scale);
    // Fractions are dropped: 101 points at scale 1.5 make 151 pixels.
    const QSize size(int(rect.width() * scale), int(rect.height() * scale));
    if (touched.size() == 1 && displays.at(touched.first()).geometry.contains(rect)) {
        // One display holds the whole rectangle: its picture is the result, converted
        // in place, without a second image of the screen's size.
        QImage image = ScreenCaptureX11::displaySource()->grab(touched.first(), rect);
        // With a ratio of 1 the picture is treated pixel for pixel, whatever density the grab had
        // noted in it.
        image.setDevicePixelRatio(1.0);
        // A failed grab or one of another size does not match and falls through to the general
        // path below.
        if (image.size() == size)
            return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // The image is null when its memory cannot be had.
    if (result.isNull())
        return QImage();
    result.fill(0);
    drawDisplayParts(result, rect, touched, scale, TruncateReduced);
    return result;
}

bool ScreenCaptureFullScreen::scaleOfRect(const QRect &rect, QList<int> &touched, qreal &scale)
{
    const QList<ScreenCaptureX11::Display> displays = ScreenCaptureX11::displays();
    touched.clear();
    scale = 0;
    for (int i = 0; i < displays.size(); ++i) {
        if (!displays.at(i).geometry.intersects(rect))
            continue;
        touched.append(i);
        // Zero stands for no display found yet, so the first hit sets the scale and later ones can
        // only lower it: displays at 2 and 1 give 1.
        scale = scale == 0 ? displays.at(i).scale : qMin(scale, displays.at(i).scale);
    }
    if (scale == 0)
        scale = 1.0;
    return !displays.isEmpty();
}

void ScreenCaptureFullScreen::drawDisplayParts(
    QImage &image, const QRect &rect, const QList<int> &touched, qreal scale, ReduceMode mode)
{
    const QList<ScreenCaptureX11::Display> displays = ScreenCaptureX11::displays();
    QPainter painter(&image);
    // Source mode replaces the pixels, including their alpha, instead of blending them with what
    // the image held.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i : touched) {
        // The displays are read anew here, so an index from an earlier reading may no longer
        // exist.
        if (i < 0 || i >= displays.size())
            continue;
        const ScreenCaptureX11::Display &display = displays.at(i);
        const QRect part = rect & display.geometry;
        QImage grabbed = ScreenCaptureX11::displaySource()->grab(i, part);
        if (grabbed.isNull())
            continue; // a display that refuses leaves its part as it was
        grabbed.setDevicePixelRatio(1.0);
        // Only denser displays are shrunk. From scale 2 to 1 the factor is 0.5, and a part 301
        // pixels wide becomes 150 when truncated or 151 when rounded.
        if (display.scale > scale) {
            const float factor = float(scale / display.scale);
            const float w = float(grabbed.width()) * factor;
            const float h = float(grabbed.height()) * factor;
            grabbed = mode == RoundReduced
                ? grabbed.scaled(qRound(w), qRound(h), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                : grabbed.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        // The offset is scaled as well: a part that begins 100 points right of rect's left edge is
        // drawn at pixel 150 for scale 1.5.
        painter.drawImage(
            QPoint(int((part.left() - rect.left()) * scale), int((part.top() - rect.top()) * scale)),
            grabbed);
    }
}

bool ScreenCaptureFullScreen::canCaptureWindow(const QPoint &point)
{
    WindowInfo info;
    return findWindowAtPoint(point, info);
}

QImage ScreenCaptureFullScreen::captureWindow(const QPoint &point, QRect &rect)
{
    WindowInfo info;
    if (!findWindowAtPoint(point, info))
        return QImage();
    // The bounds are handed out before the grab, so the caller has them even if no picture comes
    // back.
    rect = info.bounds;
    // Without Composite only the visible part of the window can be had: the screen
    // within its bounds.
    if (!ScreenCaptureX11::hasComposite())
        return captureRect(info.bounds);
    return ScreenCaptureX11::grabWindow(quint32(info.number));
}

void ScreenCaptureFullScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint p = roundedPos(event);
    if (mMode == RegionMode) {
        mSelection = QRect(p, p);
        mSelecting = true;
        mPressed = true;
        update();
        return;
    }
    QPoint global;
    // A press where no window counts sends nothing, and the overlay stays open for another try.
    if (mapFullScreenWidgetPointToScreenPoint(this, p, global) && canCaptureWindow(global))
        Q_EMIT windowCaptureRequested(global);
}

void ScreenCaptureFullScreen::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (mMode != RegionMode || !mPressed)
        return;
    mSelection.setBottomRight(roundedPos(event));
    update();
}

void ScreenCaptureFullScreen::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (mMode != RegionMode || !mPressed)
        return;
    // mSelecting stays set, so the chosen area remains undimmed, but further moves no longer
    // change it.
    mPressed = false;
    mSelection.setBottomRight(roundedPos(event));
    // The drag can continue beyond the overlay. On one 1920 wide, a drag from 1800 to 2000 covers
    // 1800 to 1999 and is cut to 1800 to 1919.
    const QRect chosen = selectedRect() & QRect(0, 0, width(), height());
    QRect global;
    if (!chosen.isEmpty() && mapFullScreenWidgetRectToScreenRect(this, chosen, global))
        Q_EMIT captureRegionRequested(global);
}

void ScreenCaptureFullScreen::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    if (!mFrozen.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The frozen picture is measured in device pixels and is fitted to the overlay's own size.
        painter.drawImage(QRectF(rect()), mFrozen);
    }
    if (mMode == RegionMode && mSelecting) {
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRect(QRectF(selectedRect()));
        // Clipping the selection out leaves it clear while the rest gets the black veil, whose
        // alpha of 64 out of 255 darkens by a quarter.
        painter.setClipPath(outside.subtracted(inside));
    }
    painter.fillRect(rect(), QColor(0, 0, 0, 64));
}

void ScreenCaptureFullScreen::showEvent(QShowEvent *event)
{
    // The order matters: the picture is taken first, then the overlay gets its place, and
    // listeners hear of it last.
    onShow();
    setGeometry(mScreenGeometry);
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    Q_EMIT visibilityChanged(true);
}

void ScreenCaptureFullScreen::hideEvent(QHideEvent *event)
{
    // The frozen picture is dropped at each hiding, so a reused overlay does not hold a screen's
    // worth of memory while it waits.
    onHide();
    QWidget::hideEvent(event);
    Q_EMIT visibilityChanged(false);
}

void ScreenCaptureFullScreen::onShow()
{
    // Before the overlay is mapped, so that the picture is of what lies under it.
    mFrozen = ScreenCaptureX11::hasCompositingManager() ? QImage() : captureRect(mScreenGeometry);
    ScreenCaptureX11::prepareOverlay(this);
    // The window manager is asked once the window is mapped.
    QTimer::singleShot(0, this, [this] { ScreenCaptureX11::raiseOverlay(this); });
}

void ScreenCaptureFullScreen::onHide()
{
    mFrozen = QImage();
}
