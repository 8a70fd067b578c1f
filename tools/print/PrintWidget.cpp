#include "PrintWidget.h"

#include "CoToast.h"
#include "CommTabRegistry.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HIconListView.h"
#include "IMGImage.h"
#include "MimeUtils.h"
#include "PrintBottomFrame.h"
#include "PrintControlFrame.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"
#include "TnListItemDelegate.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QVBoxLayout>

void PrintWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("print"), [](QWidget *parent) { return new PrintWidget(parent); });
}

PrintWidget::PrintWidget(QWidget *parent)
    : CommWidget(parent)
{
    mModel = new PrintListModel(this);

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

    // The item needs its list before the panel hands it the first page layout.
    mItem = new PrintGraphicsItem(mView);
    mItem->setListModel(mModel);
    mItem->setSelectionModel(mStrip->selectionModel());
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);

    mControlFrame = new PrintControlFrame(mStrip, mModel, mItem, mView, this);
    mBottomFrame = new PrintBottomFrame(this, this);
    mBottomFrame->setSourceEnabled(false);
    connect(mControlFrame, &PrintControlFrame::contextMenuRequested, mBottomFrame,
            &PrintBottomFrame::triggerMoreMenu);
    connect(mControlFrame, &PrintControlFrame::listContextMenuRequested, mBottomFrame,
            &PrintBottomFrame::processListContextMenu);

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
    connect(mView, &GraphicsView::zoomChanged, this, &PrintWidget::onZoomChanged);
    connect(mView, &GraphicsView::viewSizeChanged, this, &PrintWidget::onViewSizeChanged);
    connect(mBottomFrame, &PrintBottomFrame::zoomChanged, mView, &GraphicsView::setZoom);
    connect(mBottomFrame, &PrintBottomFrame::zoomPressed, mView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &PrintBottomFrame::zoomReleased, mView, &GraphicsView::leaveFastMode);
    connect(mItem, &PrintGraphicsItem::itemChanged, this, &PrintWidget::onItemChanged);
    connect(mModel, &PrintListModel::rowCountChanged, this, &PrintWidget::onRowCountChanged);

    // Without the sharing area's clipboard entry the paste keys still add photos.
    if (!mBottomFrame->shareHelper()) {
        auto *paste = new QAction(this);
        paste->setObjectName(QStringLiteral("pasteAction"));
        paste->setShortcuts({QKeySequence(QKeySequence::Paste), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)});
        paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(paste, &QAction::triggered, this, [this] {
            if (const QMimeData *data = QApplication::clipboard()->mimeData())
                sharePasteImage(*data);
        });
        addAction(paste);
    }

    // The panel laid out the first page before the connections above were made.
    onItemChanged(mItem->boundingRect(), PrintGraphicsItem::PageLayoutChanged);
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
    int first = -1;
    int last = -1;
    if (mModel->loadFiles(fileList, -1, &first, &last) > 0)
        mStrip->selectInsertedRows(first, last);
}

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

void PrintWidget::showToast(const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(mView), text, true, 0);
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
    ZoomSlider *slider = mBottomFrame->zoomSlider();
    slider->updateRangeFor(mView);
    mView->setZoomRange(slider->minimum(), slider->maximum());
}

void PrintWidget::_updateNavigationVisibility()
{
    if (mNavigation)
        mNavigation->setVisible(mModel->rowCount() > 0 && !mView->isSceneFullyVisible());
}

void PrintWidget::onItemChanged(QRectF rect, int code)
{
    mView->setSceneRectWithMargin(rect);
    const bool fit = code == PrintGraphicsItem::PageLayoutChanged ||
                     (code == PrintGraphicsItem::RowCountChanged && mLastRowCount == 0 && mModel->rowCount() > 0);
    mLastRowCount = mModel->rowCount();
    _updateZoomRange();
    if (fit)
        mView->setZoom(ZoomSlider::smartZoomFor(mView->size(), mItem->pagePixelSize(true), true));
    else
        mView->setZoom(mBottomFrame->zoomSlider()->value());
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
    const bool atFit = mBottomFrame->zoomSlider()->isFit(mView->zoom());
    _updateZoomRange();
    if (atFit)
        mView->setZoom(mBottomFrame->zoomSlider()->fitValue());
    _updateNavigationVisibility();
}

void PrintWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mItem->boundingRect());
    mBottomFrame->zoomSlider()->setValueQuietly(zoom);
    _updateNavigationVisibility();
}

// ---- events ----

bool PrintWidget::eventFilter(QObject *watched, QEvent *event)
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
    if (mItem->mouseEvent(event))
        event->accept();
}
