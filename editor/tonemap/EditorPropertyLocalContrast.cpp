/*
 * Provides two local contrast panels and registers them when the program loads. In both, a new
 * source image sets the defaults quietly and starts one run, and each later slider change starts
 * another, with makeProperty collecting the values. The CLAHE panel takes its handling of results,
 * cancelling and presets from EditorPropertyHdrFilter, while the Laplacian panel handles its
 * results itself and records no states.
 */
#include "EditorPropertyLocalContrast.h"

#include "CoSliderBox.h"
#include "EditorPropertyFactory.h"
#include "FilterHDRWorker.h"
#include "FilterTonemapWorker.h"
#include "WidgetStateHolder.h"
#include "WidgetUtil.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

CoSliderBox *localContrastSlider(const QString &prefix, double minimum, const QVector<double> &stops,
                                 double maximum, QWidget *parent)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    // An empty stop list selects the range call without stops, which most of the Laplacian sliders
    // use.
    if (stops.isEmpty())
        box->setRange(minimum, maximum);
    else
        box->setRange(minimum, stops, maximum);
    box->setTracking(false);
    return box;
}

// Sets the values with every child's signals blocked.
void setQuietly(QWidget *panel, const QList<QPair<CoSliderBox *, double>> &values)
{
    // Without the blocking, each value that changes would start a run of its own; callers start
    // one run afterwards.
    WidgetUtil::blockSignalsChildren(panel, true);
    for (const auto &v : values)
        v.first->setValue(v.second);
    WidgetUtil::blockSignalsChildren(panel, false);
}

} // namespace

EditorPropertyCLAHE::EditorPropertyCLAHE(EditorArea *area)
    : EditorPropertyHdrFilter(area)
    , mWorker(new FilterHDRWorker)
    , mAmountBox(localContrastSlider(tr("amount"), 0, {20, 40, 50, 60, 80}, 100, this))
    , mRadiusBox(localContrastSlider(tr("radius"), 1, {5, 30, 60, 80}, 100, this))
    , mSaturationBox(localContrastSlider(tr("color/saturation"), -100, {0}, 100, this))
    , mBrightnessBox(localContrastSlider(tr("color/bright"), -100, {0}, 100, this))
{
    setWorker(mWorker);
    QVBoxLayout *content = contentLayout();
    content->addWidget(new QLabel(tr("type"), this));
    auto *column = new QWidget(this);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(11, 0, 0, 0);
    columnLayout->setSpacing(0);
    content->addWidget(column);
    content->addWidget(mAmountBox);
    content->addWidget(mRadiusBox);
    addMoreButton(content);
    content->addWidget(mSaturationBox);
    content->addWidget(mBrightnessBox);
    CoSliderBox::adjustGroupLayout({mAmountBox, mRadiusBox, mSaturationBox, mBrightnessBox});

    // All four boxes are recorded, so a cancelled preview restores the two behind "more" as well.
    for (CoSliderBox *box : {mAmountBox, mRadiusBox, mSaturationBox, mBrightnessBox}) {
        stateHolder()->addSliderBox(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyCLAHE::onSliderBoxValueChanged);
    }
    // Without these two boxes showPresetMenu returns at once.
    setPresetBoxes(mAmountBox, mRadiusBox);
    addStandardButtons(WithSplitCompare | WithPresets);
    setMoreButtonChecked(false, -1);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyCLAHE::~EditorPropertyCLAHE() = default;

void EditorPropertyCLAHE::onSourceImagePrepared()
{
    setQuietly(this, {{mAmountBox, 50}, {mRadiusBox, 100}, {mBrightnessBox, 0}, {mSaturationBox, 0}});
    // The holder and the worker are cleared before the run starts, so nothing of the previous
    // image carries over into it.
    stateHolder()->reset();
    mWorker->reset(QVariant());
    runOnSource();
}

void EditorPropertyCLAHE::onSliderBoxValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyCLAHE::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/clahe"));
    // The HDR panel sends 1 to the same worker class, so this number is what tells the two tools
    // apart.
    property.set(QStringLiteral("type"), 0);
    property.set(QStringLiteral("amount"), mAmountBox->value());
    property.set(QStringLiteral("radius"), mRadiusBox->value());
    property.set(QStringLiteral("brightness"), mBrightnessBox->value());
    property.set(QStringLiteral("saturation"), mSaturationBox->value());
    return property;
}

void EditorPropertyCLAHE::onMoreButtonToggled(int, bool checked)
{
    // Hiding the boxes does not reset them: makeProperty sends saturation and brightness whether
    // they are visible or not.
    mSaturationBox->setVisible(checked);
    mBrightnessBox->setVisible(checked);
}

