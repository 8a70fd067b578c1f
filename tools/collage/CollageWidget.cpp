#include "CollageWidget.h"

#include "CoToast.h"
#include "CollageBottomFrame.h"
#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageRegionControlFrame.h"
#include "CollageRubberBand.h"
#include "CollageTemplate.h"
#include "CollageTemplateImageFilter.h"
#include "CommTabRegistry.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorPanel.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "MimeUtils.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <memory>

void CollageWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("collage"), [](QWidget *parent) { return new CollageWidget(parent); });
}

CollageWidget::CollageWidget(QWidget *parent)
    : CommWidget(parent)
{
    mView = new GraphicsView(this);
    mView->setObjectName(QStringLiteral("tabWorkArea"));
    mView->setAcceptDrops(true);
    mView->installEventFilter(this);
    mView->viewport()->installEventFilter(this);
    mView->setDragScrollingEnabled(false);
    mView->setDropHint(tr("dropphotohere"));

    mItem = new CollageGraphicsItem;
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);

    mRubberBand = new CollageRubberBand(mItem, mView);
    mRubberBand->setZoom(mView->zoom());

    // Objects take the pointer first; what they leave goes to the rubber band.
    mObjectLayer = new EditorObjectControlItem(mView, nullptr);
    mObjectLayer->setEventHandler(mRubberBand);
    mObjectLayer->setPos(0, 0);
    mView->graphicsScene()->addItem(mObjectLayer);

    auto *filter = new CollageTemplateImageFilter(this);
    mItem->collageTemplate()->setImageFilter(filter);
    mRegionControlFrame = new CollageRegionControlFrame(this, mView);
    mRegionControlFrame->hide();
    mRegionControlFrame->setImageFilter(filter);

    mControlFrame = new CollageControlFrame(this, this);
    mControlFrame->setEnabled(false);
    mBottomFrame = new CollageBottomFrame(this, this);
    mBottomFrame->setEnabled(false);
    connect(mControlFrame, &CollageControlFrame::contextMenuRequested, mBottomFrame,
            &CollageBottomFrame::triggerMoreMenu);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(mView, 1);
    auto *side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    side->addWidget(mControlFrame, 1);
    row->addLayout(side, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(mBottomFrame, 0);

    mNavigation = ViewerWidgetRegistry::createZoomNavigation(mView);
    if (mNavigation) {
        mNavigation->setViewSize(QSize(130, 130));
        mNavigation->hide();
        connect(mView, &GraphicsView::visualRectChanged, mNavigation, &ZoomNavigationWidget::setClipRect);
        connect(mNavigation, &ZoomNavigationWidget::dragStarted, mView, &GraphicsView::enterFastMode);
        connect(mNavigation, &ZoomNavigationWidget::dragFinished, mView, &GraphicsView::leaveFastMode);
        connect(mNavigation, &ZoomNavigationWidget::clipChanged, mView, &GraphicsView::setVisualRect);
    }

    connect(mItem, &CollageGraphicsItem::requestEnterFastMode, mView, &GraphicsView::enterFastMode);
    connect(mItem, &CollageGraphicsItem::requestLeaveFastMode, mView, &GraphicsView::leaveFastMode);
    connect(mItem, &CollageGraphicsItem::changed, this, &CollageWidget::onItemChanged);
    connect(mItem, &CollageGraphicsItem::sizeChanged, this, &CollageWidget::onItemSizeChanged);
    connect(mItem, &CollageGraphicsItem::imageChanged, this, &CollageWidget::onItemImageChanged);
    connect(mItem, &CollageGraphicsItem::templateChanged, this, &CollageWidget::onItemTemplateChanged);
    connect(mView, &GraphicsView::fastModeChanged, mObjectLayer, &EditorObjectControlItem::setFastMode);
    connect(mView, &GraphicsView::zoomChanged, this, &CollageWidget::onZoomChanged);
    connect(mView, &GraphicsView::viewSizeChanged, this, &CollageWidget::onViewSizeChanged);
    connect(mBottomFrame, &CollageBottomFrame::zoomChanged, mView, &GraphicsView::setZoom);
    connect(mBottomFrame, &CollageBottomFrame::zoomPressed, mView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &CollageBottomFrame::zoomReleased, mView, &GraphicsView::leaveFastMode);
    connect(mObjectLayer, &EditorObjectLayer::selectionChanged, this, &CollageWidget::onObjectSelectionChanged);
    connect(mRubberBand, &CollageRubberBand::frameMovementStarted, this, &CollageWidget::onItemFrameMovementStarted);
    connect(mRubberBand, &CollageRubberBand::frameMovementFinished, this,
            &CollageWidget::onItemFrameMovementFinished);
    connect(mRubberBand, &CollageRubberBand::frameMoved, this, &CollageWidget::onItemFrameMoved);
    connect(mRubberBand, &CollageRubberBand::controlHideRequested, this, &CollageWidget::onItemControlHideRequested);
    connect(mRubberBand, &CollageRubberBand::controlStarted, this, &CollageWidget::onItemControlStarted);
    connect(mRubberBand, &CollageRubberBand::controlFinished, this, &CollageWidget::onItemControlFinished);
    connect(filter, &CollageTemplateImageFilter::filterStarted, this, &CollageWidget::onFilterStarted);
    connect(filter, &CollageTemplateImageFilter::filterFinished, this, &CollageWidget::onFilterFinished);
    connect(filter, &CollageTemplateImageFilter::filterProgressChanged, this,
            &CollageWidget::onFilterProgressChanged);

    mObjectLayer->enter();
    mView->setEventListener(this);
}

