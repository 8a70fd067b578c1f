/*
 * Builds the editing area around one graphics view and ties tool frames, layers, undo history and
 * floating overlays to it. The constructor makes the scene, the history, the frames and then the
 * overlays, and connects signals whose two ends both exist by then. State for the history leaves
 * through historyProperties() and returns in onHistoryChanged(), which passes it to the image item
 * and the layers. Resizes, drops and the input landing on the compare splitter run through
 * eventFilter(). The brush layer, object layer, navigation and information dialog may be null and
 * are tested before use.
 */
#include "EditorArea.h"

#include "CoColorPicker.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoToast.h"
#include "EditorBottomFrame.h"
#include "EditorBrushLayer.h"
#include "EditorDockFrame.h"
#include "EditorGridItem.h"
#include "EditorImageItem.h"
#include "EditorLayerRegistry.h"
#include "EditorMaskItem.h"
#include "EditorModeFrame.h"
#include "EditorObjectLayer.h"
#include "EditorPanel.h"
#include "EditorPropertyBox.h"
#include "EditorSideFrame.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HelpUtil.h"
#include "HistogramFrame.h"
#include "HistoryManager.h"
#include "ImageInfoWidget.h"
#include "MimeUtils.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"

#include <QGraphicsItemGroup>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMovie>
#include <QPropertyAnimation>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Read in the constructor and written by setGridEnabled(); a changed text would make settings
// already stored under the old one unreachable.
const char kGridKey[] = "Editor/Grid";
const char kHistogramMinimizedKey[] = "Editor/HistogramMinimized";
const char kPreloader[] = "editor_preloader.gif";

// Tools hold the area as an EditorArea they cannot see into; this is how they
// reach it as their context.
[[maybe_unused]] const bool gContextResolver =
    EditorToolContext::setResolver([](EditorArea *area) -> EditorToolContext * { return area; });
} // namespace

