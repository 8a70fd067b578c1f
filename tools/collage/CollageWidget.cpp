/*
 * Runs the collage tab around one graphics item that holds the collage, with the view, rubber
 * band, object layer and control frames wired to it. Input from the view goes to the object layer
 * first, and edits come back as signals whose slots refresh the preview and close the region
 * controls. The same signals raise a change counter, which is compared with its value at the last
 * save or load to decide whether to ask before quitting or loading. Projects are written and read
 * asynchronously. Printing renders one image beforehand, draws it on the page and then drops it.
 */
#include "CollageWidget.h"

#include "CoIconButton.h"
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
#include "PrintDialog.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"
#include "ToolTabChanges.h"
#include "ToolTabParts.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"

#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

// Hands over a factory, so no widget is built until the lambda is called with a parent.
void CollageWidget::registerTab()
{
    CommTabRegistry::registerTab(QStringLiteral("collage"), [](QWidget *parent) { return new CollageWidget(parent); });
}

// Order matters here: the item comes before the rubber band that works on it, the rubber band
// before the object layer that passes events to it, and the event listener last, since the
// callbacks use all of them. The control and bottom frames stay disabled until setFrame().
CollageWidget::CollageWidget(QWidget *parent)
    : CommWidget(parent)
{
    mView = new GraphicsView(this);
    mView->setObjectName(QStringLiteral("tabWorkArea"));
    mView->setAcceptDrops(true);
    // The view is watched for resizes and its viewport for drops; eventFilter() tells them apart
    // by the watched object.
    mView->installEventFilter(this);
    mView->viewport()->installEventFilter(this);
    mView->setDragScrollingEnabled(false);

    mItem = new CollageGraphicsItem;
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);

    mRubberBand = new CollageRubberBand(mItem, mView);
    // Only the starting zoom is handed over here; viewZoomChanged() passes on later ones.
    mRubberBand->setZoom(mView->zoom());

    // Objects take the pointer first; what they leave goes to the rubber band.
    mObjectLayer = new EditorObjectControlItem(mView, nullptr);
    mObjectLayer->setEventHandler(mRubberBand);
    mObjectLayer->setPos(0, 0);
    mView->graphicsScene()->addItem(mObjectLayer);

    // One filter serves both the template and the region controls. As a child of this widget it is
    // deleted with it.
    auto *filter = new CollageTemplateImageFilter(this);
    mItem->collageTemplate()->setImageFilter(filter);
    mRegionControlFrame = new CollageRegionControlFrame(this, mView);
    mRegionControlFrame->hide();
    mRegionControlFrame->setImageFilter(filter);

    mControlFrame = new CollageControlFrame(this, this);
    mControlFrame->setEnabled(false);
    mBottomFrame = new CollageBottomFrame(this, this);
    mView->setOpenDropHint(mBottomFrame->openButton());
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

    // The navigation may be null, so each use of mNavigation outside this block checks it too.
    mNavigation = ViewerWidgetRegistry::createZoomNavigation(mView);
    if (mNavigation) {
        mNavigation->setViewSize(QSize(130, 130));
        mNavigation->hide();
        // The two are linked both ways: the view reports its visible part to the navigation, and
        // dragging there moves the view, in fast mode for as long as the drag lasts.
        connect(mView, &GraphicsView::visualRectChanged, mNavigation, &ZoomNavigationWidget::setClipRect);
        connect(mNavigation, &ZoomNavigationWidget::dragStarted, mView, &GraphicsView::enterFastMode);
        connect(mNavigation, &ZoomNavigationWidget::dragFinished, mView, &GraphicsView::leaveFastMode);
        connect(mNavigation, &ZoomNavigationWidget::clipChanged, mView, &GraphicsView::setVisualRect);
    }

    connect(mItem, &CollageGraphicsItem::requestEnterFastMode, mView, &GraphicsView::enterFastMode);
    connect(mItem, &CollageGraphicsItem::requestLeaveFastMode, mView, &GraphicsView::leaveFastMode);
    connect(mItem, &CollageGraphicsItem::changed, this, &CollageWidget::onItemChanged);
    connect(mItem, &CollageGraphicsItem::loadReported, this, &CollageWidget::showToast);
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

    // Whatever changes what a project keeps.
    connect(mItem, &CollageGraphicsItem::changed, this, &CollageWidget::_noteChange);
    connect(mItem, &CollageGraphicsItem::sizeChanged, this, &CollageWidget::_noteChange);
    connect(mItem, &CollageGraphicsItem::imageChanged, this, &CollageWidget::_noteChange);
    connect(mItem, &CollageGraphicsItem::templateChanged, this, &CollageWidget::_noteChange);
    connect(mItem, &CollageGraphicsItem::regionEdited, this, &CollageWidget::_noteChange);
    // A move counts once, when it ends; frameMoved only repaints.
    connect(mRubberBand, &CollageRubberBand::frameMovementFinished, this, &CollageWidget::_noteChange);
    connect(filter, &CollageTemplateImageFilter::filterFinished, this, &CollageWidget::_noteChange);
    connect(mObjectLayer, &EditorObjectLayer::stateChanged, this, &CollageWidget::_noteChange);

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

