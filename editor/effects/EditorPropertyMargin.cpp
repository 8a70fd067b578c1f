/*
 * Turns the panel's controls into whole-pixel margins and a corner radius for the filter worker.
 * An edit goes through onValueChanged, which brings the dependent controls in line with signals
 * blocked and then requests a run, whose parameters makeProperty reads from the controls. When a
 * result arrives, onFilterFinished shifts the object layer by the distance the photo moved, and
 * mObjectOffset records that shift so it can later be replaced or undone. leave() takes it back
 * unless onApplyClicked has set mApplying first.
 */
#include "EditorPropertyMargin.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorToolContext.h"
#include "EditorObjectLayer.h"
#include "FilterMarginWorker.h"
#include "WidgetUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

const QString kMarginBackgroundKey = QStringLiteral("Editor/Filter.MarginBack");

// The range given here is final only for the percent margins. onSourceImagePrepared fits the pixel
// margins and both radius boxes to the photo.
CoSliderBox *marginBox(const QString &prefix, int maximum)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(false);
    box->setPrefix(prefix);
    box->setRange(0, maximum);
    box->setValue(0);
    return box;
}

CoIconButton *marginIcon(const char *icon)
{
    auto *button = new CoIconButton(QLatin1String(icon));
    button->setProperty("_style", QStringLiteral("minIcon"));
    button->setIconModeExtra(CoIconButton::extraNoHoverPressed);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

CoIconButton *unitSwitch()
{
    auto *button = new CoIconButton(QStringLiteral("editor_switch_pixel_percent"));
    button->setCheckable(true);
    // Checked means percent, so the panel starts in percent for margins and radius alike.
    button->setChecked(true);
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

// The centre of n pixels.
int centreOf(int n)
{
    // An even size takes the lower of its two middle pixels: 5 gives 2 and 4 gives 1.
    return (n - 1) / 2;
}

} // namespace

EditorPropertyMargin::EditorPropertyMargin(EditorArea *area)
    : EditorAdjustWidget(area)
    , mInside(new QCheckBox(tr("filteroption/insidemargin")))
    , mMarginUnit(unitSwitch())
    , mRoundUnit(unitSwitch())
    , mRoundPixel(marginBox(tr("round") + QStringLiteral(" (px)"), 1000))
    , mRoundPercent(marginBox(tr("round") + QStringLiteral(" (%)"), 100))
    , mBackground(new BackgroundBrushButton(this, false))
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->addWidget(mInside, 0, 0, 1, 2);
    grid->addWidget(mMarginUnit, 0, 2, Qt::AlignRight);
    const char *icons[SideCount] = {"editor_margin_nsew", "editor_margin_top", "editor_margin_bottom",
                                    "editor_margin_left", "editor_margin_right"};
    const QString names[SideCount] = {tr("margin"), tr("object/align.top"), tr("object/align.bottom"),
                                      tr("object/align.left"), tr("object/align.right")};
    // The pixel and the percent box of a side share one grid cell, and updateWidgetVisibility
    // shows just one of them. Sides fill rows 1 to 5, which is why the radius controls start at
    // row 6.
    for (int side = All; side < SideCount; ++side) {
        mPixel[side] = marginBox(names[side] + QStringLiteral(" (px)"), 1000);
        mPercent[side] = marginBox(names[side] + QStringLiteral(" (%)"), 100);
        grid->addWidget(marginIcon(icons[side]), side + 1, 0);
        grid->addWidget(mPixel[side], side + 1, 1, 1, 2);
        grid->addWidget(mPercent[side], side + 1, 1, 1, 2);
    }
    grid->addWidget(mRoundUnit, 6, 2, Qt::AlignRight);
    grid->addWidget(marginIcon("editor_round"), 7, 0);
    grid->addWidget(mRoundPixel, 7, 1, 1, 2);
    grid->addWidget(mRoundPercent, 7, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    contentLayout()->addLayout(grid);
    contentLayout()->addWidget(mBackground);

    connect(mInside, &QCheckBox::stateChanged, this, &EditorPropertyMargin::onValueChanged);
    // clicked comes from the user only, not from setChecked, so setting a switch in code neither
    // changes the visible boxes nor starts a run.
    connect(mMarginUnit, &QAbstractButton::clicked, this, &EditorPropertyMargin::onValueChanged);
    connect(mRoundUnit, &QAbstractButton::clicked, this, &EditorPropertyMargin::onValueChanged);
    for (int side = All; side < SideCount; ++side)
        for (CoSliderBox *box : {mPixel[side], mPercent[side]})
            connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
    for (CoSliderBox *box : {mRoundPixel, mRoundPercent})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
    // Only the All boxes report intermediate values: the four side boxes follow them during the
    // drag, without a run.
    for (CoSliderBox *box : {mPixel[All], mPercent[All]})
        connect(box, &CoSliderBox::temporaryValueChanged, this, &EditorPropertyMargin::onSliderTemporaryChanged);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorPropertyMargin::onValueChanged);

    addCompareButton(CompareNormalWide);
    addStandardButtons(0);
    setWorker(new FilterMarginWorker);
    updateWidgetVisibility();
}

