/*
 * The property page of smart objects: it creates new ones, shows the bound item's values and
 * writes edits back to it. setItem generates the controls that the item's description asks for and
 * fills them, then fills the fixed widgets while mUpdating keeps their signals from coming back as
 * edits. updateState remembers the item's style in mLastState, which createNewItem applies to the
 * next object and the destructor stores under the page's category. Generated controls pass the
 * engine a complete parameter map on each edit, since the engine replaces its map and doesn't
 * merge.
 */
#include "EditorObjectSmartPropFrame.h"

#include "BlendModeComboBox.h"
#include "CoColorButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectShadowParameters.h"
#include "EditorObjectSmartItem.h"
#include "EditorObjectSmartListPopup.h"
#include "GraphicsView.h"
#include "LensflareEngine.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Registers the page's factory as a side effect of initialization; nothing here reads the
// constant.
[[maybe_unused]] const bool registeredSmartPage = [] {
    EditorObjectPropFrameRegistry::setFactory(EditorObjectItem::SmartItemType,
        [](const QString &name, QWidget *parent) -> EditorObjectPropFrame * {
            return new EditorObjectSmartPropFrame(name, parent);
        });
    return true;
}();

QSpinBox *smartPageSpinBox(QWidget *parent, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

// A colour parameter as a colour: a colour value as it is, a number as 0xAARRGGBB,
// anything else converted (invalid when that fails).
QColor smartPageColor(const QVariant &value)
{
    if (value.type() == QVariant::Color)
        return value.value<QColor>();
    bool ok = false;
    // The number's alpha is kept, so 0x80FF0000 is a half-transparent red. Numeric text counts as
    // a number as well: "4294901760" is 0xFFFF0000, an opaque red, while "#ff0000" fails here and
    // is converted below.
    const uint packed = value.toUInt(&ok);
    if (ok)
        return QColor::fromRgba(packed);
    return value.value<QColor>();
}

} // namespace

EditorObjectSmartPropFrame::EditorObjectSmartPropFrame(const QString &category, QWidget *parent)
    : EditorObjectPropFrame(parent)
    , mCategory(category)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    mAspectCheckBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
    connect(mAspectCheckBox, &QCheckBox::clicked, this, &EditorObjectSmartPropFrame::onCheckBoxClicked);
    grid->addWidget(mAspectCheckBox, 0, 0, 1, 3);

    // Slider and box set each other, and the exchange ends because QSpinBox emits valueChanged
    // only for a new value. The page listens to the slider alone, so a number typed into the box
    // reaches the item through the slider.
    auto sliderRow = [this, grid](int row, const QString &label, CoSlider *slider, QSpinBox *box) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectSmartPropFrame::onSliderValueChanged);
    };
    mAngleSlider = new CoSlider(this);
    mAngleSlider->setRange(-180, { -90, 0, 90 }, 180);
    mAngleSpinBox = smartPageSpinBox(this, -180, 180);
    sliderRow(1, tr("angle"), mAngleSlider, mAngleSpinBox);
    // While the slider moves, onSliderValueChanged asks for each new angle; the commit is
    // requested on release.
    connect(mAngleSlider, &CoSlider::sliderReleased, this, &EditorObjectSmartPropFrame::requestCommitStateChange);
    mOpacitySlider = new CoSlider(this);
    mOpacitySlider->setRange(10, 100);
    mOpacitySpinBox = smartPageSpinBox(this, 10, 100);
    sliderRow(2, tr("opacity"), mOpacitySlider, mOpacitySpinBox);
    connect(mOpacitySlider, &CoSlider::sliderPressed, this, &EditorObjectSmartPropFrame::requestEnterFastMode);
    connect(mOpacitySlider, &CoSlider::sliderReleased, this, &EditorObjectSmartPropFrame::requestLeaveFastMode);

    auto *blendLabel = new QLabel(tr("blendmode/blendmode.short"), this);
    if (tr("blendmode/blendmode") != blendLabel->text())
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    mCompositionComboBox = new CompositionModeComboBox(this);
    mCompositionComboBox->setTracking(true);
    mCompositionComboBox->setMaxVisibleItems(mCompositionComboBox->count());
    WheelEventEater::instance()->addComboBox(mCompositionComboBox);
    connect(mCompositionComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectSmartPropFrame::onCompositionModeChanged);
    grid->addWidget(blendLabel, 3, 0);
    grid->addWidget(mCompositionComboBox, 3, 1);

    auto *controlArea = new QFrame(this);
    controlArea->setObjectName(QStringLiteral("smartControls"));
    mControlLayout = new QVBoxLayout(controlArea);
    mControlLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controlArea);

    mParamFrame = new EditorObjectParamFrame(nullptr, QString(), false, this);
    for (int group : { EditorObjectParamFrame::OutlineGroup, EditorObjectParamFrame::OuterGlowGroup,
             EditorObjectParamFrame::GradientGroup })
        mParamFrame->setGroupEnabled(group, false);
    forwardRequests(mParamFrame);
    connect(mParamFrame, &EditorObjectParamFrame::parameterChanged, this,
        &EditorObjectSmartPropFrame::onParameterChanged);
    layout->addWidget(mParamFrame);

    // Without a category the page neither reads nor writes a stored state; saveLastState makes the
    // same check.
    if (!mCategory.isEmpty()) {
        const QVariantMap stored = storedState(settingsKey(mCategory));
        if (!stored.isEmpty())
            mLastState = stored;
    }
}

