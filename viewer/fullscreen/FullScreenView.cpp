/*
 * Shows a list of images one at a time, with side panels, a bottom bar, an information view and a
 * navigator laid over the zoom view. start() opens the window and leaves the loading to
 * onStartLoading(), which fills the model and picks the first row. Steps from the buttons, the
 * strip, the zoom view and the slideshow meet in _step(), which sets mCurrentRow before it tells
 * the strip and the zoom view. The zoom view's signals come back to refresh the panels and restart
 * the slideshow's wait. Three animators move the panels as pointer, taps and timers ask.
 */
#include "FullScreenView.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "FullScreenAnimator.h"
#include "FullScreenWindow.h"
#include "FullScreenControlFrame.h"
#include "FullScreenInfoDetailView.h"
#include "FullScreenInfoView.h"
#include "FullScreenListFrame.h"
#include "FullScreenSideView.h"
#include "GifPlayerWidget.h"
#include "IMGInfoHolder.h"
#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"
#include "ThumbnailDatabase.h"
#include "TnListModel.h"
#include "ViewerActions.h"
#include "ViewerSettingsKeys.h"
#include "ZoomNavigation.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kBackgroundKey[] = "FullScreen/BackgroundStyle";

// Bits of the information-hide timer's "_flags": what it sends away at its timeout.
constexpr int kHideSides = 1;
constexpr int kHideBar = 2;

} // namespace