void EditorPropertyMargin::onSourceImagePrepared()
{
    const QSize size = sourceImageSize();
    const int longer = qMax(size.width(), size.height());
    // At least 1, because the percent range below divides by it.
    const int shorter = qMax(1, qMin(size.width(), size.height()));
    // Each reset would otherwise reach onValueChanged and request its own run. The call at the end
    // requests one for the finished state.
    WidgetUtil::blockSignalsChildren(this, true);
    mRoundPixel->setValue(0);
    mRoundPercent->setValue(0);
    mRoundPixel->setRange(0, qRound(longer / 2.0));
    // The percentage refers to half the shorter side, so this limit gives the same largest radius
    // as the pixel box: for 1500 x 1000 it is 150 %, and 150 * 1000 / 200 = 750 = 1500 / 2. Photos
    // longer than 5:1 are capped at 500 %.
    mRoundPercent->setRange(0, qMin(qRound(longer * 100.0 / shorter), 500));
    updatePxMarginSliderRange();
    // Only the record is cleared here; no object is moved.
    mObjectOffset = QPoint();
    for (int side = All; side < SideCount; ++side) {
        mPixel[side]->setValue(0);
        mPercent[side]->setValue(0);
    }
    mBackground->restore(CoConfig::mapValue(kMarginBackgroundKey));
    WidgetUtil::blockSignalsChildren(this, false);
    applyButton()->setEnabled(false);
    updateWidgetVisibility();
    onValueChanged();
}

void EditorPropertyMargin::updatePxMarginSliderRange()
{
    const QSize size = sourceImageSize();
    const int half = qMin(size.width(), size.height()) / 2;
    // Half the shorter side keeps opposite inside margins from overlapping. A small photo may get
    // wider margins outside: 150 x 120 allows 60 pixels inside but 100 outside, while 1500 x 1000
    // allows 500 either way.
    const int limit = mInside->isChecked() || qMin(size.width(), size.height()) >= 200 ? half : 100;
    for (CoSliderBox *box : mPixel) {
        // The value is brought into the new range before the range shrinks. Callers block the
        // signals, so this starts no run.
        box->setValue(qBound(0.0, box->value(), double(limit)));
        box->setRange(0, limit);
    }
}

void EditorPropertyMargin::updateWidgetVisibility()
{
    const bool percent = mMarginUnit->isChecked();
    for (int side = All; side < SideCount; ++side) {
        mPercent[side]->setVisible(percent);
        mPixel[side]->setVisible(!percent);
    }
    mRoundPercent->setVisible(mRoundUnit->isChecked());
    mRoundPixel->setVisible(!mRoundUnit->isChecked());
}

void EditorPropertyMargin::syncPxMarginSlider()
{
    // The All box is just a handle for the four sides: makeProperty never reads it, and changing
    // one side does not write back to it.
    const int value = int(mPixel[All]->value());
    for (int side = Top; side < SideCount; ++side)
        mPixel[side]->setValue(value);
}

void EditorPropertyMargin::syncPcMarginSlider()
{
    const int value = int(mPercent[All]->value());
    for (int side = Top; side < SideCount; ++side)
        mPercent[side]->setValue(value);
}

void EditorPropertyMargin::onSliderTemporaryChanged()
{
    // Blocking keeps the copied values from reaching onValueChanged, so a drag moves the side
    // boxes without requesting runs.
    WidgetUtil::blockSignalsChildren(this, true);
    if (sender() == mPixel[All])
        syncPxMarginSlider();
    else if (sender() == mPercent[All])
        syncPcMarginSlider();
    WidgetUtil::blockSignalsChildren(this, false);
}

void EditorPropertyMargin::onValueChanged()
{
    // The sender decides which controls must follow. Side boxes, radius boxes and the background
    // match no branch and go straight to the run request.
    QObject *from = sender();
    WidgetUtil::blockSignalsChildren(this, true);
    if (from == mInside)
        updatePxMarginSliderRange();
    else if (from == mMarginUnit || from == mRoundUnit)
        updateWidgetVisibility();
    else if (from == mPixel[All])
        syncPxMarginSlider();
    else if (from == mPercent[All])
        syncPcMarginSlider();
    WidgetUtil::blockSignalsChildren(this, false);
    requestTask();
}

