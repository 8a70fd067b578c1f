/*
 * Each panel builds its controls in the constructor, hands a filter worker to EditorEffectWidget
 * and translates the control state into action parameters in fillProperty(). Control changes
 * connected here end in onValueChanged(). The frosted and stained glass panels use the same worker
 * class and differ by the "type" they write, 0 or 1. Where a panel has more than sliders,
 * restoreDefaults() puts those other controls back and leaves the slider values alone.
 */
#include "EditorArtisticPanels.h"

#include "CoSliderBox.h"
#include "FilterGlassWorker.h"
#include "FilterMosaicWorker.h"
#include "FilterStrokesEngine.h"
#include "FilterStrokesWorker.h"
#include "FilterSwimWorker.h"
#include "KernelRandom.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kArtisticType = QStringLiteral("type");
// The stroke panel reuses this key for its thickness slider.
const QString kArtisticRadius = QStringLiteral("radius");
const QString kArtisticAmount = QStringLiteral("amount");

// Changes the check state with the button's own signals blocked. The exclusivity of a QButtonGroup
// does not depend on those signals, so the previously checked radio button is still unchecked.
void artisticCheck(QAbstractButton *button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

} // namespace

// ---- frosted glass ----

EditorPropertyFrostedGlass::EditorPropertyFrostedGlass(EditorArea *area)
    : EditorEffectWidget(area, "filter/frostedglass", false, new FilterGlassWorker)
    , mRadius(addSliderBox("radius", 1, 100, 50))
{
    // Each constructor here calls this last, when all its controls and connections exist.
    finishControls();
}

void EditorPropertyFrostedGlass::fillProperty(ActionProperty &property, bool)
{
    property.set(kArtisticType, 0);
    property.set(kArtisticRadius, mRadius->value());
}

// ---- stained glass ----

