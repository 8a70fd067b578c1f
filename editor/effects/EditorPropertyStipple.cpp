/*
 * Builds the stipple controls, turns them into run parameters and decides when the worker's handle
 * to the placed dots is given up. Detail and overlap go through onPlacementChanged, which clears
 * that handle before asking for a run. Radius mode and colour go straight to onValueChanged, so
 * the handle stays and is used again.
 */
#include "EditorPropertyStipple.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "FilterStippleWorker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QVBoxLayout>

namespace {

// Button id of the mid level; the ids 0, 1 and 2 are also the numbers sent as detail.
constexpr int kStippleMidDetail = 1;

} // namespace

EditorPropertyStipple::EditorPropertyStipple(EditorArea *area)
    : EditorEffectWidget(area, "filter/stipple", false, new FilterStippleWorker)
    , mDetailGroup(new QButtonGroup(this))
    , mFixedRadius(new QCheckBox(tr("fixedradius"), this))
    , mColor(new QCheckBox(tr("color/title"), this))
    , mOverlap(new QCheckBox(tr("overlap"), this))
{
    mWorker = static_cast<FilterStippleWorker *>(worker());
    addRadioColumn(tr("filteroption/detail"), mDetailGroup, {tr("filter/low"), tr("filter/mid"), tr("filter/high")},
                   {0, 1, 2});
    mDetailGroup->button(kStippleMidDetail)->setChecked(true);

    mColor->setChecked(true);
    const bool testing = CoSettings::isTesting();
    mFixedRadius->setVisible(testing);
    mOverlap->setVisible(testing);
    contentLayout()->addWidget(mFixedRadius);
    contentLayout()->addWidget(mColor);
    contentLayout()->addWidget(mOverlap);
    mRadius = addSliderBox("radius", 1, 100, 50);

    connect(mDetailGroup, &QButtonGroup::idClicked, this, &EditorPropertyStipple::onPlacementChanged);
    connect(mOverlap, &QCheckBox::clicked, this, &EditorPropertyStipple::onPlacementChanged);
    connect(mFixedRadius, &QCheckBox::clicked, this, &EditorPropertyStipple::onValueChanged);
    connect(mColor, &QCheckBox::clicked, this, &EditorPropertyStipple::onValueChanged);
    finishControls();
}

void EditorPropertyStipple::onPlacementChanged()
{
    // Clearing must come before the run is requested, or that run would start with the old dots.
    mWorker->clearHandle();
    onValueChanged();
}

void EditorPropertyStipple::restoreDefaults()
{
    // Of the detail buttons only mid is listed, because checking it makes the exclusive group
    // release low or high.
    for (QAbstractButton *button : {mDetailGroup->button(kStippleMidDetail), static_cast<QAbstractButton *>(mColor),
                                    static_cast<QAbstractButton *>(mFixedRadius),
                                    static_cast<QAbstractButton *>(mOverlap)}) {
        const QSignalBlocker blocker(button);
        button->setChecked(button == mDetailGroup->button(kStippleMidDetail) || button == mColor);
    }
}

void EditorPropertyStipple::fillProperty(ActionProperty &property, bool)
{
    // checkedId() is -1 when no button is checked; that is sent as 0, low detail.
    property.set(QStringLiteral("detail"), qMax(0, mDetailGroup->checkedId()));
    property.set(QStringLiteral("radius"), mRadius->value());
    property.set(QStringLiteral("fixedradius"), mFixedRadius->isChecked());
    property.set(QStringLiteral("usecolor"), mColor->isChecked());
    property.set(QStringLiteral("useoverlap"), mOverlap->isChecked());
}

void EditorPropertyStipple::leave()
{
    EditorEffectWidget::leave();
    // The next opening must not start from dots placed for this photo.
    mWorker->clearHandle();
}
