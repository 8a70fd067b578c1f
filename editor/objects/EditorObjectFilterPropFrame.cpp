/*
 * Fills the widgets of the filter page from the selected object and writes the user's changes back
 * to it. Values flow in through setItem, with mUpdating and signal blockers keeping the change
 * slots from answering, and flow out through the slots, which set the item directly, except for
 * the angle, which is only requested by signal. Beside the item the page keeps mLastState, a style
 * map read from the settings at construction, refreshed from the item and written back at
 * destruction. createNewItem uses that map as the starting style of a new object, so it outlives
 * the item it came from.
 */
#include "EditorObjectFilterPropFrame.h"

#include "BlendModeComboBox.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectFilterItem.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectShadowParameters.h"
#include "FilterObjectFilterWorker.h"
#include "GraphicsView.h"
#include "JsonConverter.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

using FilterParam = EditorObjectParamFrame::Parameter;

// One selectable effect. The id does triple duty: it is matched against the worker's type ids,
// stored as the combo box data and passed to setFilterType, so it must be spelled exactly as the
// worker spells it.
struct FilterPageEffect {
    const char *id;
    const char *textKey;
    const char *icon;
};

// The order here is the order in both the combo box and the creation popup. The translation
// context must stay the class name, because tr(effect->textKey) looks the key up in that context
// at run time.
const FilterPageEffect kFilterPageEffects[] = {
    { "blur", QT_TRANSLATE_NOOP("EditorObjectFilterPropFrame", "filter/blur"), "editor_blur" },
    { "mosaic", QT_TRANSLATE_NOOP("EditorObjectFilterPropFrame", "brush/mosaic"), "editor_mosaic" },
    { "crystallize", QT_TRANSLATE_NOOP("EditorObjectFilterPropFrame", "filter/crystallize"), "editor_crystallize" },
    { "jitter", QT_TRANSLATE_NOOP("EditorObjectFilterPropFrame", "filter/jitter"), "editor_jitter" },
    { "newsprint", QT_TRANSLATE_NOOP("EditorObjectFilterPropFrame", "filter/newsprint"), "editor_newsprint" },
};

// The effects a new object can have: those whose worker the program has.
QList<const FilterPageEffect *> offeredFilterEffects()
{
    const QStringList available = FilterObjectFilterWorker::availableTypeIds();
    QList<const FilterPageEffect *> effects;
    // The pointers lead into the static table, so callers may keep them after the list is gone.
    for (const FilterPageEffect &effect : kFilterPageEffects)
        if (available.contains(QLatin1String(effect.id)))
            effects << &effect;
    return effects;
}

QSpinBox *filterPageSpinBox(QWidget *parent, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

// Registers the page while namespace-scope objects are initialised, so no other code has to name
// this class to get one. The constant exists only to run the lambda.
[[maybe_unused]] const bool registeredFilterPage = [] {
    EditorObjectPropFrameRegistry::setFactory(EditorObjectItem::FilterItemType,
        [](const QString &name, QWidget *parent) -> EditorObjectPropFrame * {
            return new EditorObjectFilterPropFrame(name, parent);
        });
    return true;
}();

} // namespace

