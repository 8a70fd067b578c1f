#include "EditorPropertyVignette.h"

#include "CoSliderBox.h"
#include "FilterVignetteWorker.h"
#include "KernelRandom.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>

EditorPropertyVignette::EditorPropertyVignette(EditorArea *area)
    : EditorAdjustWidget(area)
    , mAmountBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mSizeBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mBlendTypeGroup(new QButtonGroup(this))
    , mWorker(new FilterVignetteWorker)
{
    setWorker(mWorker);
    const struct
    {
        CoSliderBox *box;
        QString prefix;
        int min, stop, max;
    } boxes[] = {{mAmountBox, tr("amount"), 0, 50, 100}, {mSizeBox, tr("size"), -100, 0, 100}};
    for (const auto &b : boxes) {
        b.box->setSliderType(CoSlider::Bar);
        b.box->setPrefix(b.prefix);
        b.box->setRange(b.min, b.stop, b.max);
        b.box->setTracking(false);
        connect(b.box, &CoSliderBox::valueChanged, this, &EditorPropertyVignette::onParameterChanged);
        contentLayout()->addWidget(b.box);
    }
    CoSliderBox::adjustGroupLayout({mAmountBox, mSizeBox});

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    const char *labels[] = {"color/black", "color/white", "brush/dodge", "brush/burn"};
    for (int id = 0; id < 4; ++id) {
        auto *button = new QRadioButton(tr(labels[id]), this);
        mBlendTypeGroup->addButton(button, id);
        grid->addWidget(button, id / 2, id % 2);
    }
    mBlendTypeGroup->button(0)->setChecked(true);
    contentLayout()->addLayout(grid);
    connect(mBlendTypeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyVignette::onBlendTypeButtonClicked);
    addStandardButtons(WithSplitCompare | WithPresets);
}

void EditorPropertyVignette::onSourceImagePrepared()
{
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    ActionProperty start = isSubMode() ? subModeActionProperty() : ActionProperty();
    if (start.parameters().isEmpty())
        start = mWorker->presetActionProperty();
    const QVariantMap p = start.parameters();
    mBlendType = qBound(0, p.value(QStringLiteral("blendType")).toInt(), 3);
    mBlendTypeGroup->button(mBlendType)->setChecked(true);
    _setValues(p);
    onParameterChanged();
}

void EditorPropertyVignette::_setValues(const QVariantMap &parameters)
{
    for (CoSliderBox *box : {mAmountBox, mSizeBox}) {
        box->blockSignals(true);
        box->setValue(parameters.value(box == mAmountBox ? QStringLiteral("amount") : QStringLiteral("size")).toInt());
        box->blockSignals(false);
    }
}

void EditorPropertyVignette::onParameterChanged()
{
    const bool active = mAmountBox->value() > 0;
    if (applyButton())
        applyButton()->setEnabled(active);
    if (!active) {
        setResultImage(sourceImage());
        return;
    }
    runOnSource();
}

void EditorPropertyVignette::onBlendTypeButtonClicked(int id)
{
    if (id == mBlendType)
        return;
    mBlendType = id;
    onParameterChanged();
}

ActionProperty EditorPropertyVignette::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/vignette"));
    property.set(QStringLiteral("amount"), mAmountBox->value());
    property.set(QStringLiteral("size"), mSizeBox->value());
    property.set(QStringLiteral("blendType"), mBlendType);
    // The edge's jitter is random: the step records its seed to draw it again.
    property.set(QStringLiteral("seed"), KernelRandom::newSeed());
    return property;
}

void EditorPropertyVignette::showPresetMenu()
{
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &p) {
            return p.value(QStringLiteral("amount")).toInt() == int(mAmountBox->value()) &&
                   p.value(QStringLiteral("size")).toInt() == int(mSizeBox->value());
        },
        [this](const QVariantMap &p) {
            _setValues(p);
            onParameterChanged();
        });
}
