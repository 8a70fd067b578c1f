/*
 * Builds the property page for shape objects and keeps it in step with one item at a time.
 * setItem() fills the controls from the item while mUpdating is set, and the control slots return
 * early during that time. Afterwards a style edit goes from the control to the item, and
 * updateState() copies the item's style into one of two remembered maps, one for stroked and one
 * for filled shapes. The maps are loaded from CoConfig on construction, saved on destruction, and
 * give reference items and new shapes their starting look. New shapes are chosen in a popup run in
 * a nested event loop.
 */
#include "EditorObjectShapePropFrame.h"

#include "BlendModeComboBox.h"
#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoConfig.h"
#include "CoSlider.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectShadowParameters.h"
#include "EditorObjectShapeItem.h"
#include "EditorObjectShapeVectorListPopup.h"
#include "GraphicsView.h"
#include "JsonConverter.h"
#include "LinePatternComboBox.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace
{

using Param = EditorObjectParamFrame::Parameter;

QSpinBox *shapePageSpinBox(QWidget *parent, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

// The entry whose data is value, else the first.
void selectShapeComboData(QComboBox *box, const QString &value)
{
    // findData() gives -1 for an unknown value; passed on as it is, that would leave the box with
    // no entry selected.
    const int index = box->findData(value);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

// Only the initialiser matters: it registers the page during static initialisation, so the
// registry can build it by item type without naming this class. The variable exists to make the
// lambda run.
[[maybe_unused]] const bool registeredShapePage = [] {
    EditorObjectPropFrameRegistry::setFactory(EditorObjectItem::ShapeItemType,
        [](const QString &name, QWidget *parent) -> EditorObjectPropFrame * {
            return new EditorObjectShapePropFrame(name, parent);
        });
    return true;
}();

} // namespace

// context prefixes the settings keys; with an empty one, styles are neither loaded nor saved. The
// page ends construction showing its own "line" reference item, so the controls have an item to
// work on from the start.
EditorObjectShapePropFrame::EditorObjectShapePropFrame(const QString &context, QWidget *parent)
    : EditorObjectPropFrame(parent)
    , mContext(context)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // Row 0: keep aspect ratio.
    mAspectCheckBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
    // clicked, unlike toggled, is not emitted by setChecked(), so filling the page does not come
    // back as a user's edit.
    connect(mAspectCheckBox, &QCheckBox::clicked, this, &EditorObjectShapePropFrame::onCheckBoxClicked);
    grid->addWidget(mAspectCheckBox, 0, 0, 1, 3);

    // Row 1: fill or outline form of a figure.
    mStyleLabel = new QLabel(tr("style"), this);
    mStyleComboBox = new QComboBox(this);
    mStyleComboBox->addItem(tr("filteroption/fill"), 0);
    mStyleComboBox->addItem(tr("filteroption/stroke"), 1);
    WheelEventEater::instance()->addComboBox(mStyleComboBox);
    // Connected after the entries are added, since the first addItem() already moves the index
    // from -1 to 0. The signal also fires for changes made by code, hence the mUpdating check in
    // the slot.
    connect(mStyleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectShapePropFrame::onVectorStyleChanged);
    grid->addWidget(mStyleLabel, 1, 0);
    grid->addWidget(mStyleComboBox, 1, 1, 1, 2);

    // Row 2: colour.
    mBrushButton = new CoBrushButton(this);
    mBrushButton->setTracking(true);
    connect(mBrushButton, &CoBrushButton::clicked, this, &EditorObjectShapePropFrame::onBrushClicked);
    connect(mBrushButton, &CoBrushButton::brushChanged, this, &EditorObjectShapePropFrame::onBrushChanged);
    grid->addWidget(new QLabel(tr("color/title"), this), 2, 0);
    grid->addWidget(mBrushButton, 2, 1, 1, 2);

    // Row 3: pattern, segments, arrow head and cap.
    mTypeLabel = new QLabel(tr("type"), this);
    mTypeFrame = new QFrame(this);
    auto *typeRow = new QHBoxLayout(mTypeFrame);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(3);
    mPatternComboBox = new LinePatternComboBox(mTypeFrame);
    mSegmentComboBox = new LineSegmentTypeComboBox(mTypeFrame);
    mSegmentComboBox->setMinimumWidth(36);
    mArrowComboBox = new ArrowTypeComboBox(mTypeFrame);
    mArrowComboBox->setMinimumWidth(32);
    mCapComboBox = new LineCapComboBox(mTypeFrame);
    mCapComboBox->setMinimumWidth(32);
    typeRow->addWidget(mPatternComboBox, 1);
    for (QComboBox *box : { static_cast<QComboBox *>(mSegmentComboBox), static_cast<QComboBox *>(mArrowComboBox),
             static_cast<QComboBox *>(mCapComboBox) })
        typeRow->addWidget(box);
    for (QComboBox *box : { static_cast<QComboBox *>(mPatternComboBox), static_cast<QComboBox *>(mSegmentComboBox),
             static_cast<QComboBox *>(mArrowComboBox), static_cast<QComboBox *>(mCapComboBox) }) {
        WheelEventEater::instance()->addComboBox(box);
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorObjectShapePropFrame::onComboBoxChanged);
    }
    grid->addWidget(mTypeLabel, 3, 0);
    grid->addWidget(mTypeFrame, 3, 1, 1, 2);

    // Rows 4 to 7: thickness, round, angle and opacity, each a slider and a box that
    // follow each other.
    auto sliderRow = [this, grid](int row, const QString &label, int minimum, int maximum, CoSlider **slider,
                         QSpinBox **box) {
        auto *title = new QLabel(label, this);
        *slider = new CoSlider(this);
        (*slider)->setRange(minimum, maximum);
        *box = shapePageSpinBox(this, minimum, maximum);
        grid->addWidget(title, row, 0);
        grid->addWidget(*slider, row, 1);
        grid->addWidget(*box, row, 2);
        // Slider and box set each other, and the circle ends at the box: QSpinBox emits
        // valueChanged only when its value really changes. Typing 40 moves the slider to 40, which
        // sets the box to the 40 it already has.
        connect(*slider, &CoSlider::valueChanged, *box, &QSpinBox::setValue);
        connect(*box, QOverload<int>::of(&QSpinBox::valueChanged), *slider, &CoSlider::setValue);
        // Only the slider reports to the page, so a number typed in the box arrives by way of the
        // slider and is not handled twice.
        connect(*slider, &CoSlider::valueChanged, this, &EditorObjectShapePropFrame::onSliderValueChanged);
        return title;
    };
    mThicknessLabel = sliderRow(4, tr("thickness"), 1, 100, &mThicknessSlider, &mThicknessSpinBox);
    mRoundLabel = sliderRow(5, tr("round"), 0, 100, &mRoundSlider, &mRoundSpinBox);
    mAngleLabel = sliderRow(6, tr("angle"), -180, 180, &mAngleSlider, &mAngleSpinBox);
    mAngleSlider->setRange(-180, { -90, 0, 90 }, 180);
    // The title is not kept, because setItem() never hides the opacity row.
    sliderRow(7, tr("opacity"), 10, 100, &mOpacitySlider, &mOpacitySpinBox);
    for (CoSlider *slider : { mThicknessSlider, mRoundSlider, mOpacitySlider }) {
        connect(slider, &CoSlider::sliderPressed, this, &EditorObjectShapePropFrame::requestEnterFastMode);
        connect(slider, &CoSlider::sliderReleased, this, &EditorObjectShapePropFrame::requestLeaveFastMode);
    }
    // The angle is not set on the item here but requested through requestChangeAngle, so releasing
    // its slider asks for a commit and does not end a fast mode that was never entered for it.
    connect(mAngleSlider, &CoSlider::sliderReleased, this, &EditorObjectShapePropFrame::requestCommitStateChange);

    // Row 8: blend mode.
    auto *blendLabel = new QLabel(tr("blendmode/blendmode.short"), this);
    // A tooltip is added only when the full name says more than the short one.
    if (tr("blendmode/blendmode") != blendLabel->text())
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    mCompositionComboBox = new CompositionModeComboBox(this);
    mCompositionComboBox->setTracking(true);
    mCompositionComboBox->setMaxVisibleItems(mCompositionComboBox->count());
    WheelEventEater::instance()->addComboBox(mCompositionComboBox);
    connect(mCompositionComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectShapePropFrame::onCompositionModeChanged);
    grid->addWidget(blendLabel, 8, 0);
    grid->addWidget(mCompositionComboBox, 8, 1, 1, 2);

    mParamFrame = new EditorObjectParamFrame(nullptr, QString(), false, this);
    layout->addWidget(mParamFrame);
    connect(mParamFrame, &EditorObjectParamFrame::requestEnterFastMode, this,
        &EditorObjectShapePropFrame::requestEnterFastMode);
    connect(mParamFrame, &EditorObjectParamFrame::requestLeaveFastMode, this,
        &EditorObjectShapePropFrame::requestLeaveFastMode);
    connect(mParamFrame, &EditorObjectParamFrame::requestCommitStateChange, this,
        &EditorObjectShapePropFrame::requestCommitStateChange);
    connect(mParamFrame, &EditorObjectParamFrame::requestChangeAngle, this,
        &EditorObjectShapePropFrame::requestChangeAngle);
    connect(mParamFrame, &EditorObjectParamFrame::parameterChanged, this,
        &EditorObjectShapePropFrame::onParameterChanged);

    // One item for each type, without a parent: the page owns them and deletes them in its
    // destructor.
    for (const QString &type : shapeTypes())
        mRefItems.insert(type, new EditorObjectShapeItem(type, nullptr));
    if (!mContext.isEmpty()) {
        const QVariantMap fill
            = JsonConverter::jsonStringToMap(CoConfig::stringValue(fillKey(mContext), QString()), nullptr);
        // An empty result, as on a first run, leaves the style map as it was.
        if (!fill.isEmpty())
            mFillStyle = fill;
        const QVariantMap stroke
            = JsonConverter::jsonStringToMap(CoConfig::stringValue(strokeKey(mContext), QString()), nullptr);
        if (!stroke.isEmpty())
            mStrokeStyle = stroke;
    }
    // Must follow the loading of the styles: refItem() restores the item from mStrokeStyle, and
    // setItem() then writes the item's style back into that map.
    setItem(refItem(QStringLiteral("line")));
}

