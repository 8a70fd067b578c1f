/*
 * Joins the photo strip, the preview and the recipe controls into one tab. A change of the current
 * photo goes from the strip to mPrivate, which loads it; setImage() puts a preview on screen and
 * brings zoom, navigation map and size label in line with it. mPreviewImage holds the edited
 * picture even while compareImage() shows another. The recipe is the control frame's state:
 * created() reads it, a timer writes it back after changes, and saveConfig() writes what is still
 * waiting. mObjectLayer may be null, so each use tests it.
 */
#include "BatchWidget.h"

#include "BatchBottomFrame.h"
#include "BatchControlFrame.h"
#include "BatchFileListHelper.h"
#include "BatchRecipeFile.h"
#include "BatchWidgetPrivate.h"
#include "CoSandbox.h"
#include "CoStandardPaths.h"
#include "CommTabRegistry.h"
#include "EditorImageItem.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectLayer.h"
#include "FS.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HIconListContextMenuHelper.h"
#include "HIconListView.h"
#include "IMGImage.h"
#include "IMGInfoHolder.h"
#include "MimeUtils.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"
#include "ImageInfoDialog.h"
#include "TnListItemDelegate.h"
#include "TnListModel.h"
#include "ZoomNavigation.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

void BatchWidget::registerTab()
{
    // Stores a factory under the tab's name; a tab is built only when the factory is called.
    CommTabRegistry::registerTab(QStringLiteral("batch"), [](QWidget *parent) { return new BatchWidget(parent); });
}

