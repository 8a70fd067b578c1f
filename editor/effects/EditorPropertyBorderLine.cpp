/*
 * Collects the settings of a line drawn along the photo's edges and hands them to the worker as
 * one ActionProperty. The constructor builds the controls with provisional ranges;
 * onSourceImagePrepared derives the real ones from the photo's size while signals are blocked,
 * then asks for a single run. Later changes come in through onValueChanged, which requests a task,
 * and makeProperty reads the controls when the parameters are wanted.
 */
#include "EditorPropertyBorderLine.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoSliderBox.h"
#include "FilterBorderLineWorker.h"
#include "LinePatternComboBox.h"
#include "WheelEventEater.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

CoSliderBox *borderLineBox(const QString &prefix, int maximum, int value)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(false);
    box->setPrefix(prefix);
    box->setRange(0, maximum);
    box->setValue(value);
    return box;
}

// n / d rounded up, for positive d.
int ceilDiv(int n, int d)
{
    // Adding d - 1 first makes a remainder count as one more: 1001 / 8 becomes 1008 / 8 = 126,
    // while 1000 / 8 becomes 1007 / 8 and stays 125.
    return (n + d - 1) / d;
}

} // namespace

EditorPropertyBorderLine::EditorPropertyBorderLine(EditorArea *area)
    : EditorAdjustWidget(area)
    , mThickness(borderLineBox(tr("thickness") + QStringLiteral(" (px)"), 2, 2))
    , mInside(borderLineBox(tr("filteroption/insidemargin") + QStringLiteral(" (px)"), 0, 0))
    , mRound(borderLineBox(tr("round") + QStringLiteral(" (%)"), 100, 0))
    , mOpacity(borderLineBox(tr("opacity") + QStringLiteral(" (%)"), 100, 100))
    , mPattern(new LinePatternComboBox)
    , mCap(new LineCapComboBox)
    , mBrush(new CoBrushButton)
{
    for (CoSliderBox *box : {mThickness, mInside, mRound, mOpacity}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBorderLine::onValueChanged);
    }
    mCap->setCurrentIndex(1);
    mBrush->setTracking(true);
    for (QComboBox *list : {static_cast<QComboBox *>(mPattern), static_cast<QComboBox *>(mCap)}) {
        WheelEventEater::instance()->addComboBox(list);
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &EditorPropertyBorderLine::onValueChanged);
    }
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(mPattern, 0, 0);
    grid->addWidget(mCap, 0, 1);
    grid->addWidget(mBrush, 1, 0, 1, 2);
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 50);
    contentLayout()->addLayout(grid);
    connect(mBrush, &CoBrushButton::brushChanged, this, &EditorPropertyBorderLine::onValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(new FilterBorderLineWorker);
}

void EditorPropertyBorderLine::onSourceImagePrepared()
{
    const QList<CoSliderBox *> boxes{mThickness, mInside, mRound, mOpacity};
    // Without the block, the values set below could request tasks of their own, some with old
    // values next to new ranges.
    for (CoSliderBox *box : boxes)
        box->blockSignals(true);
    mThickness->setValue(2);
    mInside->setValue(0);
    mRound->setValue(0);
    mOpacity->setValue(100);
    const int w = sourceImageSize().width();
    const int h = sourceImageSize().height();
    // An eighth of the shorter side, rounded up, bounds the thickness: 4000 x 3000 gives 375 and a
    // start value of 375 / 30 = 12. A tiny photo of 10 x 10 gives 2, and qMax keeps both the upper
    // end and the start at 2 or more.
    const int t = qMin(ceilDiv(h, 8), ceilDiv(w, 8));
    mThickness->setRange(0, qMax(t, 2));
    mThickness->setValue(qMax(t / 30, 2));
    // The margin may reach a quarter of the shorter side: 750 for the same large photo, starting
    // at 75. It has no lower bound like the thickness, so a very small photo starts at 0.
    const int i = qMin(ceilDiv(h, 4), ceilDiv(w, 4));
    mInside->setRange(0, i);
    mInside->setValue(i / 10);
    // One width for the four number boxes, so that the sliders line up.
    int width = 1;
    for (CoSliderBox *box : boxes)
        width = qMax(width, box->spinBoxWidget()->width());
    for (CoSliderBox *box : boxes)
        box->spinBoxWidget()->setFixedWidth(width);
    for (CoSliderBox *box : boxes)
        box->blockSignals(false);
    requestTask();
}

void EditorPropertyBorderLine::onValueChanged()
{
    requestTask();
}

ActionProperty EditorPropertyBorderLine::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/borderline"));
    property.set(QStringLiteral("thickness"), mThickness->value());
    property.set(QStringLiteral("inside"), mInside->value());
    property.set(QStringLiteral("round"), mRound->value());
    property.set(QStringLiteral("opacity"), mOpacity->value());
    property.set(QStringLiteral("brush"), mBrush->brush().save());
    // Pattern and cap are recorded by their item data rather than by list position.
    property.set(QStringLiteral("pattern"), mPattern->currentData().toString());
    property.set(QStringLiteral("cap"), mCap->currentData().toString());
    return property;
}