EditorArea::EditorArea(EditorWidget *widget)
    : QWidget(widget)
    , mEditorWidget(widget)
{
    setObjectName(QStringLiteral("editorArea"));
    // Only the flag is restored here. The grid item does not exist yet, and _buildScene() creates
    // it hidden.
    mGridEnabled = CoConfig::value(QLatin1String(kGridKey), false).toBool();
    mTaskProgressEnabled = true;

    mGraphicsView = new GraphicsView(this);
    mGraphicsView->setObjectName(QStringLiteral("tabWorkArea"));
    mGraphicsView->setAcceptDrops(true);
    // The view is watched for its resizes and the viewport for drops, because a scroll area
    // receives its drag and drop events on the viewport.
    mGraphicsView->installEventFilter(this);
    mGraphicsView->viewport()->installEventFilter(this);
    // onDropHintLinkActivated() compares the link targets as plain text, so a target changed here
    // has to be changed there too.
    mGraphicsView->setDropHint(
        QStringLiteral("<p style=\"line-height:130%\">") + tr("dropphotohere") + QStringLiteral("<br/>")
        + QStringLiteral("<a href=\"lvq://open\">%1</a>").arg(tr("editor/open")) + QStringLiteral("&nbsp;&nbsp;")
        + QStringLiteral("<a href=\"lvq://new\">%1</a>").arg(tr("editor/new")) + QStringLiteral("&nbsp;&nbsp;")
        + QStringLiteral("<a href=\"lvq://moremenu\">%1...</a>").arg(tr("moremenu")) + QStringLiteral("</p>"));

    _buildScene();

    mHistoryManager = new HistoryManager(this);
    connect(mHistoryManager, &HistoryManager::historyChanged, this, &EditorArea::onHistoryChanged);
    connect(mHistoryManager, &HistoryManager::replayStarted, this, &EditorArea::onHistoryReplayStarted);
    connect(mHistoryManager, &HistoryManager::replayed, this, &EditorArea::onHistoryReplayed);
    connect(mHistoryManager, &HistoryManager::replayFinished, this, &EditorArea::onHistoryReplayFinished);
    connect(mHistoryManager, &HistoryManager::replayFailed, this, &EditorArea::onHistoryReplayFailed);

    // The bottom bar offers the information dialog only when there is one.
    mInfoDialog = ViewerWidgetRegistry::createImageInfoDialog(widget->window());
    // The dialog starts hidden and disabled; processVisibilityChange() enables it when the area is
    // shown.
    if (mInfoDialog) {
        mInfoDialog->setDialogVisible(false);
        mInfoDialog->setDialogEnabled(false);
    }

    // The frames come first because _buildOverlays() raises the property box that _buildFrames()
    // creates. The connections below need the widgets of both.
    _buildFrames();
    _buildOverlays();

    connect(mImageItem, &EditorImageItem::marginsChanged, this, &EditorArea::onImageItemMarginsChanged);
    connect(mPreviewItem, &GraphicsImageCompareItem::sizeChanged, this, &EditorArea::onPreviewItemSizeChanged);
    connect(mPreviewItem, &GraphicsImageCompareItem::modeChanged, this, &EditorArea::onPreviewItemModeChanged);
    connect(mPreviewSplitter, &QSplitter::splitterMoved, this, &EditorArea::onPreviewSplitterMoved);
    connect(mGraphicsView, &GraphicsView::zoomChanged, this, &EditorArea::onZoomChanged);
    connect(mGraphicsView, &GraphicsView::viewSizeChanged, this, &EditorArea::onViewSizeChanged);
    connect(mGraphicsView, &GraphicsView::dropHintLinkActivated, this, &EditorArea::onDropHintLinkActivated);
    if (mObjectLayer)
        connect(mGraphicsView, &GraphicsView::fastModeChanged, mObjectLayer, &EditorObjectLayer::setFastMode);
    // View and navigation feed each other: the visible rectangle goes out through
    // visualRectChanged and a dragged one comes back through setVisualRect. Fast mode is entered
    // at the start of a drag and left at its end, so the two signals have to stay paired.
    if (mNavigation) {
        connect(mGraphicsView, &GraphicsView::visualRectChanged, mNavigation, &ZoomNavigationWidget::setClipRect);
        connect(mNavigation, &ZoomNavigationWidget::dragStarted, mGraphicsView, &GraphicsView::enterFastMode);
        connect(mNavigation, &ZoomNavigationWidget::dragFinished, mGraphicsView, &GraphicsView::leaveFastMode);
        connect(mNavigation, &ZoomNavigationWidget::clipChanged, mGraphicsView, &GraphicsView::setVisualRect);
    }
    connect(mPropertyBox, &EditorPropertyBox::propertyWidgetTaskChanged, this,
            &EditorArea::onPropertyWidgetTaskChanged);
    connect(mPropertyBox, &EditorPropertyBox::infoUpdated, mBottomFrame, &EditorBottomFrame::updateInfo);
    connect(mTopFrame, &EditorTopFrame::infoUpdated, mBottomFrame, &EditorBottomFrame::updateInfo);
    connect(mTopFrame, &EditorTopFrame::contextMenuRequested, mBottomFrame, &EditorBottomFrame::triggerMoreMenu);
    // The zoom control follows the same pattern as the navigation: pressing enters fast mode,
    // releasing leaves it, and the values in between go straight to the view.
    connect(mBottomFrame, &EditorBottomFrame::zoomChanged, mGraphicsView, &GraphicsView::setZoom);
    connect(mBottomFrame, &EditorBottomFrame::zoomPressed, mGraphicsView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &EditorBottomFrame::zoomReleased, mGraphicsView, &GraphicsView::leaveFastMode);

    mTopFrame->setEnabled(false);
    mBottomFrame->setSourceEnabled(false);
    mDraftPreview = false;

    // The animation finds imageAnimationFactor by its name at run time, so renaming the property
    // still compiles but leaves the animation without a target.
    mImageAnimation = new QPropertyAnimation(this, "imageAnimationFactor", this);
    mImageAnimation->setDuration(300);
    mImageAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(mImageAnimation, &QPropertyAnimation::finished, this, &EditorArea::onImageAnimationFinished);
}

EditorArea::~EditorArea()
{
    // The mask item waits for a stroke still being drawn and hands the view's
    // listener back before the scene goes.
    delete mMaskItem;
    // Cleared so that code running during the rest of the destruction does not reach the deleted
    // item.
    mMaskItem = nullptr;
    // The view's listener is a mode frame, which goes before the view does.
    mGraphicsView->setEventListener(nullptr);
    // The dialog was created for the window and not for the area, so it is deleted here
    // explicitly.
    if (mInfoDialog)
        delete mInfoDialog.data();
}

