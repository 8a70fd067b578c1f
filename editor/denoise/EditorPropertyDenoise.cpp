/*
 * Runs noise reduction on the source image and previews each result. Once the source is ready, the
 * controls get their defaults and onValueChanged starts the first run; later slider or method
 * changes take the same route. makeProperty turns the controls into filter parameters,
 * onFilterStarted hands them to the processor with the worker, and onFilterFinished either keeps
 * the result or puts the sliders back. The last good result waits in mCurrentImage until the apply
 * button passes it on.
 */
#include "EditorPropertyDenoise.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorPropertyFactory.h"
#include "FilterDenoiseWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerRegistry.h"
#include "WidgetStateHolder.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The one method offered outside the testing mode. It also decides which sliders show and which
// parameters makeProperty writes.
constexpr int kWaveletType = FilterDenoiseWorker::YCC;

struct DenoiseMethodButton
{
    const char *text;
    // Doubles as the button's id in the group, so a clicked id can be used as the filter type
    // without translation.
    int type;
    int row;
};

// The methods offered in the testing mode; "w_ycc" is always built.
const DenoiseMethodButton kDenoiseMethods[] = {
    {"w_ycc", FilterDenoiseWorker::YCC, 0},
    {"w_med", FilterDenoiseWorker::MedianWeight, 0},
    {"bilateral", FilterDenoiseWorker::FastLBF, 0},
    {"h_med", FilterDenoiseWorker::MedianHistogram, 1},
    {"h_bilateral", FilterDenoiseWorker::BilateralHistogram, 1},
    {"nlm", FilterDenoiseWorker::NLM, 1},
};

} // namespace

EditorPropertyDenoise::EditorPropertyDenoise(EditorArea *area)
    : EditorPropertyWidget(area)
    , mStateHolder(new WidgetStateHolder(this))
    , mTypeGroup(new QButtonGroup(this))
{
    const bool testing = CoSettings::isTesting();
    auto *firstRow = new QHBoxLayout;
    firstRow->setContentsMargins(0, 0, 0, 0);
    auto *secondRow = new QHBoxLayout;
    secondRow->setContentsMargins(0, 0, 0, 0);
    // Outside the testing mode this builds just the wavelet button; the other types then have no
    // button in the group.
    for (const DenoiseMethodButton &method : kDenoiseMethods) {
        if (method.type != kWaveletType && !testing)
            continue;
        auto *button = new QRadioButton(QString::fromLatin1(method.text), this);
        mTypeGroup->addButton(button, method.type);
        (method.row == 0 ? firstRow : secondRow)->addWidget(button);
        button->setVisible(testing);
        // This is only the state at construction: onSourceImagePrepared checks the wavelet button
        // before the first run.
        if (method.type == FilterDenoiseWorker::FastLBF)
            button->setChecked(true);
    }
    if (testing) {
        contentLayout()->addLayout(firstRow);
        contentLayout()->addLayout(secondRow);
    } else {
        // The wavelet button is kept (hidden) so that the group always knows it.
        contentLayout()->addLayout(firstRow);
        // The row was never added to a layout and has no parent, so nothing else would delete it.
        delete secondRow;
    }
    connect(mTypeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyDenoise::onNoiseTypeButtonClicked);

    // The stop of -1 asks _addSlider for a plain range from 1 to 100; the others pass a stop at
    // 50.
    mAmount = _addSlider(tr("amount"), 1, -1, 100, contentLayout());
    mLuminance = _addSlider(tr("filteroption/luminancenoise"), 0, 50, 100, contentLayout());
    mColour = _addSlider(tr("filteroption/colornoise"), 0, 50, 100, contentLayout());

    // Groups the two softness sliders with their button, so that updateNoiseType can hide them
    // together for methods that do not use them.
    mMore = new QWidget(this);
    auto *moreLayout = new QVBoxLayout(mMore);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->setSpacing(contentLayout()->spacing());
    addMoreButton(moreLayout);
    mLuminanceSoftness = _addSlider(tr("filteroption/luminancenoisesoftness"), 0, 50, 100, moreLayout);
    mColourSoftness =
        _addSlider(tr("color/title") + QLatin1Char(' ') + tr("filteroption/softness"), 0, 50, 100, moreLayout);
    contentLayout()->addWidget(mMore);
    mMore->setVisible(testing);

    addCompareButton(CompareSplitWide);
    addCancelButton();
    addApplyButton(QString());
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyDenoise::onButtonClicked);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyDenoise::onButtonClicked);

    mWorker = FilterWorkerRegistry::create(QStringLiteral("FilterDenoiseWorker"), kWaveletType);
    // The base keeps the worker until its processor has stopped.
    adoptWorker(mWorker);

    // The amount slider belongs to the methods other than wavelet, and the softness sliders wait
    // for onMoreButtonToggled to show them.
    mAmount->setVisible(false);
    mLuminanceSoftness->setVisible(false);
    mColourSoftness->setVisible(false);
    setMoreButtonChecked(false, -1);
    setMaskEnabled(true, 0);
}

