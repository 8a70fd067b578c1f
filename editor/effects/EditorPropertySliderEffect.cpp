/*
 * Implements a family of one-slider effects from a table: a row describes the slider, the
 * parameter computed from it and the worker that runs it. The shared constructor builds the panel
 * from the row, onValueChanged chooses how a change starts a run, and fillProperty converts the
 * slider value by the row's formula. The classes at the end only bind a name to a row, so a change
 * to an effect's behaviour belongs in its row.
 */
#include "EditorPropertySliderEffect.h"

#include "CoSliderBox.h"
#include "FilterColorPencilWorker.h"
#include "FilterCrystallizeWorker.h"
#include "FilterLeveltestWorker.h"
#include "FilterNewsprintWorker.h"
#include "FilterOpacityWorker.h"
#include "FilterSimpleWorker.h"
#include "FilterWatercolorPencilWorker.h"
#include "KernelRandom.h"


#include <climits>

namespace {

using SliderFormula = EditorPropertySliderEffect::Formula;
using SliderRow = EditorPropertySliderEffect::Row;

// Gives every worker class a factory of the same signature, so a row can store it as a plain
// function pointer.
template <class Worker>
FilterWorker *makeSliderWorker()
{
    return new Worker;
}

// The kernel name is a template argument, which keeps this factory free of parameters like the one
// above.
template <const char *Kernel>
FilterWorker *makeSliderKernelWorker()
{
    return new FilterSimpleWorker(QString::fromLatin1(Kernel));
}

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kSliderJitterKernel[] = "Jitter";
constexpr char kSliderCellophaneKernel[] = "Cellophane";
constexpr char kSliderIllusionKernel[] = "Illusion";
constexpr char kSliderDilateKernel[] = "DilateFloat";
constexpr char kSliderErodeKernel[] = "ErodeFloat";
constexpr char kSliderCrayonKernel[] = "Crayon";

// clang-format off
// action name, prefix, minimum, maximum, stops, default, parameter, formula, factor, offset, seeded, task, worker
const SliderRow kJitterRow{"filter/jitter", "amount", 0, 100, 0, {}, 50,
    "radius", SliderFormula::ShortSide, 24, 0, true, false, &makeSliderKernelWorker<kSliderJitterKernel>};
// On a short side of 720 the default 50 gives a cell size of 50 * 30 / 100 = 15.
const SliderRow kCrystallizeRow{"filter/crystallize", "amount", 0, 100, 0, {}, 50,
    "cellSize", SliderFormula::ShortSide, 30, 0, true, false, &makeSliderWorker<FilterCrystallizeWorker>};
const SliderRow kCellophaneRow{"filter/cellophane", "amount", 0, 100, 0, {}, 50,
    "level", SliderFormula::ShortSide, 24, 0, false, false, &makeSliderKernelWorker<kSliderCellophaneKernel>};
const SliderRow kWatercolorPencilRow{"filter/watercolorpencil", "amount", 0, 100, 0, {}, 100,
    "amount", SliderFormula::Whole, 0, 0, false, false, &makeSliderWorker<FilterWatercolorPencilWorker>};
// The offset keeps the cells from shrinking to nothing: on a short side of 720 the slider runs
// from 2 to 12, and the default 80 gives 10.
const SliderRow kNewsprintRow{"filter/newsprint", "amount", 0, 100, 0, {}, 80,
    "cellWidth", SliderFormula::ShortSide, 10, 2, false, false, &makeSliderWorker<FilterNewsprintWorker>};
// The slider starts at 10, so this effect never receives an amount of zero.
const SliderRow kColorPencilRow{"filter/colorpencil", "amount", 10, 100, 0, {}, 30,
    "amount", SliderFormula::Whole, 0, 0, false, false, &makeSliderWorker<FilterColorPencilWorker>};
const SliderRow kIllusionRow{"filter/illusion", "amount", 0, 12, 0, {}, 3,
    "amount", SliderFormula::Whole, 0, 0, false, false, &makeSliderKernelWorker<kSliderIllusionKernel>};
const SliderRow kDilateRow{"filter/dilate", "amount", 0, 100, 0, {}, 50,
    "kernelSize", SliderFormula::KernelSize, 0, 0, false, false, &makeSliderKernelWorker<kSliderDilateKernel>};
const SliderRow kErodeRow{"filter/erode", "amount", 0, 100, 0, {}, 50,
    "kernelSize", SliderFormula::KernelSize, 0, 0, false, false, &makeSliderKernelWorker<kSliderErodeKernel>};
// The stop count has to match the list after it, since the constructor reads exactly that many
// entries.
const SliderRow kCrayonRow{"filter/crayon", "amount", 0, 100, 1, {50}, 50,
    "amount", SliderFormula::Whole, 0, 0, false, false, &makeSliderKernelWorker<kSliderCrayonKernel>};
// The only row that sends its changes through requestTask.
const SliderRow kOpacityRow{"filter/opacity", "opacity", 0, 100, 0, {}, 50,
    "opacity", SliderFormula::Real, 0, 0, false, true, &makeSliderWorker<FilterOpacityWorker>};
const SliderRow kLeveltestRow{"filter/leveltest", "amount", -200, 200, 3, {-100, 0, 100}, 0,
    "amount", SliderFormula::Real, 0, 0, false, false, &makeSliderWorker<FilterLeveltestWorker>};
// clang-format on

} // namespace