void EditorArea::_buildScene()
{
    // Items with equal z values stack in the order they are added, so the order of the addItem()
    // calls decides what covers what: the picture comes first and the grid last.
    GraphicsScene *scene = mGraphicsView->graphicsScene();
    mImageItem = new EditorImageItem;
    scene->addItem(mImageItem);
    mGraphicsView->centerOn(mImageItem);

    mPreviewItem = new GraphicsImageCompareItem;
    mPreviewItem->hide();
    scene->addItem(mPreviewItem);

    mExtraItemGroup = new QGraphicsItemGroup;
    // A group normally takes the events of its children. Switched off, the items added by
    // addGraphicsItem() receive their own mouse events.
    mExtraItemGroup->setHandlesChildEvents(false);
    scene->addItem(mExtraItemGroup);

    // The strokes lie under the objects.
    mBrushLayer = EditorLayerRegistry::createBrushLayer(this, mGraphicsView, mImageItem, nullptr);
    if (mBrushLayer) {
        scene->addItem(mBrushLayer);
        connect(mBrushLayer, &EditorBrushLayer::stateChanged, this, &EditorArea::onBrushStateChanged);
    }
    mObjectLayer = EditorLayerRegistry::createObjectLayer(mGraphicsView, nullptr);
    if (mObjectLayer) {
        // The holder comes from the image item, which therefore has to exist before the object
        // layer is set up.
        mObjectLayer->setBaseImageHolder(mImageItem->createImageHolder(mObjectLayer));
        scene->addItem(mObjectLayer);
    }

    mGridItem = new EditorGridItem;
    mGridItem->hide();
    scene->addItem(mGridItem);
}

void EditorArea::_buildFrames()
{
    mWorkFrame = new QFrame(this);
    mWorkFrame->setObjectName(QStringLiteral("editorWorkFrame"));
    auto *workLayout = new QHBoxLayout(mWorkFrame);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->setSpacing(0);

    // The property box is a child of the area but sits in no layout, so it floats over the other
    // frames. eventFilter() keeps its top margin equal to the height of the top frame.
    mPropertyBox = new EditorPropertyBox(this);
    mSideFrame = new EditorSideFrame(mWorkFrame);
    mSideFrame->hide();

    mOptionFrame = new QFrame(mWorkFrame);
    mOptionFrame->setObjectName(QStringLiteral("editorOptionFrame"));
    auto *optionLayout = new QVBoxLayout(mOptionFrame);
    optionLayout->setContentsMargins(0, 0, 0, 0);

    mDockFrame = new EditorDockFrame(mWorkFrame);
    mDockFrame->hide();

    mTopFrame = new EditorTopFrame(this, this);
    mTopFrame->installEventFilter(this);
    mBottomFrame = new EditorBottomFrame(this, this);

    workLayout->addWidget(mOptionFrame);
    // Adding the view to this layout moves it from the area into mWorkFrame. With the only stretch
    // factor in the row it takes the width the other frames leave over.
    workLayout->addWidget(mGraphicsView, 1);
    workLayout->addWidget(mSideFrame);
    workLayout->addWidget(mDockFrame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mTopFrame);
    layout->addWidget(mWorkFrame, 1);
    layout->addWidget(mBottomFrame);
}

// Makes a hidden label directly on the view. No layout manages it, so it has to be moved by hand,
// and the caller sets the text.
QLabel *EditorArea::_tagLabel(const char *name, const QString &styleSheet)
{
    auto *label = new QLabel(mGraphicsView);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(styleSheet);
    label->hide();
    return label;
}

