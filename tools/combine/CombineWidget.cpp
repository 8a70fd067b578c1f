#include "CombineWidget.h"

#include "CoToast.h"
#include "CombineBottomFrame.h"
#include "CombineControlFrame.h"
#include "CombineGraphicsItem.h"
#include "CombineListModel.h"
#include "CommTabRegistry.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HIconListView.h"
#include "MimeUtils.h"
#include "TnListItemDelegate.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QResizeEvent>
#include <QVBoxLayout>

void CombineWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("combine"), [](QWidget *parent) { return new CombineWidget(parent); });
}

CombineWidget::CombineWidget(QWidget *parent)
    : CommWidget(parent)
{
    mModel = new CombineListModel(this);

    mStrip = new HIconListView(this);
    mStrip->setObjectName(QStringLiteral("photoStrip"));
    mStrip->setListItemDelegate(new TnListItemDelegate(mStrip, TnListItemDelegate::STYLE_DEFAULT));
    mStrip->setSpacing(8);
    mStrip->setSelectionMode(QAbstractItemView::ContiguousSelection);
    mStrip->setDragDropMode(QAbstractItemView::DragDrop);
    mStrip->setToolTipEnabled(true);
    mStrip->setRemoveButtonEnabled(true);
    mStrip->setListModel(mModel);

    mView = new GraphicsView(this);
    mView->setObjectName(QStringLiteral("tabWorkArea"));
    mView->setAcceptDrops(true);
    mView->installEventFilter(this);
    mView->viewport()->installEventFilter(this);
    mView->setDropHint(tr("dropphotohere"));
    mView->setMouseEventEnabledWhenDragScrolling(true);

    mItem = new CombineGraphicsItem(mView);
    mItem->setListModel(mModel);
    mItem->setSelectionModel(mStrip->selectionModel());
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);

    mControlFrame = new CombineControlFrame(mStrip, mModel, mItem, mView, this);
    mBottomFrame = new CombineBottomFrame(this, this);
    mBottomFrame->setSourceEnabled(false);
    connect(mControlFrame, &CombineControlFrame::contextMenuRequested, mBottomFrame,
            &CombineBottomFrame::triggerMoreMenu);
    connect(mControlFrame, &CombineControlFrame::listContextMenuRequested, mBottomFrame,
            &CombineBottomFrame::processListContextMenu);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(mStrip, 0);
    left->addWidget(mView, 1);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(mControlFrame, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(left, 1);
    row->addLayout(right, 0);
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
    connect(mView, &GraphicsView::zoomChanged, this, &CombineWidget::onZoomChanged);
    connect(mView, &GraphicsView::viewSizeChanged, this, &CombineWidget::onViewSizeChanged);
    connect(mBottomFrame, &CombineBottomFrame::zoomChanged, mView, &GraphicsView::setZoom);
    connect(mBottomFrame, &CombineBottomFrame::zoomPressed, mView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &CombineBottomFrame::zoomReleased, mView, &GraphicsView::leaveFastMode);
    connect(mItem, &CombineGraphicsItem::itemChanged, this, &CombineWidget::onItemChanged);
    connect(mModel, &CombineListModel::rowCountChanged, this, &CombineWidget::onRowCountChanged);

    // Without the sharing area's paste item the paste keys still add pictures.
    if (!mBottomFrame->shareHelper()) {
        auto *paste = new QAction(this);
        paste->setObjectName(QStringLiteral("pasteAction"));
        paste->setShortcuts({QKeySequence(QKeySequence::Paste), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)});
        paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(paste, &QAction::triggered, this, [this] {
            if (const QMimeData *data = QApplication::clipboard()->mimeData())
                mControlFrame->sharePasteImage(*data);
        });
        addAction(paste);
    }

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
    CoToast::showMessage(CoToast::centerOfWidget(mView), text, true, 0);
}

// ---- zoom and navigator ----

void CombineWidget::_updateZoomRange()
{
    ZoomSlider *slider = mBottomFrame->zoomSlider();
    slider->updateRangeFor(mView);
    mView->setZoomRange(slider->minimum(), slider->maximum());
}

void CombineWidget::_updateNavigationVisibility()
{
    if (!mNavigation)
        return;
    mNavigation->setVisible(mModel->rowCount() > 0 && !mView->isSceneFullyVisible());
}

void CombineWidget::onItemChanged(QRect rect, int code)
{
    mView->setSceneRectWithMargin(QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
    const bool fit = code == CombineGraphicsItem::CombineTypeChanged ||
                     code == CombineGraphicsItem::SizeTypeChanged ||
                     code == CombineGraphicsItem::ColumnCountChanged ||
                     (code == CombineGraphicsItem::RowCountChanged && mLastRowCount == 0 && mModel->rowCount() > 0);
    mLastRowCount = mModel->rowCount();
    _updateZoomRange();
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
    mView->setDropHintVisible(count < 1);
    mBottomFrame->setSourceEnabled(count > 0);
}

void CombineWidget::onViewSizeChanged()
{
    const bool atFit = mBottomFrame->zoomSlider()->isFit(mView->zoom());
    _updateZoomRange();
    if (atFit)
        mView->setZoom(mBottomFrame->zoomSlider()->fitValue());
    _updateNavigationVisibility();
}

void CombineWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mItem->boundingRect());
    mBottomFrame->zoomSlider()->setValueQuietly(zoom);
    _updateNavigationVisibility();
}

// ---- events ----

bool CombineWidget::eventFilter(QObject *watched, QEvent *event)
{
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

void CombineWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mItem->mouseEvent(event))
        event->accept();
}