// Brings the view in line with the collage. The scene rectangle is set first because the zoom
// range is worked out from the view, and the fit zoom is read only after that range is renewed.
// This also enables the frames that the constructor left disabled.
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

// The bottom frame works out the limits and the view takes them over, so both agree. Callers run
// this before they set a zoom, which would otherwise meet the old limits.
void CollageWidget::_updateZoomRange()
{
    mBottomFrame->updateZoomRange(mView);
    mView->setZoomRange(mBottomFrame->minimumZoom(), mBottomFrame->maximumZoom());
}

void CollageWidget::_updateNavigationVisibility()
{
    // The overview is of use only while part of the scene lies outside the view.
    if (mNavigation)
        mNavigation->setVisible(!mView->isSceneFullyVisible());
}

// Renders the collage into the navigation through a temporary scene. A graphics item can belong to
// only one scene, so a clone goes in, and the scene deletes it on return; the navigation must not
// keep the scene pointer. Objects of the object layer are not added to this preview.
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
    // One collage project alone opens as the project, as it does when dropped.
    if (fileList.size() == 1 && CollageGraphicsItem::isProjectFile(fileList.first())) {
        loadProject(fileList.first());
        return;
    }
    // The index -1 names no region and leaves the choice to the item.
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

// Takes a paste or a drop, where regionIndex is the region to start from or -1 for none in
// particular. The project check comes first, because the general extraction below would treat the
// project's path as a photo.
void CollageWidget::processMimeDataWithIndex(const QMimeData &mimeData, int regionIndex)
{
    // One collage project alone opens as a project; anything else is photos.
    const QList<QUrl> urls = mimeData.urls();
    if (urls.size() == 1 && urls.first().isLocalFile()) {
        const QString path = urls.first().toLocalFile();
        if (CollageGraphicsItem::isProjectFile(path)) {
            loadProject(path);
            return;
        }
    }
    QStringList files;
    QImage image;
    QString name;
    // Files win over raw image data when both are found; with neither, nothing happens and no
    // message appears.
    MimeUtils::getMimeData(&mimeData, files, image, name);
    if (!files.isEmpty())
        mItem->loadRegionImages(regionIndex, files);
    else if (!image.isNull())
        mItem->loadRegionImage(regionIndex, image);
}

void CollageWidget::showToast(const QString &text)
{
    ToolTabParts::showToast(mView, text);
}

void CollageWidget::saveImage()
{
    mControlFrame->saveImage();
}

// ---- projects ----

namespace {

// Writing and reading both use this name. If it changes, projects saved under the old one no
// longer load, since the reader finds no entry.
const char kProjectEntry[] = "lvqcol.json";

} // namespace

void CollageWidget::saveProject(const QString &path)
{
    _writeProject(path);
}

// Starts writing and returns at once. Both slots are connected before save(), so the result cannot
// be missed. The writer is released by onProjectWriterFinished, so callers may use the returned
// pointer only until control goes back to the event loop.
ProjectWriter *CollageWidget::_writeProject(const QString &path)
{
    mObjectLayer->clearSelection();
    showWaiting(false, 500);
    auto *writer = new ProjectWriter;
    connect(writer, &ProjectWriter::finished, this, &CollageWidget::onProjectWriterFinished);
    // The file holds the collage as it is now; a change made while it is written
    // still counts.
    const quint64 changes = mChanges;
    // Only a successful write moves the saved mark, and it moves to the count taken at the start:
    // saved at 7 with an eighth change during writing, the mark becomes 7 and the collage still
    // counts as modified.
    connect(writer, &ProjectWriter::finished, this, [this, changes](bool success) {
        if (success)
            mSavedChanges = changes;
    });
    writer->add(QLatin1String(kProjectEntry), mControlFrame->saveState());
    writer->save(path);
    return writer;
}

