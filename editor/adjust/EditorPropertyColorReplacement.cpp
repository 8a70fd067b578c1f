/*
 * Runs a colour filter around one picked colour and keeps the panel's controls in step with
 * whether there is a pick. A pick and a slider change both end in onParameterChanged, which starts
 * a run on the source once a colour is set; makeProperty gathers the pick and the slider values
 * for it. onFilterFinished unlocks the controls after a successful run, and showNothingPicked
 * locks them again for a new photo or a reset. The worker holds data made from the current photo,
 * so it is reset when the photo changes and when the panel closes.
 */
#include "EditorPropertyColorReplacement.h"

#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorHueSlider.h"
#include "FilterColorReplacementWorker.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QFrame>
#include <QVBoxLayout>

namespace {

CoSliderBox *replacementBox(QWidget *parent, const char *prefix, bool centred)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    if (centred)
        box->setRange(-100, 0, 100);
    else
        box->setRange(1, 100);
    // With tracking off the value is reported when a drag ends, so a drag costs one full-size run
    // instead of one per step.
    box->setTracking(false);
    return box;
}

// Lets a group of controls be enabled or disabled as one: adding a control to the frame's layout
// makes the frame its parent.
QFrame *replacementFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

} // namespace

EditorPropertyColorReplacement::EditorPropertyColorReplacement(EditorArea *area)
    : EditorColorPickWidget(area)
    , mTopFrame(replacementFrame(this))
    , mToleranceBox(replacementBox(this, "tolerance", false))
    , mColorFrame(replacementFrame(this))
    , mHueSlider(EditorHueSlider::create(this))
    , mSaturationBox(replacementBox(this, "color/saturation", true))
    , mLightnessBox(replacementBox(this, "color/lightness", true))
    , mWorker(new FilterColorReplacementWorker)
{
    setWorker(mWorker);
    mTopFrame->layout()->addWidget(mToleranceBox);
    contentLayout()->addWidget(mTopFrame);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    contentLayout()->addWidget(line);
    for (QWidget *control : {static_cast<QWidget *>(mHueSlider), static_cast<QWidget *>(mSaturationBox),
                             static_cast<QWidget *>(mLightnessBox)})
        mColorFrame->layout()->addWidget(control);
    contentLayout()->addWidget(mColorFrame);
    connect(mHueSlider, &CoSlider::valueChanged, this, &EditorPropertyColorReplacement::onParameterChanged);
    for (CoSliderBox *box : {mToleranceBox, mSaturationBox, mLightnessBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyColorReplacement::onParameterChanged);
    CoSliderBox::adjustGroupLayout({mToleranceBox, mSaturationBox, mLightnessBox});
    addStandardButtons(WithCompare | WithReset);
    setMaskEnabled(true, 1);
}

void EditorPropertyColorReplacement::onSourceImagePrepared()
{
    startPicking();
    // mPicked can still be true from the photo before, so with signals on, each setValue that
    // changes a value would start a run with the old colour.
    WidgetUtil::blockSignalsChildren(this, true);
    mToleranceBox->setValue(50);
    mHueSlider->setValue(180);
    mSaturationBox->setValue(0);
    mLightnessBox->setValue(0);
    WidgetUtil::blockSignalsChildren(this, false);
    showNothingPicked();
    // A new source needs its own L*a*b* table.
    mWorker->reset(QVariant());
}

void EditorPropertyColorReplacement::showNothingPicked()
{
    mPicked = false;
    setResultImage(sourceImage());
    setActionButtonsEnabled(false);
    mToleranceBox->setEnabled(false);
    mColorFrame->setEnabled(false);
    setMaskControlEnabled(false);
}

void EditorPropertyColorReplacement::colorPicked(QRgb color, const QPoint &)
{
    mPicked = true;
    mPickedColor = color;
    onParameterChanged();
}

void EditorPropertyColorReplacement::onParameterChanged()
{
    if (mPicked)
        runOnSource();
}

ActionProperty EditorPropertyColorReplacement::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/colorreplacement"));
    property.set(QStringLiteral("color"), mPickedColor);
    property.set(QStringLiteral("tolerance"), mToleranceBox->value());
    property.set(QStringLiteral("hue"), mHueSlider->value());
    property.set(QStringLiteral("saturation"), mSaturationBox->value());
    property.set(QStringLiteral("lightness"), mLightnessBox->value());
    return property;
}

void EditorPropertyColorReplacement::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // The flag belongs to the one run that starts the mask; it is taken out before the base class
    // gets the property.
    property.remove(QStringLiteral("makeMaskBitmapImage"));
    EditorColorPickWidget::onFilterFinished(image, property, filterResult);
    // A failed run unlocks nothing here, so the controls stay locked when the very first pick
    // fails.
    if (image.isNull() || filterResult != 0)
        return;
    setActionButtonsEnabled(true);
    // While the mask is on, the disabled mTopFrame keeps the tolerance box locked in spite of this
    // call.
    mToleranceBox->setEnabled(true);
    mColorFrame->setEnabled(true);
    setMaskControlEnabled(true);
    if (resetButton())
        resetButton()->setEnabled(!isMaskActivated());
}

void EditorPropertyColorReplacement::onMaskStateChanged(bool activated)
{
    if (resetButton())
        resetButton()->setEnabled(!activated && mPicked);
    // The tolerance is frozen while the mask is on; hue, saturation and lightness sit in
    // mColorFrame and can still be changed.
    mTopFrame->setEnabled(!activated);
    if (!activated)
        return;
    ActionProperty property = makeProperty(false);
    property.set(QStringLiteral("makeMaskBitmapImage"), true);
    runFilter(sourceImage(), property);
}

void EditorPropertyColorReplacement::onResetClicked()
{
    // The slider values survive a reset, so the next pick starts with them.
    showNothingPicked();
}

void EditorPropertyColorReplacement::leave()
{
    mWorker->reset(QVariant());
    EditorColorPickWidget::leave();
}
