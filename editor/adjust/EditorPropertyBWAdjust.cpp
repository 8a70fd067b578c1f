/*
 * Turns six weight sliders, a tint switch and a tint colour into the parameters of the
 * black-and-white worker. When a source arrives, onSourceImagePrepared chooses the start values,
 * loads them through clear and starts a run. Later changes of a control all lead to
 * onSliderBoxValueChanged, and makeProperty reads the controls as they stand. The clear method
 * starts no run itself, so its callers do that afterwards. The key table, the text table and the
 * slider array share one index order.
 */
#include "EditorPropertyBWAdjust.h"

#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "FilterBWAdjustWorker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include <iterator>

namespace {
namespace BWAdjustPanel {

// The tint colour is read under this key in the constructor and written back in leave.
const char kColorKey[] = "Editor/FilterBWAdjust.Color";

// The weights' keys and slider texts, in slider order.
const char *const kKeys[EditorPropertyBWAdjust::kWeights] = {"red", "yellow", "green", "cyan", "blue", "magenta"};
const char *const kTexts[EditorPropertyBWAdjust::kWeights] = {
    QT_TRANSLATE_NOOP("EditorPropertyBWAdjust", "color/reds"),
    QT_TRANSLATE_NOOP("EditorPropertyBWAdjust", "color/yellows"),
    QT_TRANSLATE_NOOP("EditorPropertyBWAdjust", "color/greens"),
    QT_TRANSLATE_NOOP("EditorPropertyBWAdjust", "color/cyans"),
    QT_TRANSLATE_NOOP("EditorPropertyBWAdjust", "color/blues"),
    QT_TRANSLATE_NOOP("EditorPropertyBWAdjust", "color/magentas"),
};

} // namespace BWAdjustPanel
} // namespace