EditorObjectFilterPropFrame::EditorObjectFilterPropFrame(const QString &settingsPrefix, QWidget *parent)
    : EditorObjectPropFrame(parent)
    , mSettingsPrefix(settingsPrefix)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // Filled before its signal is connected further down: adding the first entry moves the current
    // index from -1 to 0, which would otherwise reach onFilterComboBoxChanged during construction.
    mTypeComboBox = new QComboBox(this);
    for (const FilterPageEffect *effect : offeredFilterEffects())
        mTypeComboBox->addItem(tr(effect->textKey), QString::fromLatin1(effect->id));
    WheelEventEater::instance()->addComboBox(mTypeComboBox);
    grid->addWidget(new QLabel(tr("type"), this), 0, 0);
    grid->addWidget(mTypeComboBox, 0, 1, 1, 2);

    mEllipseCheckBox = new QCheckBox(tr("object/ellipse"), this);
    grid->addWidget(mEllipseCheckBox, 1, 1, 1, 2);

    mStrengthBox = new CoSliderBox(CoSliderBox::Integer, this);
    mStrengthBox->setRange(20, 100);
    grid->addWidget(new QLabel(tr("strength"), this), 2, 0);
    grid->addWidget(mStrengthBox, 2, 1, 1, 2);

    // Ties a slider and a spin box together in both directions. The loop ends because QSpinBox
    // emits nothing when it is set to the value it already has. Only the slider is connected to
    // onSliderValueChanged, so a number typed into the box arrives there by way of the slider, and
    // comparing sender() with the slider covers both.
    auto sliderRow = [this, grid](int row, QLabel *label, CoSlider *slider, QSpinBox *box) {
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectFilterPropFrame::onSliderValueChanged);
    };
    mAngleLabel = new QLabel(tr("angle"), this);
    mAngleSlider = new CoSlider(this);
    mAngleSlider->setRange(-180, { -90, 0, 90 }, 180);
    mAngleSpinBox = filterPageSpinBox(this, -180, 180);
    sliderRow(3, mAngleLabel, mAngleSlider, mAngleSpinBox);
    // An angle drag becomes one committed state change when the slider is let go, not one for each
    // step.
    connect(mAngleSlider, &CoSlider::sliderReleased, this, &EditorObjectFilterPropFrame::requestCommitStateChange);
    mOpacitySlider = new CoSlider(this);
    mOpacitySlider->setRange(10, 100);
    mOpacitySpinBox = filterPageSpinBox(this, 10, 100);
    sliderRow(4, new QLabel(tr("opacity"), this), mOpacitySlider, mOpacitySpinBox);
    // Opacity is written to the item on every step, so the drag is bracketed by the fast mode
    // requests instead.
    connect(mOpacitySlider, &CoSlider::sliderPressed, this, &EditorObjectFilterPropFrame::requestEnterFastMode);
    connect(mOpacitySlider, &CoSlider::sliderReleased, this, &EditorObjectFilterPropFrame::requestLeaveFastMode);

    auto *blendLabel = new QLabel(tr("blendmode/blendmode.short"), this);
    // The tooltip gives the long name only where the translation has one that differs from the
    // short label.
    if (tr("blendmode/blendmode") != blendLabel->text())
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    mCompositionComboBox = new CompositionModeComboBox(this);
    mCompositionComboBox->setTracking(true);
    mCompositionComboBox->setMaxVisibleItems(mCompositionComboBox->count());
    WheelEventEater::instance()->addComboBox(mCompositionComboBox);
    grid->addWidget(blendLabel, 5, 0);
    grid->addWidget(mCompositionComboBox, 5, 1, 1, 2);

    mParamFrame = new EditorObjectParamFrame(nullptr, QString(), false, this);
    // onParameterChanged passes what this frame reports to applyDropShadow alone, so a group
    // switched on here would also need its handling there.
    for (int group : { EditorObjectParamFrame::OutlineGroup, EditorObjectParamFrame::OuterGlowGroup,
             EditorObjectParamFrame::GradientGroup })
        mParamFrame->setGroupEnabled(group, false);
    layout->addWidget(mParamFrame);

    connect(mTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectFilterPropFrame::onFilterComboBoxChanged);
    connect(mEllipseCheckBox, &QCheckBox::clicked, this, &EditorObjectFilterPropFrame::onCheckBoxClicked);
    connect(mStrengthBox, &CoSliderBox::valueChanged, this, &EditorObjectFilterPropFrame::onSliderBoxChanged);
    connect(mCompositionComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectFilterPropFrame::onCompositionModeChanged);
    connect(mParamFrame, &EditorObjectParamFrame::requestEnterFastMode, this,
        &EditorObjectFilterPropFrame::requestEnterFastMode);
    connect(mParamFrame, &EditorObjectParamFrame::requestLeaveFastMode, this,
        &EditorObjectFilterPropFrame::requestLeaveFastMode);
    connect(mParamFrame, &EditorObjectParamFrame::requestCommitStateChange, this,
        &EditorObjectFilterPropFrame::requestCommitStateChange);
    connect(mParamFrame, &EditorObjectParamFrame::requestChangeAngle, this,
        &EditorObjectFilterPropFrame::requestChangeAngle);
    connect(mParamFrame, &EditorObjectParamFrame::parameterChanged, this,
        &EditorObjectFilterPropFrame::onParameterChanged);

    // With no stored style mLastState stays an empty map, and createNewItem then restores a new
    // object from that.
    if (!mSettingsPrefix.isEmpty()) {
        const QVariantMap stored = JsonConverter::jsonStringToMap(
            CoConfig::stringValue(settingsKey(mSettingsPrefix), QString()), nullptr);
        if (!stored.isEmpty())
            mLastState = stored;
    }
}

