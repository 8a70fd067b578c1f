/*
 * Keeps a set of overlay widgets in step with the zoomable image beneath them. A new path first
 * clears what belonged to the old file; when the base class reports the image, the Exif data, GPS
 * button, play button and flags are filled in from it. Scale and content signals decide whether
 * the navigator shows, and the navigator and the view pass the clip rectangle to each other.
 * Pointer moves bring in the side strips and the hover menu. Clicks leave as signals, except for
 * the GPS button, which opens the map from here.
 */
#include "LoupeZoomView.h"

#include "CoIconButton.h"
#include "FullScreenAnimator.h"
#include "FullScreenControlFrame.h"
#include "FullScreenSideView.h"
#include "MapService.h"
#include "ZoomNavigation.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>
#include <iterator>

namespace {

// The flag action codes of the hover menu's buttons, by flag.
const int kFlagActions[3] = {48, 46, 47};

} // namespace

LoupeZoomView::LoupeZoomView(QWidget *parent) : ImageZoomView(parent)
{
    // Tracking delivers pointer moves while no button is held, which hovering depends on.
    setAttribute(Qt::WA_MouseTracking);
    // A sideways drag beyond the edge turns to the neighbour; an upright one bounces.
    setBounceMode(BounceTurn, Bounce);
    setCursor(Qt::OpenHandCursor);

    mLeftSideView = new FullScreenSideView(true, this);
    mRightSideView = new FullScreenSideView(false, this);
    for (FullScreenSideView *side : {mLeftSideView, mRightSideView}) {
        side->setProperty("_position", side->isLeft() ? QStringLiteral("left") : QStringLiteral("right"));
        // A child without a cursor of its own takes over the cell's hand, so the strips set the
        // arrow explicitly.
        side->setCursor(Qt::ArrowCursor);
        side->setAttribute(Qt::WA_MouseTracking);
        // This class has no eventFilter() of its own; the events of the strips and the navigator
        // go to the inherited one.
        side->installEventFilter(this);
        connect(side, &FullScreenSideView::prevClicked, this, &LoupeZoomView::onPrevClicked);
        connect(side, &FullScreenSideView::nextClicked, this, &LoupeZoomView::onNextClicked);
    }

    mGpsButton = new CoIconButton(QStringLiteral("fullscreen_gps"), this);
    mGpsButton->setObjectName(QStringLiteral("gps"));
    mGpsButton->setCursor(Qt::ArrowCursor);
    mGpsButton->adjustSize();
    mGpsButton->hide();
    connect(mGpsButton, &CoIconButton::clicked, this, &LoupeZoomView::onButtonClicked);

    mPlayButton = new CoIconButton(QStringLiteral("fullscreen_play_gif"), this);
    mPlayButton->setObjectName(QStringLiteral("play"));
    mPlayButton->adjustSize();
    mPlayButton->hide();
    connect(mPlayButton, &CoIconButton::clicked, this, &LoupeZoomView::onButtonClicked);

    mNavigation = new ZoomNavigation(this);
    mNavigation->setViewSize(QSize(162, 162));
    mNavigation->hide();
    mNavigation->installEventFilter(this);

    mAnimator = new FullScreenAnimator(this);
    mAnimator->addTarget(mLeftSideView, -1, 0);
    mAnimator->addTarget(mRightSideView, 1, 0);

    mHoverMenu = new QFrame(this);
    mHoverMenu->setObjectName(QStringLiteral("menu"));
    auto *menuLayout = new QHBoxLayout(mHoverMenu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(4);
    const QString images[3] = {QStringLiteral("viewer_flag_unflagged"), QStringLiteral("viewer_flag_picked"),
                               QStringLiteral("viewer_flag_rejected")};
    // The loop index is the flag value, so the images, mFlagButtons and kFlagActions must keep the
    // same order.
    for (int flag = 0; flag < 3; ++flag) {
        auto *button = new CoIconButton(images[flag], mHoverMenu);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setCheckable(true);
        button->setEnabled(false);
        menuLayout->addWidget(button);
        connect(button, &CoIconButton::clicked, this, &LoupeZoomView::onButtonClicked);
        mFlagButtons[flag] = button;
    }
    mHoverMenu->adjustSize();
    mHoverMenu->hide();

    connect(this, &ImageZoomView::contentChanged, this, &LoupeZoomView::onContentChanged);
    connect(this, &ImageZoomView::scaleChanged, this, &LoupeZoomView::onScaleChanged);
    connect(this, &ImageZoomView::scaleRangeChanged, this, &LoupeZoomView::onScaleRangeChanged);
    connect(this, &ImageZoomView::currentImageChanged, this, &LoupeZoomView::onCurrentImageChanged);
    // The clip runs both ways: panning the view moves the navigator's frame, and dragging that
    // frame pans the view, in fast mode for as long as the drag lasts.
    connect(this, &ImageZoomView::clipChanged, mNavigation, &ZoomNavigation::setClipRect);
    connect(mNavigation, &ZoomNavigation::clipChanged, this, &ImageZoomView::setClipRect);
    connect(mNavigation, &ZoomNavigation::dragStarted, this, &ImageZoomView::enterFastMode);
    // The drag starts on a child widget and not on the cell itself, so it is forwarded as a press
    // to make this cell current too.
    connect(mNavigation, &ZoomNavigation::dragStarted, this, &LoupeZoomView::pressed);
    connect(mNavigation, &ZoomNavigation::dragFinished, this, &ImageZoomView::leaveFastMode);
}

void LoupeZoomView::setImagePath(const QString &path, int animationDirection)
{
    // The overlays are cleared before the base class takes the path. If the image were reported
    // during that call, clearing them afterwards would wipe what onCurrentImageChanged() had just
    // set. The far-off point lies outside the cell and so hides the hover menu.
    mPlayButton->hide();
    updateHoverFrame(QPoint(-10000, -10000));
    updateFlagButtons(QString());
    ImageZoomView::setImagePath(path, animationDirection);
}

// The buttons are asked with isHidden(), which tells whether a button itself was hidden.
// isVisible() would be false for all of them while the menu is hidden, and the menu could then
// never appear.
void LoupeZoomView::updateHoverFrame(const QPoint &globalPos)
{
    // A menu whose flag commands are all unavailable here (no batch service) stays away.
    const bool anyButton = std::any_of(std::begin(mFlagButtons), std::end(mFlagButtons),
                                       [](const CoIconButton *button) { return !button->isHidden(); });
    const bool show = mHoverMenuEnabled && anyButton && !imagePath().isEmpty() &&
                      rect().contains(mapFromGlobal(globalPos));
    if (show)
        mHoverMenu->move((width() - mHoverMenu->width()) / 2, height() - mHoverMenu->height());
    mHoverMenu->setVisible(show);
}

void LoupeZoomView::setHoverMenuEnabled(bool enabled)
{
    mHoverMenuEnabled = enabled;
    // Applies the change at once for the pointer's present place, without waiting for the next
    // move.
    updateHoverFrame(QCursor::pos());
}

// Gives a strip its full height and preferred width. For a strip 60 wide in a cell 800 wide, the
// left one sits at x 0 or is parked at -62, and the right one sits at 740 or is parked at 802.
QRect LoupeZoomView::_sideTarget(bool left, const QSize &size) const
{
    if (left) {
        const int w = mLeftSideView->sizeHint().width();
        return QRect(mLeftSideViewEnabled ? 0 : -w - 2, 0, w, size.height());
    }
    const int w = mRightSideView->sizeHint().width();
    return QRect(mRightSideViewEnabled ? size.width() - w : size.width() + 2, 0, w, size.height());
}

void LoupeZoomView::updateSideViewGeometries(const QSize &size)
{
    mAnimator->setTargetGeometry(mLeftSideView, _sideTarget(true, size));
    mAnimator->setTargetGeometry(mRightSideView, _sideTarget(false, size));
}

void LoupeZoomView::setSideViewEnabled(bool left, bool right)
{
    // The flags must be stored before the geometries are updated, because _sideTarget() reads
    // them.
    mLeftSideViewEnabled = left;
    mRightSideViewEnabled = right;
    mAnimator->setVisible(false, false);
    updateSideViewGeometries(size());
}

void LoupeZoomView::mouseMoved(const QPoint &globalPos)
{
    const QPoint p = mapFromGlobal(globalPos);
    const QRect cell = rect();
    // Cutting each target down to the cell leaves nothing of a parked strip, so a disabled side
    // never reacts to the pointer. Being near one edge is enough to bring in both strips, as the
    // animator is switched as a whole.
    const bool near = (mAnimator->targetGeometry(mLeftSideView) & cell).contains(p) ||
                      (mAnimator->targetGeometry(mRightSideView) & cell).contains(p);
    mAnimator->setVisible(near, true);
    updateHoverFrame(globalPos);
}

void LoupeZoomView::updateNavigationVisibility()
{
    // Nothing to overview while a picture's full size is still on its way.
    const bool show = fitScale() < scale() && !shownImageRect().isEmpty();
    // The navigator's picture is a reduction of the whole photo; it is made when the
    // navigator is about to show, not at every step through photos seen at fit.
    if (show && mNavigationStale) {
        // The stale mark is cleared only when the picture is really made, so a photo passed at fit
        // costs no reduction. The current clip goes along with it, which puts the frame in the
        // right place before the navigator appears.
        const QSize size = mNavigation->thumbnailSize();
        mNavigation->setContent(QRectF(QPointF(0, 0), QSizeF(mContentSize)), clipRect(),
                                thumbnail(size.width(), size.height()));
        mNavigationStale = false;
    }
    mNavigation->setVisible(show);
}

void LoupeZoomView::clickMapButton()
{
    // Goes through the button, so the G key, the action and the mouse all end in
    // onButtonClicked().
    mGpsButton->click();
}

void LoupeZoomView::clickPlayButton()
{
    mPlayButton->click();
}

void LoupeZoomView::updateFlagButtons(const QString &path)
{
    // Also called with an empty path, from setImagePath(), to take back the old file's flag until
    // the new image is reported.
    FullScreenControlFrame::showFlag(mFlagButtons, path);
}

void LoupeZoomView::_updateGpsVisibility()
{
    // Without a map there is nothing to open, so no button either.
    mGpsButton->setVisible(mShowGPS && mGpsButton->isEnabled() && MapService::isAvailable());
}

void LoupeZoomView::onShowGPSChanged(bool show)
{
    // Kept in a member because the following photos have to obey the setting too.
    mShowGPS = show;
    _updateGpsVisibility();
}

bool LoupeZoomView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Press and release only change the cursor and report; they then go on to the base class.
        setCursor(Qt::ClosedHandCursor);
        emit pressed();
        break;
    case QEvent::MouseButtonRelease:
        setCursor(Qt::OpenHandCursor);
        break;
    case QEvent::MouseButtonDblClick:
        // Ends here: the event is accepted and not passed to the base class, so a double click
        // does nothing but send the signal.
        event->accept();
        emit doubleClicked();
        return true;
    case QEvent::Leave:
        // A point left of and above the cell is outside it at any size, so the hover menu hides.
        updateHoverFrame(mapToGlobal(QPoint(-100, -100)));
        break;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        const int w = size.width();
        const int h = size.height();
        // The overlays are in no layout and are placed by hand. In a cell of 800 by 600, a play
        // button of 80 by 80 goes to (360, 260); the navigator is anchored at the bottom right
        // corner.
        updateSideViewGeometries(size);
        mGpsButton->move(0, h - mGpsButton->height());
        mPlayButton->move((w - mPlayButton->width()) / 2, (h - mPlayButton->height()) / 2);
        mNavigation->setAnchorPoint(w, h);
        mHoverMenu->move((w - mHoverMenu->width()) / 2, h - mHoverMenu->height());
        break;
    }
    case QEvent::ContextMenu:
        event->accept();
        // The press that led to the menu closed the hand, and the open menu may take the release
        // that would reopen it.
        setCursor(Qt::OpenHandCursor);
        emit contextMenuRequested(static_cast<QContextMenuEvent *>(event)->globalPos(), imagePath(), mExif);
        return true;
    default:
        break;
    }
    return ImageZoomView::event(event);
}