void EditorArea::_buildOverlays()
{
    // The splitter is a transparent sheet laid over the whole view, and its two empty halves exist
    // only to give it a handle between them.
    mPreviewSplitter = new QSplitter(mGraphicsView);
    mPreviewSplitter->setObjectName(QStringLiteral("previewSplitter"));
    mPreviewSplitter->setStyleSheet(QStringLiteral("background: transparent;"));
    mPreviewSplitter->setCursor(Qt::OpenHandCursor);
    for (int i = 0; i < 2; ++i) {
        auto *side = new QWidget(mPreviewSplitter);
        // With the halves transparent to the mouse, events over them arrive at the splitter
        // itself, where eventFilter() can pass them on to the viewport.
        side->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Together with setCollapsible(false) this keeps the handle at least 50 pixels away from
        // either end.
        side->setMinimumWidth(50);
        side->setStyleSheet(QStringLiteral("background: transparent;"));
        mPreviewSplitter->addWidget(side);
        mPreviewSplitter->setCollapsible(i, false);
    }
    mPreviewSplitter->setProperty("_handleVisible", true);
    mPreviewSplitter->hide();
    // Without tracking, moves would arrive only while a button is held, and the viewport beneath
    // would miss plain hovering.
    mPreviewSplitter->setMouseTracking(true);
    mPreviewSplitter->setAcceptDrops(true);
    mPreviewSplitter->installEventFilter(this);

    mColorMagnifier = new CoColorMagnifier(mGraphicsView);
    mColorMagnifier->hide();
    mHistogramFrame = new HistogramFrame(mGraphicsView);
    mHistogramFrame->setStyleSheet(QStringLiteral("HistogramFrame { background: rgba( 0, 0, 0, 64 ); margin-right: 8px; }"));
    mHistogramFrame->installEventFilter(this);
    mHistogramFrame->hide();
    // The stored state is applied before stateChanged is connected, so restoring it does not write
    // the setting again.
    mHistogramFrame->setMinimized(CoConfig::value(QLatin1String(kHistogramMinimizedKey), false).toBool());
    connect(mHistogramFrame, &HistogramFrame::stateChanged, this, &EditorArea::onHistogramFrameStateChanged);

    mNavigation = ViewerWidgetRegistry::createZoomNavigation(mGraphicsView);
    if (mNavigation) {
        mNavigation->setViewSize(QSize(130, 130));
        // The anchor is the lower left corner; _placeOverlays() sets the anchor point to (0,
        // height) to match.
        mNavigation->setAnchorAlignment(Qt::AlignLeft | Qt::AlignBottom);
        mNavigation->hide();
    }
    // The property box is a sibling of the work frame, so raising it lifts it above the view and
    // all the overlays that are children of the view.
    mPropertyBox->raise();

    const QString tagSheet =
        QStringLiteral("border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;");
    const QString sideSheet = QStringLiteral("padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;");
    mCompareLabel = _tagLabel("compareLabel", tagSheet);
    mDraftLabel = _tagLabel("draftLabel", tagSheet);
    mDraftLabel->setText(tr("zoom/draft"));
    mBeforeLabel = _tagLabel("beforeLabel", sideSheet);
    mBeforeLabel->setText(tr("before"));
    mAfterLabel = _tagLabel("afterLabel", sideSheet);
    mAfterLabel->setText(tr("after"));

    mTaskIndicator = new QLabel(mGraphicsView);
    mTaskIndicator->setObjectName(QStringLiteral("taskIndicator"));
    // The size is taken from the 1x file and the movie is scaled to it below, so the indicator
    // keeps the same size whichever file themePath() returns.
    const QSize movieSize = QImageReader(CoResource::themePath1x(QLatin1String(kPreloader))).size();
    mTaskIndicator->setFixedSize(movieSize.isValid() ? movieSize : QSize(0, 0));
    mTaskIndicator->setStyleSheet(QStringLiteral("border: none; padding: 0px; margin: 0px; background: transparent; "
                                                 "min-width: %1px; max-width: %1px; min-height: %2px; max-height: %2px;")
                                      .arg(movieSize.width())
                                      .arg(movieSize.height()));
    mTaskMovie = new QMovie(CoResource::themePath(QLatin1String(kPreloader)), QByteArray(), mTaskIndicator);
    mTaskMovie->setScaledSize(mTaskIndicator->size());
    mTaskIndicator->setMovie(mTaskMovie);
    mTaskIndicator->hide();
    mTaskIndicatorTimer = new QTimer(this);
    mTaskIndicatorTimer->setInterval(10);
    mTaskIndicatorTimer->setSingleShot(true);
    connect(mTaskIndicatorTimer, &QTimer::timeout, mTaskMovie, &QMovie::stop);
    connect(mTaskIndicatorTimer, &QTimer::timeout, mTaskIndicator, &QWidget::hide);

    mHelpButton = new CoIconButton(QStringLiteral("editor_help"), mGraphicsView);
    mHelpButton->setObjectName(QStringLiteral("editorHelpButton"));
    mHelpButton->setText(tr("editor/helpphotoslib"));
    mHelpButton->adjustSize();
    connect(mHelpButton, &CoIconButton::clicked, this, &EditorArea::onHelpButtonClicked);
}

ImageInfoWidget *EditorArea::infoDialog() const
{
    return mInfoDialog.data();
}

GraphicsScene *EditorArea::graphicsScene() const
{
    return mGraphicsView->graphicsScene();
}