EditorPropertyDenoise::~EditorPropertyDenoise() = default;

CoSliderBox *EditorPropertyDenoise::_addSlider(const QString &prefix, double minimum, double stop, double maximum,
                                               QLayout *layout)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, this);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    // A negative stop means there is none, which works because the ranges used here start at 0 or
    // 1.
    if (stop < 0)
        box->setRange(minimum, maximum);
    else
        box->setRange(minimum, stop, maximum);
    box->setTracking(false);
    // Registering each slider here puts all five under the state holder, whose commit and revert
    // calls in onFilterFinished depend on it.
    mStateHolder->addSliderBox(box);
    connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyDenoise::onValueChanged);
    layout->addWidget(box);
    return box;
}

QRadioButton *EditorPropertyDenoise::methodButton(int type) const
{
    // Gives null for a method that has no button, as is the case for all but wavelet outside the
    // testing mode.
    return qobject_cast<QRadioButton *>(mTypeGroup->button(type));
}

void EditorPropertyDenoise::enter()
{
    EditorPropertyWidget::enter();
    prepareSourceImage(false, QSize(-1, -1));
}

void EditorPropertyDenoise::leave()
{
    // Drops the result so that its pixels are not held, and cannot be applied, after the tool has
    // been left.
    mCurrentImage = QImage();
    EditorPropertyWidget::leave();
}

void EditorPropertyDenoise::onSourceImagePrepared()
{
    // Blocking the children keeps the five setValue calls from each starting a filter run with
    // half-set values. The single onValueChanged call at the end starts one run with the complete
    // set, so it has to follow the unblocking and the reset of the state holder.
    WidgetUtil::blockSignalsChildren(this, true);
    mAmount->setValue(50);
    mLuminance->setValue(0);
    mColour->setValue(0);
    mLuminanceSoftness->setValue(70);
    mColourSoftness->setValue(90);
    mType = kWaveletType;
    // mType is set directly above because checking a button from code does not emit idClicked, and
    // the signals are blocked here anyway.
    if (QAbstractButton *button = mTypeGroup->button(kWaveletType))
        button->setChecked(true);
    updateNoiseType();
    mStateHolder->reset();
    WidgetUtil::blockSignalsChildren(this, false);
    onValueChanged();
}

void EditorPropertyDenoise::updateNoiseType()
{
    const bool wavelet = mType == kWaveletType;
    mAmount->setVisible(!wavelet);
    mLuminance->setVisible(wavelet);
    mColour->setVisible(wavelet);
    // Outside the testing mode the block keeps the visibility the constructor gave it, which is
    // hidden.
    if (CoSettings::isTesting())
        mMore->setVisible(wavelet);
}