// Blocks until the project is written, while a local event loop keeps the window alive. It returns
// false if no path was chosen or the write failed, so true means the file is there. The finished
// signal has to arrive after _writeProject() returns, because the loop is connected only then.
bool CollageWidget::_saveProjectAndWait()
{
    const QString path = mBottomFrame->askProjectPath(true);
    if (path.isEmpty())
        return false;
    ProjectWriter *writer = _writeProject(path);
    bool written = false;
    QEventLoop loop;
    // Queued, so that the finished slots, the error message included, have run.
    connect(writer, &ProjectWriter::finished, &loop, [&written, &loop](bool success) {
        written = success;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    return written;
}

void CollageWidget::_noteChange()
{
    // The counter only goes up, so changing something and then changing it back still counts as
    // modified.
    ++mChanges;
}

// Tells whether there is unsaved work worth asking about. A difference in the counters is not
// enough: at least one object or one region with an image must exist, so clearing the collage
// completely leaves nothing to ask about.
bool CollageWidget::isModified() const
{
    if (mChanges == mSavedChanges)
        return false;
    // An empty collage has nothing to lose.
    if (mObjectLayer->hasItem())
        return true;
    for (int i = 0; i < mItem->regionCount(); ++i) {
        if (!mItem->regionImage(i).isNull())
            return true;
    }
    return false;
}

void CollageWidget::_settle()
{
    // A drag still under the mouse button ends first, as its release would end it,
    // and the swap or turn it or an earlier step set going is finished: the collage
    // asked about holds them.
    mView->releaseHeldButtons();
    mItem->stopAllAnimations();
    // All three steps can still raise the change counter, which is why callers settle before they
    // ask isModified().
    mObjectLayer->commitStateChange();
}

// Returns true when the tab may close. An unmodified collage passes without a question; otherwise
// the answer comes from the dialog, which gets a blocking save so that it can learn whether the
// file was really written.
bool CollageWidget::confirmQuit(QWidget *widget)
{
    _settle();
    if (!isModified())
        return true;
    return ToolTabChanges::ask(this, QStringLiteral("collage"), widget, tr("save/querysavecollage"),
                               [this] { return _saveProjectAndWait(); });
}

// The counterpart of confirmQuit() for loading another project over this one; the question appears
// only if there are unsaved changes.
bool CollageWidget::_mayReplace()
{
    _settle();
    return !isModified()
           || ToolTabChanges::askToDrop(window(), tr("save/querysavecollage"),
                                        [this] { return _saveProjectAndWait(); });
}

void CollageWidget::onProjectWriterFinished(bool success, const QString &error)
{
    // The waiting display goes first, since the error box below blocks until it is closed.
    hideWaiting();
    auto *writer = qobject_cast<ProjectWriter *>(sender());
    if (!writer)
        return;
    // The writer is still emitting its signal and further slots are connected to it, so it is
    // deleted later, from the event loop.
    writer->deleteLater();
    if (!success)
        _showProjectError("msg/failedtosave", error);
}

// Asks about unsaved work before anything is touched, so a refusal leaves the collage and its
// selection as they were. Reading then goes on in the background and ends in
// onProjectReaderFinished(), which also releases the reader.
void CollageWidget::loadProject(const QString &path)
{
    if (!_mayReplace())
        return;
    mObjectLayer->clearSelection();
    showWaiting(false, 500);
    auto *reader = new ProjectReader;
    connect(reader, &ProjectReader::finished, this, &CollageWidget::onProjectReaderFinished);
    reader->load(path);
}

void CollageWidget::onProjectReaderFinished(bool success, const QString &error)
{
    hideWaiting();
    auto *reader = qobject_cast<ProjectReader *>(sender());
    if (!reader)
        return;
    // Deletion waits for the event loop, so the reader can still be asked for its entry and error
    // text below.
    reader->deleteLater();
    QVariantMap state;
    // The steps run in order and stop at the first failure: file read, entry found, state
    // accepted. Restoring raises the change counter through the item's signals, so the saved mark
    // is set only afterwards; set earlier, a freshly loaded project would count as modified.
    if (success && reader->get(QLatin1String(kProjectEntry), state) && mControlFrame->restoreState(state)) {
        // The collage is the project as it is in its file.
        mSavedChanges = mChanges;
        return;
    }
    // A missing entry or a refused state has no error text of the reader's; a
    // document it refuses (too many pixels) has.
    _showProjectError("msg/failedtoload", success ? reader->lastError() : error);
}

// Shows the translated text for the key, followed by the detail if there is one, and blocks until
// the box is closed.
void CollageWidget::_showProjectError(const char *key, const QString &error)
{
    QString text = tr(key);
    if (!error.isEmpty())
        text += QLatin1Char(' ') + error;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box.exec();
}

// ---- printing ----

void CollageWidget::print()
{
    PrintDialog::print(this, this);
}

int CollageWidget::pageCount() const
{
    // The whole collage goes on one page, and printPage() accepts page number 1 only.
    return 1;
}

// Renders the collage with its objects, as large as fits into target without distortion. A collage
// of 1000 by 500 in a target of 2000 by 2000 gets s = min(2, 4) = 2 and an image of 2000 by 1000,
// and a spacing of 10 px becomes 20. A null result means that there was no area or no memory for
// the image, which preparePrint() answers with a smaller target.
QImage CollageWidget::_renderPrintImage(const QSize &target) const
{
    const QSize own = mItem->templateSize();
    const double s = std::min(double(target.width()) / own.width(), double(target.height()) / own.height());
    // Scaling is done on a copy, so the collage on screen keeps its size and spacing.
    CollageTemplate copy;
    copy.copyTemplate(mItem->collageTemplate());
    // Pixel spacing and margin belong to the collage's own size; at the print
    // size they keep their share of it, as percent values do by themselves.
    if (copy.spacingUnit() == QLatin1String("px"))
        copy.setSpacing(qRound(copy.spacing() * s), copy.spacingUnit());
    if (copy.marginUnit() == QLatin1String("px"))
        copy.setMargin(qRound(copy.margin() * s), copy.marginUnit());
    // Each side is kept at one pixel or more, so a very narrow collage does not vanish: 500 *
    // 0.001 = 0.5 becomes 1.
    copy.setSize(QSize(int(std::max(1.0, own.width() * s)), int(std::max(1.0, own.height() * s))));
    const QRectF bounds = copy.boundingRect();
    const QRect area(qRound(bounds.left()), qRound(bounds.top()), qRound(bounds.width()), qRound(bounds.height()));
    if (area.width() < 1 || area.height() < 1)
        return QImage();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The collage is centred on the origin while an image starts at its top left, so bounds
    // beginning at (-1000, -500) are moved to (0, 0).
    painter.translate(-area.topLeft());
    painter.save();
    copy.paint(&painter, false);
    painter.restore();
    // Objects come after the regions so that they lie on top, and take the same scale and area to
    // stay in place over the photos.
    mObjectLayer->paintSceneWithScale(&painter, s, QRectF(area));
    return image;
}

// Renders the page once and works out where it goes, so that printPage() only has to draw. The
// target is the paint area, capped at kMaxPrintSide on the longer side.
void CollageWidget::preparePrint(int, const QRect &paintRect)
{
    // Old results are cleared first, so that each early return leaves a null image and printPage()
    // then draws nothing.
    mPrintImage = QImage();
    mPrintRect = QRect();
    const QSize area = paintRect.size();
    if (area.width() < 1 || area.height() < 1)
        return;
    QSize target = area;
    bool scaled = false;
    if (target.width() > kMaxPrintSide || target.height() > kMaxPrintSide) {
        target.scale(kMaxPrintSide, kMaxPrintSide, Qt::KeepAspectRatio);
        scaled = true;
    }
    // A page too large to hold is rendered smaller and enlarged by the printer,
    // down to the collage's own size, rather than printed blank.
    const QSize own = mItem->templateSize();
    mPrintImage = _renderPrintImage(target);
    auto halfReachesOwnSize = [&own](const QSize &t) {
        return t.width() / 2 >= own.width() && t.height() / 2 >= own.height();
    };
    // Halves the target while rendering fails and the half is still no smaller than the collage.
    // With a collage of 1000 by 800, a target of 6000 by 4000 is followed by 3000 by 2000 and 1500
    // by 1000; the next half, 750 by 500, is too small and ends the tries.
    while (mPrintImage.isNull() && halfReachesOwnSize(target)) {
        target /= 2;
        scaled = true;
        mPrintImage = _renderPrintImage(target);
    }
    if (mPrintImage.isNull())
        return;
    const int iw = mPrintImage.width();
    const int ih = mPrintImage.height();
    const int L = paintRect.left();
    const int T = paintRect.top();
    const int W = area.width();
    const int H = area.height();
    // A reduced image is enlarged to fill the area and centred: 1250 by 1000 in 6000 by 4000 gives
    // k = min(4.8, 4) = 4, so 5000 by 4000 with 500 left free on either side. An image made at
    // full size is centred pixel for pixel.
    if (scaled) {
        const double k = std::min(double(W) / iw, double(H) / ih);
        mPrintRect = QRect(int(L + (W - iw * k) * 0.5), int(T + (H - ih * k) * 0.5), int(iw * k), int(ih * k));
    } else {
        mPrintRect = QRect(L + (W - iw) / 2, T + (H - ih) / 2, iw, ih);
    }
}

// Needs preparePrint() to have run before; without an image, or for a page other than the first,
// it leaves the page untouched.
void CollageWidget::printPage(QPainter *painter, int page, int, const QRect &)
{
    if (page != 1 || !painter || mPrintImage.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(mPrintRect), mPrintImage);
}

// Frees the page image, which can be large, once printing is over.
void CollageWidget::printFinished()
{
    mPrintImage = QImage();
    mPrintRect = QRect();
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
    // While a region's controls show, that region's image is what gets shared. If it gives none,
    // the whole collage is used instead.
    if (mRegionControlFrame->isVisible())
        image = mControlFrame->makeRegionImage(mRegionControlFrame->regionIndex());
    if (image.isNull())
        image = mControlFrame->makeImage();
    if (image.isNull())
        return IMG::Image();
    // The name is set only once there is an image, so an empty name goes with an empty result.
    name = QStringLiteral("collage.png");
    return IMG::Image(image);
}

// Pasting is ignored while the tab is waiting, so new photos cannot come in during a load, a save
// or a filter run.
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

// Runs at each step of a move, so it only repaints; the costlier preview is renewed once, when the
// move has finished.
void CollageWidget::onItemFrameMoved()
{
    mItem->update(mItem->boundingRect());
}

void CollageWidget::onItemControlHideRequested()
{
    hideRegionControlFrame();
}

// Notes which region's controls showed before they are hidden, for onItemControlFinished() to
// compare. With controls on region 2, a click on 2 just closes them, while a click on 3 closes
// them and opens those of 3.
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

// Ends the waiting display begun by onFilterStarted() and repaints, so the filtered photos appear.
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

// A view that showed the whole collage goes on doing so at the new size; otherwise the zoom held
// by the bottom frame is set again within the new limits.
void CollageWidget::onItemSizeChanged()
{
    // Has to be asked before the scene rectangle and the zoom range change, as afterwards the old
    // zoom would be measured against the new size.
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
    // An empty selection leaves the region controls alone; only picking an object closes them.
    if (!itemList.isEmpty())
        hideRegionControlFrame();
}

void CollageWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mItem->boundingRect());
    // The bottom frame's zoomChanged signal is connected to the view's setZoom, so its display is
    // updated silently to keep the change from coming back.
    mBottomFrame->updateZoomWithoutSignal(zoom);
    _updateNavigationVisibility();
    hideRegionControlFrame();
}