BatchWidget::BatchWidget(QWidget *parent)
    : CommWidget(parent)
{
    mModel = new TnListModel(this);
    mModel->setMultipleEntryEnabled(false);
    mModel->setScanSubdirsEnabled(true);
    QStringList filters;
    // Turns each extension into a name pattern, so jpg becomes *.jpg.
    for (const QString &extension : IMG::Image::extensionListFromFormatList(IMG::Image::formatList(false)))
        filters << QStringLiteral("*.%1").arg(extension);
    mModel->setFilenameFilters(filters);

    mStrip = new HIconListView(this);
    mStrip->setObjectName(QStringLiteral("photoStrip"));
    mStrip->setListItemDelegate(new TnListItemDelegate(mStrip, TnListItemDelegate::STYLE_DEFAULT));
    mStrip->setSpacing(8);
    mStrip->setSelectionMode(QAbstractItemView::ContiguousSelection);
    mStrip->setDragDropMode(QAbstractItemView::DragDrop);
    mStrip->setToolTipEnabled(true);
    mStrip->setRemoveButtonEnabled(true);
    mStrip->setAskDirPermission(true);
    mStrip->setListModel(mModel);
    mStrip->viewport()->installEventFilter(this);
    mStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    mMenuHelper = new HIconListContextMenuHelper(mStrip, -1, -1, true);

    mView = new GraphicsView(this);
    mView->setObjectName(QStringLiteral("tabWorkArea"));
    mView->setAcceptDrops(true);
    // The view is watched for its resize, its viewport for drops, which Qt's scroll areas receive
    // there.
    mView->installEventFilter(this);
    mView->viewport()->installEventFilter(this);
    mView->setDragScrollingEnabled(false);
    // The translated sentence must hold a place for the link. The link's target has to match the
    // text compared in the dropHintLinkActivated handler below, or a click does nothing.
    mView->setDropHint(QStringLiteral("<p style=\"line-height:130%\">")
                       + tr("batch/dropphotoshere")
                             .arg(QStringLiteral("<a href=\"lvq://open\">%1</a>").arg(tr("batch/openlink")))
                       + QStringLiteral("</p>"));

    mImageItem = new EditorImageItem;
    mView->graphicsScene()->addItem(mImageItem);
    mView->centerOn(mImageItem);
    mObjectLayer = EditorLayerRegistry::createObjectLayer(mView, nullptr);
    if (mObjectLayer) {
        mObjectLayer->setBaseImageHolder(mImageItem->createImageHolder(mObjectLayer));
        mObjectLayer->setPos(0, 0);
        mView->graphicsScene()->addItem(mObjectLayer);
    }

    mControlFrame = new BatchControlFrame(this, this);
    // Stays disabled until onRowCountChanged() sees the first photo.
    mControlFrame->setEnabled(false);

    mBottomFrame = new BatchBottomFrame(this, {mStrip}, this);
    mBottomFrame->setSourceEnabled(false);
    connect(mControlFrame, &BatchControlFrame::contextMenuRequested, mBottomFrame, &BatchBottomFrame::triggerMoreMenu);
    connect(mMenuHelper, &HIconListContextMenuHelper::menuRequested, mBottomFrame,
            &BatchBottomFrame::processListContextMenu);
    connect(mView, &GraphicsView::dropHintLinkActivated, this, [this](const QString &link) {
        if (link == QLatin1String("lvq://open"))
            mBottomFrame->openPhotosAction()->trigger();
    });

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

    mNavigation = new ZoomNavigation(mView);
    mNavigation->setViewSize(QSize(130, 130));
    mNavigation->hide();

    // A child of the view, outside the scene, so it neither scrolls nor zooms. eventFilter()
    // places it.
    mBeforeLabel = new QLabel(mView);
    mBeforeLabel->setObjectName(QStringLiteral("beforeLabel"));
    mBeforeLabel->setStyleSheet(QStringLiteral(
        "border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;"));
    mBeforeLabel->setText(tr("before"));
    mBeforeLabel->adjustSize();
    mBeforeLabel->hide();

    connect(mImageItem, &EditorImageItem::marginsChanged, this, &BatchWidget::onImageItemMarginsChanged);
    connect(mView, &GraphicsView::zoomChanged, this, &BatchWidget::onZoomChanged);
    connect(mView, &GraphicsView::viewSizeChanged, this, &BatchWidget::onViewSizeChanged);
    // View and map drive each other: the map's frame follows the visible part, and dragging it
    // moves the view, in fast mode from start to end of the drag.
    connect(mView, &GraphicsView::visualRectChanged, mNavigation, &ZoomNavigation::setClipRect);
    if (mObjectLayer)
        connect(mView, &GraphicsView::fastModeChanged, mObjectLayer, &EditorObjectLayer::setFastMode);
    connect(mNavigation, &ZoomNavigation::dragStarted, mView, &GraphicsView::enterFastMode);
    connect(mNavigation, &ZoomNavigation::dragFinished, mView, &GraphicsView::leaveFastMode);
    connect(mNavigation, &ZoomNavigation::clipChanged, mView, &GraphicsView::setVisualRect);
    connect(mBottomFrame, &BatchBottomFrame::zoomChanged, mView, &GraphicsView::setZoom);
    connect(mBottomFrame, &BatchBottomFrame::zoomPressed, mView, &GraphicsView::enterFastMode);
    connect(mBottomFrame, &BatchBottomFrame::zoomReleased, mView, &GraphicsView::leaveFastMode);
    connect(mModel, &TnListModel::rowCountChanged, this, &BatchWidget::onRowCountChanged);
    // A Qt item view gets a new selection model when its model is set, so this has to come after
    // setListModel().
    connect(mStrip->selectionModel(), &QItemSelectionModel::currentChanged, this, &BatchWidget::onCurrentChanged);

    mInfoDialog = new ImageInfoDialog(window());
    mInfoDialog->setDialogVisible(false);
    mInfoDialog->setDialogEnabled(false);
    // The dialog's parent is the window, which may delete it before this tab goes. The null then
    // keeps the later uses and the destructor away from it.
    connect(mInfoDialog, &QObject::destroyed, this, [this] { mInfoDialog = nullptr; });

    if (mObjectLayer) {
        // The layer is active from the start but stays hidden until setImage() brings a picture.
        mObjectLayer->enter();
        mObjectLayer->hide();
    }
    mView->setEventListener(this);

    mPrivate = new BatchWidgetPrivate(this);
    connect(mPrivate, &BatchWidgetPrivate::imageLoaded, this, &BatchWidget::onImageLoaded);

    mRecipeTimer = new QTimer(this);
    mRecipeTimer->setSingleShot(true);
    mRecipeTimer->setInterval(kRecipeWriteDelayMs);
    connect(mRecipeTimer, &QTimer::timeout, this, &BatchWidget::_writeAutomaticRecipe);
    // start() on a running timer begins the delay again, so a series of quick changes leads to one
    // write after the last of them.
    connect(mControlFrame, &BatchControlFrame::recipeModified, mRecipeTimer, qOverload<>(&QTimer::start));
}

