/*
 * Connects a rubber band on the canvas to the crop and trim workers. The band holds the live crop
 * area, mode and fill; the panel's controls write to it, and makeProperty reads it to describe a
 * run. Applying, saving and copying use the same crop parameters under different action names, and
 * onFilterFinished picks the destination of the result by that name. Because reset() drops the
 * crop area, whatever needs the area must read it first. The last valid area is stored on apply
 * and on leaving, and is offered again when the next photo is prepared.
 */
#include "EditorPropertyCrop.h"

#include "CoBrushButton.h"
#include "CoIconButton.h"
#include "CoStandardPaths.h"
#include "CropRatioDialog.h"
#include "EditorCropRubberBand.h"
#include "EditorObjectLayer.h"
#include "FilterCropWorker.h"
#include "FilterTrimWorker.h"
#include "GraphicsView.h"
#include "IMGImage.h"
#include "ImageUtil.h"
#include "MimeUtils.h"
#include "SaveUtils.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The first four are action names: they travel with a run's property and decide in onFilterStarted
// and onFilterFinished how it is handled. The next three are keys inside that property.
const QString kCrop = QStringLiteral("Crop");
const QString kTrim = QStringLiteral("Trim");
const QString kCropSave = QStringLiteral("CropSave");
const QString kCropClipboard = QStringLiteral("CropClipboard");
const QString kObjectTranslation = QStringLiteral("objectTranslation");
const QString kFilePath = QStringLiteral("filePath");
const QString kFileFormat = QStringLiteral("fileFormat");
const QString kCropSuffix = QStringLiteral("-crop");

CoIconButton *textButton(const QString &text)
{
    auto *button = new CoIconButton;
    button->setText(text);
    return button;
}

} // namespace

QSize EditorPropertyCrop_ListView::sizeHint() const
{
    return QSize(QListView::sizeHint().width(), 300);
}

EditorPropertyCrop::EditorPropertyCrop(EditorArea *area)
    : EditorAdjustWidget(area)
{
    // Presses on the canvas draw the crop instead of showing the original photo.
    setFlags(ViewCompareFlag, false);

    // The band has no parent item and belongs to no scene yet; onSourceImagePrepared puts it on
    // the canvas and leave takes it off.
    mRubberBand = new EditorCropRubberBand(this, nullptr);
    mRatioModel = new QStandardItemModel(this);

    mPerspectiveCheckBox = new QCheckBox(tr("crop/perspectivecrop"));
    contentLayout()->addWidget(mPerspectiveCheckBox);

    mCircularGroup = new QWidget;
    auto *groupLayout = new QVBoxLayout(mCircularGroup);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    mCircularCheckBox = new QCheckBox(tr("crop/cropcircular"));
    groupLayout->addWidget(mCircularCheckBox);
    auto *fillRow = new QWidget;
    auto *fillLayout = new QHBoxLayout(fillRow);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    fillLayout->addSpacing(30);
    mBrushButton = new CoBrushButton;
    mBrushButton->setTracking(true);
    mBrushButton->setBrush(mRubberBand->backgroundBrush());
    fillLayout->addWidget(mBrushButton, 1);
    mTransparentButton = new CoIconButton(QStringLiteral("common_transparent"));
    mTransparentButton->setProperty("_style", QStringLiteral("minIcon"));
    fillLayout->addWidget(mTransparentButton, 0);
    groupLayout->addWidget(fillRow);
    // toggled reports changes only, so the row's first state has to be set by hand.
    fillRow->setVisible(mCircularCheckBox->isChecked());
    connect(mCircularCheckBox, &QCheckBox::toggled, fillRow, &QWidget::setVisible);
    mRatioListView = new EditorPropertyCrop_ListView;
    mRatioListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Kept for platforms that draw a focus ring; X11 ignores it.
    mRatioListView->setAttribute(Qt::WA_MacShowFocusRect, false);
    mRatioListView->setModel(mRatioModel);
    mRatioListView->setUniformItemSizes(true);
    mRatioListView->setStyleSheet(QStringLiteral("padding: 4px;"));
    groupLayout->addWidget(mRatioListView);
    contentLayout()->addWidget(mCircularGroup);

    auto *actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    mSaveButton = textButton(tr("crop/cropsave"));
    mCopyButton = textButton(tr("clipboard/copytoclipboard"));
    mTrimButton = textButton(tr("crop/trim"));
    actions->addWidget(mSaveButton);
    actions->addWidget(mCopyButton);
    actions->addWidget(mTrimButton);
    addCustomButton(actions);
    addStandardButtons(0, tr("crop/title"));

    connect(mRubberBand, &EditorCropRubberBand::changed, this, &EditorPropertyCrop::onRubberBandChanged);
    // clicked, unlike toggled, is not emitted by setChecked, so onSourceImagePrepared can bring
    // the boxes in line with the band's mode without setting that mode again.
    connect(mCircularCheckBox, &QCheckBox::clicked, this, &EditorPropertyCrop::onCheckBoxClicked);
    connect(mPerspectiveCheckBox, &QCheckBox::clicked, this, &EditorPropertyCrop::onCheckBoxClicked);
    connect(mBrushButton, &CoBrushButton::brushChanged, this, &EditorPropertyCrop::onBrushChanged);
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(mTransparentButton),
                                    static_cast<QAbstractButton *>(mSaveButton),
                                    static_cast<QAbstractButton *>(mCopyButton),
                                    static_cast<QAbstractButton *>(mTrimButton)})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyCrop::onButtonClicked);
    // Only a click of the user sets a ratio; the setCurrentIndex calls in this class move the
    // highlight and leave the band alone.
    connect(mRatioListView, &QListView::clicked, this, &EditorPropertyCrop::onListItemClicked);

    mCropWorker = new FilterCropWorker(false);
    mTrimWorker = new FilterTrimWorker;
    // The crop worker is the panel's regular one; the trim worker is only handed over here, and
    // onFilterStarted starts it by name.
    setWorker(mCropWorker);
    adoptWorker(mTrimWorker);
}