EditorObjectShapePropFrame::~EditorObjectShapePropFrame()
{
    // Saved first, while the style maps and the context are still whole.
    saveLastState();
    // mItem may be one of the reference items deleted below. Without this, its destroyed signal
    // would call onItemDestroyed() in the middle of the teardown.
    if (mItem)
        disconnect(mItem, nullptr, this, nullptr);
    mItem = nullptr;
    mParamFrame->setItem(nullptr);
    // The popup's parent is the window, not this page, so it would outlive the page. Deleting it
    // also ends the event loop in createNewShapeVectorItem() if that is still running. A null
    // pointer is fine here.
    delete mPicker.data();
    qDeleteAll(mRefItems);
    mRefItems.clear();
}

// The context keeps pages apart: "Draw" gives "Draw/Object.LastState.ShapeFill". Changing the text
// after the slash would lose the styles users have saved.
QString EditorObjectShapePropFrame::fillKey(const QString &context)
{
    return context + QStringLiteral("/Object.LastState.ShapeFill");
}

QString EditorObjectShapePropFrame::strokeKey(const QString &context)
{
    return context + QStringLiteral("/Object.LastState.ShapeStroke");
}

// Names must be in lower case, because refItem() lowers the name before it looks it up. The
// constructor makes a reference item for each entry.
const QStringList &EditorObjectShapePropFrame::shapeTypes()
{
    static const QStringList types { QStringLiteral("line"), QStringLiteral("arrow"), QStringLiteral("rect"),
        QStringLiteral("rect-fill"), QStringLiteral("roundedrect"), QStringLiteral("roundedrect-fill"),
        QStringLiteral("ellipse"), QStringLiteral("ellipse-fill"), QStringLiteral("vector"),
        QStringLiteral("vector-fill") };
    return types;
}