EditorPropertyBWAdjust::EditorPropertyBWAdjust(EditorArea *area)
    : EditorAdjustWidget(area)
    , mWorker(new FilterBWAdjustWorker)
{
    // The base class gets the same worker that mWorker points to; the member keeps the concrete
    // type for the preset calls.
    setWorker(mWorker);
    for (int i = 0; i < kWeights; ++i) {
        auto *box = new CoSliderBox(CoSliderBox::Integer);
        box->setSliderType(CoSlider::Bar);
        box->setPrefix(tr(BWAdjustPanel::kTexts[i]) + QStringLiteral(" (%)"));
        box->setRange(-200, 300);
        // A run works on the full-size photo, so the boxes do not track the drag.
        box->setTracking(false);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBWAdjust::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
        mWeightBoxes[i] = box;
    }
    CoSliderBox::adjustGroupLayout(QList<CoSliderBox *>(std::begin(mWeightBoxes), std::end(mWeightBoxes)));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    mTintBox = new QCheckBox(tr("color/tint"));
    mColorButton = new CoColorButton;
    mColorButton->setOpacityEnabled(false);
    mColorButton->setTracking(false);
    // A stored value that is no colour leaves the button without one.
    mColorButton->setColor(CoConfig::value(QLatin1String(BWAdjustPanel::kColorKey), QColor(72, 61, 46)).value<QColor>());
    mColorButton->hide();
    grid->addWidget(mTintBox, 0, 0);
    grid->addWidget(mColorButton, 0, 1);
    contentLayout()->addLayout(grid);
    // QCheckBox emits clicked for user actions but not for setChecked, so clear can set the box
    // without starting a run through onTintClicked.
    connect(mTintBox, &QCheckBox::clicked, this, &EditorPropertyBWAdjust::onTintClicked);
    connect(mColorButton, &CoColorButton::colorChanged, this, &EditorPropertyBWAdjust::onSliderBoxValueChanged);

    addStandardButtons(WithSplitCompare | WithPresets);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

void EditorPropertyBWAdjust::leave()
{
    CoConfig::setValue(QLatin1String(BWAdjustPanel::kColorKey), QVariant::fromValue(mColorButton->color()));
    EditorAdjustWidget::leave();
}

void EditorPropertyBWAdjust::clear(const ActionProperty &p)
{
    {
        // Without the blockers each value loaded below could start a run of its own on half-loaded
        // controls.
        const QSignalBlocker tintBlocker(mTintBox);
        const QSignalBlocker colorBlocker(mColorButton);
        for (int i = 0; i < kWeights; ++i) {
            const QSignalBlocker blocker(mWeightBoxes[i]);
            mWeightBoxes[i]->setValue(p.value(QLatin1String(BWAdjustPanel::kKeys[i])).toInt());
        }
        const QVariant tinted = p.value(QStringLiteral("tint"));
        mTintBox->setChecked(tinted.isValid() && tinted.toBool());
        const QVariant color = p.value(QStringLiteral("color"));
        // The stored number may lack its alpha byte: 0x00483D2E becomes 0xFF483D2E, the opaque
        // colour 72, 61, 46.
        if (color.isValid())
            mColorButton->setColor(QColor(QRgb(color.toUInt() | 0xFF000000u)));
    }
    // Setting the tint box above does not reach onTintClicked, so the button's visibility is
    // brought into line here.
    mColorButton->setVisible(mTintBox->isChecked());
}

bool EditorPropertyBWAdjust::sameProperty(const ActionProperty *p) const
{
    // The order decides which difference is met first, not the result; indices 5 and 4 are magenta
    // and blue in the key table.
    static const int kOrder[kWeights] = {0, 1, 2, 3, 5, 4}; // red, yellow, green, cyan, magenta, blue
    for (int i : kOrder) {
        if (int(mWeightBoxes[i]->value()) != p->value(QLatin1String(BWAdjustPanel::kKeys[i])).toInt())
            return false;
    }
    return true;
}

void EditorPropertyBWAdjust::onSourceImagePrepared()
{
    // The worker's preset state is reset and given the new image size before a preset is read from
    // it.
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    // Parameters handed over by the sub mode win; an empty set falls back to the worker's preset.
    ActionProperty p = isSubMode() ? subModeActionProperty() : ActionProperty();
    if (p.parameters().isEmpty())
        p = mWorker->presetActionProperty();
    clear(p);
    onSliderBoxValueChanged();
}

void EditorPropertyBWAdjust::onSliderBoxValueChanged()
{
    runOnSource();
}

void EditorPropertyBWAdjust::onTintClicked()
{
    mColorButton->setVisible(mTintBox->isChecked());
    onSliderBoxValueChanged();
}

void EditorPropertyBWAdjust::showPresetMenu()
{
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &parameters) {
            const ActionProperty p(QString(), parameters);
            return sameProperty(&p);
        },
        [this](const QVariantMap &parameters) {
            // A preset holds weights alone: the tint stays as it is.
            ActionProperty p(QString(), parameters);
            // Without this entry clear would read the tint as absent and switch it off. The colour
            // needs no such entry, as clear keeps it when the key is missing.
            p.set(QStringLiteral("tint"), mTintBox->isChecked());
            clear(p);
            onSliderBoxValueChanged();
        });
}

ActionProperty EditorPropertyBWAdjust::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/bw"));
    const QColor color = mColorButton->color();
    // Packed as 0xAARRGGBB with full alpha: 72, 61, 46 gives 0xFF483D2E, the form clear unpacks.
    // The colour is written even while the tint is off.
    property.set(QStringLiteral("color"),
                 uint(0xFF000000u | uint(color.red()) << 16 | uint(color.green()) << 8 | uint(color.blue())));
    for (int i = 0; i < kWeights; ++i)
        property.set(QLatin1String(BWAdjustPanel::kKeys[i]), mWeightBoxes[i]->value());
    property.set(QStringLiteral("tint"), mTintBox->isChecked());
    return property;
}
