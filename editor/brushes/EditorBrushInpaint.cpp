/*
 * Offers the inpaint worker as brush type 15, which fills the stroked area by one of several
 * engines. The page's slots store each choice in the brush and emit parameterChanged only when a
 * value really changes. parameters() copies the stored values into a map, and processImage turns
 * such a map into the worker's own, translating the method id into a scale and adding the mask and
 * the rectangle. The page exists only in testing mode; otherwise the brush works with the values
 * it already holds.
 */
#include "EditorBrushInpaint.h"

#include "CoSettings.h"
#include "EditorBrushFactory.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kInpaintBrushWorker = QStringLiteral("FilterInpaintWorker");

struct InpaintScale
{
    const char *caption;
    int scale;
};

// Scale choices by id.
const InpaintScale kInpaintScales[] = {{"EXAuto", 0}, {"EX8", 8}, {"EX4", 4}, {"Ex1", 1}};
constexpr int kInpaintScaleCount = int(sizeof(kInpaintScales) / sizeof(kInpaintScales[0]));

struct InpaintTypeEntry
{
    const char *caption;
    int type;
};

// The engines in the order the page lists them.
const InpaintTypeEntry kInpaintTypes[] = {{"Patch Match (Fast)", EditorBrushInpaint::PatchMatchFast},
                                          {"Patch Match", EditorBrushInpaint::PatchMatch},
                                          {"Patch Match (Single)", EditorBrushInpaint::PatchMatchSingle},
                                          {"Exemplar", EditorBrushInpaint::Exemplar}};

} // namespace

// Needs only the worker, not testing mode, which decides just whether the settings page appears.
LV_EDITOR_BRUSH(EditorBrushInpaint, 15, [] { return EditorWorkerBrush::workerAvailable(kInpaintBrushWorker); });

EditorBrushInpaint::EditorBrushInpaint() : EditorWorkerBrush(kInpaintBrushWorker)
{
    setFlags(0xff, false);
    setFlags(HasUndo | ApplyEachStroke | CancelableFilter, true);
    restoreConfig();
}

QString EditorBrushInpaint::name() const
{
    return tr("brush/inpaint");
}

// Translates a method id into the worker's scale: 1 gives 8, 2 gives 4, 3 gives 1. Id 0 and ids
// outside the table, such as -1 or 4, give 0, the automatic choice.
int EditorBrushInpaint::scaleOfMethod(int method)
{
    return method >= 0 && method < kInpaintScaleCount ? kInpaintScales[method].scale : 0;
}

// Returns null outside testing mode, so callers must accept a brush without a page. The box and
// row members are set only here, which is why the slots test them before use.
QWidget *EditorBrushInpaint::createControlWidget(QWidget *parent)
{
    if (!CoSettings::isTesting())
        return nullptr;
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);

    mTypeBox = new QComboBox(widget);
    // The engine value is stored as item data, so the slot reads it from there and the order of
    // the list is free to differ from the enum's values.
    for (const InpaintTypeEntry &entry : kInpaintTypes)
        mTypeBox->addItem(QString::fromLatin1(entry.caption), entry.type);
    mTypeBox->setMaxVisibleItems(mTypeBox->count());
    WheelEventEater::instance()->addComboBox(mTypeBox);
    layout->addWidget(mTypeBox);
    // Connected after the box is filled: adding the first item to an empty combo box makes it
    // current and emits currentIndexChanged, which would otherwise reach the slot during
    // construction.
    connect(mTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorBrushInpaint::onTypeChanged);

    auto *antialias = new QCheckBox(tr("filteroption/antialias"), widget);
    antialias->setChecked(true);
    layout->addWidget(antialias);
    connect(antialias, &QCheckBox::clicked, this, &EditorBrushInpaint::onAntialias);

    mIterationBox = new QComboBox(widget);
    for (int iteration : {3, 5, 10, 15})
        mIterationBox->addItem(QStringLiteral("Iteration %1").arg(iteration), iteration);
    mIterationBox->setMaxVisibleItems(mIterationBox->count());
    WheelEventEater::instance()->addComboBox(mIterationBox);
    layout->addWidget(mIterationBox);
    connect(mIterationBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorBrushInpaint::onIterationChanged);

    mScaleRow = new QWidget(widget);
    auto *row = new QHBoxLayout(mScaleRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(mScaleRow);
    for (int id = 0; id < kInpaintScaleCount; ++id) {
        auto *button = new QRadioButton(QString::fromLatin1(kInpaintScales[id].caption), mScaleRow);
        button->setChecked(id == mMethod);
        group->addButton(button, id);
        row->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushInpaint::onButtonClicked);
    // The scale choice starts hidden; onTypeChanged shows it when the Exemplar engine is picked
    // and hides it for the others.
    mScaleRow->hide();
    layout->addWidget(mScaleRow);
    return widget;
}