CollageWidget::~CollageWidget()
{
    // The view and scene outlive this part of the object; they must not call back.
    mView->setEventListener(nullptr);
}

void CollageWidget::created()
{
    setFrame();
}

void CollageWidget::setFrame()
{
    const QRectF rect = mItem->boundingRect();
    mView->setSceneRectWithMargin(rect);
    mObjectLayer->setImageRect(rect);
    _updateZoomRange();
    mView->setZoom(mBottomFrame->fitZoom());
    updateNavigation();
    _updateNavigationVisibility();
    mView->hideDropHint();
    mControlFrame->setEnabled(true);
    mBottomFrame->setEnabled(true);
}

void CollageWidget::_updateZoomRange()
{
    mBottomFrame->updateZoomRange(mView);
    mView->setZoomRange(mBottomFrame->minimumZoom(), mBottomFrame->maximumZoom());
}

void CollageWidget::_updateNavigationVisibility()
{
    if (mNavigation)
        mNavigation->setVisible(!mView->isSceneFullyVisible());
}

void CollageWidget::updateNavigation()
{
    if (!mNavigation)
        return;
    GraphicsScene scene;
    scene.setSceneRect(mView->sceneRect());
    scene.addItem(mItem->clone());
    mNavigation->setContentFromScene(&scene, mView->visualRect(),
                                     mView->renderHints().testFlag(QPainter::SmoothPixmapTransform));
}

// ---- photos ----

void CollageWidget::loadFiles(const QList<QString> &fileList)
{
    mItem->loadRegionImages(-1, fileList);
}

void CollageWidget::explorerImageDoubleClicked(const QString &path)
{
    mItem->loadRegionImage(-1, path);
}

void CollageWidget::processMimeData(const QMimeData &mimeData, const QString &)
{
    processMimeDataWithIndex(mimeData, -1);
}

void CollageWidget::processMimeDataWithIndex(const QMimeData &mimeData, int regionIndex)
{
    QStringList files;
    QImage image;
    QString name;
    MimeUtils::getMimeData(&mimeData, files, image, name);
    if (!files.isEmpty())
        mItem->loadRegionImages(regionIndex, files);
    else if (!image.isNull())
        mItem->loadRegionImage(regionIndex, image);
}

void CollageWidget::showToast(const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(mView), text, true, 0);
}

void CollageWidget::saveImage()
{
    mControlFrame->saveImage();
}

void CollageWidget::hideRegionControlFrame()
{
    mRegionControlFrame->hideControl();
}

void CollageWidget::rotateTemplate(int direction)
{
    mItem->rotateTemplate(direction);
}

void CollageWidget::flipTemplate(bool horizontal)
{
    mItem->flipTemplate(horizontal);
}

// ---- sharing ----

IMG::Image CollageWidget::shareCurrentImage(QString &name)
{
    name.clear();
    QImage image;
    if (mRegionControlFrame->isVisible())
        image = mControlFrame->makeRegionImage(mRegionControlFrame->regionIndex());
    if (image.isNull())
        image = mControlFrame->makeImage();
    if (image.isNull())
        return IMG::Image();
    name = QStringLiteral("collage.png");
    return IMG::Image(image);
}

