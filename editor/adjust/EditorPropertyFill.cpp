/*
 * Lays a single colour over the photo, with the colour, blend mode and opacity taken from three
 * controls. A change in one of them only requests a task; the parameters are read from the
 * controls in makeProperty(). Preparing a photo loads the defaults, or a stored step in sub mode,
 * and requests the first run itself because the controls are silenced meanwhile.
 */
#include "EditorPropertyFill.h"

#include "BlendModeComboBox.h"
#include "CoColorButton.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "FilterFillWorker.h"
#include "WheelEventEater.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
namespace FillPanel {

const QColor kRed(255, 0, 0);

} // namespace FillPanel
} // namespace

EditorPropertyFill::EditorPropertyFill(EditorArea *area)
    : EditorAdjustWidget(area)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    mColorButton = new CoColorButton;
    mColorButton->setOpacityEnabled(false);
    mColorButton->setColor(FillPanel::kRed);
    mColorButton->setTracking(true);
    grid->addWidget(new QLabel(tr("color/title")), 0, 0);
    grid->addWidget(mColorButton, 0, 1);
    mBlendBox = new BlendModeComboBox;
    // The list opens at full length without scrolling. The count is read once, so the box must
    // already hold its entries here.
    mBlendBox->setMaxVisibleItems(mBlendBox->count());
    WheelEventEater::instance()->addComboBox(mBlendBox);
    grid->addWidget(new QLabel(tr("blendmode/blendmode")), 1, 0);
    grid->addWidget(mBlendBox, 1, 1);
    contentLayout()->addLayout(grid);

    mOpacityBox = new CoSliderBox(CoSliderBox::Integer);
    mOpacityBox->setSliderType(CoSlider::Bar);
    mOpacityBox->setPrefix(tr("opacity"));
    mOpacityBox->setRange(0, 100);
    // Holds only until a photo is prepared, when onSourceImagePrepared() sets 50 or the stored
    // value.
    mOpacityBox->setValue(25);
    mOpacityBox->setTracking(false);
    contentLayout()->addWidget(mOpacityBox);

    connect(mColorButton, &CoColorButton::colorChanged, this, &EditorPropertyFill::onSliderBoxValueChanged);
    connect(mBlendBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyFill::onSliderBoxValueChanged);
    connect(mOpacityBox, &CoSliderBox::valueChanged, this, &EditorPropertyFill::onSliderBoxValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(new FilterFillWorker);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

void EditorPropertyFill::onSourceImagePrepared()
{
    {
        // The blockers last to the end of the inner block. Without them each setter could request
        // a task from a half-loaded set of values; the single request below sees the finished set.
        const QSignalBlocker opacity(mOpacityBox);
        const QSignalBlocker color(mColorButton);
        const QSignalBlocker blend(mBlendBox);
        mOpacityBox->setValue(50);
        mColorButton->setColor(FillPanel::kRed);
        mBlendBox->setBlendMode(ColorUtil::BlendOverlay);
        // The defaults are already in place, so this overwrites them only if a step with
        // parameters is being edited. A parameter missing from such a step doesn't fall back to
        // the default: a missing "alpha" reads as 0.
        if (isSubMode() && !subModeActionProperty().parameters().isEmpty()) {
            const ActionProperty property = subModeActionProperty();
            mOpacityBox->setValue(property.value(QStringLiteral("alpha")).toInt());
            // The panel works with opaque colours only.
            mColorButton->setColor(QColor(QRgb(property.value(QStringLiteral("color")).toUInt() | 0xFF000000u)));
            mBlendBox->setBlendMode(
                ColorUtil::blendModeFromId(property.value(QStringLiteral("blend")).toString()));
        }
    }
    requestTask();
}

void EditorPropertyFill::onSliderBoxValueChanged()
{
    requestTask();
}

ActionProperty EditorPropertyFill::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/colorfill"));
    const QColor color = mColorButton->color();
    // Packed as 0xAARRGGBB with alpha forced to 255, so pure red is stored as 0xFFFF0000.
    // onSourceImagePrepared() reads it back with toUInt(), so the type must stay unsigned.
    property.set(QStringLiteral("color"),
                 uint(0xFF000000u | uint(color.red()) << 16 | uint(color.green()) << 8 | uint(color.blue())));
    // The id string held as item data is stored, not the visible text, so a stored step doesn't
    // depend on the interface language. blendModeFromId() turns it back when the step is opened.
    property.set(QStringLiteral("blend"), mBlendBox->currentData().toString());
    property.set(QStringLiteral("alpha"), mOpacityBox->value());
    return property;
}