// Derives straight from EditorAdjustWidget, so there is no state holder, no preset menu and no
// step back after a cancelled preview. The sliders hold whole numbers, which makeProperty scales.
EditorPropertyLocalLaplacian::EditorPropertyLocalLaplacian(EditorArea *area)
    : EditorAdjustWidget(area)
    , mWorker(new FilterTonemapWorker)
    , mAmountBox(localContrastSlider(tr("amount"), 0, {}, 100, this))
    , mGammaBox(localContrastSlider(tr("gamma"), 1, {}, 100, this))
    , mAlphaBox(localContrastSlider(tr("alpha"), 0, {50, 100, 150}, 200, this))
    , mBetaBox(localContrastSlider(tr("beta"), 0, {50, 100, 150}, 200, this))
    , mSigmaBox(localContrastSlider(tr("sigma"), 1, {}, 100, this))
    , mIterationBox(localContrastSlider(tr("iteration"), 10, {}, 200, this))
{
    setWorker(mWorker);
    QVBoxLayout *content = contentLayout();
    const QList<CoSliderBox *> boxes{mAmountBox, mGammaBox, mAlphaBox, mBetaBox, mSigmaBox, mIterationBox};
    for (CoSliderBox *box : boxes) {
        content->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLocalLaplacian::onValueChanged);
    }
    CoSliderBox::adjustGroupLayout(boxes);
    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyLocalLaplacian::~EditorPropertyLocalLaplacian() = default;

void EditorPropertyLocalLaplacian::onSourceImagePrepared()
{
    mWorker->reset(QVariant());
    // As sent by makeProperty these defaults mean gamma 0.5, alpha 1.0, beta 0.1 and sigma 0.25,
    // with amount 100 and iteration 40 unscaled.
    setQuietly(this, {{mAmountBox, 100},
                      {mGammaBox, 50},
                      {mAlphaBox, 100},
                      {mBetaBox, 10},
                      {mSigmaBox, 25},
                      {mIterationBox, 40}});
    runOnSource();
}

void EditorPropertyLocalLaplacian::leave()
{
    // The pure results of this photo are of no use once the panel is gone.
    mWorker->reset(QVariant());
    EditorAdjustWidget::leave();
}

void EditorPropertyLocalLaplacian::onValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyLocalLaplacian::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/locallaplacian"));
    // The type is a string here, while the CLAHE panel sends a number to its own worker.
    property.set(QStringLiteral("type"), QStringLiteral("laplacian"));
    property.set(QStringLiteral("amount"), mAmountBox->value());
    // Four sliders hold hundredths: alpha and beta run from 0 to 2, gamma and sigma from 0.01 to
    // 1, so those two never reach 0. Amount and iteration go out as they are.
    property.set(QStringLiteral("alpha"), mAlphaBox->value() / 100.0);
    property.set(QStringLiteral("beta"), mBetaBox->value() / 100.0);
    property.set(QStringLiteral("sigma"), mSigmaBox->value() / 100.0);
    property.set(QStringLiteral("gamma"), mGammaBox->value() / 100.0);
    property.set(QStringLiteral("iteration"), mIterationBox->value());
    return property;
}

void EditorPropertyLocalLaplacian::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // Any run without an image ends here, whatever its result code, and the sliders keep their new
    // values.
    if (image.isNull()) {
        // The last preview stays.
        showToast(tr("editor/previewfailed"));
        // A task run must be ended on this path as well as after a good result.
        if (isTaskRun(property))
            taskFinished();
        return;
    }
    setResultImage(image);
    if (isTaskRun(property))
        taskFinished();
    Q_UNUSED(filterResult);
}

namespace {

// The array exists for its initializers: they run when the library loads and enter both panels in
// the factory. The second argument is the same text key that each panel's makeProperty uses for
// its action name, and the last one names its worker class; keep these in step with the classes
// above.
[[maybe_unused]] const bool localContrastToolsRegistered[] = {
    EditorPropertyFactory::add<EditorPropertyCLAHE>(QStringLiteral("CLAHE"), QStringLiteral("filter/clahe"), QString(),
                                                    QStringLiteral("FilterHDRWorker")),
    EditorPropertyFactory::add<EditorPropertyLocalLaplacian>(QStringLiteral("LocalLaplacian"),
                                                             QStringLiteral("filter/locallaplacian"), QString(),
                                                             QStringLiteral("FilterTonemapWorker")),
};

} // namespace