// A running animation is brought to its end first, so the caller gets the item in its final state.
// The getter therefore has a side effect and is not const.
EditorImageItem *EditorArea::imageItem()
{
    _finishAnimation();
    return mImageItem;
}

void EditorArea::setImageName(const QString &name)
{
    mImageName = name;
    mTopFrame->setImageName(name);
}

QImage EditorArea::qImage() const
{
    return mImage.qImage();
}

IMG::Exif EditorArea::exif() const
{
    return mImage.exif();
}

QSize EditorArea::imageSize() const
{
    return mImage.size();
}

QPoint EditorArea::imageDpi() const
{
    return mImage.dpi();
}

// Changes the resolution of the current image directly; no history step is recorded here.
void EditorArea::setImageDpi(int x, int y)
{
    mImage.setDpi(x, y);
}

void EditorArea::setExtensionMode(bool on)
{
    mExtensionMode = on;
    mTopFrame->setExtensionMode(on);
    mBottomFrame->setExtensionMode(on);
    if (on)
        mHelpButton->hide();
    // Drops are switched on the splitter as well, because it covers the view while it is visible
    // and would otherwise still accept them.
    mGraphicsView->setAcceptDrops(!on);
    mPreviewSplitter->setAcceptDrops(!on);
}

// Setting the parent also brings the item into the scene of the group, so no addItem() call is
// needed.
void EditorArea::addGraphicsItem(GraphicsObject *item)
{
    item->setParentItem(mExtraItemGroup);
}

// Clearing the parent alone would leave the item in the scene as a top-level item, hence the
// second step. The item is not deleted; removeItem() hands its ownership back to the caller.
void EditorArea::removeGraphicsItem(GraphicsObject *item)
{
    item->setParentItem(nullptr);
    if (item->scene())
        item->scene()->removeItem(item);
}

bool EditorArea::loadImageToObject(const QStringList &paths)
{
    return mTopFrame->loadImageToObject(paths);
}

bool EditorArea::loadImageToObject(const QImage &image)
{
    return mTopFrame->loadImageToObject(image);
}

void EditorArea::showWaiting(bool useProgress, int delay)
{
    mEditorWidget->showWaiting(useProgress, delay);
}

void EditorArea::hideWaiting()
{
    mEditorWidget->hideWaiting();
}

void EditorArea::setWaitingCancelable(bool cancelable)
{
    mEditorWidget->setWaitingCancelable(cancelable);
}

bool EditorArea::isWaiting() const
{
    return mEditorWidget->isWaiting();
}

void EditorArea::setWaitingProgress(int value)
{
    // One bar over every step of a replay: the finished steps by their time, the
    // running one by its share.
    if (mReplaying)
        value = (value * mReplayStepTime + mReplayElapsed * 100) / mReplayTimeSum;
    mEditorWidget->setWaitingProgress(value);
}

void EditorArea::showToast(const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(mGraphicsView), text, true, 0);
}

// The side frame is locked along with saving. The result is whatever the bottom frame returns,
// passed on as it is.
bool EditorArea::blockSave(bool block)
{
    mSideFrame->setEnabled(!block);
    return mBottomFrame->blockSave(block);
}

// Returns true when unsaved changes remain, not when the area is ready to close. The pending edits
// have to be committed before the history is asked, or they would be missing from the answer.
bool EditorArea::prepareClose()
{
    // A typed angle or a nudge not yet recorded is an edit like any other.
    _commitPending();
    return !mHistoryManager->isSaved();
}

bool EditorArea::processKeyEvent(QKeyEvent *event)
{
    const QEvent::Type type = event->type();
    if (event->key() == Qt::Key_Space && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        // A held key repeats as release and press pairs; the compare ends with the
        // real release only.
        return mPropertyBox->processCompareKey(type == QEvent::KeyPress || event->isAutoRepeat());
    }
    // The property box is asked first, and the top frame gets the key only if the box did not use
    // it. False tells the caller that nobody took the key.
    if (event->key() == Qt::Key_Escape && type == QEvent::KeyPress)
        return mPropertyBox->processEscapeKey() || mTopFrame->processEscapeKey();
    return false;
}

bool EditorArea::processShortcut(const QKeySequence &sequence)
{
    return mPropertyBox->processShortcut(sequence) || mTopFrame->processShortcut(sequence);
}