EditorPropertyCrop::~EditorPropertyCrop()
{
    // The pointer is null if the scene has already deleted the band together with its other items.
    // Otherwise the band is taken off its scene and deleted here.
    if (!mRubberBand)
        return;
    if (mRubberBand->scene())
        mRubberBand->scene()->removeItem(mRubberBand);
    delete mRubberBand.data();
}

void EditorPropertyCrop::onSourceImagePrepared()
{
    setDragScrollingEnabled(false);
    mRubberBand->reset();
    mRubberBand->setMaxSize(sourceImageSize());
    addGraphicsItem(mRubberBand);

    // The row has to be read before clear(), which makes the view lose its current index. The list
    // is rebuilt for each photo because the worker is given the photo's size first; the same row
    // number is then selected again, or row 0 if there was none.
    const QModelIndex current = mRatioListView->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    mRatioModel->clear();
    mCropWorker->setPresetImageSize(sourceImageSize());
    for (const CropRatioEntry &entry : mCropWorker->ratioList()) {
        auto *item = new QStandardItem(entry.text);
        item->setData(entry.ratio, RatioRole);
        mRatioModel->appendRow(item);
    }
    mRatioListView->setCurrentIndex(mRatioModel->index(row, 0));
    const int count = mRatioModel->rowCount();
    const int rowHeight = count > 0 ? mRatioListView->sizeHintForRow(0) : 0;
    // Makes the list tall enough for its rows plus one spare: 10 rows of 20 pixels with a frame of
    // 1 give 11 * 20 + 2 = 222. An empty list gets just its frame.
    mRatioListView->setFixedHeight(rowHeight * (count + 1) + 2 * mRatioListView->frameWidth());

    // Needs the filled list, since it may select a row, and the band already reset and told the
    // new photo's size. The check boxes below are set afterwards because this call can change the
    // mode.
    restoreLastState();

    const EditorCropRubberBand::CropMode mode = mRubberBand->mode();
    mCircularCheckBox->setChecked(mode == EditorCropRubberBand::CircularMode);
    mPerspectiveCheckBox->setChecked(mode == EditorCropRubberBand::PerspectiveMode);
    mCircularGroup->setVisible(mode != EditorCropRubberBand::PerspectiveMode);

    applyButton()->setEnabled(false);
    mTrimButton->setEnabled(ImageUtil::existTrim(sourceImage()));
    // Sets the apply, save and copy buttons for the restored or still empty crop, whether or not
    // the band has sent a change.
    onRubberBandChanged();
}

