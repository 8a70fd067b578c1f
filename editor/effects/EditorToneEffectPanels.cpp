/*
 * Connects the controls of smart blur, threshold, dither, noise and despeckle to their filter
 * workers. The constructors build the controls, restoreDefaults resets them with signals blocked,
 * and fillProperty turns their values into run parameters. Smart blur and threshold take their
 * default values from presets that their workers supply for the photo's size. Threshold also keeps
 * state between runs: a cached intermediate image and an automatically found level, both passed to
 * the worker by address. Its started and finished handlers count the runs that use the cache, so
 * that it is emptied only when none is left.
 */
#include "EditorToneEffectPanels.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EffectKernelRun.h"
#include "FilterDespeckleWorker.h"
#include "FilterDitherWorker.h"
#include "FilterNoiseWorker.h"
#include "FilterSmartBlurWorker.h"
#include "FilterThresholdWorker.h"
#include "FilterWorkerPreset.h"
#include "KernelRandom.h"
#include "WidgetStateHolder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QVBoxLayout>

namespace {

const QString kToneRadius = QStringLiteral("radius");
const QString kTonePreImage = QStringLiteral("preimage");

// A slider box's prefix with the unit of pixels.
void inPixels(CoSliderBox *box)
{
    // The unit is appended to whatever prefix the box has, so a box must pass through here only
    // once or the unit appears twice.
    box->setPrefix(box->prefix() + QStringLiteral(" (px)"));
}

} // namespace

// ---- smart blur ----

EditorPropertySmartBlur::EditorPropertySmartBlur(EditorArea *area)
    : EditorEffectWidget(area, "filter/smartblur", false, new FilterSmartBlurWorker)
    , mRadius(addSliderBox("radius", 1, 30, 9, 10))
    , mWorker(static_cast<FilterSmartBlurWorker *>(worker()))
{
    inPixels(mRadius);
    cancellablePreviews()->addSliderBox(mRadius);
    finishControls(CompareSplit, WithPresets);
}

void EditorPropertySmartBlur::restoreDefaults()
{
    // The order matters: the preset is reset, then told the photo's size, and only then asked for
    // its values, so that the radius suits this photo.
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    const QSignalBlocker blocker(mRadius);
    mRadius->setValue(mWorker->presetActionProperty().value(kToneRadius).toDouble());
}

void EditorPropertySmartBlur::fillProperty(ActionProperty &property, bool)
{
    property.set(kToneRadius, float(mRadius->value()));
}

void EditorPropertySmartBlur::showPresetMenu()
{
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &level) {
            // Compared in whole tenths, because the slider's double may differ slightly from the
            // stored level: 2.5 and 2.54 both become 25 and count as the same level.
            return int(level.value(kToneRadius).toDouble() * 10) == int(mRadius->value() * 10);
        },
        [this](const QVariantMap &level) {
            {
                // The blocker ends with the inner braces. The slider moves silently, and the
                // explicit call after it starts exactly one run.
                const QSignalBlocker blocker(mRadius);
                mRadius->setValue(level.value(kToneRadius).toDouble());
            }
            onValueChanged();
        });
}

// ---- threshold ----