// Keeps a fitted collage fitted when the window is resized. As in onItemSizeChanged(), the fit is
// checked before the range is renewed; at any other zoom no new zoom is set here.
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

// Keeps the rubber band and the object layer at the same zoom as the view; the frames and the
// navigation are served by onZoomChanged().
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

// The event is accepted only if the object layer reports it as handled; otherwise it is left as it
// came.
void CollageWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mObjectLayer->mouseEvent(event))
        event->accept();
}

// ---- events ----

bool CollageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView && event->type() == QEvent::Resize) {
        // The navigation is anchored at the bottom right corner of the view, so it follows each
        // resize. Returning false lets the view handle the event as well.
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        if (mNavigation)
            mNavigation->setAnchorPoint(size.width(), size.height());
        return false;
    }
    // A drop on a region fills from that region on, elsewhere from region 0.
    if (watched == mView->viewport() && MimeUtils::handleCopyDrop(event, [this, event](const QMimeData &data) {
            // Drop positions are in viewport coordinates and must be mapped to the scene before a
            // region can be looked up. The cast relies on handleCopyDrop() calling back for drop
            // events only.
            const QPoint point = static_cast<QDropEvent *>(event)->posF().toPoint();
            processMimeDataWithIndex(data, mItem->regionIndexUnder(mView->mapToScene(point)));
        }))
        return true;
    return CommWidget::eventFilter(watched, event);
}
