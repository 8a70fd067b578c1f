/*
 * Keeps a pixel box and a percent box for each axis, shows one pair at a time and turns the
 * visible pair into a shift in pixels. An edit ends in requestTask, and makeProperty then reads
 * the controls. The pairs are not converted into each other: switching the unit brings back
 * whatever the other pair last held, and the run uses that.
 */
#include "EditorPropertyOffset.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "FilterOffsetWorker.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

CoSliderBox *offsetBox(const QString &prefix, int half)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(false);
    box->setPrefix(prefix);
    box->setRange(-half, 0, half);
    box->setValue(0);
    return box;
}

} // namespace

EditorPropertyOffset::EditorPropertyOffset(EditorArea *area)
    : EditorAdjustWidget(area)
    , mPercent(new CoIconButton(QStringLiteral("editor_switch_pixel_percent")))
    , mXPixel(offsetBox(QStringLiteral("X (px)"), 1))
    , mXPercent(offsetBox(QStringLiteral("X (%)"), 50))
    , mYPixel(offsetBox(QStringLiteral("Y (px)"), 1))
    , mYPercent(offsetBox(QStringLiteral("Y (%)"), 50))
{
    mPercent->setCheckable(true);
    mPercent->setChecked(true);
    mPercent->setProperty("_style", QStringLiteral("minIcon"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(mPercent);
    contentLayout()->addLayout(row);
    for (CoSliderBox *box : {mXPixel, mXPercent, mYPixel, mYPercent}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyOffset::onValueChanged);
    }
    connect(mPercent, &QAbstractButton::clicked, this, &EditorPropertyOffset::onValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(new FilterOffsetWorker);
    updateWidgetVisibility();
}

void EditorPropertyOffset::onSourceImagePrepared()
{
    const QSize size = sourceImageSize();
    // Blocked so that the resets and new ranges request no runs of their own; the onValueChanged
    // call at the end requests a single one.
    WidgetUtil::blockSignalsChildren(this, true);
    for (CoSliderBox *box : {mXPixel, mXPercent, mYPixel, mYPercent})
        box->setValue(0);
    // With wrap-around, half the size in either direction reaches every position. Rounding up lets
    // the pixel box go as far as 50 % does: a width of 101 gives 51, and 50.5 rounds to 51 as
    // well.
    const int halfWidth = (size.width() + 1) / 2;
    const int halfHeight = (size.height() + 1) / 2;
    mXPixel->setRange(-halfWidth, 0, halfWidth);
    mYPixel->setRange(-halfHeight, 0, halfHeight);
    WidgetUtil::blockSignalsChildren(this, false);
    applyButton()->setEnabled(false);
    updateWidgetVisibility();
    onValueChanged();
}

void EditorPropertyOffset::updateWidgetVisibility()
{
    const bool percent = mPercent->isChecked();
    mXPercent->setVisible(percent);
    mYPercent->setVisible(percent);
    mXPixel->setVisible(!percent);
    mYPixel->setVisible(!percent);
}

void EditorPropertyOffset::onValueChanged()
{
    // Only the unit switch changes which boxes are visible, but it needs a run too, since the
    // other pair may hold a different shift.
    if (sender() == mPercent)
        updateWidgetVisibility();
    requestTask();
}

ActionProperty EditorPropertyOffset::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/offset"));
    const QSize size = sourceImageSize();
    if (mPercent->isChecked()) {
        // Percentages refer to the axis's own side: -25 % of a width of 1200 is -300.
        property.set(QStringLiteral("X"), qRound(mXPercent->value() * size.width() / 100.0));
        property.set(QStringLiteral("Y"), qRound(mYPercent->value() * size.height() / 100.0));
    } else {
        property.set(QStringLiteral("X"), mXPixel->value());
        property.set(QStringLiteral("Y"), mYPixel->value());
    }
    // Tests the resulting pixels, not the sliders: 1 % of a 40 pixel side rounds to 0 and leaves
    // apply disabled.
    applyButton()->setEnabled(property.value(QStringLiteral("X")).toInt() != 0
                              || property.value(QStringLiteral("Y")).toInt() != 0);
    return property;
}
