/*
 * Wires a cut-out canvas to its tool panel, bottom bar and navigator, and controls when its photo
 * may be replaced. A path travels through loadImage, the loader and onImageLoaded to _loadImage,
 * while pasted or dropped pixels reach _loadImage without the loader. Both ways, and closeImage,
 * first pass _replaceWhenIdle, which waits for running work and then lets _mayReplace ask about
 * unsaved changes. A null image in mItem is the common sign that no photo is open. mChanges is
 * marked as saved after each setImage, so signals from the swap itself do not count as the user's
 * work.
 */
#include "CutoutWidget.h"

#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "CutoutBottomFrame.h"
#include "CutoutControlFrame.h"
#include "CutoutImageItem.h"
#include "EditorMaskHistory.h"
#include "FilterImagePool.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "IMGLoadReport.h"
#include "IMGLoader.h"
#include "MimeUtils.h"
#include "OpenUtils.h"
#include "ToolTabChanges.h"
#include "ToolTabParts.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QVBoxLayout>

void CutoutWidget::registerTab()
{
    // Only the factory is stored here; a tab is built when the registry calls it with a parent.
    CommTabRegistry::registerTab(QStringLiteral("cutout"), [](QWidget *parent) { return new CutoutWidget(parent); });
}

CutoutWidget::CutoutWidget(QWidget *parent) : CommWidget(parent)
{
    mLoader = new IMG::Loader(this);
    connect(mLoader, &IMG::Loader::loaded, this, &CutoutWidget::onImageLoaded);

    mView = new GraphicsView(this);
    mView->setObjectName(QStringLiteral("tabWorkArea"));
    mView->setAcceptDrops(true);
    mView->setDragScrollingEnabled(false);
    // The filter sits on both objects because eventFilter needs the view's resizes for the
    // navigator and the viewport's drag and drop events for photos.
    mView->installEventFilter(this);
    mView->viewport()->installEventFilter(this);

    mItem = new CutoutImageItem(this);
    mView->graphicsScene()->addItem(mItem);

    mControlFrame = new CutoutControlFrame(mItem, this);
    mControlFrame->setEnabled(false);
    mBottomFrame = new CutoutBottomFrame(this, this);
    mBottomFrame->setSourceEnabled(false);
    mView->setOpenDropHint(mBottomFrame->openButton());

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(mControlFrame, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(mView, 1);
    row->addLayout(right, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(mBottomFrame, 0);

    // The registry may return null, so every later use of mNavigation is guarded. With a
    // navigator, its clip frame and the view's visible rect follow each other in both directions.
    mNavigation = ViewerWidgetRegistry::createZoomNavigation(mView);
    if (mNavigation) {
        mNavigation->setViewSize(QSize(130, 130));
        mNavigation->hide();
        connect(mView, &GraphicsView::visualRectChanged, mNavigation, &ZoomNavigationWidget::setClipRect);
        connect(mNavigation, &ZoomNavigationWidget::dragStarted, mView, &GraphicsView::enterFastMode);
        connect(mNavigation, &ZoomNavigationWidget::dragFinished, mView, &GraphicsView::leaveFastMode);
        connect(mNavigation, &ZoomNavigationWidget::clipChanged, mView, &GraphicsView::setVisualRect);
    }
    connect(mView, &GraphicsView::zoomChanged, this, &CutoutWidget::onZoomChanged);
    connect(mView, &GraphicsView::viewSizeChanged, this, &CutoutWidget::onViewSizeChanged);
    // The slider drives the view, and the view's zoomChanged comes back through onZoomChanged,
    // which sets the slider without a signal; otherwise the two would keep calling each other.
    connect(mBottomFrame, &CutoutBottomFrame::zoomChanged, mView, &GraphicsView::setZoom);
    connect(mBottomFrame, &CutoutBottomFrame::zoomPressed, mView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &CutoutBottomFrame::zoomReleased, mView, &GraphicsView::leaveFastMode);

    // Without the sharing area's paste item the paste keys still bring a photo.
    if (!mBottomFrame->shareHelper()) {
        // The addAction call below is what makes the shortcuts work, as Qt ignores those of an
        // action that no widget holds. The context limits them to times when the focus is in this
        // tab.
        auto *paste = new QAction(this);
        paste->setObjectName(QStringLiteral("pasteAction"));
        paste->setShortcuts({QKeySequence(QKeySequence::Paste), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)});
        paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(paste, &QAction::triggered, this, &CutoutWidget::createImageFromClipboard);
        addAction(paste);
    }

    // Every step on the mask (a pending one too), and the smooth edge and trim the
    // result is made with.
    mChanges = new ToolTabChanges(this);
    connect(mItem, &CutoutImageItem::historyChanged, mChanges, &ToolTabChanges::note);
    connect(mItem, &CutoutImageItem::blurMaskChanged, mChanges, &ToolTabChanges::note);
    connect(mItem, &CutoutImageItem::trimMaskChanged, mChanges, &ToolTabChanges::note);

    // These come last, since scene events are forwarded to mItem and the first history signal
    // should find its connections in place. That signal also reaches mChanges, but isModified
    // answers false while no photo is open, and _loadImage marks the state as saved.
    mView->setEventListener(this);
    mItem->emitHistoryChanged();
}

CutoutWidget::~CutoutWidget()
{
    // The view and scene outlive this part of the object; they must not call back.
    mView->setEventListener(nullptr);
}

// ---- photos ----

void CutoutWidget::loadImage(const QString &filePath)
{
    if (filePath.isEmpty())
        return;
    _replaceWhenIdle([this, filePath] {
        showWaiting(false, 500);
        // The answer arrives in onImageLoaded. The format requested is the one _loadImage needs,
        // which spares a conversion there.
        mLoader->requestImage(filePath, QSize(-1, -1), QImage::Format_ARGB32_Premultiplied, 0);
    });
}

void CutoutWidget::explorerImageDoubleClicked(const QString &path) { loadImage(path); }

// Ends the wait begun in loadImage. The old cut was already given up before the request, so a null
// picture also goes to _loadImage, which then empties the canvas, brings the hint back and
// disables the tools.
void CutoutWidget::onImageLoaded(QString path, IMG::Image image, QSize)
{
    hideWaiting();
    _loadImage(image.qImage(), QFileInfo(path).fileName());
    // Why nothing came, or that the photo is damaged.
    IMG::LoadReport report;
    report.add(path, image);
    showToast(report.text());
}

// File paths win over pixels, and only the first path is used, as the tab holds one photo. The
// lambda captures image and name by value because it may run after mimeData is gone.
void CutoutWidget::processMimeData(const QMimeData &mimeData, const QString &)
{
    if (isWaiting())
        return;
    QStringList paths;
    QImage image;
    QString name;
    MimeUtils::getMimeData(&mimeData, paths, image, name);
    if (!paths.isEmpty())
        loadImage(paths.first());
    else if (!image.isNull())
        _replaceWhenIdle([this, image, name] {
            _loadImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), name);
        });
}