void EditorPropertyCrop::leave()
{
    // Must come before reset(), or there would be no area left to remember. The mode goes back to
    // rectangle, so the next use starts there unless a stored crop is restored.
    backupLastState();
    mRubberBand->reset();
    mRubberBand->setMode(EditorCropRubberBand::RectangleMode);
    if (mRubberBand->scene())
        removeGraphicsItem(mRubberBand);
    EditorAdjustWidget::leave();
}

void EditorPropertyCrop::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class sees the event first; the band gets only what the base has not accepted, so
    // the two do not act on the same press or drag.
    EditorAdjustWidget::sceneMouseEvent(event);
    if (!event->isAccepted() && mRubberBand->mouseEvent(event))
        event->accept();
}

void EditorPropertyCrop::viewZoomChanged(double zoom)
{
    mRubberBand->setZoom(zoom);
}

void EditorPropertyCrop::sceneKeyEvent(QKeyEvent *event)
{
    GraphicsEvent::sceneKeyEvent(event);
    // Releases are ignored so that one key stroke moves the crop by one pixel, not two. A key that
    // has already been accepted is left alone.
    if (event->type() != QEvent::KeyPress || event->isAccepted())
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        mRubberBand->moveRect(-1, 0);
        break;
    case Qt::Key_Up:
        mRubberBand->moveRect(0, -1);
        break;
    case Qt::Key_Right:
        mRubberBand->moveRect(1, 0);
        break;
    case Qt::Key_Down:
        mRubberBand->moveRect(0, 1);
        break;
    default:
        // Returns without accepting, so that other keys remain available to whoever handles the
        // event next.
        return;
    }
    event->accept();
}

bool EditorPropertyCrop::_isCropValid() const
{
    // A perspective crop is judged by its four corners, the other modes by whether their rectangle
    // has any area. Apply, save and copy all depend on this answer.
    if (mRubberBand->mode() == EditorCropRubberBand::PerspectiveMode)
        return mRubberBand->quadValid;
    return !mRubberBand->isEmpty();
}

void EditorPropertyCrop::onRubberBandChanged()
{
    const bool valid = _isCropValid();
    applyButton()->setEnabled(valid);
    mSaveButton->setEnabled(valid);
    mCopyButton->setEnabled(valid);
}

void EditorPropertyCrop::onCheckBoxClicked(bool checked)
{
    if (sender() == mCircularCheckBox) {
        mRubberBand->setMode(checked ? EditorCropRubberBand::CircularMode : EditorCropRubberBand::RectangleMode);
    } else if (checked) {
        mRubberBand->setMode(EditorCropRubberBand::PerspectiveMode);
        mCircularGroup->hide();
    } else {
        // The circular box is hidden but not cleared during a perspective crop, so its check mark
        // tells which mode to go back to.
        mRubberBand->setMode(mCircularCheckBox->isChecked() ? EditorCropRubberBand::CircularMode
                                                            : EditorCropRubberBand::RectangleMode);
        mCircularGroup->show();
    }
    // The mode decides which test _isCropValid uses, so the buttons are updated after every
    // switch.
    onRubberBandChanged();
}

void EditorPropertyCrop::onBrushChanged(CoBrush brush)
{
    mRubberBand->setBackgroundBrush(brush);
}

void EditorPropertyCrop::onListItemClicked(QModelIndex index)
{
    const QSize size = index.data(RatioRole).toSize();
    // The list marks two special rows by negative sizes: -3 x -3 drops the crop and gives the band
    // the ratio -1 x -1, and -2 x -2 opens the dialog. Other sizes are passed on as the ratio.
    if (size == QSize(-3, -3)) {
        mRubberBand->reset();
        mRubberBand->setRatio(QSize(-1, -1));
    } else if (size == QSize(-2, -2)) {
        if (!mRatioDialog)
            mRatioDialog = new CropRatioDialog(window());
        // The dialog is made once and reused, while the photo may have changed since, so its
        // limits are set before each showing.
        mRatioDialog->setMaxImageSize(sourceImageSize().width(), sourceImageSize().height());
        // Cancelling returns before any reset(), so the crop on the canvas stays.
        if (mRatioDialog->exec() != QDialog::Accepted)
            return;
        if (mRatioDialog->isRatio()) {
            mRubberBand->reset();
            mRubberBand->setRatio(mRatioDialog->cropRatio());
        } else {
            const QRect r = mRatioDialog->cropRect();
            mRubberBand->reset();
            // An exact area also sets the ratio: a rectangle of 800 x 600 at (10, 20) gives the
            // ratio 800 x 600, then the rectangle itself.
            mRubberBand->setRatio(QSize(r.width(), r.height()));
            mRubberBand->setRect(r);
        }
    } else {
        mRubberBand->reset();
        mRubberBand->setRatio(size);
    }
}