// Only the two plain members are read here, so it does not matter what has become of the item.
// Inside a destructor the virtual call resolves to this class, not to a subclass.
EditorObjectFilterPropFrame::~EditorObjectFilterPropFrame()
{
    saveLastState();
}

QString EditorObjectFilterPropFrame::settingsKey(const QString &settingsPrefix)
{
    return settingsPrefix + QStringLiteral("/Object.LastState.Filter");
}

void EditorObjectFilterPropFrame::saveLastState()
{
    if (mSettingsPrefix.isEmpty())
        return;
    CoConfig::setValue(settingsKey(mSettingsPrefix), JsonConverter::mapToJsonString(mLastState, true, nullptr));
}

// Called after a change so that the remembered style follows the item. Without an item the last
// style is kept rather than cleared, since the next new object starts from it.
void EditorObjectFilterPropFrame::updateState()
{
    if (mItem)
        mLastState = mItem->state(EditorObjectItem::StateType::Style);
}

// Shows an angle that was changed elsewhere. With both widgets blocked neither can pass the value
// on to the other, so each is set by itself, and no requestChangeAngle goes back out. The cast
// drops the fraction: 44.9 shows as 44.
void EditorObjectFilterPropFrame::onAngleChanged(double angle)
{
    const QSignalBlocker blockSlider(mAngleSlider);
    const QSignalBlocker blockBox(mAngleSpinBox);
    const int value = int(EditorObjectItem::fixAngle(angle));
    mAngleSlider->setValue(value);
    mAngleSpinBox->setValue(value);
}

EditorObjectFilterItem *EditorObjectFilterPropFrame::item() const
{
    return mItem;
}

// Any other kind of object counts as no object. Both branches of the conditional have the type
// EditorObjectFilterItem *, so the call picks the other overload and does not recurse.
void EditorObjectFilterPropFrame::setItem(EditorObjectItem *item)
{
    setItem(item && item->type() == EditorObjectItem::FilterItemType ? static_cast<EditorObjectFilterItem *>(item)
                                                                      : nullptr);
}