void CutoutWidget::createImageFromClipboard()
{
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        mControlFrame->sharePasteImage(*data);
}

void CutoutWidget::openImage()
{
    // A cut still under the mouse button ends before the dialog takes the pointer.
    mView->releaseHeldButtons();
    const QString path = OpenUtils::getOpenImageFileName(this);
    if (!path.isEmpty())
        loadImage(path);
}

void CutoutWidget::_loadImage(const QImage &source, const QString &name)
{
    // A picture above the decoding bound (a pasted one can be) is refused.
    QImage image = source;
    // The cast comes before the multiplication because int would overflow: 50000 x 50000 is
    // 2,500,000,000, above the 32-bit limit of 2,147,483,647. A refused picture goes on as a null
    // image and leaves an empty canvas.
    if (!image.isNull() && qint64(image.width()) * image.height() > IMG::Image::pixelBound())
        image = QImage();
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Read before setImage overwrites the old photo; only a replaced photo leaves memory to return
    // at the end.
    const bool replacing = !mItem->image().isNull();
    // The hint comes back when nothing could be shown.
    mView->setDropHintVisible(image.isNull());
    mItem->setImage(image);
    mChanges->markSaved();
    // The order matters: the range is worked out for the new picture before fitZoom is read, the
    // zoom is set within that range, and centring comes last, once the scene rect and scale are
    // settled.
    mView->setSceneRectWithMargin(mItem->boundingRect());
    _updateZoomRange();
    mView->setZoom(mBottomFrame->fitZoom());
    mView->centerOn(mItem);
    mControlFrame->refresh();
    mControlFrame->setImageName(name);
    mControlFrame->setEnabled(!image.isNull());
    mBottomFrame->setSourceEnabled(!image.isNull());
    if (mNavigation)
        mNavigation->setContentFromScene(mView->scene(), mView->visualRect(), true);
    mItem->update();
    _updateNavigationVisibility();
    if (replacing)
        FilterImagePool::returnFreedMemoryLater(this, false);
}

void CutoutWidget::closeImage()
{
    _replaceWhenIdle([this] { _clear(); });
}

// Runs from closeImage once the question about unsaved work is answered. The null image makes
// isModified false from here on.
void CutoutWidget::_clear()
{
    mView->showDropHint();
    mItem->setImage(QImage());
    mChanges->markSaved();
    _updateZoomRange();
    mControlFrame->refresh();
    mControlFrame->setEnabled(false);
    mBottomFrame->setSourceEnabled(false);
    if (mNavigation) {
        mNavigation->setContentFromScene(mView->scene(), mView->visualRect(), true);
        mNavigation->hide();
    }
    FilterImagePool::returnFreedMemoryLater(this, true);
}