EditorPropertyStainedGlass::EditorPropertyStainedGlass(EditorArea *area)
    : EditorEffectWidget(area, "filter/stainedglass", false, new FilterGlassWorker)
    , mRadius(addSliderBox("radius", 1, 100, 50))
    , mGrid(new QComboBox(this))
    , mRandom(new QCheckBox(tr("filteroption/randomize"), this))
    , mBorder(new QCheckBox(tr("border"), this))
{
    mGrid->setEditable(false);
    // fillProperty() reads the chosen text back with toInt(), so the entries must remain plain,
    // untranslated digits.
    mGrid->addItems({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")});
    WheelEventEater::instance()->addComboBox(mGrid);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("type"), this), 0, 0);
    grid->addWidget(mGrid, 0, 1);
    grid->addWidget(mRandom, 1, 0, 1, 2);
    grid->addWidget(mBorder, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    contentLayout()->addLayout(grid);
    // Always dark leading: the box is set again on every opening and never shown.
    mBorder->setVisible(false);
    // Runs before the connections below, so setting the first values reaches no slot. Being called
    // from a constructor, it resolves to this class's own version.
    restoreDefaults();
    connect(mGrid, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyStainedGlass::onValueChanged);
    // clicked() comes from the user and not from setChecked(), so only a real click reports a
    // change.
    connect(mRandom, &QCheckBox::clicked, this, &EditorPropertyStainedGlass::onValueChanged);
    connect(mBorder, &QCheckBox::clicked, this, &EditorPropertyStainedGlass::onValueChanged);
    finishControls();
}

void EditorPropertyStainedGlass::restoreDefaults()
{
    {
        // currentIndexChanged() also fires for changes made by code, so without the blocker
        // restoring the default would count as an edit.
        const QSignalBlocker blocker(mGrid);
        mGrid->setCurrentIndex(mGrid->findText(QStringLiteral("6")));
    }
    artisticCheck(mRandom, true);
    artisticCheck(mBorder, true);
}

void EditorPropertyStainedGlass::fillProperty(ActionProperty &property, bool)
{
    property.set(kArtisticType, 1);
    // A seed is requested on every call, so two properties filled from unchanged controls need not
    // describe the same picture. To repeat a result, reuse its stored property instead of filling
    // a new one.
    property.set(QStringLiteral("seed"), KernelRandom::newSeed());
    property.set(QStringLiteral("random"), mRandom->isChecked());
    property.set(QStringLiteral("border"), mBorder->isChecked());
    property.set(QStringLiteral("number"), mGrid->currentText().toInt());
    property.set(kArtisticRadius, mRadius->value());
}

// ---- under water ----

EditorPropertySwim::EditorPropertySwim(EditorArea *area)
    : EditorEffectWidget(area, "filter/underwater", false, new FilterSwimWorker)
    , mAmount(addSliderBox("amount", 1, 100, 50))
    , mTurbulence(addSliderBox("filter/turbulence", 1, 100, 50))
{
    CoSliderBox::adjustGroupLayout({mAmount, mTurbulence});
    finishControls();
}

void EditorPropertySwim::fillProperty(ActionProperty &property, bool)
{
    // The panel always asks for the sine waves; "type" 0 (the turbulence field)
    // comes only from stored actions.
    property.set(kArtisticType, 1);
    property.set(kArtisticAmount, mAmount->value());
    property.set(QStringLiteral("turbulence"), mTurbulence->value());
}

// ---- mosaic ----

EditorPropertyMosaic::EditorPropertyMosaic(EditorArea *area)
    : EditorEffectWidget(area, "filter/mosaic", false, new FilterMosaicWorker)
    , mTypeGroup(new QButtonGroup(this))
{
    const QString name = tr("brush/mosaic");
    // Labels and ids are paired by position, and the id is what fillProperty() stores as "type".
    addRadioColumn(tr("type"), mTypeGroup,
                   {name + QStringLiteral(" #1"), name + QStringLiteral(" #2"), name + QStringLiteral(" #3"),
                    name + QStringLiteral(" #4")},
                   {0, 1, 2, 3});
    mTypeGroup->button(0)->setChecked(true);
    connect(mTypeGroup, &QButtonGroup::idClicked, this, &EditorPropertyMosaic::onValueChanged);
    // mAmount has no value before this line, so nothing earlier in the constructor may lead to
    // fillProperty().
    mAmount = addSliderBox("amount", 1, 100, 50);
    finishControls();
}

void EditorPropertyMosaic::restoreDefaults()
{
    artisticCheck(mTypeGroup->button(0), true);
}

void EditorPropertyMosaic::fillProperty(ActionProperty &property, bool)
{
    property.set(kArtisticAmount, mAmount->value());
    // checkedId() is -1 when no button is checked; that becomes type 0, the first pattern.
    property.set(kArtisticType, qMax(0, mTypeGroup->checkedId()));
}

// ---- brush strokes ----

EditorPropertyStrokes::EditorPropertyStrokes(EditorArea *area)
    : EditorEffectWidget(area, "filter/brushstrokes", false, new FilterStrokesWorker)
    , mTypeGroup(new QButtonGroup(this))
{
    addRadioColumn(tr("type"), mTypeGroup,
                   {tr("filter/crosshatch"), tr("filter/sprayedstrokes"), tr("object/circle"), tr("object/square")},
                   {FilterStrokesEngine::Cross, FilterStrokesEngine::Line, FilterStrokesEngine::Disc,
                    FilterStrokesEngine::Square});
    mTypeGroup->button(FilterStrokesEngine::Cross)->setChecked(true);
    // Goes through onButtonClicked() and not straight to onValueChanged(), because the shape also
    // decides which sliders are visible.
    connect(mTypeGroup, &QButtonGroup::idClicked, this, &EditorPropertyStrokes::onButtonClicked);
    mAmount = addSliderBox("amount", 1, 100, 20);
    mAngle = addSliderBox("angle", 0, 360, 135);
    mThickness = addSliderBox("thickness", 0, 100, 20);
    CoSliderBox::adjustGroupLayout({mAmount, mAngle, mThickness});
    finishControls();
}

void EditorPropertyStrokes::restoreDefaults()
{
    // Checking a button from code emits no idClicked(), so onButtonClicked() will not run and the
    // two sliders must be shown here.
    mAngle->setVisible(true);
    mThickness->setVisible(true);
    artisticCheck(mTypeGroup->button(FilterStrokesEngine::Cross), true);
}

void EditorPropertyStrokes::onButtonClicked(int id)
{
    // Squares and discs have no direction and no scatter.
    const bool line = id != FilterStrokesEngine::Square && id != FilterStrokesEngine::Disc;
    mAngle->setVisible(line);
    mThickness->setVisible(line);
    onValueChanged();
}

void EditorPropertyStrokes::fillProperty(ActionProperty &property, bool)
{
    const int id = qMax(0, mTypeGroup->checkedId());
    const int value = int(mAmount->value());
    property.set(kArtisticType, id);
    // Lines are as long as half the slider's value, squares and discs its whole.
    const bool whole = id == FilterStrokesEngine::Square || id == FilterStrokesEngine::Disc;
    // With the slider at 20 a line gets 10 and a disc 20. At 1 the integer division gives 0, which
    // is raised to 1 so that a line never has zero length.
    property.set(kArtisticAmount, whole ? value : qMax(1, value / 2));
    // Angle and thickness are written for discs and squares too; their hidden sliders keep the
    // last values.
    property.set(QStringLiteral("angle"), mAngle->value());
    property.set(kArtisticRadius, mThickness->value());
}