// Passing null leaves the widgets showing their old values; the slots ignore them until an item is
// set again. mLastState survives as well.
void EditorObjectFilterPropFrame::setItem(EditorObjectFilterItem *item)
{
    // The previous item may live on after the page has moved to another, and its later destruction
    // must not clear the new one.
    if (mItem)
        disconnect(mItem, &QObject::destroyed, this, &EditorObjectFilterPropFrame::onItemDestroyed);
    mItem = item;
    if (!mItem) {
        mParamFrame->setItem(nullptr);
        return;
    }
    connect(mItem, &QObject::destroyed, this, &EditorObjectFilterPropFrame::onItemDestroyed);
    // Selecting an object is enough to make its style the remembered one, even if nothing is
    // edited.
    mLastState = mItem->state(EditorObjectItem::StateType::Style);

    // The sliders are deliberately not blocked, because their valueChanged is what carries the
    // number to the spin boxes. This flag stops the same signal from writing the value back to the
    // item.
    mUpdating = true;
    mAngleSlider->setValue(int(EditorObjectItem::fixAngle(mItem->angle())));
    mOpacitySlider->setValue(mItem->alpha());
    mCompositionComboBox->setMode(mItem->compositionMode());
    {
        const QSignalBlocker block(mTypeComboBox);
        // findData gives -1 for a type that is not offered here; the first entry is then shown,
        // and the blocker keeps the item's own type from being overwritten by it.
        mTypeComboBox->setCurrentIndex(std::max(0, mTypeComboBox->findData(mItem->filterType())));
    }
    {
        const QSignalBlocker block(mEllipseCheckBox);
        mEllipseCheckBox->setChecked(mItem->filterShape() == QLatin1String("ellipse"));
    }
    {
        const QSignalBlocker block(mStrengthBox);
        mStrengthBox->setValue(mItem->filterStrength());
    }
    {
        const QSignalBlocker block(mParamFrame);
        mParamFrame->setItem(mItem);
        mParamFrame->setValue(FilterParam::DropShadowEnabled, mItem->shadowMode() == EditorObjectItem::DropShadow);
        mParamFrame->setValue(FilterParam::DropShadowColor, mItem->dropShadowColor());
        mParamFrame->setValue(FilterParam::DropShadowLength, mItem->dropShadowLength());
        mParamFrame->setValue(FilterParam::DropShadowRadius, mItem->dropShadowRadius());
        mParamFrame->setValue(FilterParam::DropShadowAngle, mItem->dropShadowAngle());
    }
    mUpdating = false;
}