BatchWidget::~BatchWidget()
{
    // The view and scene outlive this part of the object; they must not call back.
    mView->setEventListener(nullptr);
    // Its processor waits for a running request before the workers go.
    delete mPrivate;
    mPrivate = nullptr;
    // Owned by the window when the tab has one; never left behind a deleted tab.
    if (mInfoDialog && mInfoDialog->parent() != this)
        delete mInfoDialog;
}

// ---- photos ----

void BatchWidget::_selectAdded(int first, int last)
{
    mStrip->setFocus();
    BatchFileListHelper::selectRows(mStrip, first, last);
}

void BatchWidget::loadFiles(const QList<QString> &files)
{
    int first = -1;
    int last = -1;
    // first stays -1 unless the model reports a row, and then nothing is selected. qMax() covers a
    // last that was not set: first 4 and last -1 select row 4 alone.
    if (mModel->loadFiles(files, -1, &first, &last) > 0 && first >= 0)
        _selectAdded(first, qMax(first, last));
}

void BatchWidget::processMimeData(const QMimeData &mimeData, const QString &)
{
    // Access is asked for before the model reads the files; a refusal leaves the list as it was.
    if (!CoSandbox::instance()->askForAccessMimeData(&mimeData))
        return;
    int first = -1;
    int last = -1;
    if (mModel->loadMimeData(mimeData, -1, &first, &last) > 0 && first >= 0)
        _selectAdded(first, qMax(first, last));
}

void BatchWidget::explorerImageDoubleClicked(const QString &path)
{
    loadFiles({path});
}

void BatchWidget::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    // There is no current photo once the list is empty; onRowCountChanged() clears the preview in
    // that case.
    if (!current.isValid())
        return;
    _clearObjectSelection();
    mPrivate->loadImage(current, false, true);
}

void BatchWidget::onRowCountChanged(int count)
{
    if (count <= 0) {
        setImage(QImage());
        _clearObjectSelection();
    }
    mView->setDropHintVisible(count <= 0);
    mControlFrame->setEnabled(count > 0);
    mBottomFrame->setSourceEnabled(count > 0);
    // Comes after setImage(), which refreshes the size label through updateSizeInfo().
    mBottomFrame->hideSizeLabel();
}

void BatchWidget::rotateImage(int angle)
{
    QItemSelectionModel *selection = mStrip->selectionModel();
    QModelIndexList rows = selection->selectedRows();
    const QModelIndex current = selection->currentIndex();
    // With nothing selected the current photo alone is turned.
    if (rows.isEmpty() && current.isValid())
        rows << current;
    // An unset value reads as 0 through toInt(), so the first turn of 90 stores 90 and the fourth
    // 360.
    for (const QModelIndex &index : rows) {
        // Stored as the plain sum; the turn is reduced when it is applied.
        const int turn = index.data(HIconListModel::StripUserDataRole).toInt() + angle;
        mModel->setData(index, turn, HIconListModel::StripUserDataRole);
    }
    // Only the current photo is on screen, so it alone is loaded again; the other rows just keep
    // their new angle.
    if (current.isValid())
        mPrivate->loadImage(current, true, true);
}

// ---- preview ----

void BatchWidget::setImage(const QImage &image)
{
    // Read before the image is replaced. A preview of the same size, as after a colour change,
    // keeps zoom and position; another size is fitted and centred anew.
    const QSize oldSize = mPreviewImage.size();
    mPreviewImage = image;
    mImageItem->invalidateShadow();
    mImageItem->setImage(image);
    if (oldSize.width() != image.width() || oldSize.height() != image.height()) {
        mView->setSceneRectWithMargin(mImageItem->boundingRect());
        // The new limits must be in place before the zoom is set, or the fit zoom would be held to
        // those of the previous picture.
        updateZoomRange();
        mView->setZoom(mBottomFrame->fitZoom());
        mView->centerOn(mImageItem);
    }
    if (mObjectLayer)
        mObjectLayer->setImageRect(mImageItem->imageRect());
    updateNavigation();
    updateNavigationVisibility();
    updateSizeInfo();
    // Objects are shown only over a picture; an empty image hides them.
    if (mObjectLayer)
        mObjectLayer->setVisible(!image.isNull());
}