EditorPropertyThreshold::EditorPropertyThreshold(EditorArea *area)
    : EditorEffectWidget(area, "threshold", false, new FilterThresholdWorker)
    , mAdaptive(new QCheckBox(tr("filteroption/adaptive"), this))
    , mWorker(static_cast<FilterThresholdWorker *>(worker()))
{
    contentLayout()->addWidget(mAdaptive);
    connect(mAdaptive, &QCheckBox::clicked, this, &EditorPropertyThreshold::onValueChanged);
    mRadius = addSliderBox("amount", 1, 200, 100, QVector<double>{20, 100});
    // The level keeps its value between openings.
    mLevel = newSliderBox("threshold", 1, 254, {100});
    contentLayout()->addWidget(mLevel);
    mTolerance = addSliderBox("tolerance", 1, 20, 3);

    mMore = new QWidget(this);
    auto *more = new QVBoxLayout(mMore);
    more->setContentsMargins(0, 0, 0, 0);
    more->setSpacing(contentLayout()->spacing());
    contentLayout()->addWidget(mMore);
    addMoreButton(more);
    mDenoise = new QCheckBox(tr("filter/denoise"), mMore);
    connect(mDenoise, &QCheckBox::clicked, this, &EditorPropertyThreshold::onValueChanged);
    more->addWidget(mDenoise);
    mBlur = newSliderBox("filter/blur", 0, 100, {10}, true);
    more->addWidget(mBlur);
    CoSliderBox::adjustGroupLayout({mRadius, mLevel, mTolerance, mBlur});

    finishControls(CompareSplit, WithPresets);
    setMoreButtonChecked(false, -1);
}

void EditorPropertyThreshold::restoreDefaults()
{
    // -1 means that no level is known for this photo yet; the next preview then asks the worker
    // for one.
    mLevelFound = -1;
    dropPreImage();
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    const ActionProperty preset = mWorker->presetActionProperty();
    // Five controls change together and would otherwise start runs with a mixture of old and new
    // values. The level slider is left out because its value is not reset here.
    for (QObject *control : std::initializer_list<QObject *>{mAdaptive, mRadius, mTolerance, mDenoise, mBlur})
        control->blockSignals(true);
    mAdaptive->setChecked(true);
    mRadius->setValue(preset.value(kToneRadius).toInt());
    mTolerance->setValue(preset.value(QStringLiteral("delta")).toInt());
    mDenoise->setChecked(false);
    mBlur->setValue(0);
    mBlur->setEnabled(true);
    for (QObject *control : std::initializer_list<QObject *>{mAdaptive, mRadius, mTolerance, mDenoise, mBlur})
        control->blockSignals(false);
    // setChecked emits no clicked signal, so the visible controls have to be matched to the
    // adaptive box by hand.
    onAdaptiveToggled();
}

void EditorPropertyThreshold::onAdaptiveToggled()
{
    // Radius and tolerance belong to adaptive mode and the level to the fixed one. Presets hold
    // only a radius and a tolerance, so their button is of use in adaptive mode alone; there may
    // be no such button.
    const bool adaptive = mAdaptive->isChecked();
    mRadius->setVisible(adaptive);
    mTolerance->setVisible(adaptive);
    mLevel->setVisible(!adaptive);
    if (QAbstractButton *presets = presetButton())
        presets->setEnabled(adaptive);
}

void EditorPropertyThreshold::onValueChanged()
{
    QObject *from = sender();
    if (from == mAdaptive)
        onAdaptiveToggled();
    // Denoise and blur change the intermediate image, so the cached one no longer fits. The other
    // controls leave it valid. Blur can be set only while denoise is off.
    if (from == mDenoise || from == mBlur) {
        mBlur->setEnabled(!mDenoise->isChecked());
        dropPreImage();
    }
    if (!isActive() || sourceImage().isNull())
        return;
    // The cache address is added here and not in fillProperty, so a run whose parameters are built
    // elsewhere neither uses the cache nor is counted.
    ActionProperty property = makeProperty(false);
    // While the cache waits to be emptied, runs make their own.
    if (!mPreImageStale)
        property.set(kTonePreImage, bandAddress(&mPreImage));
    runFilter(sourceImage(), property);
}

void EditorPropertyThreshold::dropPreImage()
{
    // Runs under way hold the address of mPreImage, so emptying it must wait. For example, with
    // two such runs active a click on denoise only sets the stale flag; new runs go without the
    // cache, and when the count falls from 2 to 0 the last one to finish empties it.
    if (mRunsInFlight > 0) {
        mPreImageStale = true;
        return;
    }
    mPreImage = QImage();
    mPreImageStale = false;
}