// Runs a nested event loop while the popup is open, so it returns only after the user has chosen
// or dismissed it. The choice travels as a dynamic property: from the button's "_cmd" to the
// popup's "_result", which is read once the loop has ended.
EditorObjectItem *EditorObjectFilterPropFrame::createNewItem(
    EditorObjectControlItem *layer, QWidget *anchor, Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment)
{
    if (!layer || !layer->baseImageHolder())
        return nullptr;

    auto *content = new QFrame;
    content->setProperty("_listPopup", true);
    content->setMinimumWidth(180);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const FilterPageEffect *effect : offeredFilterEffects()) {
        auto *button = new CoIconButton(QString::fromLatin1(effect->icon), content);
        button->setIconModeBox();
        button->setProperty("_cmd", QString::fromLatin1(effect->id));
        button->setText(tr(effect->textKey));
        connect(button, &CoIconButton::clicked, this, &EditorObjectFilterPropFrame::onCreatePopupButtonClicked);
        column->addWidget(button);
    }

    QPointer<CoPopup> popup = new CoPopup(window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    popup->setContentWidget(content);
    popup->setAnchorWidget(anchor, anchorAlignment, popupAlignment, 0);
    // Anything can happen while the nested loop runs, including the deletion of this page. The
    // guard lives on the stack, so it can be tested afterwards without touching a member.
    QPointer<EditorObjectFilterPropFrame> self(this);
    QEventLoop loop;
    connect(popup, &CoPopup::closed, &loop, &QEventLoop::quit);
    // A popup deleted without having sent closed, for instance together with its window, must also
    // end the loop, or this call would never return.
    connect(popup, &QObject::destroyed, &loop, &QEventLoop::quit);
    popup->show();
    loop.exec();
    if (!self)
        return nullptr;
    QString chosen;
    // Reading the property after close() works because WA_DeleteOnClose deletes through
    // deleteLater, not at once. If the popup is already gone, chosen stays empty and counts as
    // dismissed.
    if (popup) {
        popup->close();
        chosen = popup->property("_result").toString();
    }
    if (chosen.isEmpty())
        return nullptr;

    GraphicsView *view = layer->graphicsView();
    const QRectF visible = view ? view->visualRect() : layer->imageRect();
    auto *item = new EditorObjectFilterItem(layer->baseImageHolder(), nullptr);
    // The remembered style goes in first, so that the fixed opacity, the chosen effect and the
    // middle strength below replace what it held; restoring later would undo them.
    item->restoreState(mLastState, EditorObjectItem::StateType::Full);
    item->setAlpha(100);
    item->setReferenceSize(layer->imageRect().size());
    item->setFilterType(chosen);
    item->setFilterStrength(50);
    item->setCenter(visible.center());
    // A square whose side is a quarter of the shorter visible side. For a view of 800 x 600 the
    // limit is 200 x 150, the square becomes 150 x 150 and the rectangle is (-75, -75, 150, 150),
    // centred on the item's origin.
    const QSizeF side = QSizeF(100, 100).scaled(visible.size() * 0.25, Qt::KeepAspectRatio);
    item->setRect(
        QRectF(int(-side.width() / 2), int(-side.height() / 2), int(side.width()), int(side.height())));
    // A layer that refuses the item leaves it with this method, which has to delete it.
    if (!layer->addItem(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

// The button does not know its popup, so the parents are searched upwards until one is a CoPopup.
void EditorObjectFilterPropFrame::onCreatePopupButtonClicked()
{
    QWidget *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
        if (auto *popup = qobject_cast<CoPopup *>(w)) {
            popup->setProperty("_result", button->property("_cmd"));
            popup->accept();
            return;
        }
    }
}

// QPointer is already null when destroyed is emitted. What matters here is the parameter frame,
// which was handed the same pointer in setItem.
void EditorObjectFilterPropFrame::onItemDestroyed()
{
    mItem = nullptr;
    mParamFrame->setItem(nullptr);
}

void EditorObjectFilterPropFrame::onSliderValueChanged(int value)
{
    if (mUpdating || !mItem)
        return;
    // The angle is not set on the item here; whoever listens to the signal applies it. Opacity
    // concerns this item alone and is written directly.
    if (sender() == mAngleSlider) {
        Q_EMIT requestChangeAngle(value);
    } else if (sender() == mOpacitySlider) {
        mItem->setAlpha(value);
        updateState();
    }
}

void EditorObjectFilterPropFrame::onCompositionModeChanged(int index)
{
    if (mUpdating || !mItem)
        return;
    mItem->setCompositionMode(CompositionModeComboBox::indexToCompositionMode(index));
}

// A combo box without a current entry reports index -1, which has no type to set.
void EditorObjectFilterPropFrame::onFilterComboBoxChanged(int index)
{
    if (mUpdating || !mItem || index < 0)
        return;
    mItem->setFilterType(mTypeComboBox->itemData(index).toString());
}

// QCheckBox emits clicked for user action and not for setChecked, so filling the page does not
// lead here.
void EditorObjectFilterPropFrame::onCheckBoxClicked(bool checked)
{
    if (mUpdating || !mItem || sender() != mEllipseCheckBox)
        return;
    mItem->setFilterShape(checked ? QStringLiteral("ellipse") : QString());
    updateState();
}

void EditorObjectFilterPropFrame::onSliderBoxChanged(double value)
{
    if (mUpdating || !mItem || sender() != mStrengthBox)
        return;
    // The box reports a double even in integer mode, while the strength is a whole number.
    mItem->setFilterStrength(int(value));
    updateState();
}

// The frame's parameter number and value are handed on unchanged; applyDropShadow decides which
// setting they concern.
void EditorObjectFilterPropFrame::onParameterChanged(int type, QVariant value)
{
    if (mUpdating || !mItem)
        return;
    EditorObjectShadowParameters::applyDropShadow(mItem.data(), type, value);
    updateState();
}