ActionProperty EditorPropertyMargin::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/margin"));
    const QSize size = sourceImageSize();
    const int w = size.width();
    const int h = size.height();
    const int shorter = qMin(w, h);
    const bool inside = mInside->isChecked();
    int margins[SideCount] = {};
    // A percentage is taken of half the shorter side, halved as an integer: 50 % on 1500 x 1000
    // gives 250 pixels on every side. At 100 % two opposite inside margins meet in the middle.
    for (int side = Top; side < SideCount; ++side)
        margins[side] = mMarginUnit->isChecked() ? qRound(mPercent[side]->value() * (shorter / 2) / 100.0)
                                                 : int(mPixel[side]->value());
    int round;
    if (!mRoundUnit->isChecked()) {
        round = int(mRoundPixel->value());
    } else if (inside) {
        // Inside, the radius follows what the margins leave of the photo. With 250 pixels on each
        // side of 1500 x 1000 the rest is 1000 x 500, so 40 % gives 100; outside, the same 40 %
        // gives 200. The lower bound of 1 covers margins that leave nothing.
        const int m = qMax(1, qMin(w - margins[Left] - margins[Right], h - margins[Top] - margins[Bottom]));
        round = qRound(mRoundPercent->value() * m / 200.0);
    } else {
        round = qRound(mRoundPercent->value() * shorter / 200.0);
    }
    property.set(QStringLiteral("inside"), inside);
    property.set(QStringLiteral("marginTop"), margins[Top]);
    property.set(QStringLiteral("marginBottom"), margins[Bottom]);
    property.set(QStringLiteral("marginLeft"), margins[Left]);
    property.set(QStringLiteral("marginRight"), margins[Right]);
    property.set(QStringLiteral("round"), round);
    const CoBrush fill = mBackground->renderBrush();
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    // Building the property also updates the apply button. The inside box and the background do
    // not count, since without margin or radius they give nothing to apply.
    applyButton()->setEnabled(round != 0 || margins[Top] != 0 || margins[Bottom] != 0 || margins[Left] != 0
                              || margins[Right] != 0);
    return property;
}

void EditorPropertyMargin::moveObjectsTo(const QPoint &offset)
{
    // Offsets are absolute and only the difference is moved, so repeated previews do not add up:
    // going from (10, 0) to (25, 0) moves the objects by 15.
    if (offset == mObjectOffset)
        return;
    if (EditorObjectLayer *objects = toolContext()->objectControlItem())
        objects->translateCenterRef(QPointF(offset - mObjectOffset));
    mObjectOffset = offset;
}

void EditorPropertyMargin::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // A failed run leaves the objects where they are, and the flag makes onApplyClicked hand over
    // a null image.
    mLastRunFailed = image.isNull() || filterResult != 0;
    if (!mLastRunFailed) {
        QPoint offset;
        // The margins come from the property of the finished run, as the controls may have changed
        // since. The shift is measured between picture centres: a photo 100 wide with 20 added on
        // the left only becomes 120 wide, giving 20 + 49 - 59 = 10, while 20 on both sides gives
        // 20 + 49 - 69 = 0. An inside margin keeps the offset at zero.
        if (!property.value(QStringLiteral("inside")).toBool()) {
            const QSize source = sourceImageSize();
            offset = QPoint(property.value(QStringLiteral("marginLeft")).toInt(),
                            property.value(QStringLiteral("marginTop")).toInt())
                     + QPoint(centreOf(source.width()), centreOf(source.height()))
                     - QPoint(centreOf(image.width()), centreOf(image.height()));
        }
        moveObjectsTo(offset);
    }
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyMargin::onApplyClicked()
{
    // The objects stay where the preview put them; the layer's snapshot makes the
    // move part of the step.
    mApplying = true;
    // mApplying has to be set before this call, because a leave() that finds it false moves the
    // objects back. The callback is empty since the preview has already moved them.
    finishReplacing(mLastRunFailed ? QImage() : currentImage(), 0, tr("filter/marginfailed"),
                    [](EditorObjectLayer *) {});
    mApplying = false;
}

void EditorPropertyMargin::leave()
{
    // Closed without applying: the objects go back over their content.
    if (!mApplying)
        moveObjectsTo(QPoint());
    mApplying = false;
    // After an apply the objects keep their place and only the record is dropped, so the next
    // opening counts from zero.
    mObjectOffset = QPoint();
    // The background is stored on every close, applied or not.
    CoConfig::setValue(kMarginBackgroundKey, mBackground->save());
    EditorAdjustWidget::leave();
}