void CollageWidget::sharePasteImage(const QMimeData &mimeData)
{
    if (!isWaiting())
        processMimeData(mimeData, QString());
}

// ---- tab ----

void CollageWidget::visibilityChanged(bool visible)
{
    if (!visible)
        EditorPanel::hideActivePanel();
    mControlFrame->processVisibilityChange(visible);
}

void CollageWidget::windowMinimized()
{
    mObjectLayer->clearSelection();
}

// ---- canvas ----

void CollageWidget::onItemFrameMovementStarted()
{
    hideRegionControlFrame();
}

void CollageWidget::onItemFrameMovementFinished()
{
    updateNavigation();
}

void CollageWidget::onItemFrameMoved()
{
    mItem->update(mItem->boundingRect());
}

void CollageWidget::onItemControlHideRequested()
{
    hideRegionControlFrame();
}

void CollageWidget::onItemControlStarted()
{
    mRegionAtControlStart = mRegionControlFrame->regionIndex();
    hideRegionControlFrame();
}

void CollageWidget::onItemControlFinished(int index)
{
    // A click on the region whose controls showed closes them; a drag never opens them.
    if (index != mRegionAtControlStart)
        mRegionControlFrame->showControl(index);
    mRegionAtControlStart = -1;
}

void CollageWidget::onFilterStarted(int)
{
    showWaiting(true, 500);
}

void CollageWidget::onFilterFinished(int)
{
    hideWaiting();
    mItem->update(mItem->boundingRect());
}

void CollageWidget::onFilterProgressChanged(int progress)
{
    setWaitingProgress(progress);
}

void CollageWidget::onItemChanged()
{
    updateNavigation();
    hideRegionControlFrame();
}

void CollageWidget::onItemSizeChanged()
{
    const bool atFit = mBottomFrame->isFitZoom(mView);
    const QRectF rect = mItem->boundingRect();
    mView->setSceneRectWithMargin(rect);
    mObjectLayer->setImageRect(rect);
    _updateZoomRange();
    mView->setZoom(atFit ? mBottomFrame->fitZoom() : mBottomFrame->zoom());
    updateNavigation();
    _updateNavigationVisibility();
    hideRegionControlFrame();
}

void CollageWidget::onItemImageChanged()
{
    mRubberBand->resetIndexes();
    updateNavigation();
    hideRegionControlFrame();
}

void CollageWidget::onItemTemplateChanged()
{
    mRubberBand->resetSize();
    updateNavigation();
    hideRegionControlFrame();
}

void CollageWidget::onObjectSelectionChanged(QList<EditorObjectItem *> itemList)
{
    if (!itemList.isEmpty())
        hideRegionControlFrame();
}

void CollageWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mItem->boundingRect());
    mBottomFrame->updateZoomWithoutSignal(zoom);
    _updateNavigationVisibility();
    hideRegionControlFrame();
}

void CollageWidget::onViewSizeChanged()
{
    const bool atFit = mBottomFrame->isFitZoom(mView);
    _updateZoomRange();
    if (atFit)
        mView->setZoom(mBottomFrame->fitZoom());
    _updateNavigationVisibility();
    hideRegionControlFrame();
}

void CollageWidget::viewEnterEvent(QEvent *)
{
    mRubberBand->enterEvent();
}

void CollageWidget::viewLeaveEvent(QEvent *)
{
    mRubberBand->leaveEvent();
}

void CollageWidget::viewZoomChanged(double zoom)
{
    mRubberBand->setZoom(zoom);
    mObjectLayer->setZoom(zoom);
}

void CollageWidget::sceneKeyEvent(QKeyEvent *event)
{
    if (mObjectLayer->keyEvent(event))
        event->accept();
}

void CollageWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mObjectLayer->mouseEvent(event))
        event->accept();
}

// ---- events ----

bool CollageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        if (mNavigation)
            mNavigation->setAnchorPoint(size.width(), size.height());
        return false;
    }
    // A drop on a region fills from that region on, elsewhere from region 0.
    if (watched == mView->viewport() && MimeUtils::handleCopyDrop(event, [this, event](const QMimeData &data) {
            const QPoint point = static_cast<QDropEvent *>(event)->posF().toPoint();
            processMimeDataWithIndex(data, mItem->regionIndexUnder(mView->mapToScene(point)));
        }))
        return true;
    return CommWidget::eventFilter(watched, event);
}
