/*
 * Builds the Combine tab and keeps its parts in step. Pictures enter the model through loadFiles
 * or processMimeData; the canvas item lays them out and reports by itemChanged, upon which the tab
 * renews the scene rectangle, zoom range, zoom and navigator. Zoom runs in a circle: the bottom
 * bar's slider sets the view, and the view's zoomChanged sets the slider quietly. ToolTabChanges
 * notes changes of the rows, layout, look and titles, and its answer decides whether closing the
 * tab or emptying the strip asks first.
 */
#include "CombineWidget.h"

#include "CoIconButton.h"
#include "CombineBottomFrame.h"
#include "CombineControlFrame.h"
#include "CombineGraphicsItem.h"
#include "CombineListModel.h"
#include "CommTabRegistry.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HIconListModel.h"
#include "HIconListView.h"
#include "ToolTabChanges.h"
#include "ToolTabParts.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QMimeData>

void CombineWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("combine"), [](QWidget *parent) { return new CombineWidget(parent); });
}

CombineWidget::CombineWidget(QWidget *parent)
    : CommWidget(parent)
{
    // The model comes first because the strip, the canvas item and the control frame are all
    // handed it; the strip must in turn precede the item, which takes its selection model.
    mModel = new CombineListModel(this);
    // Files are read off the window's thread; their rows come when they are read,
    // the window's busy overlay over the tab meanwhile.
    mModel->setReadInBackground(true);
    ToolTabParts::coverWhileReading(this, mModel);

    mStrip = ToolTabParts::createPhotoStrip(this, mModel);
    mView = ToolTabParts::createCanvas(this, this);

    mItem = new CombineGraphicsItem(mView);
    mItem->setListModel(mModel);
    mItem->setSelectionModel(mStrip->selectionModel());
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);

    mControlFrame = new CombineControlFrame(mStrip, mModel, mItem, mView, this);
    mBottomFrame = new CombineBottomFrame(this, this);
    // The tab starts without pictures; onRowCountChanged enables the source controls once there
    // are rows.
    mBottomFrame->setSourceEnabled(false);
    mView->setOpenDropHint(mBottomFrame->openButton());
    connect(mControlFrame, &CombineControlFrame::contextMenuRequested, mBottomFrame,
            &CombineBottomFrame::triggerMoreMenu);
    connect(mControlFrame, &CombineControlFrame::listContextMenuRequested, mBottomFrame,
            &CombineBottomFrame::processListContextMenu);

    ToolTabParts::layOutTab(this, mStrip, mView, mControlFrame, mBottomFrame);

    mNavigation = ToolTabParts::createNavigation(mView);
    connect(mView, &GraphicsView::zoomChanged, this, &CombineWidget::onZoomChanged);
    connect(mView, &GraphicsView::viewSizeChanged, this, &CombineWidget::onViewSizeChanged);
    connect(mBottomFrame, &CombineBottomFrame::zoomChanged, mView, &GraphicsView::setZoom);
    connect(mBottomFrame, &CombineBottomFrame::zoomPressed, mView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &CombineBottomFrame::zoomReleased, mView, &GraphicsView::leaveFastMode);
    connect(mItem, &CombineGraphicsItem::itemChanged, this, &CombineWidget::onItemChanged);
    connect(mModel, &HIconListModel::loadReported, this, &CombineWidget::showToast);
    connect(mModel, &CombineListModel::rowCountChanged, this, &CombineWidget::onRowCountChanged);

    // Without the sharing area's paste item the paste keys still add pictures.
    if (!mBottomFrame->shareHelper())
        ToolTabParts::addPasteKeys(this, [this](const QMimeData &data) { mControlFrame->sharePasteImage(data); });

    // The panel handed the item its options before these connections were made.
    mChanges = new ToolTabChanges(this);
    mChanges->watch(mModel);
    connect(mItem, &CombineGraphicsItem::itemChanged, mChanges, &ToolTabChanges::note);
    connect(mItem, &CombineGraphicsItem::lookChanged, mChanges, &ToolTabChanges::note);
    // A title is written to the model without dataChanged, so an edited title needs this signal of
    // its own to count as a change.
    connect(mControlFrame, &CombineControlFrame::titleEdited, mChanges, &ToolTabChanges::note);
    // Removing every picture drops the combined picture as a quit would.
    mStrip->setRemoveAllQuestion([this] {
        // True lets the removal go on. An unmodified tab answers at once without a question;
        // otherwise the user's answer decides, and saveImage is handed over for the case that the
        // picture is to be saved.
        return !isModified()
               || ToolTabChanges::askToDrop(window(), tr("save/querysavecombine"), [this] { return saveImage(); });
    });

    // Comes last, when the canvas item that sceneMouseEvent hands its events to exists.
    mView->setEventListener(this);
}

CombineWidget::~CombineWidget()
{
    // The view and scene outlive this part of the object; they must not call back.
    mView->setEventListener(nullptr);
}