void EditorArea::processVisibilityChange(bool visible)
{
    if (!visible)
        EditorPanel::hideActivePanel();
    mTopFrame->processVisibilityChange(visible);
    // The dialog belongs to the window, so hiding the area does not hide it and it has to be told
    // separately.
    if (mInfoDialog)
        mInfoDialog->setDialogEnabled(visible);
}

void EditorArea::processWindowMinimized()
{
    mTopFrame->processWindowMinimized();
}

void EditorArea::processWaitingVisibilityChanged(bool visible)
{
    mTopFrame->processWaitingVisibilityChanged(visible);
}

void EditorArea::processWaitingCancelRequested()
{
    mTopFrame->processWaitingCancelRequested();
    mPropertyBox->cancelProcessing();
}

void EditorArea::toggleInfo()
{
    if (!mInfoDialog)
        return;
    // The anchor is the top right corner of the work frame. It is set again at every toggle
    // because the width may have changed since the last one.
    mInfoDialog->setAnchorWidget(mWorkFrame, QPoint(mWorkFrame->width(), 0));
    mInfoDialog->toggleDialog();
}

void EditorArea::setGridEnabled(bool enabled)
{
    mGridEnabled = enabled;
    // The wish and the visibility are separate: without a picture the grid stays hidden, while the
    // flag and the stored setting still keep the user's choice.
    mGridItem->setVisible(enabled && !mImageItem->qImage().isNull());
    CoConfig::setValue(QLatin1String(kGridKey), enabled);
}

void EditorArea::undo()
{
    // Open object edits and brush strokes are finished before the history moves, so the step back
    // does not start from a half-made edit.
    if (mObjectLayer)
        mObjectLayer->commitStateChange();
    if (mBrushLayer)
        mBrushLayer->apply();
    ActionProperty undone;
    mHistoryManager->undo(&undone);
    // The name stays empty when the history fills in no action, and then no message appears.
    if (!undone.actionName().isEmpty())
        showToast(QStringLiteral("%1: %2").arg(tr("history/undo"), undone.actionName()));
}

void EditorArea::redo()
{
    ActionProperty redone;
    mHistoryManager->redo(&redone);
    if (!redone.actionName().isEmpty())
        showToast(QStringLiteral("%1: %2").arg(tr("history/redo"), redone.actionName()));
}

// Finishes open edits in the same way as undo(), but goes back over the whole history and shows no
// message.
void EditorArea::undoAll()
{
    if (mObjectLayer)
        mObjectLayer->commitStateChange();
    if (mBrushLayer)
        mBrushLayer->apply();
    mHistoryManager->undoAll();
}

// The keys are read again in onHistoryChanged() and _restoreProperties() and have to match there.
// Objects are recorded only as an index into the states the object layer keeps itself; without
// that layer the index is 0.
QVariantMap EditorArea::historyProperties() const
{
    QVariantMap map;
    map.insert(QStringLiteral("imageItemState"), mImageItem->state(false));
    map.insert(QStringLiteral("objectStateIndex"), mObjectLayer ? mObjectLayer->stateIndex() : 0);
    return map;
}

// Puts back the image item's state and the object state, leaving the picture and the brush layer
// alone. A missing object key reads as index 0, since toInt() of an empty variant is 0.
void EditorArea::_restoreProperties(const QVariantMap &properties)
{
    mImageItem->restoreState(properties.value(QStringLiteral("imageItemState")), false);
    if (mObjectLayer)
        mObjectLayer->restoreState(properties.value(QStringLiteral("objectStateIndex")).toInt());
}

void EditorArea::applyCurveFile(const QString &path)
{
    if (mImage.isNull())
        return;
    // The mode has to be switched before currentModeFrame() is asked, because the command is meant
    // for the frame of this mode.
    mTopFrame->setMode(EditorTopFrame::BasicMode);
    if (EditorModeFrame *mode = mTopFrame->currentModeFrame()) {
        QVariantMap command;
        command.insert(QStringLiteral("cmd"), QStringLiteral("Curve"));
        command.insert(QStringLiteral("curveFile"), path);
        mode->runCommand(command);
    }
}

// The name is filled in even when there is no picture and a null image is returned, so callers
// have to test the image and not the name.
IMG::Image EditorArea::shareCurrentImage(QString &name)
{
    name = mImageName;
    if (mImage.isNull())
        return IMG::Image();
    // Strokes are applied before flattening so that they are part of the shared picture.
    if (mBrushLayer)
        mBrushLayer->apply();
    IMG::Image shared(flattenedImage(false));
    // Exif data and resolution are copied from the current image explicitly rather than relied on
    // to come through flattening.
    shared.setExif(mImage.exif());
    shared.setDpi(mImage.dpi());
    return shared;
}