QImage BatchWidget::makeImage()
{
    // Rendering works on a clone, so the item on screen is left alone. With objects present the
    // layer draws them together with the clone. Otherwise the clone is rendered and deleted here.
    EditorImageItem *copy = mImageItem->clone(true);
    // Without objects the picture item renders itself in bands, as the editor saves.
    if (mObjectLayer && mObjectLayer->hasItem())
        return mObjectLayer->toImage(-1, copy, false);
    const QImage image = copy->renderImage();
    delete copy;
    return image;
}

// The three image getters fall back step by step when their own source is null: light to film,
// film to curve, curve to the geometry image. If only the geometry image exists, imageForLight()
// passes through all the steps and returns that one.
QImage BatchWidget::imageForCurve() const
{
    const QImage image = mPrivate->curveSourceImage();
    return image.isNull() ? mPrivate->geometryImage() : image;
}

QImage BatchWidget::imageForFilm() const
{
    const QImage image = mPrivate->filmSourceImage();
    return image.isNull() ? imageForCurve() : image;
}

QImage BatchWidget::imageForLight() const
{
    const QImage image = mPrivate->lightSourceImage();
    return image.isNull() ? imageForFilm() : image;
}

void BatchWidget::compareImage(bool on)
{
    if (on) {
        // Goes straight to the item, not through setImage(), which would overwrite mPreviewImage,
        // the picture needed to switch back.
        mImageItem->setImage(mPrivate->geometryImage());
        mImageItem->setDecorationEnabled(false);
        if (mObjectLayer)
            mObjectLayer->hide();
        mBeforeLabel->show();
        mBeforeLabel->raise();
    } else {
        mImageItem->setImage(mPreviewImage);
        mImageItem->setDecorationEnabled(true);
        if (mObjectLayer)
            mObjectLayer->setVisible(!mPreviewImage.isNull());
        mBeforeLabel->hide();
    }
}

void BatchWidget::startSave(SaveLocationConfig *location, SaveNameConfig *name, SaveOptionConfig *option,
                            bool writeDamaged)
{
    mPrivate->startSave(location, name, option, writeDamaged);
}

void BatchWidget::updateSizeInfo()
{
    // The item's bounds are used and not the image size, because a change of margins alters the
    // result too. Fractions are rounded: 799.6 becomes 800.
    const QRectF bounds = mImageItem->boundingRect();
    mBottomFrame->updateSizeLabel(mPrivate->sourceImageSize(), QSize(qRound(bounds.width()), qRound(bounds.height())));
}

void BatchWidget::updateNavigation()
{
    // An item belongs to one scene at a time, so adding mImageItem itself would take it out of the
    // view. This scene owns the clone and deletes it on return; mNavigation must be done with both
    // by then.
    QGraphicsScene scene;
    scene.setSceneRect(mView->sceneRect());
    scene.addItem(mImageItem->clone(false));
    mNavigation->setContentFromScene(&scene, mView->visualRect(), true);
}

void BatchWidget::updateNavigationVisibility()
{
    // An empty image has width 0 and needs no map. Otherwise the map shows only while part of the
    // scene is out of view.
    if (mPreviewImage.width() < 1 || mPreviewImage.height() < 1)
        mNavigation->hide();
    else
        mNavigation->setVisible(!mView->isSceneFullyVisible());
}

void BatchWidget::updateZoomRange()
{
    mBottomFrame->updateZoomRange(mView);
    mView->setZoomRange(mBottomFrame->minimumZoom(), mBottomFrame->maximumZoom());
}

void BatchWidget::onImageItemMarginsChanged()
{
    // Asked before the scene changes: with the new margins the fit zoom is another, and a view
    // that was at fit would no longer be recognised.
    const bool atFit = mBottomFrame->isFitZoom(mView);
    mView->setSceneRectWithMargin(mImageItem->boundingRect());
    updateZoomRange();
    mView->setZoom(atFit ? mBottomFrame->fitZoom() : mBottomFrame->zoom());
    updateSizeInfo();
}

