/*
 * Builds the print tab's parts in the constructor and then passes changes between them. Photos
 * enter the list model through loadFiles or processMimeData. The model's row count drives the drop
 * hint and the bottom bar, while the page item's itemChanged drives the scene rect, zoom range,
 * zoom and navigator. A zoom from the bottom bar goes to the view, whose zoomChanged comes back to
 * the slider. View and scene events arrive through the listener interface and are handed to the
 * page item.
 */
#include "PrintWidget.h"

#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HIconListModel.h"
#include "HIconListView.h"
#include "IMGImage.h"
#include "PrintBottomFrame.h"
#include "PrintControlFrame.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"
#include "ToolTabChanges.h"
#include "ToolTabParts.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QGraphicsSceneMouseEvent>
#include <QMimeData>

void PrintWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("print"), [](QWidget *parent) { return new PrintWidget(parent); });
}

PrintWidget::PrintWidget(QWidget *parent)
    : CommWidget(parent)
{
    mModel = new PrintListModel(this);

    mStrip = ToolTabParts::createPhotoStrip(this, mModel);
    mView = ToolTabParts::createCanvas(this, this);

    // The item needs its list before the panel hands it the first page layout.
    mItem = new PrintGraphicsItem(mView);
    mItem->setListModel(mModel);
    // The strip and the page item share one selection model, so neither needs to be told of a
    // selection made in the other.
    mItem->setSelectionModel(mStrip->selectionModel());
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);

    mControlFrame = new PrintControlFrame(mStrip, mModel, mItem, mView, this);
    mBottomFrame = new PrintBottomFrame(this, this);
    // The list starts empty; onRowCountChanged enables this once photos arrive and disables it
    // when the last one goes.
    mBottomFrame->setSourceEnabled(false);
    mView->setOpenDropHint(mBottomFrame->openButton());
    connect(mControlFrame, &PrintControlFrame::contextMenuRequested, mBottomFrame,
            &PrintBottomFrame::triggerMoreMenu);
    connect(mControlFrame, &PrintControlFrame::listContextMenuRequested, mBottomFrame,
            &PrintBottomFrame::processListContextMenu);

    ToolTabParts::layOutTab(this, mStrip, mView, mControlFrame, mBottomFrame);
    // The photos laid out are kept in no file: removing them all asks, as a quit does.
    mStrip->setRemoveAllQuestion(
        [this] { return ToolTabChanges::askToDrop(window(), tr("save/queryremoveprint"), {}); });

    mNavigation = ToolTabParts::createNavigation(mView);
    connect(mView, &GraphicsView::zoomChanged, this, &PrintWidget::onZoomChanged);
    connect(mView, &GraphicsView::viewSizeChanged, this, &PrintWidget::onViewSizeChanged);
    connect(mBottomFrame, &PrintBottomFrame::zoomChanged, mView, &GraphicsView::setZoom);
    connect(mBottomFrame, &PrintBottomFrame::zoomPressed, mView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &PrintBottomFrame::zoomReleased, mView, &GraphicsView::leaveFastMode);
    connect(mItem, &PrintGraphicsItem::itemChanged, this, &PrintWidget::onItemChanged);
    connect(mModel, &HIconListModel::loadReported, this, &PrintWidget::showToast);
    connect(mModel, &PrintListModel::rowCountChanged, this, &PrintWidget::onRowCountChanged);

    // Without the sharing area's clipboard entry the paste keys still add photos.
    if (!mBottomFrame->shareHelper())
        ToolTabParts::addPasteKeys(this, [this](const QMimeData &data) { sharePasteImage(data); });

    // The panel laid out the first page before the connections above were made.
    onItemChanged(mItem->boundingRect(), PrintGraphicsItem::PageLayoutChanged);
    // Set last, because the listener methods use mItem without checking it.
    mView->setEventListener(this);
}

PrintWidget::~PrintWidget()
{
    // The view and scene outlive this part of the object; they must not call back.
    mView->setEventListener(nullptr);
}

// ---- photos ----

void PrintWidget::loadFiles(const QList<QString> &fileList)
{
    // The model fills in the range of rows it added. A load that adds nothing leaves the strip's
    // selection as it was.
    int first = -1;
    int last = -1;
    if (mModel->loadFiles(fileList, -1, &first, &last) > 0)
        mStrip->selectInsertedRows(first, last);
}