// Null until the first createNewShapeVectorItem() with a layer, and again once the popup has been
// destroyed.
EditorObjectShapeVectorListPopup *EditorObjectShapePropFrame::picker() const
{
    return mPicker.data();
}

// Read when the popup is created, so a change has no effect on a popup that already exists.
void EditorObjectShapePropFrame::setBasicShapeEnabled(bool enabled)
{
    mBasicShapeEnabled = enabled;
}

// Returns the member itself, not a copy: setItem() and updateState() assign through it, while code
// that only wants a starting style must copy it first. item must not be null.
QVariantMap &EditorObjectShapePropFrame::_styleOf(const EditorObjectShapeItem *item)
{
    return item->isStroke() ? mStrokeStyle : mFillStyle;
}

// Returns the page's own item for the type, or null for an unknown one. Each call resets it to the
// remembered style, so edits made to it elsewhere are lost unless they reached that style. The
// caller must not delete it.
EditorObjectShapeItem *EditorObjectShapePropFrame::refItem(const QString &type)
{
    EditorObjectShapeItem *item = mRefItems.value(type.toLower());
    if (!item)
        return nullptr;
    // A copy, since the type is about to be overwritten: the stroke map may come from an "arrow"
    // while a "line" is asked for.
    QVariantMap style = _styleOf(item);
    EditorObjectShapeItem::setShapeTypeOfState(style, item->shapeType());
    item->restoreState(style, EditorObjectItem::StateType::Full);
    return item;
}