void EditorArea::sharePasteImage(const QMimeData &mimeData)
{
    if (isWaiting())
        return;
    // Objects are tried first, but they need an open picture to be placed on. If the object layer
    // refuses the data, the code below goes on and tries it as a picture.
    if (mimeData.hasFormat(QLatin1String(EditorObjectLayer::ObjectMimeType)) && !mImage.isNull() && mObjectLayer) {
        mTopFrame->setMode(EditorTopFrame::ObjectMode);
        if (mObjectLayer->pasteItemFromClipboard(&mimeData, nullptr))
            return;
    }
    if (!MimeUtils::hasImageInClipboard(false))
        return;
    // With nothing open the clipboard picture starts a new image; otherwise the data is processed
    // in object mode on top of the open one.
    if (mImage.isNull()) {
        mEditorWidget->createImageFromClipboard();
        return;
    }
    mTopFrame->setMode(EditorTopFrame::ObjectMode);
    mEditorWidget->processMimeData(mimeData, QString());
}

void EditorArea::invalidateShadow()
{
    mImageItem->invalidateShadow();
}

// Keeps the histogram in the lower right corner when the histogram itself changes size;
// _placeOverlays() does the same when the view does.
void EditorArea::updateHistogramFramePosition()
{
    mHistogramFrame->move(mGraphicsView->width() - mHistogramFrame->width(),
                          mGraphicsView->height() - mHistogramFrame->height());
}

// The bottom frame works out its limits from the view first, and the view then takes them over, so
// the zoom control and the view share one range.
void EditorArea::updateZoomRange()
{
    mBottomFrame->updateZoomRange(mGraphicsView);
    mGraphicsView->setZoomRange(mBottomFrame->minimumZoom(), mBottomFrame->maximumZoom());
}

void EditorArea::onHistoryChanged(QImage image, ActionProperty, QVariantMap properties, int)
{
    const QVariant state = properties.value(QStringLiteral("imageItemState"));
    // Compared before restoreState(), because afterwards the two states would match and the change
    // could no longer be noticed.
    const bool decorationChanged = state != mImageItem->state(false);
    mImageItem->restoreState(state, false);
    if (mObjectLayer)
        mObjectLayer->restoreState(properties.value(QStringLiteral("objectStateIndex")).toInt());
    if (mBrushLayer)
        mBrushLayer->setImage(image);
    if (decorationChanged)
        updateNavigation();
}

void EditorArea::onHistoryReplayStarted(int timeSum, QList<int> timeList)
{
    mReplaying = true;
    // A sum of zero or less becomes 1, since setWaitingProgress() divides by it.
    mReplayTimeSum = timeSum > 0 ? timeSum : 1;
    mReplayTimeList = timeList;
    mReplayElapsed = 0;
    mReplayStepTime = timeList.isEmpty() ? 0 : timeList.first();
    showWaiting(true, 500);
}

// Moves the time of the finished step into the elapsed time and makes the next step current. With
// times 200 and 300 the first call leaves 200 elapsed and 300 running; the second leaves 500 and
// 0, which puts the bar at 100 whatever value is reported. The guard is needed because takeFirst()
// requires a non-empty list.
void EditorArea::onHistoryReplayed()
{
    if (mReplayTimeList.isEmpty())
        return;
    mReplayElapsed += mReplayTimeList.takeFirst();
    mReplayStepTime = mReplayTimeList.isEmpty() ? 0 : mReplayTimeList.first();
}

void EditorArea::onHistoryReplayFinished()
{
    // From here on setWaitingProgress() passes values through unscaled again.
    mReplaying = false;
    hideWaiting();
}

void EditorArea::onHistoryReplayFailed(ActionProperty actionProperty)
{
    showToast(tr("history/replayfailed").arg(actionProperty.actionName()));
}

void EditorArea::onDropHintLinkActivated(const QString &link)
{
    if (link == QLatin1String("lvq://open"))
        mEditorWidget->openImage();
    else if (link == QLatin1String("lvq://new"))
        mEditorWidget->createImage();
    else if (link == QLatin1String("lvq://moremenu"))
        mBottomFrame->clickMoreMenu();
}