// Reads the live band, so it must be called before the band is reset. The action is Crop by
// default; saving and copying replace it and keep the parameters.
ActionProperty EditorPropertyCrop::makeProperty(bool)
{
    ActionProperty property(kCrop, QVariantMap());
    property.setActionName(tr("crop/title"));
    const EditorCropRubberBand::CropMode mode = mRubberBand->mode();
    if (mode == EditorCropRubberBand::PerspectiveMode) {
        const QList<QPoint> points = mRubberBand->pointList();
        property.set(QStringLiteral("mode"), QStringLiteral("perspective"));
        // The corners run clockwise from the top left. value() yields (0, 0) for a corner that is
        // not there instead of reading past the end of the list. No object shift is set in this
        // mode.
        property.set(QStringLiteral("tl"), points.value(0));
        property.set(QStringLiteral("tr"), points.value(1));
        property.set(QStringLiteral("br"), points.value(2));
        property.set(QStringLiteral("bl"), points.value(3));
        return property;
    }
    const QRect rect = mRubberBand->rect();
    if (mode == EditorCropRubberBand::CircularMode) {
        property.set(QStringLiteral("mode"), QStringLiteral("circular"));
        CoBrush fill = mRubberBand->backgroundBrush();
        if (mRubberBand->backgroundTransparent()) {
            // A transparent fill is sent as a black brush with opacity 0, so the property carries
            // a brush in both cases.
            fill = CoBrush(QColor(Qt::black), QString(), 255);
            fill.setOpacity(0);
        }
        property.set(QStringLiteral("backgroundBrush"), fill.save());
    } else {
        property.set(QStringLiteral("mode"), QStringLiteral("rectangle"));
    }
    property.set(QStringLiteral("rect"), rect);
    // The shift that keeps the canvas objects over the same content once the crop
    // is centred: the old centre minus the crop's centre, both as the editor
    // places a photo (integer halves of its size).
    const QSize source = sourceImageSize();
    // For a 1000 x 800 photo and a crop of 400 x 300 at (100, 50), x is 500 - (100 + 200) = 200
    // and y is 400 - (50 + 150) = 200.
    property.set(kObjectTranslation, QPoint(source.width() / 2 - (rect.left() + rect.width() / 2),
                                            source.height() / 2 - (rect.top() + rect.height() / 2)));
    return property;
}

void EditorPropertyCrop::onButtonClicked()
{
    QObject *button = sender();
    if (button == mTransparentButton) {
        mRubberBand->setBackgroundTransparent();
    } else if (button == mTrimButton) {
        // A trim works on the whole photo and takes no parameters from the band, so the drawn crop
        // is dropped first.
        mRubberBand->reset();
        runFilter(sourceImage(), ActionProperty(kTrim, QVariantMap()));
    } else if (button == mSaveButton) {
        QString folder = imagePath();
        if (folder.isEmpty())
            folder = CoStandardPaths::pictures();
        QString path, format;
        // A false return ends the action before any run starts. Otherwise the chosen path and
        // format travel in the property, and the file is written in onFilterFinished once the crop
        // is ready.
        if (!SaveUtils::getSaveImageFileName(this, tr("save"), folder, imageName(), kCropSuffix, path, format))
            return;
        ActionProperty property = makeProperty(false);
        property.setAction(kCropSave);
        property.set(kFilePath, path);
        property.set(kFileFormat, format);
        runFilter(sourceImage(), property);
    } else if (button == mCopyButton) {
        // As with saving, the band is not reset, so the same crop can be used again afterwards.
        ActionProperty property = makeProperty(false);
        property.setAction(kCropClipboard);
        runFilter(sourceImage(), property);
    }
}