// Null and items of other kinds are ignored, and the page stays with its present item.
void EditorObjectShapePropFrame::setItem(EditorObjectItem *item)
{
    if (auto *shape = qobject_cast<EditorObjectShapeItem *>(item))
        setItem(shape);
}

void EditorObjectShapePropFrame::setItem(EditorObjectShapeItem *item)
{
    if (!item)
        return;
    // Otherwise the end of the former item would clear mItem, which by then points to another one.
    if (mItem)
        disconnect(mItem, &QObject::destroyed, this, &EditorObjectShapePropFrame::onItemDestroyed);
    mItem = item;
    connect(mItem, &QObject::destroyed, this, &EditorObjectShapePropFrame::onItemDestroyed);
    // Showing an item is enough to make its style the remembered one for its form. The other
    // form's map stays as it is, unlike after an edit, when updateState() shares the colours.
    _styleOf(item) = item->state(EditorObjectItem::StateType::Style);

    // Setting the controls emits their change signals. Without the flag, a stroke width of 250
    // could be cut to the box's maximum of 100 and written back to the item just by selecting it.
    mUpdating = true;
    const bool diagonal = item->isDiagonalShape();
    const bool stroke = item->isStroke();
    for (QWidget *widget : { static_cast<QWidget *>(mAngleLabel), static_cast<QWidget *>(mAngleSlider),
             static_cast<QWidget *>(mAngleSpinBox) })
        widget->setVisible(!diagonal);
    mAngleSlider->setValue(int(EditorObjectItem::fixAngle(item->angle())));
    mBrushButton->setBrush(item->brush());
    selectShapeComboData(mPatternComboBox, item->strokePattern());
    // Arrow head and segment type are loaded only for shapes that have them; for the others the
    // box is hidden and keeps its last entry.
    const bool arrow = item->shapeType() == QLatin1String("arrow");
    if (arrow)
        selectShapeComboData(mArrowComboBox, item->arrowType());
    mArrowComboBox->setVisible(arrow);
    selectShapeComboData(mCapComboBox, item->strokeCap());
    mAspectCheckBox->setChecked(item->keepAspectRatio());
    mThicknessSlider->setValue(item->strokeWidth());
    mRoundSlider->setValue(item->round());
    mOpacitySlider->setValue(item->alpha());
    if (diagonal)
        selectShapeComboData(mSegmentComboBox, item->lineSegmentType());
    mSegmentComboBox->setVisible(diagonal);
    mAspectCheckBox->setVisible(item->isVector());
    mAspectCheckBox->setEnabled(!item->distortionEnabled());
    for (QWidget *widget : { static_cast<QWidget *>(mThicknessLabel), static_cast<QWidget *>(mThicknessSlider),
             static_cast<QWidget *>(mThicknessSpinBox), static_cast<QWidget *>(mTypeLabel),
             static_cast<QWidget *>(mTypeFrame), static_cast<QWidget *>(mCapComboBox) })
        widget->setVisible(stroke);
    for (QWidget *widget : { static_cast<QWidget *>(mRoundLabel), static_cast<QWidget *>(mRoundSlider),
             static_cast<QWidget *>(mRoundSpinBox) })
        widget->setVisible(item->hasRound());
    const bool forms = item->isVectorSupportStroke();
    mStyleLabel->setVisible(forms);
    mStyleComboBox->setVisible(forms);
    // Entry 1 is the outline form and 0 the fill, the same numbers onVectorStyleChanged() tests.
    mStyleComboBox->setCurrentIndex(stroke ? 1 : 0);
    mCompositionComboBox->setMode(item->compositionMode());
    {
        // The flag is not enough here: the frame's request signals are connected straight to this
        // page's signals and never look at mUpdating. Blocking the frame keeps them in as well.
        const QSignalBlocker block(mParamFrame);
        mParamFrame->setItem(item);
        const EditorObjectItem::ShadowMode shadow = item->shadowMode();
        mParamFrame->setValue(Param::OutlineEnabled, item->outlineEnabled());
        mParamFrame->setValue(Param::OutlineBrush, item->outlineBrush().save());
        mParamFrame->setValue(Param::OutlineWidth, item->outlineWidth());
        // The item has a single shadow mode, shown as two switches, so at most one of them is on.
        mParamFrame->setValue(Param::DropShadowEnabled, shadow == EditorObjectItem::DropShadow);
        mParamFrame->setValue(Param::DropShadowColor, item->dropShadowColor());
        mParamFrame->setValue(Param::DropShadowLength, item->dropShadowLength());
        mParamFrame->setValue(Param::DropShadowRadius, item->dropShadowRadius());
        mParamFrame->setValue(Param::DropShadowAngle, item->dropShadowAngle());
        mParamFrame->setValue(Param::OuterShadowEnabled, shadow == EditorObjectItem::OuterShadow);
        mParamFrame->setValue(Param::OuterShadowColor, item->outerShadowColor());
        mParamFrame->setValue(Param::OuterShadowLength, item->outerShadowLength());
        mParamFrame->setValue(Param::OuterShadowRadius, item->outerShadowRadius());
        mParamFrame->setValue(Param::FillGradient, QVariant::fromValue(item->gradient()));
        // A line has no angle row above, and its transform group is switched off to match.
        mParamFrame->setGroupEnabled(EditorObjectParamFrame::TransformGroup, !diagonal);
    }
    mParamFrame->updateHeight();
    mUpdating = false;
}