// ---- pictures ----

void CombineWidget::loadFiles(const QList<QString> &fileList)
{
    int first = -1;
    int last = -1;
    // The -1 names no particular row to insert at. first and last are filled in by the model; when
    // it returns 0 the selection stays as it is.
    if (mModel->loadFiles(fileList, -1, &first, &last) > 0)
        mStrip->selectInsertedRows(first, last);
}

void CombineWidget::processMimeData(const QMimeData &mimeData, const QString &)
{
    int first = -1;
    int last = -1;
    if (mModel->loadMimeData(mimeData, -1, &first, &last) > 0)
        mStrip->selectInsertedRows(first, last);
}

void CombineWidget::explorerImageDoubleClicked(const QString &path)
{
    loadFiles({path});
}

void CombineWidget::showToast(const QString &text)
{
    ToolTabParts::showToast(mView, text);
}

// ---- saving ----

bool CombineWidget::saveImage()
{
    // Saving goes through mChanges, the object isModified asks, instead of straight to the control
    // frame.
    return mChanges->save([this] { return mControlFrame->saveImage(); });
}

bool CombineWidget::isModified() const
{
    // Removing rows is itself a change, so the row count is tested too: an emptied tab has nothing
    // left to save.
    return mModel->rowCount() > 0 && mChanges->isChanged();
}

bool CombineWidget::confirmQuit(QWidget *widget)
{
    // True allows the quit, here without a question.
    if (!isModified())
        return true;
    return ToolTabChanges::ask(this, QStringLiteral("combine"), widget, tr("save/querysavecombine"),
                               [this] { return saveImage(); });
}

// ---- zoom and navigator ----

void CombineWidget::_updateZoomRange()
{
    ToolTabParts::updateZoomRange(mBottomFrame->zoomSlider(), mView);
}

void CombineWidget::_updateNavigationVisibility()
{
    // mNavigation can be null, so it's tested wherever it is used directly.
    if (!mNavigation)
        return;
    mNavigation->setVisible(mModel->rowCount() > 0 && !mView->isSceneFullyVisible());
}

void CombineWidget::onItemChanged(QRect rect, int code)
{
    // The view gets the new bounds before the zoom range is worked out from that view.
    mView->setSceneRectWithMargin(QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
    // A row count change fits here only when the list was empty before: going from 0 to 3 rows
    // does, going from 3 to 4 doesn't. onRowCountChanged does its own fitting on each change of
    // the count.
    const bool fit = code == CombineGraphicsItem::CombineTypeChanged ||
                     code == CombineGraphicsItem::SizeTypeChanged ||
                     code == CombineGraphicsItem::ColumnCountChanged ||
                     (code == CombineGraphicsItem::RowCountChanged && mLastRowCount == 0 && mModel->rowCount() > 0);
    // Updated only after fit has compared the old count; moved above it, the first pictures would
    // never look like the first.
    mLastRowCount = mModel->rowCount();
    _updateZoomRange();
    // Both values are read after the range update. Without a fit the slider's present value is
    // applied again, which keeps the user's zoom.
    mView->setZoom(fit ? mBottomFrame->zoomSlider()->fitValue() : mBottomFrame->zoomSlider()->value());
    if (mNavigation)
        mNavigation->setContentFromScene(mView->scene(), mView->visualRect(), true);
    mItem->update();
    _updateNavigationVisibility();
}

void CombineWidget::onRowCountChanged(int count)
{
    _updateZoomRange();
    mView->setZoom(mBottomFrame->zoomSlider()->fitValue());
    // The drop hint and the source controls are opposites: 0 rows shows the hint and disables the
    // controls, 1 row or more does the reverse.
    mView->setDropHintVisible(count < 1);
    mBottomFrame->setSourceEnabled(count > 0);
}

void CombineWidget::onViewSizeChanged()
{
    ToolTabParts::keepFitOnResize(mBottomFrame->zoomSlider(), mView);
    _updateNavigationVisibility();
}

void CombineWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mItem->boundingRect());
    // The slider's ordinary change signal leads to the view's setZoom, whose zoomChanged ends
    // here; the quiet setter keeps the zoom from going round again.
    mBottomFrame->zoomSlider()->setValueQuietly(zoom);
    _updateNavigationVisibility();
}

// ---- events ----

bool CombineWidget::eventFilter(QObject *watched, QEvent *event)
{
    // True means the event was used up, so the base class doesn't see it. Dropped data takes the
    // same way in as processMimeData, whose mode argument is ignored.
    if (ToolTabParts::filterCanvasEvent(mView, mNavigation, watched, event,
                                        [this](const QMimeData &data) { processMimeData(data, QString()); }))
        return true;
    return CommWidget::eventFilter(watched, event);
}

void CombineWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // Only a press that hit a row is accepted; otherwise the event's accepted state is left alone.
    if (mItem->mouseEvent(event))
        event->accept();
}