void EditorPropertyThreshold::fillProperty(ActionProperty &property, bool full)
{
    property.set(QStringLiteral("adaptive"), mAdaptive->isChecked());
    property.set(QStringLiteral("threshold"), int(mLevel->value()));
    // While no level is known, a preview sends -1 and the address where the worker can put the
    // level it finds. A full run, or any run after that, sends the slider's value and records it
    // in mLevelFound.
    if (mLevelFound == -1 && !full) {
        property.set(QStringLiteral("threshold"), -1);
        property.set(QStringLiteral("threshold_buf"), bandAddress(&mLevelFound));
    } else {
        mLevelFound = int(mLevel->value());
    }
    property.set(kToneRadius, mRadius->value());
    property.set(QStringLiteral("delta"), mTolerance->value());
    property.set(QStringLiteral("median"), mDenoise->isChecked());
    property.set(QStringLiteral("blur"), mBlur->value());
}

void EditorPropertyThreshold::onFilterStarted(const QImage &image, ActionProperty property, bool preview)
{
    // Counting by the key in the property keeps starts and finishes in step: the finished handler
    // looks for the same key, so it must still be there when the run ends.
    if (property.contains(kTonePreImage))
        ++mRunsInFlight;
    EditorEffectWidget::onFilterStarted(image, property, preview);
}

void EditorPropertyThreshold::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // The count goes down inside the condition, so the order of the tests matters: key first, then
    // a count above zero, then the decrement, and the stale flag only when the last run has ended.
    if (property.contains(kTonePreImage) && mRunsInFlight > 0 && --mRunsInFlight == 0 && mPreImageStale)
        dropPreImage();
    EditorEffectWidget::onFilterFinished(image, property, filterResult);
    // Shows a level found by the worker. If the slider stands at 100 and the worker wrote 128, the
    // slider moves to 128 without starting another run, and the next run sends 128.
    if (int(mLevel->value()) != mLevelFound) {
        const QSignalBlocker blocker(mLevel);
        mLevel->setValue(mLevelFound);
    }
}

void EditorPropertyThreshold::onMoreButtonToggled(int, bool checked)
{
    // Hiding changes the view only; fillProperty sends denoise and blur with their current values
    // whether they are shown or not.
    mDenoise->setVisible(checked);
    mBlur->setVisible(checked);
}

void EditorPropertyThreshold::showPresetMenu()
{
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &level) {
            // A level matches only when both radius and tolerance agree, compared as whole
            // numbers.
            return level.value(kToneRadius).toInt() == int(mRadius->value())
                   && level.value(QStringLiteral("delta")).toInt() == int(mTolerance->value());
        },
        [this](const QVariantMap &level) {
            {
                // Both sliders are set silently, so the new radius never runs with the old
                // tolerance; one run follows after the blockers are gone.
                const QSignalBlocker radius(mRadius);
                const QSignalBlocker tolerance(mTolerance);
                mRadius->setValue(level.value(kToneRadius).toDouble());
                mTolerance->setValue(level.value(QStringLiteral("delta")).toDouble());
            }
            onValueChanged();
        });
}

void EditorPropertyThreshold::leave()
{
    // With runs still active this only marks the cache as stale, and the last of them to finish
    // frees it after the panel is left.
    dropPreImage();
    EditorEffectWidget::leave();
}

// ---- dither ----

EditorPropertyDither::EditorPropertyDither(EditorArea *area)
    : EditorEffectWidget(area, "filter/dither", false, new FilterDitherWorker)
{
    // There are no controls to read, so the parameter filled in below is the same for every run.
    finishControls();
}

void EditorPropertyDither::fillProperty(ActionProperty &property, bool)
{
    // Sierra Lite.
    property.set(QStringLiteral("ditherType"), 10);
}

// ---- add noise ----