FullScreenView::FullScreenView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fullScreenView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    mModel = new TnListModel(this);
    mLoadingTimer = new QTimer(this);
    mLoadingTimer->setInterval(kLoadingDelayMs);
    mLoadingTimer->setSingleShot(true);

    mShowInfo = CoConfig::value(QLatin1String(kShowInfoKey), true).toBool();
    StyleResource::IconStyle iconStyle;
    iconStyle.restore(CoConfig::mapValue(QLatin1String(kIconStyleKey)));
    mShowGps = iconStyle.gpsbadge;

    // Created before its siblings, so Qt stacks the panels, buttons and navigator made later above
    // it.
    mZoomView = new ImageZoomView(this);
    // Without tracking, Qt delivers moves only while a button is down; a move the child ignores
    // then travels up to mouseMoveEvent() here.
    mZoomView->setMouseTracking(true);
    mZoomView->setBounceMode(ImageZoomView::BounceTurn, ImageZoomView::Bounce);
    mZoomView->setScaleToFit(ImageZoomView::FitScreen);
    mZoomView->setTransitionEffect(
        ImageZoomView::fixTransitionEffect(CoConfig::stringValue(QLatin1String(kEffectKey), QString())));

    mLeftPanel = new FullScreenSideView(true, this);
    mRightPanel = new FullScreenSideView(false, this);
    for (FullScreenSideView *panel : {mLeftPanel, mRightPanel}) {
        panel->setProperty("_position", panel == mLeftPanel ? QStringLiteral("left") : QStringLiteral("right"));
        panel->setCursor(Qt::ArrowCursor);
        panel->setMouseTracking(true);
        panel->installEventFilter(this);
        connect(panel, &FullScreenSideView::prevClicked, this, &FullScreenView::backward);
        connect(panel, &FullScreenSideView::nextClicked, this, &FullScreenView::forward);
    }

    mInfoView = new FullScreenInfoView(this);
    mInfoView->setVisible(mShowInfo);
    mZoomView->setSmartFitAmount(mInfoView->smartFitAmount());
    connect(mInfoView, &FullScreenInfoView::geometryChanged, this, &FullScreenView::onInfoViewGeometryChanged);

    mDetailView = new FullScreenInfoDetailView(this);
    mDetailView->setMouseTracking(true);
    mDetailView->setCursor(Qt::ArrowCursor);
    mDetailView->installEventFilter(this);
    connect(mDetailView, &FullScreenInfoDetailView::geometryChanged, this,
            &FullScreenView::onInfoDetailViewGeometryChanged);
    connect(mDetailView, &FullScreenInfoDetailView::closeRequested, this,
            &FullScreenView::onInfoDetailViewCloseRequested);
    connect(mDetailView, &FullScreenInfoDetailView::editMetaRequested, this,
            &FullScreenView::onInfoDetailEditMetaRequested);

    auto *closeFrame = new QFrame(mRightPanel);
    auto *closeLayout = new QVBoxLayout(closeFrame);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeLayout->setSpacing(10);
    closeLayout->addSpacing(8);
    mCloseButton = new CoIconButton(QStringLiteral("fullscreen_close"));
    mCloseButton->setProperty("_style", QStringLiteral("minIcon"));
    connect(mCloseButton, &QAbstractButton::clicked, this, &QWidget::close);
    closeLayout->addWidget(mCloseButton, 0, Qt::AlignHCenter);
    closeLayout->addStretch();
    // Handed over once the frame is filled: setEtcView() sizes it to its contents, and the strip's
    // size hint counts that width.
    mRightPanel->setEtcView(closeFrame);

    mGpsButton = new CoIconButton(QStringLiteral("fullscreen_gps"), this);
    mGpsButton->setCursor(Qt::ArrowCursor);
    mGpsButton->hide();
    connect(mGpsButton, &QAbstractButton::clicked, this, &FullScreenView::onButtonClicked);

    mPlayButton = new CoIconButton(QStringLiteral("fullscreen_play_gif"), this);
    mPlayButton->hide();
    connect(mPlayButton, &QAbstractButton::clicked, this, &FullScreenView::onButtonClicked);

    mNavigator = new ZoomNavigation(this);
    mNavigator->setViewSize(QSize(kNavigatorSize, kNavigatorSize));
    mNavigator->hide();
    mNavigator->installEventFilter(this);

    mBottomBox = new QFrame(this);
    mBottomBox->setObjectName(QStringLiteral("controlbox"));
    mBottomBox->setCursor(Qt::ArrowCursor);
    mBottomBox->installEventFilter(this);
    auto *boxLayout = new QVBoxLayout(mBottomBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    mStrip = new FullScreenListFrame(mModel, mBottomBox);
    connect(mStrip, &FullScreenListFrame::currentIndexChanged, this, &FullScreenView::onCurrentIndexChanged);
    mControlBar = new FullScreenControlFrame(mBottomBox);
    boxLayout->addWidget(mStrip);
    boxLayout->addWidget(mControlBar);

    mSlideshowButton = new CoIconButton(QStringLiteral("anigif_play"));
    mSlideshowButton->setToolTip(tr("slideshow/title"));
    connect(mSlideshowButton, &QAbstractButton::clicked, this, &FullScreenView::onButtonClicked);
    // Made without a parent; adding it to the bar's layout gives it one.
    mCounterLabel = new QLabel;
    mCounterLabel->setObjectName(QStringLiteral("counter"));
    mControlBar->centerLayout()->addWidget(mSlideshowButton);
    mControlBar->centerLayout()->addSpacing(8);
    mControlBar->centerLayout()->addWidget(mCounterLabel);

    mWaitingWidget = new CoWaitingWidget(this);
    mWaitingWidget->resize(size());

    mDetailAnimator = new FullScreenAnimator(this);
    mDetailAnimator->addTarget(mDetailView, 0, -1);
    mSideAnimator = new FullScreenAnimator(this);
    mSideAnimator->addTarget(mLeftPanel, -1, 0);
    mSideAnimator->addTarget(mRightPanel, 1, 0);
    mBarAnimator = new FullScreenAnimator(this);
    mBarAnimator->addTarget(mBottomBox, 0, 1);
    mBarAnimator->setAnimationStyle(QEasingCurve::OutBack, QEasingCurve::InBack);
    connect(mBarAnimator, &FullScreenAnimator::visibilityChanged, this, &FullScreenView::onVisibilityChanged);

    mSlideshowTimer = new QTimer(this);
    connect(mSlideshowTimer, &QTimer::timeout, this, &FullScreenView::forward);
    mSlideshowSpeed = CoConfig::stringValue(QLatin1String(kSpeedKey), QStringLiteral("fast"));
    mInfoHideTimer = new QTimer(this);
    mInfoHideTimer->setInterval(kInfoHideMs);
    mInfoHideTimer->setProperty("_flags", 0);
    connect(mInfoHideTimer, &QTimer::timeout, this, &FullScreenView::onInfoHideTimerTimeout);
    mCursorTimer = new QTimer(this);
    mCursorTimer->setInterval(kCursorHideMs);
    mCursorTimer->setSingleShot(true);
    connect(mCursorTimer, &QTimer::timeout, this, &FullScreenView::hideCursor);

    StyleResource::BackgroundStyle background;
    background.restore(QStringLiteral("fullBackgroundStyle"), CoConfig::mapValue(QLatin1String(kBackgroundKey)));
    onBackgroundStyleChanged(background);

    // Loupe, full screen and paste have no meaning on the full screen itself.
    mViewerActions = new ViewerActions({ViewerActions::LoupeView, ViewerActions::FullScreen, ViewerActions::Paste},
                                       true, this);
    mViewerActions->setHandler(this);
    mViewerActions->setWaitingWidget(mWaitingWidget);

    connect(mLoadingTimer, &QTimer::timeout, this, &FullScreenView::onStartLoading);
    connect(mZoomView, &ImageZoomView::horizontalTurned, this, &FullScreenView::onZoomViewTurned);
    connect(mZoomView, &ImageZoomView::contentChanged, this, &FullScreenView::onContentChanged);
    connect(mZoomView, &ImageZoomView::scaleChanged, this, &FullScreenView::onScaleChanged);
    connect(mZoomView, &ImageZoomView::scaleRangeChanged, this, &FullScreenView::onScaleRangeChanged);
    // The visible part travels both ways: zooming or scrolling the picture moves the navigator's
    // frame, and dragging that frame scrolls the picture.
    connect(mZoomView, &ImageZoomView::clipChanged, mNavigator, &ZoomNavigation::setClipRect);
    connect(mZoomView, &ImageZoomView::currentImageChanged, this, &FullScreenView::onCurrentImageChanged);
    connect(mZoomView, &ImageZoomView::tap, this, &FullScreenView::onTap);
    connect(mNavigator, &ZoomNavigation::clipChanged, mZoomView, &ImageZoomView::setClipRect);
    // Fast mode is bracketed by the start and end of a drag, here and for the slider below. An
    // enter without its leave would keep the view in that mode.
    connect(mNavigator, &ZoomNavigation::dragStarted, mZoomView, &ImageZoomView::enterFastMode);
    connect(mNavigator, &ZoomNavigation::dragFinished, mZoomView, &ImageZoomView::leaveFastMode);
    connect(mControlBar, &FullScreenControlFrame::scaleSliderChanged, mZoomView, &ImageZoomView::setScale);
    connect(mControlBar, &FullScreenControlFrame::scaleSliderPressed, mZoomView, &ImageZoomView::enterFastMode);
    connect(mControlBar, &FullScreenControlFrame::scaleSliderReleased, mZoomView, &ImageZoomView::leaveFastMode);
    connect(mControlBar, &FullScreenControlFrame::commandRequested, this, &FullScreenView::onCommandRequested);
    connect(mViewerActions, &ViewerActionTable::fileChanged, this, &FullScreenView::onFileChanged);
    connect(mViewerActions, &ViewerActionTable::fileRenamed, this, &FullScreenView::onFileRenamed);
    connect(mViewerActions, &ViewerActionTable::fileSelectionRequested, this, &FullScreenView::fileSelectionRequested);
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    connect(database, &ThumbnailDatabase::flagChanged, this, &FullScreenView::onFileFlagChanged);
    connect(database, &ThumbnailDatabase::videoThumbnailChange, this, &FullScreenView::onVideoThumbnailChanged);

    // All these keys end in one slot. The context lets them work while a child such as the strip
    // or a button has the focus, not just this widget.
    for (int key : {Qt::Key_Enter, Qt::Key_Return, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_PageDown,
                    Qt::Key_I, Qt::Key_T, Qt::Key_Space, Qt::Key_S, Qt::Key_G}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &FullScreenView::onShortcutActivated);
    }

    _updateCommandVisibility();
    // An explicit hide keeps a child widget from appearing together with its parent; start() is
    // what opens it.
    hide();
}

