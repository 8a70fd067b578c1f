/*
 * Builds two one-hue tools on one panel and one kind of worker; they differ in the controls shown
 * and in the values their makeProperty hands over. A change of a control and a newly prepared
 * photo both go through onParameterChanged to a run on the source. The second tool has no
 * saturation box, so it has to override the two methods that use mSaturationBox without a null
 * check.
 */
#include "EditorPropertyColorize.h"

#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorHueSlider.h"
#include "FilterSimpleWorker.h"
#include "WidgetUtil.h"

#include <QVBoxLayout>

EditorPropertyColorize::EditorPropertyColorize(EditorArea *area)
    : EditorPropertyColorize(area, true)
{
}

EditorPropertyColorize::EditorPropertyColorize(EditorArea *area, bool withSaturation)
    : EditorAdjustWidget(area)
    , mHueSlider(EditorHueSlider::create(this))
    , mAmountBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mWorker(new FilterSimpleWorker(QStringLiteral("Colorize")))
{
    setWorker(mWorker);
    contentLayout()->addWidget(mHueSlider);
    connect(mHueSlider, &CoSlider::valueChanged, this, &EditorPropertyColorize::onParameterChanged);
    if (withSaturation)
        mSaturationBox = new CoSliderBox(CoSliderBox::Integer, this);
    const struct
    {
        CoSliderBox *box;
        const char *prefix;
    } boxes[] = {{mSaturationBox, "color/saturation"}, {mAmountBox, "amount"}};
    for (const auto &b : boxes) {
        // mSaturationBox is null when withSaturation is false; the amount box is then set up
        // alone.
        if (!b.box)
            continue;
        b.box->setSliderType(CoSlider::Bar);
        b.box->setPrefix(tr(b.prefix));
        b.box->setRange(0, 100);
        b.box->setTracking(false);
        connect(b.box, &CoSliderBox::valueChanged, this, &EditorPropertyColorize::onParameterChanged);
        contentLayout()->addWidget(b.box);
    }
    if (mSaturationBox)
        CoSliderBox::adjustGroupLayout({mSaturationBox, mAmountBox});
    addStandardButtons(WithSplitCompare);
    setMaskEnabled(true, 0);
}

void EditorPropertyColorize::onSourceImagePrepared()
{
    WidgetUtil::blockSignalsChildren(this, true);
    mSaturationBox->setValue(25);
    mAmountBox->setValue(100);
    WidgetUtil::blockSignalsChildren(this, false);
    // The setters above were silenced, and a box already at its starting value would report no
    // change anyway, so the first run is started by hand, exactly once.
    onParameterChanged();
}

void EditorPropertyColorize::onParameterChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyColorize::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/colorize"));
    property.set(QStringLiteral("hue"), mHueSlider->value());
    property.set(QStringLiteral("saturation"), mSaturationBox->value());
    property.set(QStringLiteral("amount"), mAmountBox->value());
    return property;
}

EditorPropertyRemoveColorCast::EditorPropertyRemoveColorCast(EditorArea *area)
    : EditorPropertyColorize(area, false)
{
}

void EditorPropertyRemoveColorCast::onSourceImagePrepared()
{
    {
        const QSignalBlocker blocker(amountBox());
        amountBox()->setValue(50);
    }
    onParameterChanged();
}

ActionProperty EditorPropertyRemoveColorCast::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/removecolorcast"));
    // The opposite hue, wrapped into 0 to 359: a slider at 200 gives 380 % 360 = 20.
    property.set(QStringLiteral("hue"), (hueSlider()->value() + 180) % 360);
    // -1 keeps each pixel's own saturation.
    property.set(QStringLiteral("saturation"), -1);
    // Integer division limits the strength: 100 gives 33, the starting 50 gives 16, and 1 or 2
    // give 0.
    property.set(QStringLiteral("amount"), amountBox()->value() / 3);
    return property;
}