void LoupeZoomView::onPrevClicked()
{
    // 1 stands for the previous file and -1 for the next, so the sign is the reverse of a step in
    // the list.
    emit horizontalTurned(1);
}

void LoupeZoomView::onNextClicked()
{
    emit horizontalTurned(-1);
}

void LoupeZoomView::onContentChanged(int width, int height)
{
    mContentSize = QSize(width, height);
    // Both members must be set before the visibility update, which may build the navigator's
    // picture from them right away.
    mNavigationStale = true;
    updateNavigationVisibility();
}

void LoupeZoomView::onScaleChanged(int)
{
    // The argument is not needed, since the update reads the scale and the fit scale itself. A
    // change of range calls it as well, because the fit scale may have moved.
    updateNavigationVisibility();
}

void LoupeZoomView::onScaleRangeChanged(int, int, int)
{
    updateNavigationVisibility();
}

void LoupeZoomView::onCurrentImageChanged(const QString &path, const IMG::Image &image)
{
    mExif = image.exif();
    // Enabled first, then shown: _updateGpsVisibility() reads the enabled state.
    mGpsButton->setEnabled(mExif.gpsTag().valid);
    _updateGpsVisibility();

    QString icon;
    QString format;
    QSize imageSize(-1, -1);
    bool enabled = true;
    if (IMG::Image::isVideoFormat(path)) {
        icon = QStringLiteral("fullscreen_play_mov");
        format = QStringLiteral("video");
    } else if (IMG::Image::isAudioFormat(path)) {
        icon = QStringLiteral("fullscreen_play_audio");
        format = QStringLiteral("audio");
    } else {
        icon = QStringLiteral("fullscreen_play_gif");
        format = QStringLiteral("gif");
        imageSize = image.originalSize();
        // Videos and sounds can always be played, but a picture only if it is a GIF with more than
        // one image. For a JPEG the format still reads "gif", which has no effect because the
        // button is disabled and hidden.
        enabled = IMG::Image::formatFromFilePath(path) == QLatin1String("gif") && image.imageCount() > 1;
    }
    // Another icon may have another size, so the button is centred again here; otherwise that
    // happens only when the cell is resized.
    if (mPlayButton->iconName() != icon) {
        mPlayButton->setIconName(icon);
        mPlayButton->adjustSize();
        mPlayButton->move((width() - mPlayButton->width()) / 2, (height() - mPlayButton->height()) / 2);
    }
    // The button carries what a later click will send, so onButtonClicked() need not examine the
    // image again.
    mPlayButton->setProperty("_path", path);
    mPlayButton->setProperty("_format", format);
    mPlayButton->setProperty("_imageSize", imageSize);
    mPlayButton->setEnabled(enabled);
    mPlayButton->setVisible(enabled);

    // setImagePath() hid the menu; it returns now if the pointer is still over the cell.
    updateHoverFrame(QCursor::pos());
    updateFlagButtons(path);
}

void LoupeZoomView::onButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    if (button == mGpsButton) {
        const IMG::ExifGpsTag gps = mExif.gpsTag();
        MapService::showLocation(window(), gps.latitude, gps.longitude);
    } else if (button == mPlayButton) {
        // The rectangle is sent in global coordinates, as the receiver is another widget and maps
        // it into its own.
        emit playRequested(mPlayButton->property("_format").toString(), mPlayButton->property("_path").toString(),
                           mPlayButton->property("_imageSize").toSize(),
                           QRect(mPlayButton->mapToGlobal(QPoint(0, 0)), mPlayButton->size()));
    } else {
        for (int flag = 0; flag < 3; ++flag) {
            if (button != mFlagButtons[flag])
                continue;
            // A click on the second button, for example, finds flag 1 and sends action 46.
            emit actionRequested(kFlagActions[flag]);
            // The buttons show the stored flag; a click alone changes nothing.
            updateFlagButtons(imagePath());
        }
    }
}
