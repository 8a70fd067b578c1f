/*
 * Runs the scan worker from a type choice and three sliders, carrying the paper estimate in
 * mPrepared from one run to the next. onValueChanged drops the estimate when the radius moved,
 * builds the parameters, adds the estimate's address and starts the filter; onFilterFinished takes
 * the address out again before the base class gets the parameters. restoreDefaults and leave clear
 * the estimate too, since it fits one source image.
 */
#include "EditorPropertyEnhanceScans.h"

#include "CoSliderBox.h"
#include "FilterThreadWorkerReq.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QVBoxLayout>

namespace {

const QString kEnhanceScansPreImage = QStringLiteral("preimage");
// updateStatus relies on the two document types being 0 and 1; a further type without sliders has
// to be numbered above them.
constexpr int kEnhanceScansColour = 0;
constexpr int kEnhanceScansBlackWhite = 1;
constexpr int kEnhanceScansText = 2;

} // namespace

EditorPropertyEnhanceScans::EditorPropertyEnhanceScans(EditorArea *area)
    : EditorEffectWidget(area, "filter/enhancescans", false, new FilterEnhanceScansWorker)
    , mType(new QButtonGroup(this))
    , mWorker(static_cast<FilterEnhanceScansWorker *>(worker()))
{
    addRadioColumn(tr("type"), mType,
                   {tr("filteroption/bwdocument"), tr("filteroption/colordocument"), tr("object/text")},
                   {kEnhanceScansBlackWhite, kEnhanceScansColour, kEnhanceScansText});
    connect(mType, &QButtonGroup::idClicked, this, &EditorPropertyEnhanceScans::onValueChanged);

    mRadius = addSliderBox("radius", 0, 100, 50);
    mStrength = addSliderBox("strength", 0, 100, 50);
    mShadow = addSliderBox("filteroption/shadow", 0, 100, 100);
    CoSliderBox::adjustGroupLayout({mRadius, mStrength, mShadow});

    finishControls(CompareSplitWide, 0);
    mType->button(kEnhanceScansBlackWhite)->setChecked(true);
    updateStatus();
}

void EditorPropertyEnhanceScans::restoreDefaults()
{
    mPrepared.clear();
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    {
        const QSignalBlocker blocker(mType);
        mType->button(kEnhanceScansBlackWhite)->setChecked(true);
    }
    updateStatus();
}

void EditorPropertyEnhanceScans::updateStatus()
{
    // checkedId() is -1 while no button is checked; as unsigned it becomes a huge number and fails
    // the test, as does 2 for text.
    const bool document = unsigned(mType->checkedId()) <= unsigned(kEnhanceScansBlackWhite);
    for (CoSliderBox *box : {mRadius, mStrength, mShadow})
        if (box) // the boxes report their first value while they are made
            box->setVisible(document);
}

void EditorPropertyEnhanceScans::onValueChanged()
{
    updateStatus();
    // Done before the early return below, so that a radius change on an idle panel also drops the
    // old estimate.
    if (sender() == mRadius)
        mPrepared.clear();
    if (!isActive() || sourceImage().isNull())
        return;
    ActionProperty property = makeProperty(false);
    // The property holds the address of the member, not a copy, which lets an estimate made by one
    // run stay here for the next.
    property.set(kEnhanceScansPreImage, bandAddress(&mPrepared));
    runFilter(sourceImage(), property);
}

void EditorPropertyEnhanceScans::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("type"), mType->checkedId());
    property.set(QStringLiteral("amount"), mRadius->value());
    property.set(QStringLiteral("strength"), mStrength->value());
    property.set(QStringLiteral("shadow"), mShadow->value());
}

void EditorPropertyEnhanceScans::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // The cache belongs to this panel's source and radius; a replay of the action
    // makes its own.
    property.remove(kEnhanceScansPreImage);
    EditorEffectWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyEnhanceScans::leave()
{
    mPrepared.clear();
    EditorEffectWidget::leave();
}