FullScreenView::~FullScreenView() = default;

QWidget *FullScreenView::navigator() const
{
    // The conversion to QWidget * needs the complete ZoomNavigation type, not just a forward
    // declaration.
    return mNavigator;
}

// ---------------------------------------------------------------- start and end

void FullScreenView::start(const QList<QString> &paths, int row, int flag)
{
    // Cancels a load still waiting from an earlier call, so with two quick starts only the later
    // list is loaded. An empty list also cancels it, but opens nothing. The row is stored
    // unchecked and clamped in onStartLoading(); the flag is handed back unchanged by finished().
    mLoadingTimer->stop();
    if (paths.isEmpty())
        return;
    FullScreenWindow::open(this);
    setFocus(Qt::OtherFocusReason);
    mPendingPaths = paths;
    mStartRow = row;
    mStartFlag = flag;
    mLoadingTimer->start();
}

void FullScreenView::setAutoPlayOnStart()
{
    // Works once: onStartLoading() uses the flag up and stop() drops it, so it has to be set
    // before the loading delay has run out.
    mAutoPlayOnStart = true;
}

void FullScreenView::onStartLoading()
{
    mModel->clear();
    mModel->loadFiles(mPendingPaths, -1, nullptr, nullptr);
    mPendingPaths.clear();
    const int count = mModel->rowCount();
    // The model may hold fewer rows than there were paths, so the clamp uses its count. Row 9 of 4
    // becomes 3, row -1 becomes 0, and an empty model gives max(0, -1) = 0.
    mCurrentRow = qMax(0, qMin(mStartRow, count - 1));
    if (count > 0) {
        // mCurrentRow is already set, so the strip's answering signal finds nothing to change in
        // onCurrentIndexChanged().
        _setStripRow(mCurrentRow);
        mZoomView->loadImagesCurrentFirst({_pathOf(mCurrentRow)}, _aheadList(mCurrentRow, true));
        mZoomView->setImagePath(_pathOf(mCurrentRow), 0);
    }
    updateInfoView();
    showCursor(false);
    // Started after showCursor(), which stops this timer.
    mCursorTimer->start();
    if (mAutoPlayOnStart) {
        // Cleared before the click, so a later start() does not begin playing unasked.
        mAutoPlayOnStart = false;
        mSlideshowButton->click();
    }
}