// Run after an edit. The item's style replaces the map of its own form, and its colours go into
// the other form's map. After a "rect" turns red, the next filled shape starts red too but keeps
// its own round and outline width.
void EditorObjectShapePropFrame::updateState()
{
    if (!mItem)
        return;
    QVariantMap &own = _styleOf(mItem);
    own = mItem->state(EditorObjectItem::StateType::Style);
    QVariantMap &other = mItem->isStroke() ? mFillStyle : mStrokeStyle;
    EditorObjectShapeItem::copySharedParametersOfState(other, own);
}

void EditorObjectShapePropFrame::saveLastState()
{
    if (mContext.isEmpty())
        return;
    CoConfig::setValue(fillKey(mContext), JsonConverter::mapToJsonString(mFillStyle, true, nullptr));
    CoConfig::setValue(strokeKey(mContext), JsonConverter::mapToJsonString(mStrokeStyle, true, nullptr));
}

// Shows an angle that was changed elsewhere. Both controls are blocked, or the new value would go
// out again as requestChangeAngle; with the signals off they no longer follow each other, so each
// is set by hand.
void EditorObjectShapePropFrame::onAngleChanged(double angle)
{
    const QSignalBlocker blockSlider(mAngleSlider);
    const QSignalBlocker blockBox(mAngleSpinBox);
    const int value = int(EditorObjectItem::fixAngle(angle));
    mAngleSlider->setValue(value);
    mAngleSpinBox->setValue(value);
}

// Only pointers are cleared, because at this point the derived parts of the item are already gone
// and its state can no longer be read. The slots then do nothing until the next setItem().
void EditorObjectShapePropFrame::onItemDestroyed()
{
    mItem = nullptr;
    mParamFrame->setItem(nullptr);
}