void EditorArea::onHelpButtonClicked()
{
    // Only a click signal from the button gets through; in a direct call sender() is null and the
    // slot does nothing.
    if (sender() != mHelpButton)
        return;
    CoFix::fixHover(mHelpButton);
    HelpUtil::showHelp(QStringLiteral("editor_photoslibrary"));
}

// Hiding waits for the 10 ms single-shot timer. A task that starts within that time stops the
// timer, so a quick run of tasks shows one steady indicator instead of a flickering one.
void EditorArea::onPropertyWidgetTaskChanged(bool running)
{
    if (!running) {
        mTaskIndicatorTimer->start();
        return;
    }
    mTaskIndicatorTimer->stop();
    if (mTaskProgressEnabled) {
        mTaskIndicator->show();
        mTaskIndicator->raise();
        mTaskMovie->start();
    }
}

void EditorArea::onBrushStateChanged(bool active)
{
    // The objects lie above the strokes and would cover them, so they are hidden while the brush
    // layer is active.
    if (mObjectLayer)
        mObjectLayer->setVisible(!active);
}

void EditorArea::onHistogramFrameStateChanged(bool minimized)
{
    CoConfig::setValue(QLatin1String(kHistogramMinimizedKey), minimized);
}

// The overlays are children of the view without a layout, so each resize has to place them again.
// The size comes from the resize event passed on by eventFilter().
void EditorArea::_placeOverlays(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    mHistogramFrame->move(w - mHistogramFrame->width(), h - mHistogramFrame->height());
    if (mNavigation)
        mNavigation->setAnchorPoint(0, h);
    // Centred at the top: in a view 800 wide a label of 100 starts at (800 - 100) / 2 = 350.
    mCompareLabel->move((w - mCompareLabel->width()) / 2, 1);
    mDraftLabel->move((w - mDraftLabel->width()) / 2, 1);
    mPreviewSplitter->resize(w, h);
    updatePreviewBeforeAfterLabel();
    mTaskIndicator->move((w - mTaskIndicator->width()) / 2, (h - mTaskIndicator->height()) / 2);
    mHelpButton->move(w - mHelpButton->width(), h - mHelpButton->height());
}

// Of the branches here only a handled drop returns true and ends the event. The others act on it
// and let it continue to its receiver.
bool EditorArea::eventFilter(QObject *object, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (object == mGraphicsView && type == QEvent::Resize) {
        _placeOverlays(static_cast<QResizeEvent *>(event)->size());
    } else if (object == mTopFrame && type == QEvent::Resize) {
        mPropertyBox->setMargin(0, static_cast<QResizeEvent *>(event)->size().height());
    } else if (object == mGraphicsView->viewport() || object == mPreviewSplitter) {
        // Both objects are covered because the splitter lies over the viewport while comparing,
        // and a drop reaches whichever is on top.
        if (MimeUtils::handleCopyDrop(event, [this](const QMimeData &data) { Q_EMIT fileDropped(data); }))
            return true;
        if (object == mPreviewSplitter) {
            if (type == QEvent::MouseButtonPress)
                mPreviewSplitter->setCursor(Qt::ClosedHandCursor);
            else if (type == QEvent::MouseButtonRelease)
                mPreviewSplitter->setCursor(Qt::OpenHandCursor);
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                // The splitter has the size of the view, so the local position is passed on
                // unconverted. sendEvent() delivers at once, which allows the copy to live on the
                // stack. The copy passes this filter again as a viewport event, where only drops
                // are handled, so it cannot loop.
                QMouseEvent copy(type, mouse->localPos(), mouse->windowPos(), mouse->screenPos(), mouse->button(),
                                 mouse->buttons(), mouse->modifiers(), Qt::MouseEventNotSynthesized);
                QCoreApplication::sendEvent(mGraphicsView->viewport(), &copy);
            } else if (type == QEvent::Wheel) {
                // Wheel events are repeated for the viewport too, so that turning the wheel over
                // the splitter acts on the view as it does without the splitter.
                auto *wheel = static_cast<QWheelEvent *>(event);
                QWheelEvent copy(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                 wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
                QCoreApplication::sendEvent(mGraphicsView->viewport(), &copy);
            }
        }
    } else if (object == mHistogramFrame && type == QEvent::Resize) {
        // Moving the frame causes no further resize event, so this does not call itself again.
        updateHistogramFramePosition();
    }
    return QWidget::eventFilter(object, event);
}