void FullScreenView::stop()
{
    // Ends the show without toast or animation. The model and mCurrentRow stay as they are, so the
    // current path can still be asked for afterwards.
    mAutoPlayOnStart = false;
    mLoadingTimer->stop();
    mZoomView->loadImages({});
    mZoomView->setImagePath(QString(), 0);
    setAutoPlay(false, false);
    mDetailAnimator->setVisible(false, false);
    mSideAnimator->setVisible(false, false);
    mBarAnimator->setVisible(false, false);
    // Comes after the zoom view's path was emptied, because the information is read from that
    // path.
    updateInfoView();
}

void FullScreenView::closeEvent(QCloseEvent *event)
{
    showCursor(false);
    // Sent while the window is still up, since Qt hides it after this handler returns. The path is
    // empty if no row was loaded.
    Q_EMIT finished(_pathOf(mCurrentRow), mStartFlag);
    QWidget::closeEvent(event);
}

void FullScreenView::showEvent(QShowEvent *event)
{
    // The state returned here belongs to this showing; hideEvent() gives it back to leave(), so
    // the two calls must stay paired.
    mPresentationState = FullScreenWindow::enter(this);
    QWidget::showEvent(event);
}

void FullScreenView::hideEvent(QHideEvent *event)
{
    FullScreenWindow::leave(mPresentationState);
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------- stepping

QString FullScreenView::_pathOf(int row) const
{
    // An empty string stands for a row outside the model, which lets callers ask without checking,
    // even when no rows exist.
    if (row < 0 || row >= mModel->rowCount())
        return QString();
    return mModel->data(mModel->index(row, 0), kPathRole).toString();
}

int FullScreenView::prevRow(int row) const
{
    const int n = mModel->rowCount();
    // Adding n first keeps the left side from going negative, as % keeps the sign in C++: row 0 of
    // 5 gives (0 + 5 - 1) % 5 = 4, where -1 % 5 would be -1. A single row is its own neighbour.
    return n > 0 ? (row + n - 1) % n : 0;
}

int FullScreenView::nextRow(int row) const
{
    const int n = mModel->rowCount();
    return n > 0 ? (row + 1) % n : 0;
}

QList<QString> FullScreenView::_aheadList(int row, bool forwardOrder) const
{
    // The neighbour in the direction of travel comes first. At row 2 of 10 going forward the list
    // holds rows 3 and 1, going back rows 1 and 3. With two rows both entries are the same path.
    const int second = forwardOrder ? nextRow(row) : prevRow(row);
    const int third = forwardOrder ? prevRow(row) : nextRow(row);
    return {_pathOf(second), _pathOf(third)};
}

void FullScreenView::_setStripRow(int row)
{
    // The strip may report this change through onCurrentIndexChanged(), so callers set mCurrentRow
    // beforehand.
    mStrip->setCurrentIndex(mModel->index(row, 0));
}

void FullScreenView::_step(int row, bool forwardOrder, int direction)
{
    // Holds the slideshow while the new picture is on its way; resetAutoPlay() starts the timer
    // again once the zoom view reports the image.
    mSlideshowTimer->stop();
    // Must precede _setStripRow(). Otherwise the strip's signal would see a row differing from
    // mCurrentRow and enter jumpTo() in the middle of this step.
    mCurrentRow = row;
    _setStripRow(row);
    mZoomView->loadImagesCurrentFirst({_pathOf(row)}, _aheadList(row, forwardOrder));
    mZoomView->setImagePath(_pathOf(row), direction);
    // Reads the path back from the zoom view, so it has to follow setImagePath().
    updateInfoView();
}

void FullScreenView::forward()
{
    // With no rows (every path refused) there is nothing to step through.
    if (mModel->rowCount() <= 0)
        return;
    // A negative direction means onward and a positive one back, the same sense as in
    // onZoomViewTurned(). After the last row nextRow() returns to the first.
    _step(nextRow(mCurrentRow), true, -1);
}

void FullScreenView::backward()
{
    if (mModel->rowCount() <= 0)
        return;
    _step(prevRow(mCurrentRow), false, 1);
}

void FullScreenView::jumpTo(int row, bool reload)
{
    // The current row is refused unless reload is set, which shows the same row again with
    // direction 0.
    if (row < 0 || row >= mModel->rowCount() || (row == mCurrentRow && !reload))
        return;
    // Neighbours count around the ends, so going from row 0 to row 9 of 10 is a step back. With
    // two rows the other one is both neighbours, and this test, coming first, makes it a step
    // back.
    if (row != mCurrentRow && row == prevRow(mCurrentRow)) {
        backward();
        return;
    }
    if (row != mCurrentRow && row == nextRow(mCurrentRow)) {
        forward();
        return;
    }
    const int old = mCurrentRow;
    // The sign follows the direction of travel, but the size is the distance: from row 2 to 7 it
    // passes -5, from 7 to 2 it passes 5.
    _step(row, old < row, old - row);
}

void FullScreenView::onCurrentIndexChanged(const QModelIndex &current, const QModelIndex &)
{
    // While mRemoving is set, changes of the strip's current index do not step the view.
    if (mRemoving)
        return;
    // Lets through picks made in the strip itself. The echo of _setStripRow() carries the row
    // already in mCurrentRow and ends here, as does the invalid index of an emptied strip.
    if (current.isValid() && current.row() != mCurrentRow)
        jumpTo(current.row(), false);
}

void FullScreenView::onZoomViewTurned(int dir)
{
    if (dir <= 0)
        forward();
    else
        backward();
}

// ---------------------------------------------------------------- slideshow

int FullScreenView::transitionDuration() const
{
    if (mSlideshowSpeed == QLatin1String("normal"))
        return 2200;
    if (mSlideshowSpeed == QLatin1String("slow"))
        return 3000;
    // "fast" and any unknown setting end here, as in slideshowInterval(). For each speed the value
    // is smaller than the interval, 1500 against 3300 for this one; keep that relation when
    // changing either.
    return 1500;
}

int FullScreenView::slideshowInterval() const
{
    // Milliseconds, as the value goes to a QTimer. The wait runs from the moment the picture is
    // reported, not from the previous tick.
    if (mSlideshowSpeed == QLatin1String("normal"))
        return 5000;
    if (mSlideshowSpeed == QLatin1String("slow"))
        return 8000;
    return 3300;
}

void FullScreenView::setAutoPlay(bool on, bool announce)
{
    // Asking for the state already held does nothing, so stop() can call this without knowing
    // whether the show runs.
    if (on == mAutoPlay)
        return;
    mAutoPlay = on;
    if (on) {
        mZoomView->setTransitionDuration(transitionDuration());
        // The picture on screen gets its own first wait. The tick calls forward(), _step() stops
        // the timer, and resetAutoPlay() sets the regular interval when the next image arrives.
        mSlideshowTimer->setInterval(kFirstSlideMs);
        mSlideshowTimer->start();
        mSlideshowButton->setIconName(QStringLiteral("anigif_pause"));
        if (announce)
            _toast(tr("slideshow/playstarted"));
    } else {
        mZoomView->setTransitionDuration(-1);
        mSlideshowTimer->stop();
        mSlideshowButton->setIconName(QStringLiteral("anigif_play"));
        if (announce)
            _toast(tr("slideshow/playstopped"));
    }
}

void FullScreenView::resetAutoPlay()
{
    // Called for each image reported, also while no show runs; then it merely makes sure the timer
    // is still.
    if (!mAutoPlay) {
        mSlideshowTimer->stop();
        return;
    }
    mZoomView->setTransitionDuration(transitionDuration());
    mSlideshowTimer->setInterval(slideshowInterval());
    // Starting a running QTimer begins its wait anew, so the picture gets the full interval from
    // now.
    mSlideshowTimer->start();
}

void FullScreenView::_toast(const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(this), text, true, 0);
}