void EditorBrushInpaint::onTypeChanged(int index)
{
    if (!mTypeBox)
        return;
    const int type = mTypeBox->itemData(index).toInt();
    if (type != mType.load()) {
        mType = type;
        emit parameterChanged();
    }
    // Stands outside the comparison above, so the row follows the selected entry even when the
    // stored type already matched.
    if (mScaleRow)
        mScaleRow->setVisible(type == Exemplar);
}

void EditorBrushInpaint::onIterationChanged(int index)
{
    if (!mIterationBox)
        return;
    const int iteration = mIterationBox->itemData(index).toInt();
    if (iteration == mIteration.load())
        return;
    mIteration = iteration;
    emit parameterChanged();
}

void EditorBrushInpaint::onButtonClicked(int id)
{
    // Guards against a click on the button already checked, which the group reports as well.
    if (id == mMethod)
        return;
    mMethod = id;
    emit parameterChanged();
}

void EditorBrushInpaint::onAntialias(bool checked)
{
    if (checked == mAntialias.load())
        return;
    mAntialias = checked;
    emit parameterChanged();
}

// Takes a snapshot of the settings. The method goes in as its id, not as a scale; processImage
// translates it later, so both must use the same table.
QVariantMap EditorBrushInpaint::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("method"), mMethod);
    map.insert(QStringLiteral("type"), mType.load());
    map.insert(QStringLiteral("antialias"), mAntialias.load());
    map.insert(QStringLiteral("iteration"), mIteration.load());
    return map;
}

QImage EditorBrushInpaint::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                        int progressStart, int progressEnd)
{
    // An empty rectangle has to stop here: QImage::copy treats a null rectangle as the whole
    // image, so the final cut would return the full picture instead of a block.
    if (rect.width() < 1 || rect.height() < 1)
        return QImage();
    // Every setting comes from the job's own map, which the stroke took when it was
    // made: a replay of an older stroke (undo, redo, restore) heals it as it was
    // healed, whatever the page shows now.
    QVariantMap work{{QStringLiteral("scale"), scaleOfMethod(parameters.value(QStringLiteral("method")).toInt())},
                     {QStringLiteral("type"), parameters.value(QStringLiteral("type")).toInt()},
                     {QStringLiteral("iteration"), parameters.value(QStringLiteral("iteration")).toInt()},
                     {QStringLiteral("antialias"), parameters.value(QStringLiteral("antialias")).toBool()}};
    // Only the mask's address is passed on, so the worker sees the mask as it is while it runs,
    // and the image must outlive the call.
    work.insert(QStringLiteral("maskImage"), QVariant::fromValue(static_cast<void *>(maskImage())));
    work.insert(QStringLiteral("srcRect"), rect);
    // The worker gets the whole source, not just the block, and srcRect tells it which part is
    // wanted.
    const QImage healed = runWorker(source, work, progressStart, progressEnd);
    if (healed.isNull())
        return QImage();
    // The healed image has the source's coordinates, so rect cuts out the block, converted to the
    // premultiplied format the engine keeps its source in. A null result was passed on as null
    // above.
    return healed.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