void EditorPropertyDenoise::onValueChanged()
{
    // A threshold and its softness must both be nonzero to count. With the defaults both
    // thresholds are 0, so apply starts disabled; moving colour to 30 with its softness at 90
    // enables it.
    const bool luminance = mLuminanceSoftness->value() != 0 && mLuminance->value() != 0;
    const bool colour = mColour->value() != 0 && mColourSoftness->value() != 0;
    if (applyButton())
        applyButton()->setEnabled(luminance || colour);
    // The filter also runs when both pairs are at zero, so moving the sliders back refreshes the
    // preview as well.
    runFilter(sourceImage(), makeProperty(false));
}

void EditorPropertyDenoise::onNoiseTypeButtonClicked(int id)
{
    // The type must be stored before the two calls below, since both the visible sliders and the
    // parameters are chosen from it.
    mType = id;
    updateNoiseType();
    onValueChanged();
}

void EditorPropertyDenoise::onMoreButtonToggled(int, bool expanded)
{
    mLuminanceSoftness->setVisible(expanded);
    mColourSoftness->setVisible(expanded);
}

ActionProperty EditorPropertyDenoise::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/denoise"));
    property.set(QStringLiteral("type"), mType);
    if (mType == FilterDenoiseWorker::MedianHistogram) {
        // This method takes a tenth of the slider value, so the default 50 becomes 5.0; the other
        // methods with an amount get the slider value itself.
        property.set(QStringLiteral("amount"), mAmount->value() / 10.0);
    } else if (mType == kWaveletType) {
        property.set(QStringLiteral("lumThreshold"), double(mLuminance->value()));
        property.set(QStringLiteral("lumSoftness"), double(mLuminanceSoftness->value()));
        // One colour slider drives both chroma channels, so Cb and Cr always receive equal
        // thresholds and, below, equal softness.
        property.set(QStringLiteral("CbThreshold"), double(mColour->value()));
        property.set(QStringLiteral("CrThreshold"), double(mColour->value()));
        property.set(QStringLiteral("CbSoftness"), double(mColourSoftness->value()));
        property.set(QStringLiteral("CrSoftness"), double(mColourSoftness->value()));
    } else {
        property.set(QStringLiteral("amount"), double(mAmount->value()));
    }
    return property;
}

void EditorPropertyDenoise::onFilterStarted(const QImage &image, ActionProperty property, bool cancelable)
{
    if (cancelable)
        setWaitingCancelable(true);
    filterProcessor()->processImage(mWorker, image, property, cancelable ? 1 : 0, 0, 100);
}

void EditorPropertyDenoise::onFilterFinished(const QImage &image, ActionProperty &, int filterResult)
{
    // A result of 1 brings no new image: the sliders go back to their last committed values. If no
    // run has been committed yet there is no earlier result to return to, so the tool closes as
    // well.
    if (filterResult == 1) {
        if (mStateHolder->commitCount() == 0)
            hidePropertyWidget();
        mStateHolder->revert();
        return;
    }
    // Committing makes the current slider values the ones a later revert returns to, so they match
    // the image stored and previewed here.
    mStateHolder->commit();
    mCurrentImage = image;
    setPreviewImage(image);
}

void EditorPropertyDenoise::onButtonClicked()
{
    QObject *button = sender();
    // Cancel closes the tool without handing over an image, while apply passes on the result of
    // the last run that finished with a result other than 1.
    if (button == cancelButton())
        hidePropertyWidget();
    else if (button == applyButton())
        finishPropertyWidget(mCurrentImage);
}

namespace {

// Initialising this constant registers the tool with the factory when the program's static objects
// are set up. Nothing reads the value, hence the attribute, but removing the line would take the
// registration away.
[[maybe_unused]] const bool denoiseToolEntered = EditorPropertyFactory::add<EditorPropertyDenoise>(
    QStringLiteral("Denoise"), QStringLiteral("filter/denoise"), QString(), QStringLiteral("FilterDenoiseWorker"));

} // namespace