EditorObjectSmartPropFrame::~EditorObjectSmartPropFrame()
{
    // Stores the remembered copy and doesn't ask the item, which may be gone by now.
    saveLastState();
}

QString EditorObjectSmartPropFrame::settingsKey(const QString &category)
{
    return category + QStringLiteral("/Object.LastState.Smart");
}

void EditorObjectSmartPropFrame::saveLastState()
{
    if (mCategory.isEmpty())
        return;
    storeState(settingsKey(mCategory), mLastState);
}

// ---- new objects ----

EditorObjectItem *EditorObjectSmartPropFrame::createNewItem(
    EditorObjectControlItem *layer, QWidget *anchor, Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment)
{
    if (!layer || !layer->baseImageHolder())
        return nullptr;
    // Created on first use and then reused. Its parent is the window, not this page.
    if (!mListPopup)
        mListPopup = new EditorObjectSmartListPopup(window());
    mListPopup->setAnchorWidget(anchor, anchorAlignment, popupAlignment, 0);
    mListPopup->prepareShow();
    mListPopup->show();

    // The nested loop handles events of every kind until the popup closes, and one of them may
    // delete this page or the layer. Both are therefore guarded, and no member may be touched
    // afterwards before self has been checked.
    QPointer<EditorObjectSmartPropFrame> self(this);
    QPointer<EditorObjectControlItem> guardedLayer(layer);
    {
        QEventLoop loop;
        connect(mListPopup, &CoPopup::closed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!self || !guardedLayer)
        return nullptr;
    mListPopup->hide();
    const QString thumbnail = mListPopup->filePath();
    // The path is empty when the popup was closed without confirming. Whatever passes has at least
    // six characters, so the count used below can't be negative.
    if (thumbnail.size() <= 5)
        return nullptr;
    QVariantMap parameters;
    // Takes off "-t.jpg" or "-t.png": "free/star-t.png" becomes "free/star.len".
    parameters.insert(QStringLiteral("path"), thumbnail.left(thumbnail.size() - 6) + QStringLiteral(".len"));

    GraphicsView *view = layer->graphicsView();
    const QRectF visible = view ? view->visualRect() : layer->imageRect();
    // The remembered style carries no description and no place.
    QVariantMap style = mLastState;
    for (const char *key : { "parameters", "rect", "pos" })
        style.remove(QLatin1String(key));
    auto *item = new EditorObjectSmartItem(nullptr);
    // Must come before load(): restoring loads the parameters found in the map, and as the style
    // has none, it would clear a description loaded earlier.
    item->restoreState(style, EditorObjectItem::StateType::Full);
    // Set after restoring, so a new object doesn't take over the remembered opacity.
    item->setAlpha(100);
    item->setReferenceSize(layer->imageRect().size());
    item->load(parameters);
    item->setCenter(visible.center());
    // The object fits into a quarter of the visible width and height. With 800 by 400 visible, the
    // 100 by 100 default is scaled into 200 by 100 and stays 100 by 100, so the rectangle runs
    // from -50,-50 and is centred on the item's origin.
    const QSizeF s = item->defaultSize().scaled(visible.size() * 0.25, Qt::KeepAspectRatio);
    item->setRect(QRectF(std::trunc(-s.width() / 2), std::trunc(-s.height() / 2), std::trunc(s.width()),
                      std::trunc(s.height())),
        Qt::Alignment());
    // A refused item still belongs to this method, which has to delete it.
    if (!layer->addItem(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

// ---- binding ----

void EditorObjectSmartPropFrame::setItem(EditorObjectItem *item)
{
    // An item of another type casts to null, which unbinds the page.
    setItem(qobject_cast<EditorObjectSmartItem *>(item));
}

void EditorObjectSmartPropFrame::setItem(EditorObjectSmartItem *item)
{
    // Otherwise the former item's destruction would later call onItemDestroyed and unbind the new
    // one.
    if (mItem)
        disconnect(mItem, nullptr, this, nullptr);
    mItem = item;
    // The generated controls stay in place when the page is unbound; their handler returns early
    // while there is no item.
    if (!mItem) {
        mParamFrame->setItem(nullptr);
        return;
    }
    connect(mItem, &QObject::destroyed, this, &EditorObjectSmartPropFrame::onItemDestroyed);

    // The order matters: the controls must exist before they are filled, and be filled before
    // _makeControlParams reads them back, or their initial values would overwrite the item's.
    _makeControls();
    _updateControls();
    // From here to the end of the method the handlers ignore what the widgets emit.
    mUpdating = true;
    mItem->setParameters(_makeControlParams());
    mLastState = mItem->state(EditorObjectItem::StateType::Style);

    {
        // With both signals blocked the two widgets no longer update each other, so each is set by
        // itself.
        const QSignalBlocker blockAngle(mAngleSlider);
        const QSignalBlocker blockAngleBox(mAngleSpinBox);
        const int angle = int(EditorObjectItem::fixAngle(mItem->angle()));
        mAngleSlider->setValue(angle);
        mAngleSpinBox->setValue(angle);
    }
    // Not blocked, so the slider passes its value on to the spin box; onSliderValueChanged returns
    // because of mUpdating.
    mOpacitySlider->setValue(mItem->alpha());
    mCompositionComboBox->setMode(mItem->compositionMode());
    mAspectCheckBox->setChecked(mItem->keepAspectRatio());
    mAspectCheckBox->setEnabled(!mItem->distortionEnabled());

    {
        // Filling in the shadow values must not come back through parameterChanged as edits.
        const QSignalBlocker block(mParamFrame);
        mParamFrame->setItem(mItem);
        mParamFrame->setValue(EditorObjectParamFrame::DropShadowEnabled,
            mItem->shadowMode() == EditorObjectItem::DropShadow);
        mParamFrame->setValue(EditorObjectParamFrame::DropShadowColor, mItem->dropShadowColor());
        mParamFrame->setValue(EditorObjectParamFrame::DropShadowLength, mItem->dropShadowLength());
        mParamFrame->setValue(EditorObjectParamFrame::DropShadowRadius, mItem->dropShadowRadius());
        mParamFrame->setValue(EditorObjectParamFrame::DropShadowAngle, mItem->dropShadowAngle());
    }
    mUpdating = false;
}

void EditorObjectSmartPropFrame::onItemDestroyed()
{
    // destroyed is sent by QObject's destructor, when the smart item's own part no longer exists,
    // so nothing is called on it here.
    mItem = nullptr;
    mParamFrame->setItem(nullptr);
}

void EditorObjectSmartPropFrame::updateState()
{
    if (mItem)
        mLastState = mItem->state(EditorObjectItem::StateType::Style);
}

void EditorObjectSmartPropFrame::onAngleChanged(double angle)
{
    // The angle was changed elsewhere. Unblocked, the slider would send it back as a new
    // requestChangeAngle. The conversion to int drops the fraction, so 44.7 shows as 44.
    const QSignalBlocker blockSlider(mAngleSlider);
    const QSignalBlocker blockBox(mAngleSpinBox);
    const int value = int(EditorObjectItem::fixAngle(angle));
    mAngleSlider->setValue(value);
    mAngleSpinBox->setValue(value);
}

// ---- generated controls ----

void EditorObjectSmartPropFrame::_makeControls()
{
    const QVariantMap parameters = mItem->parameters();
    const QString path = parameters.value(QStringLiteral("path")).toString();
    // An item with the same description reuses the widgets, and _updateControls then puts its
    // values in.
    if (path == mDescriptionPath)
        return;
    _removeControls();
    mDescriptionPath = path;
    mDescriptionName = LensflareEngine::readLenFile(path).value(QStringLiteral("name")).toString();
    mControls = LensflareEngine::makeControls(
        path, mControlLayout, mWidgets, this, [this] { onValueChanged(); }, parameters);
}

void EditorObjectSmartPropFrame::_removeControls()
{
    // Deferred deletion keeps a widget alive until control is back in the event loop, so one whose
    // signal is still being handled isn't destroyed in the middle of it. Both lists are cleared at
    // once, because the entries of mControls lead to these same widgets.
    for (QWidget *widget : qAsConst(mWidgets))
        widget->deleteLater();
    mWidgets.clear();
    mControls.clear();
}

void EditorObjectSmartPropFrame::_updateControls()
{
    const QVariantMap parameters = mItem->parameters();
    for (const QVariant &entry : qAsConst(mControls)) {
        const QVariantMap control = entry.toMap();
        QWidget *widget = LensflareEngine::controlWidget(control);
        const QString name = control.value(QStringLiteral("name")).toString();
        // A control without a widget is skipped, and one without a value in the map keeps what it
        // shows.
        if (!widget || !parameters.contains(name))
            continue;
        const QVariant value = parameters.value(name);
        const QString kind = control.value(QStringLiteral("control")).toString();
        // mUpdating isn't set yet when setItem comes here. Without the block, the first control
        // set could call onValueChanged, which would write the controls not yet filled over the
        // item's values.
        const QSignalBlocker block(widget);
        if (kind == QLatin1String("sliderbox")) {
            if (auto *slider = qobject_cast<CoSliderBox *>(widget)) {
                const double v = value.toDouble();
                // A reversed slider mirrors the value within its range: with 0 to 100, a parameter
                // of 30 stands at 70.
                slider->setValue(control.value(QStringLiteral("reverse")).toBool()
                        ? slider->minimum() + slider->maximum() - v
                        : v);
            }
        } else if (kind == QLatin1String("checkbox")) {
            if (auto *check = qobject_cast<QCheckBox *>(widget))
                check->setChecked(value.toBool());
        } else if (kind == QLatin1String("color")) {
            if (auto *button = qobject_cast<CoColorButton *>(widget))
                button->setColor(smartPageColor(value));
        }
    }
}

QVariantMap EditorObjectSmartPropFrame::_makeControlParams() const
{
    QVariantMap params = LensflareEngine::getControlParam(mControls);
    // The map replaces the engine's whole map, so both keys must be in it: without the path
    // isValid() would turn false, and a missing name would count as a title change.
    params.insert(QStringLiteral("path"), mDescriptionPath);
    params.insert(QStringLiteral("name"), mDescriptionName);
    return params;
}

// ---- change handlers ----

void EditorObjectSmartPropFrame::onValueChanged()
{
    if (mUpdating || !mItem)
        return;
    // Quick changes such as a drag are cheap here, as the engine's timer gathers them into one
    // render.
    mItem->setParameters(_makeControlParams());
    updateState();
}

void EditorObjectSmartPropFrame::onSliderValueChanged(int value)
{
    if (mUpdating || !mItem)
        return;
    // The angle is only requested through a signal and not set on the item here, while opacity is
    // set directly. sender() works only because the slider's signal calls this slot.
    if (sender() == mAngleSlider)
        Q_EMIT requestChangeAngle(value);
    else if (sender() == mOpacitySlider)
        mItem->setAlpha(value);
    updateState();
}

void EditorObjectSmartPropFrame::onCheckBoxClicked()
{
    // clicked isn't emitted by setChecked, so filling in the box from setItem doesn't lead here.
    if (mUpdating || !mItem)
        return;
    mItem->setKeepAspectRatio(mAspectCheckBox->isChecked());
    updateState();
}

void EditorObjectSmartPropFrame::onCompositionModeChanged(int index)
{
    if (mUpdating || !mItem)
        return;
    mItem->setCompositionMode(CompositionModeComboBox::indexToCompositionMode(index));
}

void EditorObjectSmartPropFrame::onParameterChanged(int type, QVariant value)
{
    if (mUpdating || !mItem)
        return;
    // A true result ends the handling, so the switch sees only types that are no concern of the
    // drop shadow helper.
    if (EditorObjectShadowParameters::applyDropShadow(mItem.data(), type, value)) {
        updateState();
        return;
    }
    switch (type) {
    case EditorObjectParamFrame::DistortionEnabled:
        // Read back from the item, because the end of distortion can make it give up the aspect
        // lock. While distortion is on the lock has no effect, so the box is disabled.
        mAspectCheckBox->setChecked(mItem->keepAspectRatio());
        mAspectCheckBox->setEnabled(!value.toBool());
        break;
    default:
        break;
    }
    updateState();
}
