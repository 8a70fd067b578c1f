/*
 * Shows an image, an optional grid and an editable transform band in one view, and keeps the zoom
 * such that image and shape both fit. Input runs from the view through the widget and the item to
 * the band, and the band's changed and commit signals return by the same path to the owner. Two
 * sizes are kept apart: orgSize lays out the band and the grid, while the displayed image may have
 * another size once a result comes back through setPreviewImage().
 */
#include "EditorTransformPreviewWidget.h"

#include "EditorTransformGrid.h"
#include "EditorTransformRubberBand.h"
#include "GraphicsImageItem.h"
#include "GraphicsView.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Integer halves keep the corner on whole coordinates: 101 x 75 gives x = -50 and y = -37, with
// the right edge at 51 and the bottom at 38. Band and grid both use this rectangle, so they stay
// aligned.
QRectF transformCentred(const QSize &size)
{
    return QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height());
}

} // namespace

// ---- the item ----

EditorTransformItem::EditorTransformItem(GraphicsView *view, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mView(view)
    , mBand(new EditorTransformRubberBand(this))
{
    setOffScreenBufferEnabled(true);
    connect(mBand, &EditorTransformRubberBand::changed, this, &EditorTransformItem::onChanged);
    connect(mBand, &EditorTransformRubberBand::commit, this, &EditorTransformItem::commit);
}

int EditorTransformItem::mode() const
{
    return mBand->mode();
}

void EditorTransformItem::setMode(int mode)
{
    mBand->setMode(mode);
}

QVariantMap EditorTransformItem::parameters() const
{
    // The size is that of the rectangle given to enter(), not of the image on display, and serves
    // as the reference for the band's own values.
    return {{QStringLiteral("size"), mRect.size()}, {QStringLiteral("transformParameters"), mBand->parameters()}};
}

void EditorTransformItem::setImage(const QImage &first, const QImage &second)
{
    mFirst = first;
    mSecond = second;
    Q_EMIT changed();
    update();
}

void EditorTransformItem::onChanged()
{
    Q_EMIT changed();
    update();
}

void EditorTransformItem::setKeepOriginal(bool keep)
{
    mBand->setKeepOriginal(keep);
}

void EditorTransformItem::showRubberBandShortly()
{
    mBand->showShortly();
}

void EditorTransformItem::setBand(const QVariantMap &band)
{
    mBand->setBand(band);
}

void EditorTransformItem::setImageSize(const QSize &size)
{
    mBand->setImageSize(size);
}

void EditorTransformItem::enter(const QSize &size)
{
    // Must precede the assignment to mRect, which boundingRect() returns; the scene would
    // otherwise keep this item indexed under its old area.
    prepareGeometryChange();
    mBand->setGraphicsView(mView);
    mRect = transformCentred(size);
    mBand->setRect(mRect);
    mBand->show();
}

QSizeF EditorTransformItem::getSize()
{
    return mBand->getSize();
}

void EditorTransformItem::setDefault()
{
    mBand->setDefault();
}

void EditorTransformItem::showBand(bool show)
{
    prepareGeometryChange();
    mBand->setVisible(show);
    if (show)
        mBand->enterEvent();
    else
        mBand->leaveEvent();
}

// Counterpart of enter(): releases the images, hides the band and takes the view away from it
// until the next enter().
void EditorTransformItem::leave()
{
    mFirst = QImage();
    mSecond = QImage();
    mBand->hide();
    mBand->setGraphicsView(nullptr);
}

bool EditorTransformItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    return mBand->mouseEvent(event);
}

void EditorTransformItem::enterEvent(QEvent *)
{
    mBand->enterEvent();
}

void EditorTransformItem::leaveEvent(QEvent *)
{
    mBand->leaveEvent();
}

QRectF EditorTransformItem::boundingRect() const
{
    return mRect;
}

void EditorTransformItem::paint(QPainter *, const QRectF &)
{
}

// ---- the widget ----

EditorTransformPreviewWidget::EditorTransformPreviewWidget(QWidget *parent)
    : QFrame(parent)
    , mView(new GraphicsView(this))
    , mImageItem(new GraphicsImageItem)
    , mGrid(new EditorTransformGrid)
    , mItem(new EditorTransformItem(mView))
{
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    mView->installEventFilter(this);
    // Drawn in this order: the band lies over the grid, the grid over the image.
    mView->scene()->addItem(mImageItem);
    mView->centerOn(mImageItem);
    mGrid->setGraphicsView(mView);
    // Hidden until setShowGrid(true), but its lines are kept current by showImage() all the same.
    mGrid->hide();
    mView->scene()->addItem(mGrid);
    mView->scene()->addItem(mItem);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(mView, 1);

    connect(mItem, &EditorTransformItem::changed, this, &EditorTransformPreviewWidget::changed);
    connect(mItem, &EditorTransformItem::commit, this, &EditorTransformPreviewWidget::commit);
}

