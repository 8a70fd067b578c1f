/*
 * Builds the tiny-planet controls and runs the filter straight from their signals. A slider or
 * check box change goes to onValueChanged, which collects the settings through makeProperty and
 * hands them to runFilter together with the source image. A new source first puts the controls
 * back to their starting values with signals blocked, then takes the same path once. The less used
 * controls share one container, so a single call shows or hides them.
 */
#include "EditorPropertyTinyPlanet.h"

#include "CoSlider.h"
#include "CoSliderBox.h"
#include "FilterTinyPlanetWorker.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Tracking is off, which for Qt sliders means that valueChanged waits for the end of a drag; this
// matters here because each valueChanged runs the filter.
CoSliderBox *planetBox(QWidget *parent, const char *prefix, int min, int max)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    box->setRange(min, max);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyTinyPlanet::EditorPropertyTinyPlanet(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setScaledSource(true);
    setWorker(new FilterTinyPlanetWorker);
    QVBoxLayout *layout = contentLayout();
    mZoom = planetBox(this, "zoom/zoom", 10, 100);
    mBlend = planetBox(this, "filteroption/blend", 0, 100);
    mInvert = new QCheckBox(tr("filteroption/invert"), this);
    layout->addWidget(mZoom);
    layout->addWidget(mBlend);
    layout->addWidget(mInvert);
    addMoreButton(layout);

    mExtra = new QWidget(this);
    auto *extra = new QVBoxLayout(mExtra);
    extra->setContentsMargins(0, 0, 0, 0);
    mAngle = planetBox(mExtra, "angle", 0, 360);
    mSwirl = planetBox(mExtra, "filter/swirl", 0, 360);
    mMirror = new QCheckBox(tr("filteroption/mirror"), mExtra);
    extra->addWidget(mAngle);
    extra->addWidget(mSwirl);
    extra->addWidget(mMirror);
    layout->addWidget(mExtra);
    // The group takes in the sliders of the hidden container too, so those have to be created
    // before this call.
    CoSliderBox::adjustGroupLayout({mZoom, mBlend, mAngle, mSwirl});

    for (CoSliderBox *box : {mZoom, mBlend, mAngle, mSwirl})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyTinyPlanet::onValueChanged);
    // clicked comes only from the user, not from setChecked, so setting a box in code starts no
    // run.
    for (QCheckBox *box : {mInvert, mMirror})
        connect(box, &QCheckBox::clicked, this, &EditorPropertyTinyPlanet::onValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setMaskEnabled(true, 0);
    setMoreButtonChecked(false, -1);
}

void EditorPropertyTinyPlanet::onSourceImagePrepared()
{
    const std::pair<CoSliderBox *, int> starts[] = {{mZoom, 20}, {mBlend, 20}, {mAngle, 0}, {mSwirl, 0}};
    for (const auto &start : starts) {
        // The blocker lives for one pass of the loop, so the slider can signal again as soon as
        // its value is set; the single run follows after both loops.
        const QSignalBlocker blocker(start.first);
        start.first->setValue(start.second);
    }
    for (QCheckBox *box : {mMirror, mInvert}) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    onValueChanged();
}

void EditorPropertyTinyPlanet::onValueChanged()
{
    runFilter(sourceImage(), makeProperty(false));
}

void EditorPropertyTinyPlanet::onMoreButtonToggled(int, bool shown)
{
    mExtra->setVisible(shown);
}

// Zoom and blend go out as fractions (the starting 20 becomes 0.2), while angle and swirl stay in
// slider units. The swirl is sent as "twist" and invert as "flip". With mirror on, "blend" is left
// out of the property altogether, and the slider is disabled here, so building the property also
// changes the panel.
ActionProperty EditorPropertyTinyPlanet::makeProperty(bool)
{
    const bool mirror = mMirror->isChecked();
    ActionProperty property;
    property.setActionName(tr("filter/tinyplanet"));
    property.set(QStringLiteral("zoom"), mZoom->value() / 100);
    property.set(QStringLiteral("angle"), mAngle->value());
    property.set(QStringLiteral("twist"), mSwirl->value());
    property.set(QStringLiteral("mirror"), mirror);
    property.set(QStringLiteral("flip"), mInvert->isChecked());
    mBlend->setEnabled(!mirror);
    if (!mirror)
        property.set(QStringLiteral("blend"), mBlend->value() / 100);
    return property;
}
