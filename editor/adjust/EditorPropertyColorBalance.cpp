/*
 * Keeps nine shifts in a table, three colour axes by three tonal ranges, and lets three sliders
 * edit one range at a time. The table is the real state: a range button loads its three shifts
 * into the sliders, and a slider change writes all three sliders back to the checked range. Both
 * directions go by the checked button, so the sliders are reloaded with their signals blocked.
 * makeProperty flattens the table into numbered keys, and onSourceImagePrepared reads the same
 * keys back in sub mode.
 */
#include "EditorPropertyColorBalance.h"

#include "CoSliderBox.h"
#include "FilterColorBalanceWorker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QVBoxLayout>

namespace {

// The range number fills %1, so the midtones shift of the green axis is kept under "green1".
// Reading and writing share these patterns.
const char *const kAxisKeys[3] = {"red%1", "green%1", "blue%1"};

} // namespace

EditorPropertyColorBalance::EditorPropertyColorBalance(EditorArea *area)
    : EditorAdjustWidget(area)
{
    auto *rangeLayout = new QVBoxLayout;
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(rangeLayout);
    mRanges = new QButtonGroup(this);
    mRanges->setExclusive(true);
    const char *rangeTexts[3] = {"highlights/shadows", "highlights/midtones", "highlights/highlights"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QCheckBox(QObject::tr(rangeTexts[i]));
        // The button id doubles as the range index into mShift: 0 shadows, 1 midtones, 2
        // highlights.
        mRanges->addButton(button, i);
        rangeLayout->addWidget(button);
    }
    connect(mRanges, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyColorBalance::onRangeButtonClicked);

    contentLayout()->addSpacing(12);
    struct Axis
    {
        const char *low;
        const char *high;
        const char *style;
    };
    const Axis axes[3] = {{"color/cyan", "color/red", "cyan-red"},
                          {"color/magenta", "color/green", "magenta-green"},
                          {"color/yellow", "color/blue", "yellow-blue"}};
    for (int i = 0; i < 3; ++i) {
        auto *box = new CoSliderBox(CoSliderBox::Integer);
        box->setSliderType(CoSlider::Bar);
        box->setRange(-100, 0, 100);
        box->setPrefix(QObject::tr(axes[i].low));
        box->setSuffix(QObject::tr(axes[i].high));
        box->sliderWidget()->setProperty("_style", QString::fromLatin1(axes[i].style));
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyColorBalance::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
        mSliders[i] = box;
    }
    CoSliderBox::adjustGroupLayout({mSliders[0], mSliders[1], mSliders[2]});
    mPreserve = new QCheckBox(QObject::tr("filteroption/preserveluminosity"));
    connect(mPreserve, &QCheckBox::stateChanged, this, &EditorPropertyColorBalance::onSliderBoxValueChanged);
    contentLayout()->addWidget(mPreserve);

    addStandardButtons(WithSplitCompare | WithReset);
    setWorker(new FilterColorBalanceWorker);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyColorBalance::~EditorPropertyColorBalance() = default;

QAbstractButton *EditorPropertyColorBalance::rangeButton(int range) const
{
    return mRanges->button(range);
}

int EditorPropertyColorBalance::shift(int axis, int range) const
{
    return mShift[axis][range];
}

int EditorPropertyColorBalance::checkedRange() const
{
    return mRanges->checkedId();
}

void EditorPropertyColorBalance::leave()
{
    clear();
    EditorAdjustWidget::leave();
}

bool EditorPropertyColorBalance::isModified() const
{
    for (const auto &axis : mShift) {
        for (int v : axis) {
            if (v != 0)
                return true;
        }
    }
    return false;
}

// Clears only the table. The sliders show their former values until a range button click reloads
// them, and the luminosity check box is left as it is.
void EditorPropertyColorBalance::resetParameters()
{
    for (auto &axis : mShift) {
        for (int &v : axis)
            v = 0;
    }
}

void EditorPropertyColorBalance::onSourceImagePrepared()
{
    clear();
    updateState();
    const QVariantMap parameters = isSubMode() ? subModeActionProperty().parameters() : QVariantMap();
    // A stateChanged from the check box would run onSliderBoxValueChanged, which would copy the
    // old slider values over the shifts just read.
    const QSignalBlocker blocker(mPreserve);
    if (!parameters.isEmpty()) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int range = 0; range < 3; ++range)
                mShift[axis][range] = parameters.value(QString::fromLatin1(kAxisKeys[axis]).arg(range)).toInt();
        }
        mPreserve->setChecked(parameters.value(QStringLiteral("preserve_luminosity")).toBool());
    } else {
        mPreserve->setChecked(false);
    }
    // The sliders are loaded on buttonClicked, which click() emits even when midtones is already
    // checked; setChecked() would not. The shifts must be in the table by now.
    rangeButton(1)->click();
    requestTask();
}

void EditorPropertyColorBalance::onRangeButtonClicked(QAbstractButton *button)
{
    const int range = mRanges->id(button);
    if (range < 0 || range > 2)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        // Without the blocker the first setValue would write all three sliders to the newly
        // checked range. Going from shadows 10, 20, 30 to midtones 5, 0, 0, setting red to 5 would
        // store 20 and 30 as the midtones green and blue.
        const QSignalBlocker blocker(mSliders[axis]);
        mSliders[axis]->setValue(mShift[axis][range]);
    }
    updateState();
}

void EditorPropertyColorBalance::onSliderBoxValueChanged()
{
    // This is -1 while no range button is checked, and then there is nowhere to store the values.
    const int range = checkedRange();
    if (range < 0)
        return;
    for (int axis = 0; axis < 3; ++axis)
        mShift[axis][range] = int(mSliders[axis]->value());
    parametersChanged();
}

void EditorPropertyColorBalance::showParameters()
{
    QAbstractButton *range = mRanges->checkedButton() ? mRanges->checkedButton() : rangeButton(1);
    range->click();
}

ActionProperty EditorPropertyColorBalance::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(QObject::tr("filter/colorbalance"));
    for (int axis = 0; axis < 3; ++axis) {
        for (int range = 0; range < 3; ++range)
            property.set(QString::fromLatin1(kAxisKeys[axis]).arg(range), mShift[axis][range]);
    }
    property.set(QStringLiteral("preserve_luminosity"), mPreserve->isChecked());
    return property;
}