EditorPropertyNoise::EditorPropertyNoise(EditorArea *area)
    : EditorEffectWidget(area, "filter/addnoise", false, new FilterNoiseWorker)
    , mTypes(new QButtonGroup(this))
    , mMono(new QCheckBox(tr("filteroption/monochromatic"), this))
{
    addRadioColumn(tr("type"), mTypes,
                   {tr("filteroption/uniform"), tr("filteroption/gaussian"), tr("filteroption/impulse"),
                    tr("filteroption/laplacian")},
                   {0, 1, 2, 3});
    // The button ids 0 to 3 are also the type numbers sent to the worker, so the labels and ids
    // above must stay in the same order.
    mTypes->button(0)->setChecked(true);
    connect(mTypes, &QButtonGroup::idClicked, this, &EditorPropertyNoise::onValueChanged);
    contentLayout()->addWidget(mMono);
    mMono->setChecked(true);
    connect(mMono, &QCheckBox::clicked, this, &EditorPropertyNoise::onValueChanged);
    mAmount = addSliderBox("amount", 10, 400, 100, QVector<double>{50, 100, 200});
    finishControls();
}

void EditorPropertyNoise::restoreDefaults()
{
    const QSignalBlocker types(mTypes);
    const QSignalBlocker mono(mMono);
    mTypes->button(0)->setChecked(true);
    mMono->setChecked(true);
}

void EditorPropertyNoise::fillProperty(ActionProperty &property, bool)
{
    // With no button checked the id is -1, which is sent as 0, uniform noise.
    property.set(QStringLiteral("type"), qMax(0, mTypes->checkedId()));
    property.set(QStringLiteral("amount"), mAmount->value());
    property.set(QStringLiteral("mono"), mMono->isChecked());
    // A seed is drawn each time the parameters are filled, so two runs with equal settings can
    // still differ in their grain.
    property.set(QStringLiteral("seed"), KernelRandom::newSeed());
}

// ---- despeckle ----

EditorPropertyDespeckle::EditorPropertyDespeckle(EditorArea *area)
    : EditorEffectWidget(area, "filter/despeckle", false, new FilterDespeckleWorker)
    , mRadius(addSliderBox("radius", 1, 30, 3))
    , mBlack(addSliderBox("filter/blacklevel", 0, 255, 0))
    , mWhite(addSliderBox("filter/whitelevel", 0, 255, 255))
    , mAdaptive(new QCheckBox(tr("filteroption/adaptive"), this))
{
    inPixels(mRadius);
    contentLayout()->addWidget(mAdaptive);
    mAdaptive->setChecked(true);
    connect(mAdaptive, &QCheckBox::clicked, this, &EditorPropertyDespeckle::onValueChanged);
    CoSliderBox::adjustGroupLayout({mRadius, mBlack, mWhite});
    WidgetStateHolder *holder = cancellablePreviews();
    holder->addSliderBox(mRadius);
    holder->addSliderBox(mBlack);
    holder->addSliderBox(mWhite);
    holder->addCheckBox(mAdaptive);
    finishControls();
}

void EditorPropertyDespeckle::restoreDefaults()
{
    // Ordinary users see the radius only.
    const bool testing = CoSettings::isTesting();
    // Visibility is decided at each reset, not once in the constructor.
    mBlack->setVisible(testing);
    mWhite->setVisible(testing);
    mAdaptive->setVisible(testing);
    const QSignalBlocker blocker(mAdaptive);
    mAdaptive->setChecked(true);
}

void EditorPropertyDespeckle::fillProperty(ActionProperty &property, bool)
{
    property.set(kToneRadius, mRadius->value());
    // Hidden controls are sent too. Left at their starting values they give black 0, white 255 and
    // adaptive on, so the worker gets the full set of parameters whichever controls are shown.
    property.set(QStringLiteral("black"), mBlack->value());
    property.set(QStringLiteral("white"), mWhite->value());
    property.set(QStringLiteral("adaptive"), mAdaptive->isChecked());
    property.set(QStringLiteral("seed"), KernelRandom::newSeed());
}