void EditorPropertyCrop::onApplyClicked()
{
    // The order matters: the parameters and the remembered state are both taken from the band
    // before reset() empties it.
    ActionProperty property = makeProperty(false);
    property.setAction(kCrop);
    backupLastState();
    mRubberBand->reset();
    runFilter(sourceImage(), property);
}

void EditorPropertyCrop::onFilterStarted(const QImage &image, ActionProperty property, bool preview)
{
    // The base class would use the worker given to setWorker, which crops, so a trim has to be
    // started on its own worker.
    if (property.action() == kTrim)
        startWorker(mTrimWorker, image, property, 0);
    else
        EditorAdjustWidget::onFilterStarted(image, property, preview);
}

void EditorPropertyCrop::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    const QString action = property.action();
    const bool failed = image.isNull() || filterResult != 0;
    if (action == kCrop || action == kTrim) {
        // A crop that produced nothing (memory refused) keeps the photo, the
        // objects and the panel.
        const QPoint t = property.value(kObjectTranslation).toPoint();
        // The shift comes from the finished property, as the band has been reset by now. Where the
        // key is missing, toPoint() gives (0, 0) and the objects are not moved, as after a
        // perspective crop. The work on the objects is passed as a callback so that
        // finishReplacing decides when it runs.
        finishReplacing(image, filterResult, tr("crop/failed"), [t](EditorObjectLayer *objects) {
            if (!t.isNull())
                objects->translateCenterRef(QPointF(t));
        });
    } else if (action == kCropSave) {
        IMG::Image out;
        out.setQImage(image);
        // The test for failure comes first, so no file is written from a failed crop; a failed
        // crop and a failed write give the same message.
        const bool saved = !failed && out.writeFile(property.value(kFilePath).toString(),
                                                    property.value(kFileFormat).toString(), -1);
        showToast(saved ? tr("msg/saved") : tr("msg/failedtosave"));
    } else if (action == kCropClipboard) {
        if (failed) {
            showToast(tr("crop/failed"));
            return;
        }
        MimeUtils::copyImageToClipboard(graphicsView(), image, imageName(), kCropSuffix);
    }
}

void EditorPropertyCrop::backupLastState()
{
    if (mRubberBand->mode() == EditorCropRubberBand::PerspectiveMode) {
        // An invalid or empty crop leaves the stored state as it is. This is why the area saved by
        // onApplyClicked survives a later leave() with an empty band.
        if (!mRubberBand->quadValid)
            return;
        mHasLastState = true;
        mLastMode = EditorCropRubberBand::PerspectiveMode;
        mLastPoints = mRubberBand->pointList();
        return;
    }
    if (mRubberBand->isEmpty())
        return;
    mHasLastState = true;
    const QModelIndex current = mRatioListView->currentIndex();
    mLastRow = current.isValid() ? current.row() : 0;
    mLastMode = mRubberBand->mode();
    mLastRect = mRubberBand->rect();
    mLastRatio = mRubberBand->ratio();
}

void EditorPropertyCrop::restoreLastState()
{
    if (!mHasLastState)
        return;
    const QSize size = sourceImageSize();
    if (mLastMode == EditorCropRubberBand::PerspectiveMode) {
        // All corners are checked before the band is touched, so a stored shape is restored whole
        // or not at all. Corners may lie on the right and bottom edges: x = 1000 passes on a photo
        // 1000 wide.
        for (const QPoint &p : mLastPoints) {
            if (p.x() < 0 || p.y() < 0 || p.x() > size.width() || p.y() > size.height())
                return;
        }
        mRubberBand->setMode(EditorCropRubberBand::PerspectiveMode);
        mRubberBand->setPointList(mLastPoints);
        return;
    }
    // An area 600 wide at x = 500 fits a photo 1100 wide but not one 1000 wide. A misfit is
    // skipped, not forgotten: the state stays for a later photo that can hold it.
    if (!QRect(QPoint(0, 0), size).contains(mLastRect))
        return;
    mRatioListView->setCurrentIndex(mRatioModel->index(mLastRow, 0));
    mRubberBand->setMode(EditorCropRubberBand::CropMode(mLastMode));
    mRubberBand->setRect(mLastRect);
    mRubberBand->setRatio(mLastRatio);
}