void BatchWidget::onViewSizeChanged()
{
    // Also asked before the range is updated. A view at fit follows the new size; a zoom chosen by
    // the user is left alone.
    const bool atFit = mBottomFrame->isFitZoom(mView);
    updateZoomRange();
    if (atFit)
        mView->setZoom(mBottomFrame->fitZoom());
    updateNavigationVisibility();
}

void BatchWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mImageItem->boundingRect());
    // The bottom frame's zoomChanged is connected to the view's setZoom(), so a signal here would
    // send the zoom back to where it came from.
    mBottomFrame->updateZoomWithoutSignal(zoom);
    updateNavigationVisibility();
}

void BatchWidget::viewZoomChanged(double zoom)
{
    if (mObjectLayer)
        mObjectLayer->setZoom(zoom);
}

// ---- information and sharing ----

void BatchWidget::onImageLoaded(QString path, IMG::Image image)
{
    if (mInfoDialog)
        mInfoDialog->setFile(IMG::InfoHolder(path, image.size(), image.dpi(), image.duration(), image.exif()));
}

void BatchWidget::showInfo()
{
    if (!mInfoDialog)
        return;
    // Set at each call, from the control frame's present width; the point is its top right corner.
    mInfoDialog->setAnchorWidget(mControlFrame, QPoint(mControlFrame->width(), 0));
    mInfoDialog->toggleDialog();
}

void BatchWidget::visibilityChanged(bool visible)
{
    // The dialog belongs to the window and does not go away with the tab, so it has to be told
    // when the tab is hidden or shown.
    if (mInfoDialog)
        mInfoDialog->setDialogEnabled(visible);
    mControlFrame->processVisibilityChange(visible);
}

IMG::Image BatchWidget::shareCurrentImage(QString &name)
{
    // An empty name with a null image tells the caller that there is no current photo.
    name.clear();
    IMG::Image image;
    const QModelIndex current = mStrip->selectionModel()->currentIndex();
    if (mModel->rowCount() > 0 && current.isValid()) {
        name = current.data(HIconListModel::StripNameRole).toString();
        image = IMG::Image(makeImage());
    }
    return image;
}

void BatchWidget::sharePasteImage(const QMimeData &mimeData)
{
    // A paste is ignored while a recipe is being loaded or saved, as showWaiting() is then in
    // force.
    if (!isWaiting())
        processMimeData(mimeData, QString());
}

// ---- events ----

bool BatchWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView->viewport()) {
        // A drop that was handled is consumed here, so the view does not get it as well.
        if (MimeUtils::handleCopyDrop(event, [this](const QMimeData &data) { processMimeData(data); }))
            return true;
    } else if (watched == mView && event->type() == QEvent::Resize) {
        // The map is anchored at the lower right corner and the label is centred at the top: in a
        // view 800 wide, a label of 60 starts at 370.
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        mNavigation->setAnchorPoint(size.width(), size.height());
        mBeforeLabel->move((size.width() - mBeforeLabel->width()) / 2, 1);
    } else if (watched == mStrip->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Only drops the object selection; the press goes on to the strip, which selects the
        // photo.
        _clearObjectSelection();
    }
    return CommWidget::eventFilter(watched, event);
}

void BatchWidget::sceneKeyEvent(QKeyEvent *event)
{
    // A key the layer has no use for is not accepted here, which leaves it to others.
    if (mObjectLayer && mObjectLayer->keyEvent(event))
        event->accept();
}

void BatchWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mObjectLayer && mObjectLayer->mouseEvent(event))
        event->accept();
}

void BatchWidget::windowMinimized()
{
    _clearObjectSelection();
}

void BatchWidget::_clearObjectSelection()
{
    if (mObjectLayer)
        mObjectLayer->clearSelection();
}

QString BatchWidget::automaticRecipePath()
{
    return CoStandardPaths::data() + QStringLiteral("/batch.lvqbat");
}

void BatchWidget::created()
{
    _loadRecipe(automaticRecipePath(), true);
}

void BatchWidget::loadBatch(const QString &path)
{
    _loadRecipe(path, false);
}

