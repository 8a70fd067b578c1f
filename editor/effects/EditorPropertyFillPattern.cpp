/*
 * Feeds the fill worker with a pattern, a blend mode, an opacity and a scale. The four controls
 * report to onSliderBoxValueChanged, which brings the slider and the button's scale into line and
 * requests a task; makeProperty packs the button's pattern settings into a CoBrush and saves it as
 * text. In sub mode onSourceImagePrepared goes the other way and unpacks a recorded action into
 * the controls, so the two methods must agree on the names "pattern", "blend" and "alpha".
 */
#include "EditorPropertyFillPattern.h"

#include "BlendModeComboBox.h"
#include "CoBrush.h"
#include "CoPatternButton.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "FilterFillPatternWorker.h"
#include "WheelEventEater.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

CoSliderBox *fillPatternBox(const QString &prefix)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(true);
    box->setPrefix(prefix);
    return box;
}

} // namespace

EditorPropertyFillPattern::EditorPropertyFillPattern(EditorArea *area)
    : EditorAdjustWidget(area)
    , mPatternButton(new CoPatternButton)
    , mBlendBox(new BlendModeComboBox)
    , mOpacityBox(fillPatternBox(tr("opacity")))
    , mScaleBox(fillPatternBox(tr("scale")))
{
    mPatternButton->setTracking(true);
    // Lets the popup show the whole list without scrolling.
    mBlendBox->setMaxVisibleItems(mBlendBox->count());
    WheelEventEater::instance()->addComboBox(mBlendBox);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("type")), 0, 0);
    grid->addWidget(mPatternButton, 0, 1);
    grid->addWidget(new QLabel(tr("blendmode/blendmode")), 1, 0);
    grid->addWidget(mBlendBox, 1, 1);
    contentLayout()->addLayout(grid);

    mOpacityBox->setRange(0, 100);
    mOpacityBox->setValue(50);
    // Percent, with 100 as the middle stop: 50 is half size and 200 double.
    mScaleBox->setRange(50, 100, 200);
    mScaleBox->setValue(100);
    contentLayout()->addWidget(mOpacityBox);
    contentLayout()->addWidget(mScaleBox);
    CoSliderBox::adjustGroupLayout({mOpacityBox, mScaleBox});

    connect(mPatternButton, &CoPatternButton::patternChanged, this,
            &EditorPropertyFillPattern::onSliderBoxValueChanged);
    connect(mBlendBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyFillPattern::onSliderBoxValueChanged);
    connect(mOpacityBox, &CoSliderBox::valueChanged, this, &EditorPropertyFillPattern::onSliderBoxValueChanged);
    connect(mScaleBox, &CoSliderBox::valueChanged, this, &EditorPropertyFillPattern::onSliderBoxValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(new FilterFillPatternWorker);
    setMaskEnabled(true, 0);
}

void EditorPropertyFillPattern::onSourceImagePrepared()
{
    {
        // The values below are set in silence, since a signal from one control would request a
        // task with others still old; the block ends before the single call at the end.
        const QSignalBlocker opacity(mOpacityBox);
        const QSignalBlocker scale(mScaleBox);
        const QSignalBlocker pattern(mPatternButton);
        const QSignalBlocker blend(mBlendBox);
        mOpacityBox->setValue(50);
        mBlendBox->setBlendMode(ColorUtil::BlendNormal);
        mScaleBox->setValue(100);
        // The button is set as well as the slider, because with signals blocked neither follows
        // the other.
        mPatternButton->setPatternScale(1.0);
        if (isSubMode() && !subModeActionProperty().parameters().isEmpty()) {
            const ActionProperty property = subModeActionProperty();
            mOpacityBox->setValue(property.value(QStringLiteral("alpha")).toInt());
            CoBrush fill;
            // Reads back what makeProperty saved; the button then takes pattern, scale, offset and
            // angle one by one.
            fill.restore(property.value(QStringLiteral("pattern")).toString());
            mPatternButton->setPattern(fill.pattern());
            mPatternButton->setPatternScale(fill.patternScale());
            mPatternButton->setPatternOffset(fill.patternOffset());
            mPatternButton->setPatternAngle(fill.patternAngle());
            mScaleBox->setValue(fill.patternScale() * 100);
            mBlendBox->setBlendMode(ColorUtil::blendModeFromId(property.value(QStringLiteral("blend")).toString()));
        }
    }
    onSliderBoxValueChanged();
}

void EditorPropertyFillPattern::onSliderBoxValueChanged()
{
    // The two faces of the scale follow each other without calling back.
    if (sender() == mScaleBox) {
        // 150 on the slider becomes 1.5 on the button. Without the blocker the button's
        // patternChanged could enter this slot again and request a second task.
        const QSignalBlocker blocker(mPatternButton);
        mPatternButton->setPatternScale(mScaleBox->value() / 100.0);
    } else if (sender() == mPatternButton) {
        const QSignalBlocker blocker(mScaleBox);
        // The slider follows for display; makeProperty takes the scale from the button, so the
        // button's value is the one recorded.
        mScaleBox->setValue(mPatternButton->patternScale() * 100);
    }
    requestTask();
}

ActionProperty EditorPropertyFillPattern::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/patternfill"));
    CoBrush fill;
    fill.setType(CoBrush::Pattern);
    fill.setPattern(mPatternButton->pattern());
    fill.setPatternAngle(mPatternButton->patternAngle());
    fill.setPatternOffset(mPatternButton->patternOffset());
    fill.setPatternScale(mPatternButton->patternScale());
    property.set(QStringLiteral("pattern"), fill.save());
    property.set(QStringLiteral("blend"), mBlendBox->currentData().toString());
    property.set(QStringLiteral("alpha"), mOpacityBox->value());
    return property;
}
