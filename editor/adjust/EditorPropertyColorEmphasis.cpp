/*
 * Changes saturation separately for chosen hues and for the rest of the image. The hues come from
 * a colour picked in the image, from the three primaries or from one swatch; mMode says which, and
 * mPicked whether a picked colour exists yet. Picks, swatch clicks and slider changes meet in
 * onParameterChanged, which starts a run described by makeProperty. The sliders and action buttons
 * are disabled by showNothingChosen until onFilterFinished sees a good result. Turning the mask on
 * locks the choice of hues and leaves the two saturation sliders.
 */
#include "EditorPropertyColorEmphasis.h"

#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "CoSys.h"
#include "FilterColorEmphasisWorker.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// With a stop, 0 is passed as the middle point of the range, for sliders that go both ways.
CoSliderBox *emphasisBox(QWidget *parent, const char *prefix, int min, int max, bool withStop)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    if (withStop)
        box->setRange(min, 0, max);
    else
        box->setRange(min, max);
    box->setTracking(false);
    return box;
}

QFrame *emphasisFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

} // namespace

// Draws the icon of a mode button. Single hues lie 30 degrees apart, so a single-hue mode 5 gives
// 30 * 4 = 120, green. makeProperty has the same formula at full saturation, and the two must stay
// in step or the icon shows another hue than the filter uses. A disabled icon gets an empty band
// list.
QPixmap EditorPropertyColorEmphasis::swatchPixmap(int mode, double scale, bool disabled)
{
    QList<QColor> bands;
    if (disabled)
        return EditorColorPickWidget::swatchPixmap(bands, scale);
    if (mode == PrimariesMode)
        bands << QColor::fromHsv(0, 170, 255) << QColor::fromHsv(120, 170, 255) << QColor::fromHsv(240, 170, 255);
    else
        bands << QColor::fromHsv(30 * (mode - 1), 204, 255);
    return EditorColorPickWidget::swatchPixmap(bands, scale);
}