void FullScreenView::onTransitionEffectChanged(const QString &effect)
{
    mZoomView->setTransitionEffect(effect);
}

void FullScreenView::onSlideshowSpeedChanged(const QString &speed)
{
    mSlideshowSpeed = speed;
    // The new speed applies at once, and the picture on screen starts its wait over.
    resetAutoPlay();
}

void FullScreenView::onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style)
{
    mBackgroundStyle = style;
    // Replaces this widget's whole style sheet, so a rule set on it elsewhere would be lost. The
    // selector confines the style to the zoom view.
    setStyleSheet(QStringLiteral("ImageZoomView { ") + style.css + QStringLiteral(" }"));
}

void FullScreenView::onShowGPSChanged(bool show)
{
    mShowGps = show;
    // The button's enabled state records whether the picture has a valid position, set in
    // onCurrentImageChanged(). The setting alone therefore never shows it for a picture without
    // one.
    mGpsButton->setVisible(show && mGpsButton->isEnabled());
}

void FullScreenView::onShowInfoChanged(bool show)
{
    mShowInfo = show;
    mInfoView->setVisible(show);
}

// ---------------------------------------------------------------- the image on screen

void FullScreenView::onCurrentImageChanged(const QString &path, const IMG::Image &image)
{
    mExif = image.exif();
    updateInfoView();

    mGpsButton->setEnabled(mExif.gpsTag().valid);
    mGpsButton->setVisible(mShowGps && mGpsButton->isEnabled());

    // The button carries what it should play as properties, renewed with each image, so they must
    // match the picture on screen.
    mPlayButton->setProperty("_path", path);
    if (IMG::Image::isVideoFormat(path)) {
        mPlayButton->setIconName(QStringLiteral("fullscreen_play_mov"));
        mPlayButton->setProperty("_format", QStringLiteral("video"));
        // An invalid size: for video and audio no picture size is given, unlike for a GIF below.
        mPlayButton->setProperty("_imageSize", QSize(-1, -1));
        mPlayButton->setEnabled(true);
    } else if (IMG::Image::isAudioFormat(path)) {
        mPlayButton->setIconName(QStringLiteral("fullscreen_play_audio"));
        mPlayButton->setProperty("_format", QStringLiteral("audio"));
        mPlayButton->setProperty("_imageSize", QSize(-1, -1));
        mPlayButton->setEnabled(true);
    } else {
        mPlayButton->setIconName(QStringLiteral("fullscreen_play_gif"));
        mPlayButton->setProperty("_format", QStringLiteral("gif"));
        mPlayButton->setProperty("_imageSize", image.originalSize());
        // A GIF with a single frame has nothing to play, so its button stays disabled and hidden.
        mPlayButton->setEnabled(IMG::Image::formatFromFilePath(path) == QLatin1String("gif")
                                && image.imageCount() > 1);
    }
    mPlayButton->setVisible(mPlayButton->isEnabled());
    // The icon may just have changed, so the button is sized again before it is centred.
    mPlayButton->resize(mPlayButton->sizeHint());
    mPlayButton->move((width() - mPlayButton->width()) / 2, (height() - mPlayButton->height()) / 2);
    // The slideshow's wait starts with this report, so time spent loading is not taken from the
    // time the picture is shown.
    resetAutoPlay();
}