// Drops on the canvas and pastes both end here. The mode is ignored, since photos are added the
// same way whatever it says.
void PrintWidget::processMimeData(const QMimeData &mimeData, const QString &)
{
    int first = -1;
    int last = -1;
    if (mModel->loadMimeData(mimeData, -1, &first, &last) > 0)
        mStrip->selectInsertedRows(first, last);
}

void PrintWidget::explorerImageDoubleClicked(const QString &path)
{
    loadFiles({path});
}

void PrintWidget::visibilityChanged(bool visible)
{
    if (visible)
        mControlFrame->reloadPrinters();
}

void PrintWidget::showToast(const QString &text)
{
    ToolTabParts::showToast(mView, text);
}

bool PrintWidget::confirmQuit(QWidget *widget)
{
    // An empty list has nothing to lose, so the tab closes without a question.
    if (mModel->rowCount() < 1)
        return true;
    return ToolTabChanges::ask(this, QStringLiteral("print"), widget, tr("save/querydiscardprint"), {});
}

IMG::Image PrintWidget::shareCurrentImage(QString &)
{
    return IMG::Image();
}

void PrintWidget::sharePasteImage(const QMimeData &mimeData)
{
    processMimeData(mimeData, QString());
}

// ---- zoom and navigator ----

void PrintWidget::_updateZoomRange()
{
    ToolTabParts::updateZoomRange(mBottomFrame->zoomSlider(), mView);
}

void PrintWidget::_updateNavigationVisibility()
{
    // The navigator may be null. It is of use only while there are photos and part of the scene
    // lies outside the view, so this is called again after each change of item, view size or zoom.
    if (mNavigation)
        mNavigation->setVisible(mModel->rowCount() > 0 && !mView->isSceneFullyVisible());
}

void PrintWidget::onItemChanged(QRectF rect, int code)
{
    mView->setSceneRectWithMargin(rect);
    // Adding photos fits the page only when the list was empty before: going from 0 to 3 rows
    // fits, from 3 to 5 keeps the zoom, and emptying the list and adding one fits again.
    const bool fit = code == PrintGraphicsItem::PageLayoutChanged ||
                     (code == PrintGraphicsItem::RowCountChanged && mLastRowCount == 0 && mModel->rowCount() > 0);
    // Updated after fit is worked out, which compares the previous count with the present one.
    mLastRowCount = mModel->rowCount();
    _updateZoomRange();
    if (fit)
        mView->setZoom(ZoomSlider::smartZoomFor(mView->size(), mItem->pagePixelSize(true), true));
    else
        mView->setZoom(mBottomFrame->zoomSlider()->value());
    // Comes after setZoom, so that the navigator is given the visible rect of the new zoom.
    if (mNavigation)
        mNavigation->setContentFromScene(mView->scene(), mView->visualRect(), true);
    mItem->update();
    _updateNavigationVisibility();
}

void PrintWidget::onRowCountChanged(int count)
{
    mView->setDropHintVisible(count <= 0);
    mBottomFrame->setSourceEnabled(count > 0);
}

void PrintWidget::onViewSizeChanged()
{
    ToolTabParts::keepFitOnResize(mBottomFrame->zoomSlider(), mView);
    _updateNavigationVisibility();
}

void PrintWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mItem->boundingRect());
    // The slider follows the view here, which also covers zooms that did not start at the slider,
    // such as the fit in onItemChanged.
    mBottomFrame->zoomSlider()->setValueQuietly(zoom);
    _updateNavigationVisibility();
}

// ---- events ----

bool PrintWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The shared canvas handling goes first; what it does not consume goes on to the base class.
    if (ToolTabParts::filterCanvasEvent(mView, mNavigation, watched, event,
                                        [this](const QMimeData &data) { processMimeData(data, QString()); }))
        return true;
    return CommWidget::eventFilter(watched, event);
}

void PrintWidget::viewEnterEvent(QEvent *)
{
    mItem->enterEvent();
}

void PrintWidget::viewLeaveEvent(QEvent *)
{
    mItem->leaveEvent();
}

void PrintWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // An event the item does not use keeps the accepted state it came with.
    if (mItem->mouseEvent(event))
        event->accept();
}
