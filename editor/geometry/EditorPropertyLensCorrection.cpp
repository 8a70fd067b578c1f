/*
 * Four sliders, a crop list and a fill brush are turned into one ActionProperty for the
 * lens-correction worker, and a grid item is laid over the result. Entering with a new source
 * image resets the controls silently, puts the grid on the canvas and starts one run; each
 * finished run then fits the grid to the picture it produced. Leaving takes the grid off again and
 * stores the fill, which the next entry reads back.
 */
#include "EditorPropertyLensCorrection.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorLensCorrectionItem.h"
#include "EditorRotatePanel.h"
#include "EditorTiltSliderRow.h"
#include "FilterLensCorrectionWorker.h"
#include "WheelEventEater.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QVBoxLayout>

namespace {

// The rows of the crop list.
enum LensCropMode { LensCropNone = 0, LensCropCrop = 1, LensCropKeepSize = 2 };

} // namespace

EditorPropertyLensCorrection::EditorPropertyLensCorrection(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setScaledSource(true);
    auto *worker = new FilterLensCorrectionWorker;
    setWorker(worker);
    QVBoxLayout *layout = contentLayout();
    mDistortion =
        addTiltSliderRow(layout, this, "editor_lc_distortion", "filteroption/distortion", -100, 100, true);
    mVertical = addTiltSliderRow(layout, this, "editor_lc_vertical", "orientation/vertical", -100, 100, true);
    mHorizontal = addTiltSliderRow(layout, this, "editor_lc_horizontal", "orientation/horizontal", -100, 100, true);
    mRotation = addTiltSliderRow(layout, this, "editor_lc_rotation", "rotate/title", -100, 100, true);
    CoSliderBox::adjustGroupLayout({mDistortion, mVertical, mHorizontal, mRotation});

    mCrop = new QComboBox(this);
    mCrop->addItem(tr("none"));
    mCrop->addItem(tr("crop/title"));
    mCrop->addItem(tr("filteroption/keeporiginalsize"));
    // Chosen before the signals are connected further down, so building the panel starts no run.
    mCrop->setCurrentIndex(LensCropKeepSize);
    WheelEventEater::instance()->addComboBox(mCrop);
    layout->addWidget(mCrop);

    mBackground = new BackgroundBrushButton(this, false);
    mBackground->hide();
    layout->addWidget(mBackground);

    mGrid = new QCheckBox(tr("filteroption/showgrid"), this);
    mGrid->setCheckable(true);
    mGrid->setChecked(true);
    layout->addWidget(mGrid);

    for (CoSliderBox *box : {mDistortion, mVertical, mHorizontal, mRotation})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLensCorrection::onValueChanged);
    connect(mCrop, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensCorrection::onValueChanged);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorPropertyLensCorrection::onValueChanged);
    connect(mGrid, &QCheckBox::clicked, this, &EditorPropertyLensCorrection::onGridChanged);

    addCompareButton(CompareNormalWide);
    addStandardButtons(0);
    // Created without a parent item; it reaches the canvas only when onSourceImagePrepared() adds
    // it.
    mGridItem = new EditorLensCorrectionItem(this, nullptr);
}

EditorPropertyLensCorrection::~EditorPropertyLensCorrection()
{
    // The QPointer reads null if the scene has already deleted the item, which prevents a second
    // delete.
    if (mGridItem) {
        mGridItem->setParentItem(nullptr);
        if (mGridItem->scene())
            mGridItem->scene()->removeItem(mGridItem);
        delete mGridItem.data();
    }
}

void EditorPropertyLensCorrection::onSourceImagePrepared()
{
    // All child signals stay blocked while the controls are reset, otherwise each setter could
    // start a run on half-reset values. The direct onValueChanged() call at the end replaces them
    // with one run.
    WidgetUtil::blockSignalsChildren(this, true);
    worker()->reset(QVariant());
    for (CoSliderBox *box : {mDistortion, mVertical, mHorizontal, mRotation})
        box->setValue(0);
    mCrop->setCurrentIndex(LensCropKeepSize);
    mGrid->setChecked(true);
    mGridItem->setVisible(true);
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(false);
    addGraphicsItem(mGridItem);
    mGridItem->enter(originalImageSize());
    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    mBackground->hide();
    WidgetUtil::blockSignalsChildren(this, false);
    onValueChanged();
}

void EditorPropertyLensCorrection::onValueChanged()
{
    // Only a change made in the crop list shows or hides the fill button. The direct call from
    // onSourceImagePrepared() does not come from that list, so the button stays hidden as it was
    // left there.
    if (sender() == mCrop)
        mBackground->setVisible(mCrop->currentIndex() == LensCropNone);
    runFilter(sourceImage(), makeProperty(false));
}

ActionProperty EditorPropertyLensCorrection::makeProperty(bool)
{
    const int mode = mCrop->currentIndex();
    CoBrush fill = mBackground->renderBrush();
    // The fill is visible only in the "none" mode; in the other two modes it goes to the worker
    // fully transparent.
    if (mode != LensCropNone)
        fill.setOpacity(0);
    const double distortion = mDistortion->value();
    // Slider units become filter units: a tilt of 25 gives 0.25 in a range of -1 to 1, and a
    // rotation of 35 gives an angle of 3.5 in a range of -10 to 10.
    const double x = mHorizontal->value() / 100;
    const double y = mVertical->value() / 100;
    const double angle = mRotation->value() / 10;
    ActionProperty property;
    property.setActionName(tr("filter/lenscorrection"));
    property.set(QStringLiteral("size"), 0.0);
    property.set(QStringLiteral("distortion"), distortion);
    property.set(QStringLiteral("perspectiveX"), x);
    property.set(QStringLiteral("perspectiveY"), y);
    property.set(QStringLiteral("angle"), angle);
    // Two flags carry three modes: "none" sends false and false, crop sends true and false,
    // keeping the size sends true for both.
    property.set(QStringLiteral("crop"), mode == LensCropCrop || mode == LensCropKeepSize);
    property.set(QStringLiteral("keepOriginalSize"), mode == LensCropKeepSize);
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(int(distortion) != 0 || x != 0 || y != 0 || angle != 0);
    return property;
}

void EditorPropertyLensCorrection::onGridChanged()
{
    mGridItem->setVisible(mGrid->isChecked());
}

void EditorPropertyLensCorrection::compareImage(bool on)
{
    EditorAdjustWidget::compareImage(on);
    // Ending the comparison must not bring back a grid the user has switched off, so the check box
    // is asked again.
    mGridItem->setVisible(!on && mGrid->isChecked());
}

void EditorPropertyLensCorrection::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
    // The preview is a reduced copy, so its size is divided by the image scale to get photo
    // pixels: 800 pixels at a scale of 0.25 give a grid 3200 wide. A null preview or a scale of 0
    // leaves the grid as it was, which also avoids dividing by zero.
    const QImage preview = currentImage();
    if (!preview.isNull() && imageScaleX() > 0 && imageScaleY() > 0)
        mGridItem->enter(QSize(int(preview.width() / imageScaleX()), int(preview.height() / imageScaleY())));
}

void EditorPropertyLensCorrection::leave()
{
    mGridItem->leave();
    removeGraphicsItem(mGridItem);
    worker()->reset(QVariant());
    // Saved under the same key that onSourceImagePrepared() restores from, so the fill outlives
    // this use of the panel. The stored brush is the button's own, not the one made transparent
    // for cropping.
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
    EditorAdjustWidget::leave();
}