void FullScreenView::updateInfoView()
{
    const QString path = mZoomView->imagePath();
    const ImageZoomViewImageData data = mZoomView->loader()->imageData(path);
    IMG::InfoHolder info;
    // Until the image is loaded the views get the path with zero values, and the flag buttons get
    // no file. onCurrentImageChanged() calls again with the real data.
    if (data.loading) {
        info = IMG::InfoHolder(path, QSize(0, 0), QPoint(0, 0), 0, IMG::Exif());
        mControlBar->updateFlagButtons(QString());
    } else {
        const IMG::Image &image = data.image;
        info = IMG::InfoHolder(path, image.originalSize(), image.dpi(), image.duration(), image.exif());
        // Both parts are needed; with an empty path, as after stop(), joining them would pass a
        // bare "/" to the flag buttons.
        const bool whole = !info.filePath().isEmpty() && !info.fileName().isEmpty();
        mControlBar->updateFlagButtons(whole ? info.filePath() + QLatin1Char('/') + info.fileName() : QString());
    }
    const int count = mModel->rowCount();
    // Rows count from 0, the label from 1: row 0 of 12 reads "1 / 12".
    mCounterLabel->setText(count <= 0 ? QString() : QStringLiteral("%1 / %2").arg(mCurrentRow + 1).arg(count));
    mInfoView->setFile(info);
    mDetailView->setFile(info);
}

// ---------------------------------------------------------------- pointer and panels