// The worker is created here and handed to the base class. A stop count of 0 yields an empty stop
// list.
EditorPropertySliderEffect::EditorPropertySliderEffect(EditorArea *area, const Row &row)
    : EditorEffectWidget(area, row.actionNameKey, false, row.makeWorker())
    , mRow(row)
    , mSliderBox(addSliderBox(row.prefixKey, row.minimum, row.maximum, row.defaultValue,
                              QVector<double>(row.stops, row.stops + row.stopCount)))
{
    setPreviewsReplaceable(true);
    finishControls();
}

void EditorPropertySliderEffect::onValueChanged()
{
    // Task rows request a run through the task timer; the others use the base class's handling of
    // a change.
    if (mRow.throughTask)
        requestTask();
    else
        EditorEffectWidget::onValueChanged();
}

void EditorPropertySliderEffect::fillProperty(ActionProperty &property, bool)
{
    const double a = mSliderBox->value();
    const QSize size = sourceImageSize();
    const double shortSide = qMin(size.width(), size.height());
    QVariant value;
    switch (mRow.formula) {
    case Formula::Whole:
        // Cuts off any fraction, whereas Real passes the slider value unchanged.
        value = int(a);
        break;
    case Formula::Real:
        value = a;
        break;
    case Formula::ShortSide:
        // Sizes grow with the photo, so that the effect looks alike at any resolution: factor and
        // offset hold for a short side of 720. Jitter at 50 gives a radius of 12 there and 1080 *
        // 12 / 720 = 18 on a short side of 1080.
        value = shortSide * (a * mRow.factor / 100 + mRow.offset) / 720;
        break;
    case Formula::KernelSize:
        // Independent of the photo's size: 0 gives 1, 50 gives 6 and 100 gives 11.
        value = (a + 10) / 10;
        break;
    }
    property.set(QString::fromLatin1(mRow.parameterKey), value);
    // Every call draws a new seed, so two runs with the same slider value can differ; the property
    // records the one that was used.
    if (mRow.seeded)
        property.set(QStringLiteral("seed"), KernelRandom::newSeed());
}

// Like the classes after it, this one adds no behaviour of its own; the row alone sets it apart.
EditorPropertyJitter::EditorPropertyJitter(EditorArea *area)
    : EditorPropertySliderEffect(area, kJitterRow)
{
}

EditorPropertyCrystallize::EditorPropertyCrystallize(EditorArea *area)
    : EditorPropertySliderEffect(area, kCrystallizeRow)
{
}

EditorPropertyCellophane::EditorPropertyCellophane(EditorArea *area)
    : EditorPropertySliderEffect(area, kCellophaneRow)
{
}

EditorPropertyWatercolorPencil::EditorPropertyWatercolorPencil(EditorArea *area)
    : EditorPropertySliderEffect(area, kWatercolorPencilRow)
{
}

EditorPropertyNewsprint::EditorPropertyNewsprint(EditorArea *area)
    : EditorPropertySliderEffect(area, kNewsprintRow)
{
}

EditorPropertyColorPencil::EditorPropertyColorPencil(EditorArea *area)
    : EditorPropertySliderEffect(area, kColorPencilRow)
{
}

EditorPropertyIllusion::EditorPropertyIllusion(EditorArea *area)
    : EditorPropertySliderEffect(area, kIllusionRow)
{
}

EditorPropertyDilate::EditorPropertyDilate(EditorArea *area)
    : EditorPropertySliderEffect(area, kDilateRow)
{
}

EditorPropertyErode::EditorPropertyErode(EditorArea *area)
    : EditorPropertySliderEffect(area, kErodeRow)
{
}

EditorPropertyCrayon::EditorPropertyCrayon(EditorArea *area)
    : EditorPropertySliderEffect(area, kCrayonRow)
{
}

EditorPropertyOpacity::EditorPropertyOpacity(EditorArea *area)
    : EditorPropertySliderEffect(area, kOpacityRow)
{
}

EditorPropertyLeveltest::EditorPropertyLeveltest(EditorArea *area)
    : EditorPropertySliderEffect(area, kLeveltestRow)
{
}