void EditorObjectShapePropFrame::onSliderValueChanged(int value)
{
    if (mUpdating || !mItem)
        return;
    // sender() is set only while a signal is being delivered; called directly, the slot would find
    // no matching slider and change nothing.
    QObject *from = sender();
    if (from == mAngleSlider)
        Q_EMIT requestChangeAngle(value);
    else if (from == mThicknessSlider)
        mItem->setStrokeWidth(value);
    else if (from == mRoundSlider)
        mItem->setRound(value);
    else if (from == mOpacitySlider)
        mItem->setAlpha(value);
    updateState();
}

void EditorObjectShapePropFrame::onCheckBoxClicked()
{
    if (mUpdating || !mItem)
        return;
    if (sender() == mAspectCheckBox)
        mItem->setKeepAspectRatio(mAspectCheckBox->isChecked());
    updateState();
}

void EditorObjectShapePropFrame::onComboBoxChanged(int index)
{
    if (mUpdating || !mItem)
        return;
    auto *box = qobject_cast<QComboBox *>(sender());
    if (!box)
        return;
    // The entries carry the item's own strings as data, so the value goes on without translation.
    // An index of -1 gives an empty string.
    const QString value = box->itemData(index).toString();
    if (box == mArrowComboBox)
        mItem->setArrowType(value);
    else if (box == mPatternComboBox)
        mItem->setStrokePattern(value);
    else if (box == mCapComboBox)
        mItem->setStrokeCap(value);
    else if (box == mSegmentComboBox)
        mItem->setLineSegmentType(value);
    else
        return;
    updateState();
}

void EditorObjectShapePropFrame::onCompositionModeChanged(int index)
{
    if (mUpdating || !mItem)
        return;
    // The blend mode is not part of the remembered style.
    mItem->setCompositionMode(CompositionModeComboBox::indexToCompositionMode(index));
}

void EditorObjectShapePropFrame::onBrushClicked()
{
    if (mUpdating || !mItem)
        return;
    // Choosing a colour ends a gradient fill at once.
    EditorGradient gradient = mItem->gradient();
    gradient.setEnabled(false);
    mItem->setGradient(gradient);
    {
        // The frame is updated silently, otherwise its parameterChanged could set the same
        // gradient on the item a second time.
        const QSignalBlocker block(mParamFrame);
        mParamFrame->setValue(Param::FillGradient, QVariant::fromValue(gradient));
    }
    updateState();
}

void EditorObjectShapePropFrame::onBrushChanged(CoBrush brush)
{
    if (mUpdating || !mItem)
        return;
    if (sender() == mBrushButton)
        mItem->setBrush(brush);
    updateState();
}

// The object changes form in place and takes the style last used for the target form, so going
// from fill to outline applies mStrokeStyle.
void EditorObjectShapePropFrame::onVectorStyleChanged(int index)
{
    if (mUpdating || !mItem || !mItem->isVectorSupportStroke())
        return;
    const bool stroke = mItem->isStroke();
    if (index == 1 && !stroke)
        mItem->setVectorType(false, mStrokeStyle);
    else if (index != 1 && stroke)
        mItem->setVectorType(true, mFillStyle);
    else
        return;
    // Reloads the page, as the other form shows different rows and has its own style map.
    setItem(mItem);
}

void EditorObjectShapePropFrame::onParameterChanged(int type, QVariant value)
{
    if (mUpdating || !mItem)
        return;
    // Shadow parameters are dealt with here as a group; a true result means the item has been
    // changed and the switch below has nothing to do.
    if (EditorObjectShadowParameters::applyShadow(mItem, type, value)) {
        updateState();
        return;
    }
    switch (type) {
    case Param::OutlineEnabled:
        mItem->setOutlineEnabled(value.toBool());
        break;
    // The brush travels as the text made by CoBrush::save(), the same form setItem() hands to the
    // frame.
    case Param::OutlineBrush: {
        CoBrush brush;
        brush.restore(value.toString());
        mItem->setOutlineBrush(brush);
        break;
    }
    case Param::OutlineWidth:
        mItem->setOutlineWidth(value.toInt());
        break;
    case Param::FillGradient:
        mItem->setGradient(value.value<EditorGradient>());
        break;
    // Only the check box is brought in line here: it shows the item's present value and is locked
    // while distortion is on. The item itself is not changed by this case.
    case Param::DistortionEnabled:
        mAspectCheckBox->setChecked(mItem->keepAspectRatio());
        mAspectCheckBox->setEnabled(!value.toBool());
        break;
    default:
        break;
    }
    updateState();
}