// _mayReplace and confirmQuit use this as their save callback. When nothing was written, mChanges
// is left alone, so unsaved steps stay unsaved.
bool CutoutWidget::saveImage()
{
    // The save applies a pending step itself, and nothing else changes the mask
    // while its dialogs are open: the work counts as saved as it is once written.
    if (!mControlFrame->saveImage())
        return false;
    mChanges->markSaved();
    return true;
}

bool CutoutWidget::isModified() const
{
    if (mItem->image().isNull())
        return false;
    // A pending step counts at once. Otherwise both tests are needed: one stroke taken back was
    // noted as a change, but undoCount is 0 again; one stroke that was saved has undoCount 1, but
    // markSaved has reset the change. Altering only the smooth edge, without a cut, is no
    // modification either.
    return mItem->canApply() || (mChanges->isChanged() && mItem->undoCount() > 0);
}

void CutoutWidget::_replaceWhenIdle(const std::function<void()> &replace)
{
    // A cut still under the mouse button ends first, as its release would end it.
    // Work it or an earlier cut leaves running under the overlay (a brush stroke's
    // smooth edge, a magic eraser's result) goes into the cut before the cut is
    // asked about.
    mView->releaseHeldButtons();
    // The lambda holds a copy of replace because it may run after the caller's argument is gone.
    // _mayReplace is called inside it, so it judges the cut as the finished work left it.
    runWhenIdle([this, replace] {
        if (_mayReplace())
            replace();
    });
}

bool CutoutWidget::_mayReplace()
{
    // An unchanged cut is given up without a question.
    return !isModified()
           || ToolTabChanges::askToDrop(window(), tr("save/querysavecutout"), [this] { return saveImage(); });
}

bool CutoutWidget::confirmQuit(QWidget *widget)
{
    if (!isModified())
        return true;
    return ToolTabChanges::ask(this, QStringLiteral("cutout"), widget, tr("save/querysavecutout"),
                               [this] { return saveImage(); });
}

void CutoutWidget::copyToMask()
{
    // A pending step is applied first, so the copied mask has it too.
    mItem->apply();
    EditorMaskHistory::copyBitmap(mView, mItem->resultMaskImage(), true);
}

void CutoutWidget::showToast(const QString &text)
{
    ToolTabParts::showToast(mView, text);
}

// ---- zoom and navigator ----

void CutoutWidget::_updateZoomRange()
{
    mBottomFrame->updateZoomRange(mView);
    mView->setZoomRange(mBottomFrame->minimumZoom(), mBottomFrame->maximumZoom());
}

void CutoutWidget::_updateNavigationVisibility()
{
    if (mNavigation)
        mNavigation->setVisible(!mItem->image().isNull() && !mView->isSceneFullyVisible());
}

void CutoutWidget::onZoomChanged(double zoom)
{
    // The item learns the zoom before its boundingRect is read, so the scene rect belongs to the
    // new scale.
    mItem->setZoom(zoom);
    mView->setSceneRectWithMargin(mItem->boundingRect());
    mBottomFrame->updateZoomWithoutSignal(zoom);
    _updateNavigationVisibility();
}

void CutoutWidget::onViewSizeChanged()
{
    // Asked before the range is updated, since the new view size changes the fit itself. If the
    // fit grows from 0.5 to 0.7, a view at 0.5 follows to 0.7, while one zoomed to 0.6 by hand is
    // not refitted.
    const bool atFit = mBottomFrame->isFitZoom(mView);
    _updateZoomRange();
    if (atFit)
        mView->setZoom(mBottomFrame->fitZoom());
    _updateNavigationVisibility();
}

// ---- events ----

bool CutoutWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The anchor is the view's bottom right corner, (800, 600) for a view of 800 x 600. Returning
    // false lets the view handle its own resize as well.
    if (watched == mView && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        if (mNavigation)
            mNavigation->setAnchorPoint(size.width(), size.height());
        return false;
    }
    if (watched == mView->viewport() &&
        MimeUtils::handleCopyDrop(event, [this](const QMimeData &data) { processMimeData(data, QString()); }))
        return true;
    return CommWidget::eventFilter(watched, event);
}

void CutoutWidget::viewEnterEvent(QEvent *) { mItem->mouseEnter(true); }

void CutoutWidget::viewLeaveEvent(QEvent *) { mItem->mouseEnter(false); }

void CutoutWidget::sceneKeyEvent(QKeyEvent *event)
{
    // An event the item does not use stays unaccepted, here and in sceneMouseEvent.
    if (mItem->keyEvent(event))
        event->accept();
}

void CutoutWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // A right press opens the more menu and does not reach the item; other right button events,
    // such as the release, still do. The menu needs a global position, hence the way from scene to
    // viewport to screen.
    if (event->type() == QEvent::GraphicsSceneMousePress && event->button() == Qt::RightButton) {
        event->accept();
        const QPoint viewPos = mView->mapFromScene(event->scenePos());
        mBottomFrame->triggerMoreMenu(mView->viewport()->mapToGlobal(viewPos));
        return;
    }
    if (mItem->mouseEvent(event))
        event->accept();
}