EditorPropertyColorEmphasis::EditorPropertyColorEmphasis(EditorArea *area)
    : EditorColorPickWidget(area)
    , mTopFrame(emphasisFrame(this))
    , mModeGroup(new QButtonGroup(this))
    , mToleranceBox(emphasisBox(this, "filteroption/colorrange", 0, 60, false))
    , mSaturationFrame(emphasisFrame(this))
    , mForegroundBox(emphasisBox(this, "filter/foregroundsaturation", -100, 100, true))
    , mBackgroundBox(emphasisBox(this, "filter/backgroundsaturation", -100, 100, true))
    , mWorker(new FilterColorEmphasisWorker)
{
    setWorker(mWorker);
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(2);
    auto *picker = new CoIconButton(QStringLiteral("editor_colorpicker"), mTopFrame);
    picker->setIconPosition(CoIconButton::iconTop);
    picker->setIconModeBox();
    // Buttons are appended in mode order with the picker first, so the index in this list is also
    // the mode number and the group id.
    mModeButtons << picker;
    modeRow->addWidget(picker);
    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(0);
    const double scale = CoSys::scaleFactor(nullptr);
    for (int mode = 1; mode < ModeCount; ++mode) {
        auto *swatch = new CoIconButton(mTopFrame);
        swatch->setIconPosition(CoIconButton::iconTop);
        swatch->setStyleSheet(QStringLiteral("padding:1px 1px;"));
        swatch->setIconPixmap(swatchPixmap(mode, scale, false), swatchPixmap(mode, scale, true), QSize(13, 15));
        mModeButtons << swatch;
        swatchRow->addWidget(swatch);
    }
    modeRow->addLayout(swatchRow);
    modeRow->addStretch();
    mModeGroup->setExclusive(true);
    for (int mode = 0; mode < ModeCount; ++mode) {
        CoIconButton *button = mModeButtons.at(mode);
        button->setCheckable(true);
        button->setProperty("_mode", mode);
        mModeGroup->addButton(button, mode);
    }
    // idClicked follows clicks only, so the setChecked() calls in this class move the mark without
    // starting a run.
    connect(mModeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyColorEmphasis::onModeButtonClicked);
    // The cast holds because emphasisFrame gives its frame a QVBoxLayout; addLayout is not part of
    // the plain QLayout interface.
    static_cast<QVBoxLayout *>(mTopFrame->layout())->addLayout(modeRow);
    mTopFrame->layout()->addWidget(mToleranceBox);
    contentLayout()->addWidget(mTopFrame);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    contentLayout()->addWidget(line);

    mSaturationFrame->layout()->addWidget(mForegroundBox);
    mSaturationFrame->layout()->addWidget(mBackgroundBox);
    contentLayout()->addWidget(mSaturationFrame);
    for (CoSliderBox *box : {mToleranceBox, mForegroundBox, mBackgroundBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyColorEmphasis::onParameterChanged);
    CoSliderBox::adjustGroupLayout({mToleranceBox, mForegroundBox, mBackgroundBox});

    addStandardButtons(WithCompare | WithReset);
    setMaskEnabled(true, 1);
}

void EditorPropertyColorEmphasis::onSourceImagePrepared()
{
    startPicking();
    // Blocked signals keep the three setValue calls from each reaching onParameterChanged and
    // starting a run.
    WidgetUtil::blockSignalsChildren(this, true);
    mToleranceBox->setValue(20);
    mForegroundBox->setValue(30);
    mBackgroundBox->setValue(-100);
    WidgetUtil::blockSignalsChildren(this, false);
    showNothingChosen();
}

// Shows the unchanged source image and disables what needs a result. Slider values are not
// touched, so a reset through onResetClicked keeps them.
void EditorPropertyColorEmphasis::showNothingChosen()
{
    mPicked = false;
    mModeButtons.first()->setChecked(true);
    setResultImage(sourceImage());
    setActionButtonsEnabled(false);
    mToleranceBox->setEnabled(false);
    mSaturationFrame->setEnabled(false);
    setMaskControlEnabled(false);
}

void EditorPropertyColorEmphasis::colorPicked(QRgb color, const QPoint &)
{
    mMode = PickedMode;
    mPicked = true;
    mPickedColor = color;
    mModeButtons.first()->setChecked(true);
    onParameterChanged();
}

// A swatch click leaves mPicked and mPickedColor alone, so returning to the picker button reuses
// the earlier colour. If nothing was picked yet, onParameterChanged starts no run.
void EditorPropertyColorEmphasis::onModeButtonClicked(int id)
{
    mMode = id;
    onParameterChanged();
}

void EditorPropertyColorEmphasis::onParameterChanged()
{
    if (mMode != PickedMode || mPicked)
        runOnSource();
}

ActionProperty EditorPropertyColorEmphasis::makeProperty(bool finalRun)
{
    QVariantList colors;
    if (mMode == PickedMode)
        colors << mPickedColor;
    else if (mMode == PrimariesMode)
        colors << 0xFFFF0000u << 0xFF00FF00u << 0xFF0000FFu;
    else
        colors << QColor::fromHsv(30 * (mMode - 1), 255, 255, 255).rgba();
    ActionProperty property;
    property.setActionName(tr("filter/coloremphasis"));
    property.set(QStringLiteral("colorList"), colors);
    property.set(QStringLiteral("tolerance"), mToleranceBox->value());
    // Percent becomes a factor from -1 to 1: the starting background value of -100 is passed on as
    // -1.
    property.set(QStringLiteral("saturationIn"), mForegroundBox->value() / 100);
    property.set(QStringLiteral("saturationOut"), mBackgroundBox->value() / 100);
    if (isMaskActivated()) {
        property.set(QStringLiteral("saturationInAll"), true);
        property.set(QStringLiteral("makeMaskSourceImage"), true);
    }
    if (finalRun)
        property.set(QStringLiteral("makeMaskSourceImage"), true);
    return property;
}

void EditorPropertyColorEmphasis::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // A replay from the history rebuilds the mask source for the stored mask, never
    // the bitmap of the hues.
    property.set(QStringLiteral("makeMaskSourceImage"), true);
    property.remove(QStringLiteral("makeMaskBitmapImage"));
    EditorColorPickWidget::onFilterFinished(image, property, filterResult);
    // After a failed run the controls keep the state they had, so they stay disabled if no run has
    // succeeded since showNothingChosen.
    if (image.isNull() || filterResult != 0)
        return;
    setActionButtonsEnabled(true);
    mToleranceBox->setEnabled(true);
    mSaturationFrame->setEnabled(true);
    setMaskControlEnabled(true);
    if (resetButton())
        resetButton()->setEnabled(!isMaskActivated());
}

// Turning the mask on disables the mode buttons and the tolerance, which share mTopFrame, and
// starts one run that also asks for the mask bitmap. Later slider runs go through makeProperty,
// which does not ask for it. Turning it off starts an ordinary run.
void EditorPropertyColorEmphasis::onMaskStateChanged(bool activated)
{
    if (activated) {
        if (resetButton())
            resetButton()->setEnabled(false);
        mTopFrame->setEnabled(false);
        ActionProperty property = makeProperty(false);
        // makeProperty sets these two keys only if isMaskActivated() is true, so setting them here
        // makes this run independent of that answer.
        property.set(QStringLiteral("saturationInAll"), true);
        property.set(QStringLiteral("makeMaskSourceImage"), true);
        property.set(QStringLiteral("makeMaskBitmapImage"), true);
        runFilter(sourceImage(), property);
        return;
    }
    // mPicked can be false while a swatch is in use; the run started below then enables the button
    // again once it succeeds.
    if (resetButton())
        resetButton()->setEnabled(mPicked);
    mTopFrame->setEnabled(true);
    onParameterChanged();
}

void EditorPropertyColorEmphasis::onResetClicked()
{
    showNothingChosen();
}

void EditorPropertyColorEmphasis::leave()
{
    // Forgetting the mode and the pick here means the next visit starts no run until a colour or
    // swatch is chosen.
    mMode = PickedMode;
    mPicked = false;
    EditorColorPickWidget::leave();
}