EditorObjectItem *EditorObjectShapePropFrame::createNewItem(
    EditorObjectControlItem *layer, QWidget *anchor, Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment)
{
    return createNewShapeVectorItem(layer, anchor, anchorAlignment, popupAlignment);
}

// Blocks in a nested event loop until the popup closes, then builds the chosen shape in the middle
// of the view. Returns null when there is no layer, nothing was chosen, the figure has no size,
// the layer refuses the item, or page, popup or layer went away meanwhile.
EditorObjectShapeItem *EditorObjectShapePropFrame::createNewShapeVectorItem(
    EditorObjectControlItem *layer, QWidget *anchor, Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment)
{
    if (!layer)
        return nullptr;
    // Made on first use and kept for later calls; the pointer turns null by itself if the window
    // takes the popup down.
    if (!mPicker)
        mPicker = new EditorObjectShapeVectorListPopup(mBasicShapeEnabled, window());
    mPicker->setAnchorWidget(anchor, anchorAlignment, popupAlignment, 0);
    mPicker->prepareShow();
    // These turn null if the objects are deleted during the loop. No member may be touched
    // afterwards until guard has been checked.
    QPointer<EditorObjectShapePropFrame> guard(this);
    QPointer<EditorObjectControlItem> target(layer);
    {
        QEventLoop loop;
        connect(mPicker, &CoPopup::closed, &loop, &QEventLoop::quit);
        // Without this, a popup deleted while open would never emit closed and the loop would not
        // return.
        connect(mPicker, &QObject::destroyed, &loop, &QEventLoop::quit);
        mPicker->show();
        loop.exec();
    }
    // Anything may have gone while the loop ran.
    if (!guard || !mPicker || !target)
        return nullptr;
    mPicker->hide();
    const QString type = mPicker->shapeType();
    const QString path = mPicker->filePath();
    // A "vector-fill" needs a file to draw; the other types are complete by their name alone.
    const bool figure = type == QLatin1String("vector-fill");
    if (type.isEmpty() || (figure && path.isEmpty()))
        return nullptr;

    auto *item = new EditorObjectShapeItem(type, nullptr);
    // The new item is asked only which form it has. The style is copied so that setting the type
    // leaves the remembered map alone.
    QVariantMap style = _styleOf(item);
    EditorObjectShapeItem::setShapeTypeOfState(style, type);
    item->restoreState(style, EditorObjectItem::StateType::Full);
    // Set after restoreState(), so nothing in the remembered style can replace them.
    item->setAlpha(100);
    item->setReferenceSize(layer->imageRect().size());
    if (figure) {
        item->setShapeVectorFile(path);
        // A file without an outline would make an invisible object.
        if (item->shapeVectorSize().isEmpty()) {
            delete item;
            return nullptr;
        }
    }
    const QRectF visible = layer->graphicsView() ? layer->graphicsView()->visualRect() : layer->imageRect();
    // A new shape gets at most a quarter of the visible width and height: 1200 by 800 allows 300
    // by 200. A figure of 100 by 100 then becomes 200 by 200, while a shape without a natural size
    // fills the whole 300 by 200.
    const QSizeF quarter(visible.width() / 4, visible.height() / 4);
    const QSizeF natural = item->shapeVectorSize();
    const QSizeF size = natural.isEmpty() ? quarter : natural.scaled(quarter, Qt::KeepAspectRatio);
    item->setCenter(visible.center());
    // The rectangle lies around the item's own origin, and setCenter() places it in the view.
    // Truncation gives whole numbers: a width of 75 starts at -37.
    item->setRect(QRectF(std::trunc(-size.width() / 2), std::trunc(-size.height() / 2), std::trunc(size.width()),
        std::trunc(size.height())));
    // The item is deleted here only when the layer refuses it; once accepted, it must not be
    // deleted by this function.
    if (!layer->addItem(item)) {
        delete item;
        return nullptr;
    }
    return item;
}