void BatchWidget::_loadRecipe(const QString &path, bool automatic)
{
    _clearObjectSelection();
    showWaiting(false, 500);
    auto *reader = new ProjectReader(this);
    // The finished signal carries only success and an error text, so the reader itself takes along
    // whether this is the automatic recipe.
    reader->setProperty("_loadConfig", automatic);
    connect(reader, &ProjectReader::finished, this, &BatchWidget::onProjectReaderFinished);
    reader->load(path);
}

void BatchWidget::onProjectReaderFinished(bool success, const QString &error)
{
    hideWaiting();
    // sender() is set only while a signal is being delivered, so a direct call of this slot ends
    // below.
    auto *reader = qobject_cast<ProjectReader *>(sender());
    if (!reader)
        return;
    // The reader is still sending its signal and must not be deleted on the spot. It lives until
    // control is back in the event loop, so the lines below may still use it.
    reader->deleteLater();
    const bool automatic = reader->property("_loadConfig").toBool();
    QVariantMap state;
    if (success && BatchRecipeFile::read(*reader, state)) {
        mControlFrame->restoreState(state);
        // What was just read from the automatic recipe need not be written back to it. For a
        // recipe the user opened, the flag stays as restoreState() left it.
        if (automatic)
            mControlFrame->clearModified();
        // Without a loaded photo there is nothing to apply the recipe to.
        if (mPrivate->isSourceImageValid())
            mControlFrame->runBatch();
        return;
    }
    // The automatic recipe may not exist yet, as on a first start, so its failure shows no
    // message.
    if (automatic) {
        mControlFrame->clearModified();
        return;
    }
    // If the file was read but held no usable recipe, the signal has no error to tell, so the
    // reader is asked for its own.
    _showRecipeError("msg/failedtoload", success ? reader->lastError() : error);
}

void BatchWidget::saveConfig()
{
    // The write happens below, so the delayed one is no longer needed.
    mRecipeTimer->stop();
    if (!mControlFrame->isModified())
        return;
    _clearObjectSelection();
    showWaiting(false, 500);
    // The application is quitting: written here and now.
    _writeAutomaticRecipe();
    hideWaiting();
}

void BatchWidget::_writeAutomaticRecipe()
{
    if (!mControlFrame->isModified())
        return;
    // A small map written whole; the archive goes to a temporary file beside the
    // recipe that replaces it only once complete.
    // Kept with the other settings files, readable by the user alone.
    ProjectWriter writer;
    writer.setOptions(ProjectWriter::CopyThroughTemp, false);
    writer.setOptions(ProjectWriter::PrivateStore, true);
    writer.add(QLatin1String(BatchRecipeFile::kEntryName), mControlFrame->saveState());
    const QString path = automaticRecipePath();
    // The folder must exist before the writer puts its file there.
    FS::makePrivateFolder(QFileInfo(path).absolutePath());
    QString error;
    // After a failed write the recipe stays modified, so the next change or saveConfig() tries
    // again.
    if (writer.saveSync(path, error))
        mControlFrame->clearModified();
}

void BatchWidget::saveBatch(const QString &path)
{
    _clearObjectSelection();
    showWaiting(false, 500);
    auto *writer = new ProjectWriter(this);
    connect(writer, &ProjectWriter::finished, this, &BatchWidget::onProjectWriterFinished);
    // The state is taken now; changes made while the file is being written are not in it. The
    // modified flag is left alone, since the automatic recipe is another file and still has to be
    // written.
    writer->add(QLatin1String(BatchRecipeFile::kEntryName), mControlFrame->saveState());
    writer->save(path);
}

void BatchWidget::onProjectWriterFinished(bool success, const QString &error)
{
    hideWaiting();
    // Deleted later because the writer is still sending the signal that led here.
    if (auto *writer = qobject_cast<ProjectWriter *>(sender()))
        writer->deleteLater();
    if (!success)
        _showRecipeError("msg/failedtosave", error);
}

void BatchWidget::_showRecipeError(const char *key, const QString &error)
{
    // The key reaches tr() as a variable, so a tool that collects texts from literal tr() calls
    // does not find it here; the translations must hold both keys used above.
    QString text = tr(key);
    if (!error.isEmpty())
        text += QLatin1Char(' ') + error;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box.exec();
}
