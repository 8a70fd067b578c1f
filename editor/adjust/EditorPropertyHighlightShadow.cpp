#include "EditorPropertyHighlightShadow.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "FilterHighlightShadowWorker.h"
#include "WidgetUtil.h"

#include <QVBoxLayout>

namespace {

// The boxes in the panel's order, with the parameter each one sends and the value
// it starts at on every entry.
struct HighlightShadowBox
{
    EditorPropertyHighlightShadow::Box box;
    const char *prefix;
    const char *key;
    CoSliderBox::Format format;
    double minimum, stop, maximum, start;
};

constexpr HighlightShadowBox kHighlightShadowBoxes[] = {
    {EditorPropertyHighlightShadow::LightenShadows, "highlights/lightenshadows", "shadowAlpha", CoSliderBox::Integer,
     0, 50, 100, 50},
    {EditorPropertyHighlightShadow::DarkenHighlights, "highlights/darkenhighlights", "highlightAlpha",
     CoSliderBox::Integer, 0, 50, 100, 50},
    {EditorPropertyHighlightShadow::Blacks, "highlights/blacks", "blackAmount", CoSliderBox::Integer, -100, 0, 100, 0},
    {EditorPropertyHighlightShadow::Whites, "highlights/whites", "whiteAmount", CoSliderBox::Integer, -100, 0, 100, 0},
    {EditorPropertyHighlightShadow::ShadowGamma, "highlights/shadowgamma", "shadowGamma", CoSliderBox::Decimal, 0.3,
     -1, 3.0, 2.0},
    {EditorPropertyHighlightShadow::HighlightGamma, "highlights/highlightgamma", "highlightGamma",
     CoSliderBox::Decimal, 0.3, -1, 3.0, 3.0},
    {EditorPropertyHighlightShadow::Radius, "radius", "blurAmount", CoSliderBox::Integer, 0, -1, 100, 50},
};

} // namespace

EditorPropertyHighlightShadow::EditorPropertyHighlightShadow(EditorArea *area)
    : EditorAdjustWidget(area)
    , mWorker(new FilterHighlightShadowWorker)
{
    setWorker(mWorker);
    QVBoxLayout *more = nullptr;
    QList<CoSliderBox *> group;
    for (const HighlightShadowBox &b : kHighlightShadowBoxes) {
        auto *box = new CoSliderBox(b.format, this);
        box->setSliderType(CoSlider::Bar);
        QString prefix = tr(b.prefix);
        if (b.box == Radius)
            prefix += QStringLiteral(" (%)");
        box->setPrefix(prefix);
        if (b.format == CoSliderBox::Decimal)
            box->setDecimals(1);
        if (b.stop > b.minimum)
            box->setRange(b.minimum, b.stop, b.maximum);
        else
            box->setRange(b.minimum, b.maximum);
        box->setTracking(false);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHighlightShadow::onValueChanged);
        if (b.box == ShadowGamma) {
            more = new QVBoxLayout;
            more->setContentsMargins(0, 0, 0, 0);
            addMoreButton(contentLayout());
            contentLayout()->addLayout(more);
        }
        (more ? more : contentLayout())->addWidget(box);
        mBoxes[b.box] = box;
        group << box;
    }
    CoSliderBox::adjustGroupLayout(group);
    addStandardButtons(WithSplitCompare);
    setMoreButtonChecked(false, -1);
    setMaskEnabled(true, 0);
    setHistogramEnabled(true);
}

void EditorPropertyHighlightShadow::onSourceImagePrepared()
{
    WidgetUtil::blockSignalsChildren(this, true);
    for (const HighlightShadowBox &b : kHighlightShadowBoxes)
        mBoxes[b.box]->setValue(b.start);
    WidgetUtil::blockSignalsChildren(this, false);
    onValueChanged();
}

void EditorPropertyHighlightShadow::onMoreButtonToggled(int, bool checked)
{
    mBoxes[Radius]->setVisible(checked);
    const bool gammas = checked && CoSettings::isTesting();
    mBoxes[ShadowGamma]->setVisible(gammas);
    mBoxes[HighlightGamma]->setVisible(gammas);
}

void EditorPropertyHighlightShadow::onValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyHighlightShadow::makeProperty(bool)
{
    ActionProperty property;
    for (const HighlightShadowBox &b : kHighlightShadowBoxes)
        property.set(QLatin1String(b.key), mBoxes[b.box]->value());
    return property;
}

void EditorPropertyHighlightShadow::leave()
{
    mWorker->reset(QVariant());
    EditorAdjustWidget::leave();
}