// mView is a child and outlives this class's part of the object, since QWidget's destructor
// deletes it; a callback in between would reach members already destroyed.
EditorTransformPreviewWidget::~EditorTransformPreviewWidget()
{
    // The view stops calling us before we go.
    mView->setEventListener(nullptr);
    mView->removeEventFilter(this);
}

EditorTransformRubberBand *EditorTransformPreviewWidget::rubberBand() const
{
    return mItem->rubberBand();
}

void EditorTransformPreviewWidget::showImage()
{
    mImageItem->setImage(mImage);
    mView->setSceneRect(mImageItem->boundingRect());
    // Uses orgSize rather than the image size, so a result that grew or shrank does not move the
    // grid. The default of -1 x -1 yields no usable rectangle, hence orgSize has to be set first.
    mGrid->setRect(transformCentred(orgSize));
}

// The band learns the image size before enter() lays it out, and fitScale() comes after both
// because it asks the band for the extent of its shape.
void EditorTransformPreviewWidget::setImage(const QImage &image)
{
    mImage = image;
    showImage();
    mItem->setImageSize(image.size());
    mItem->enter(orgSize);
    fitScale(mView->size());
    mItem->showRubberBandShortly();
}

// Fits again because the new image may differ in size from the last one; the band is not laid out
// anew. The flag is ignored.
void EditorTransformPreviewWidget::setPreviewImage(const QImage &image, bool)
{
    mImage = image;
    showImage();
    fitScale(mView->size());
    mView->viewport()->update();
}

// Takes the larger of image and shape in each direction: an 800 x 600 image with a 1200 x 600
// shape in a 600 x 600 view gives min(0.5, 1.0) * 0.95 = 0.475. The changed signal does not lead
// here, so a drag alone leaves the zoom still until the next image or resize.
void EditorTransformPreviewWidget::fitScale(const QSize &size)
{
    const QRectF bounds = mImageItem->boundingRect();
    const QSizeF shape = mItem->getSize();
    const double w = std::max(bounds.width(), shape.width());
    const double h = std::max(bounds.height(), shape.height());
    if (!(w > 0) || !(h > 0) || size.isEmpty())
        return;
    // The whole image and every handle in view, never enlarged; no user zoom.
    const double zoom = std::min(1.0, std::min(size.width() / w, size.height() / h) * 0.95);
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
}

void EditorTransformPreviewWidget::setKeepOriginal(bool keep)
{
    mItem->setKeepOriginal(keep);
}

void EditorTransformPreviewWidget::setShowGrid(bool show)
{
    mGrid->setVisible(show);
}

void EditorTransformPreviewWidget::setDefault()
{
    mItem->setDefault();
}

QVariantMap EditorTransformPreviewWidget::parameters() const
{
    return mItem->parameters();
}

void EditorTransformPreviewWidget::setMode(int mode)
{
    mItem->setMode(mode);
}

void EditorTransformPreviewWidget::setBand(const QVariantMap &band)
{
    mItem->setBand(band);
}

// Empties the image item only; mImage, the grid and the band's shape remain.
void EditorTransformPreviewWidget::reset()
{
    mImageItem->setImage(QImage());
}

void EditorTransformPreviewWidget::viewEnterEvent(QEvent *event)
{
    mItem->enterEvent(event);
}

void EditorTransformPreviewWidget::viewLeaveEvent(QEvent *event)
{
    mItem->leaveEvent(event);
}

// The event is accepted only when the band reports that it used it; otherwise its state is left as
// it came.
void EditorTransformPreviewWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mItem->mouseEvent(event))
        event->accept();
}

// Takes the new size from the event and passes the event on, so the view still does its own resize
// handling.
bool EditorTransformPreviewWidget::eventFilter(QObject *object, QEvent *event)
{
    if (object == mView && event->type() == QEvent::Resize)
        fitScale(static_cast<QResizeEvent *>(event)->size());
    return QFrame::eventFilter(object, event);
}