void FullScreenView::showCursor(bool pressed)
{
    mPointerActive = true;
    // Leaves the cursor shown for good until someone starts the timer again. That keeps the closed
    // hand during a drag, when mouseMoveEvent() returns early.
    mCursorTimer->stop();
    setCursor(pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    updateNavigationVisibility();
}

void FullScreenView::hideCursor()
{
    mPointerActive = false;
    mCursorTimer->stop();
    setCursor(Qt::BlankCursor);
    // The navigator depends on mPointerActive and disappears together with the cursor.
    updateNavigationVisibility();
}

void FullScreenView::updateNavigationVisibility()
{
    // Nothing to overview while a picture's full size is still on its way.
    const bool show = !mBarAnimator->visible() && mPointerActive && mZoomView->scale() > mZoomView->fitScale()
                      && !mZoomView->shownImageRect().isEmpty();
    // The navigator's picture is a reduction of the whole photo; it is made when the
    // navigator is about to show, not at every step through photos seen at fit.
    if (show && mNavigatorStale) {
        // onContentChanged() has set mContentSize and the stale mark beforehand. Clearing the mark
        // below saves making the reduction again each time the pointer wakes the navigator for the
        // same picture.
        const QSize t = mNavigator->thumbnailSize();
        mNavigator->setContent(QRectF(QPointF(0, 0), QSizeF(mContentSize)), mZoomView->clipRect(),
                               mZoomView->thumbnail(t.width(), t.height()));
        mNavigatorStale = false;
    }
    mNavigator->setVisible(show);
}

void FullScreenView::mouseMoveEvent(QMouseEvent *event)
{
    // A move with a button down is a drag and must not bring panels in.
    if (event->buttons() != Qt::NoButton)
        return;
    if (!mPointerActive)
        showCursor(false);
    // Restarted by each move, so the cursor goes kCursorHideMs after the last one.
    mCursorTimer->start();
    const QPoint p = event->pos();
    // The animator's target is the panel's shown place, so the test also works while the panel is
    // slid away.
    const QRect left = mSideAnimator->targetGeometry(mLeftPanel);
    // One pixel is added at the right and bottom: in a window 1920 wide the panel ends at column
    // 1919, and 1920 still counts as inside.
    const QRect right = mSideAnimator->targetGeometry(mRightPanel).adjusted(0, 0, 1, 1);
    if (left.contains(p) || right.contains(p)) {
        mSideAnimator->setVisible(true, true);
        // A panel in use must not be taken away by the countdown that a tap began; the same holds
        // for the bar below.
        mInfoHideTimer->stop();
    } else {
        mSideAnimator->setVisible(false, true);
    }
    if (mBarAnimator->followPointerAtBottom(mBottomBox, p))
        mInfoHideTimer->stop();
}

void FullScreenView::mousePressEvent(QMouseEvent *)
{
    showCursor(true);
    // Pressing on the picture interrupts the show. The button is a toggle, hence the check that
    // the show is running.
    if (mAutoPlay)
        mSlideshowButton->click();
}

void FullScreenView::mouseReleaseEvent(QMouseEvent *)
{
    showCursor(false);
    mCursorTimer->start();
}

void FullScreenView::mouseDoubleClickEvent(QMouseEvent *)
{
    close();
}

bool FullScreenView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mNavigator) {
        if (event->type() == QEvent::Enter) {
            showCursor(false);
        } else if (event->type() == QEvent::Leave) {
            // showCursor() stops the cursor timer, so the navigator stays as long as the pointer
            // rests on it; leaving starts the countdown again. Events of the other filtered
            // widgets just pass through.
            showCursor(false);
            mCursorTimer->start();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FullScreenView::onTap(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        toggleInfo(true);
}

void FullScreenView::toggleInfo(bool viewAllControls)
{
    // Finishes a pending countdown now, so panels brought in by the previous tap are sent away
    // before their state is read below. A second tap thus hides them and the detail view together.
    if (mInfoHideTimer->isActive()) {
        mInfoHideTimer->stop();
        onInfoHideTimerTimeout();
    }
    if (viewAllControls && !mDetailAnimator->visible()) {
        // Read before the panels are shown, because the timer may take away only what this call
        // brought in.
        const bool sides = mSideAnimator->visible();
        const bool bar = mBarAnimator->visible();
        mSideAnimator->setVisible(true, true);
        mBarAnimator->setVisible(true, true);
        // With both hidden the flags are 1 | 2 = 3; with the bar already out they are 1, and the
        // bar stays. If both were out, the result is 0 and no countdown starts.
        const int flags = (sides ? 0 : kHideSides) | (bar ? 0 : kHideBar);
        mInfoHideTimer->setProperty("_flags", flags);
        if (flags != 0)
            mInfoHideTimer->start();
    }
    mDetailAnimator->toggleVisible();
}

void FullScreenView::onInfoHideTimerTimeout()
{
    // Also called directly by toggleInfo(), so it relies on the stored flags and not on a running
    // timer.
    const int flags = mInfoHideTimer->property("_flags").toInt();
    if (flags & kHideSides)
        mSideAnimator->setVisible(false, true);
    if (flags & kHideBar)
        mBarAnimator->setVisible(false, true);
    hideCursor();
}

void FullScreenView::onInfoDetailViewCloseRequested()
{
    mDetailAnimator->setVisible(false, true);
}

// ---------------------------------------------------------------- layout

QRect FullScreenView::infoViewGeometry() const
{
    const QSize size = mInfoView->size();
    int y = height() - size.height();
    // The view rests on the bar when that is out. In a 1920 by 1080 window, a 400 by 60 view above
    // a bar 90 high gets x = 760 and y = 1080 - 60 - 90 = 930.
    if (mBarAnimator->visible())
        y -= mBottomBox->height();
    return QRect(QPoint((width() - size.width()) / 2, y), size);
}

QRect FullScreenView::mapButtonGeometry() const
{
    const QSize size = mGpsButton->size();
    int y = height() - size.height();
    if (mBarAnimator->visible())
        y -= mBottomBox->height();
    return QRect(QPoint(0, y), size);
}

QRect FullScreenView::_detailGeometry() const
{
    // Its right edge touches the right panel's shown place.
    const QSize size = mDetailView->size();
    // QRect edges are inclusive. With a window 1920 wide and a panel of 60 the right edge is 1859;
    // a view 300 wide starts at 1560, and the panel follows at 1860.
    const int rightEdge = width() - mSideAnimator->targetGeometry(mRightPanel).width() - 1;
    return QRect(rightEdge - size.width() + 1, 0, size.width(), size.height());
}

void FullScreenView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    mZoomView->setGeometry(0, 0, w, h);
    mWaitingWidget->resize(w, h);
    // The side targets come before the detail view's, since _detailGeometry() reads the right
    // panel's target width.
    mSideAnimator->setTargetGeometry(mLeftPanel, QRect(0, 0, mLeftPanel->width(), h));
    mSideAnimator->setTargetGeometry(mRightPanel, QRect(w - mRightPanel->width(), 0, mRightPanel->width(), h));
    mInfoView->setGeometry(infoViewGeometry());
    // Keeps room for the navigator below, and never goes under 0 in a very low window. Lowering
    // the maximum can shrink the view at once, so it precedes _detailGeometry().
    mDetailView->setMaximumHeight(qMax(0, h - kNavigatorSize));
    mDetailAnimator->setTargetGeometry(mDetailView, _detailGeometry());
    mGpsButton->resize(mGpsButton->sizeHint());
    mGpsButton->setGeometry(mapButtonGeometry());
    mPlayButton->resize(mPlayButton->sizeHint());
    mPlayButton->move((w - mPlayButton->width()) / 2, (h - mPlayButton->height()) / 2);
    mNavigator->setAnchorPoint(w, h);
    const int boxHeight = mBottomBox->sizeHint().height();
    mBarAnimator->setTargetGeometry(mBottomBox, QRect(0, h - boxHeight, w, boxHeight));
    // The player may not exist yet. Its still rectangle comes from the zoom view, which already
    // has its new geometry here.
    if (mGifPlayer) {
        mGifPlayer->setGeometry(rect());
        mGifPlayer->setBoundingRect(rect());
        if (mGifPlayer->isVisible())
            mGifPlayer->setStillRect(mZoomView->shownImageRect());
    }
}

void FullScreenView::onInfoViewGeometryChanged()
{
    mInfoView->setGeometry(infoViewGeometry());
}

void FullScreenView::onInfoDetailViewGeometryChanged()
{
    // The view changed its own size; the target is computed again so that its right edge stays at
    // the panel.
    mDetailAnimator->setTargetGeometry(mDetailView, _detailGeometry());
}

void FullScreenView::onVisibilityChanged(bool visible, bool isStart)
{
    if (sender() != mBarAnimator)
        return;
    // True at the start of showing and at the end of hiding. The information view and GPS button
    // thus make room before the bar comes in, and drop down only after it has gone.
    if (visible == isStart) {
        mInfoView->setGeometry(infoViewGeometry());
        mGpsButton->setGeometry(mapButtonGeometry());
    }
    updateNavigationVisibility();
}

// ---------------------------------------------------------------- zoom feedback

void FullScreenView::onScaleChanged(int scale)
{
    mControlBar->updateScale(scale);
    // A new scale can end or restore a fit, so the button is refreshed along with the slider.
    updateFitButton();
    updateNavigationVisibility();
}

void FullScreenView::onScaleRangeChanged(int minScale, int maxScale, int scale)
{
    mControlBar->updateScaleRange(minScale, maxScale, scale);
    updateFitButton();
    // The range can change the fit scale, against which the navigator's visibility is tested.
    updateNavigationVisibility();
}

void FullScreenView::onContentChanged(int width, int height)
{
    updateFitButton();
    mContentSize = QSize(width, height);
    // Only marks the navigator's picture as outdated. The size above must be stored first, as the
    // call below may build the new one straight away.
    mNavigatorStale = true;
    updateNavigationVisibility();
}

void FullScreenView::updateFitButton()
{
    mControlBar->updateFitButton(mZoomView->fitMode());
}

void FullScreenView::paintEvent(QPaintEvent *)
{
    // A direct QWidget subclass does not paint its style-sheet background by itself; drawing
    // PE_Widget through the style does that.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
