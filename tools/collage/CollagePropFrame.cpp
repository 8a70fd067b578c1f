/*
 * Connects the collage settings panel to the canvas item, which remains the holder of the values.
 * User input goes from a control through a slot to the item's setter; values going the other way
 * are put into the controls with their signals blocked, so they do not come back as edits. One
 * switch gives the unit for both spacing and margin, and a change of unit or size makes the panel
 * read both again, convert them and reset the slider ranges. Saving and restoring a project pass
 * through here too, with the objects on the canvas carried along as an opaque value.
 */
#include "CollagePropFrame.h"

#include "CoBrushButton.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "CollageGraphicsItem.h"
#include "CollageWidget.h"
#include "EditorObjectControlItem.h"
#include "GraphicsView.h"
#include "ImageSizeWidget.h"
#include "Shortcut.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace
{

const char kResizeTypeKey[] = "Collage/Resize.LastUsedType";
// Dynamic property on the popup's ok button that leads onSizeAccepted to the size widget.
const char kSizeWidgetProperty[] = "_imageSizeWidget";
const char kTransparentButtonStyle[] = "CoIconButton { background: transparent; padding: 0px; margin: 0px; border: none; }";

// One source for the button's shortcut and for the key named in its tooltip.
QKeySequence resizeKey()
{
    return QKeySequence(Qt::CTRL + Qt::Key_D);
}

CoSliderBox *makeSlider(QWidget *parent, const char *name)
{
    auto *slider = new CoSliderBox(CoSliderBox::Integer, parent);
    slider->setObjectName(QLatin1String(name));
    return slider;
}

} // namespace

// The view and the item are taken from the collage widget here and used throughout, so both must
// exist before this panel is built.
CollagePropFrame::CollagePropFrame(CollageWidget *collage, QWidget *parent)
    : QFrame(parent)
    , mCollage(collage)
    , mView(collage->graphicsView())
    , mItem(collage->graphicsItem())
{
    setObjectName(QStringLiteral("collagePropFrame"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(tr("size") + QStringLiteral(" (px)"), this), 0, 0);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(6);
    mSizeButton = new CoIconButton(this);
    mSizeButton->setObjectName(QStringLiteral("sizeButton"));
    mSizeButton->setToolTip(tr("resize/title") + QStringLiteral("... ") + Shortcut::tooltip(resizeKey()));
    connect(mSizeButton, &CoIconButton::clicked, this, &CollagePropFrame::onButtonClicked);
    sizeRow->addWidget(mSizeButton, 1);
    mSwapButton = new CoIconButton(QStringLiteral("common_swap"), this);
    mSwapButton->setObjectName(QStringLiteral("swapButton"));
    mSwapButton->setStyleSheet(QLatin1String(kTransparentButtonStyle));
    connect(mSwapButton, &CoIconButton::clicked, this, &CollagePropFrame::onSwapSize);
    sizeRow->addWidget(mSwapButton);
    grid->addLayout(sizeRow, 0, 1);

    mUnitSwitch = new CoIconButton(QStringLiteral("editor_switch_pixel_percent"), this);
    mUnitSwitch->setObjectName(QStringLiteral("unitSwitch"));
    mUnitSwitch->setCheckable(true);
    // The switch follows the spacing unit alone. If the stored margin has the other unit, the call
    // to updateSpacingMarginSliders at the end converts it, and from then on both share the unit
    // shown.
    mUnitSwitch->setChecked(mItem->spacingUnit() != QLatin1String("px"));
    mUnitSwitch->setProperty("_style", QStringLiteral("minIcon"));
    connect(mUnitSwitch, &CoIconButton::clicked, this, &CollagePropFrame::onButtonClicked);
    grid->addWidget(mUnitSwitch, 1, 1, Qt::AlignRight);

    grid->addWidget(new QLabel(tr("spacing"), this), 2, 0);
    mSpacingSlider = makeSlider(this, "spacingSlider");
    grid->addWidget(mSpacingSlider, 2, 1);
    grid->addWidget(new QLabel(tr("margin"), this), 3, 0);
    mMarginSlider = makeSlider(this, "marginSlider");
    grid->addWidget(mMarginSlider, 3, 1);
    grid->addWidget(new QLabel(tr("round"), this), 4, 0);
    mRoundSlider = makeSlider(this, "roundSlider");
    mRoundSlider->setRange(-100, 0, 100);
    // Set before the signals are connected below, so the starting value does not return to the
    // item as an edit.
    mRoundSlider->setValue(mItem->innerRound());
    grid->addWidget(mRoundSlider, 4, 1);
    // The view stays in fast mode from press to release, while each value change in between
    // already reaches the item.
    for (CoSliderBox *slider : {mSpacingSlider, mMarginSlider, mRoundSlider}) {
        connect(slider, &CoSliderBox::sliderPressed, mView, &GraphicsView::enterFastMode);
        connect(slider, &CoSliderBox::sliderReleased, mView, &GraphicsView::leaveFastMode);
        connect(slider, &CoSliderBox::valueChanged, this, &CollagePropFrame::onSliderBoxChanged);
    }

    // These two switches exist in testing mode only. No member keeps the buttons, since their
    // slots flip the item's flag and do not read the button.
    if (CoSettings::isTesting()) {
        auto *breakButton = new CoIconButton(QStringLiteral("common_star"), this);
        breakButton->setObjectName(QStringLiteral("breakSpacingButton"));
        breakButton->setCheckable(true);
        breakButton->setStyleSheet(QLatin1String(kTransparentButtonStyle));
        connect(breakButton, &CoIconButton::clicked, this, &CollagePropFrame::onToggleBreakSpacing);
        grid->addWidget(breakButton, 2, 2);
        auto *noisyButton = new CoIconButton(QStringLiteral("common_star"), this);
        noisyButton->setObjectName(QStringLiteral("noisyPathButton"));
        noisyButton->setCheckable(true);
        noisyButton->setStyleSheet(QLatin1String(kTransparentButtonStyle));
        connect(noisyButton, &CoIconButton::clicked, this, &CollagePropFrame::onToggleNoisyPath);
        grid->addWidget(noisyButton, 3, 2);
    }

    grid->addWidget(new QLabel(tr("background"), this), 5, 0);
    mBackgroundButton = new CoBrushButton(this);
    mBackgroundButton->setObjectName(QStringLiteral("backgroundButton"));
    mBackgroundButton->setOpacityEnabled(true);
    mBackgroundButton->setTracking(true);
    mBackgroundButton->setBrush(mItem->backgroundBrush());
    connect(mBackgroundButton, &CoBrushButton::brushChanged, this, &CollagePropFrame::onBrushChanged);
    grid->addWidget(mBackgroundButton, 5, 1, 2, 1);

    // Another version may have stored a type the size widget does not offer.
    mLastResizeType = CoConfig::intValue(QLatin1String(kResizeTypeKey), 0);
    // Pixels and Centimetres serve as the lowest and highest type, so a type added outside that
    // range must widen this check or it will be reset to pixels.
    if (mLastResizeType < ImageSizeWidget::Pixels || mLastResizeType > ImageSizeWidget::Centimetres)
        mLastResizeType = ImageSizeWidget::Pixels;

    // Comes last because it needs the size and swap buttons, and the call after it needs the unit
    // switch and both sliders.
    updateSizeWidgets();
    updateSpacingMarginSliders();
}

QString CollagePropFrame::_unit() const
{
    return mUnitSwitch->isChecked() ? QStringLiteral("%") : QStringLiteral("px");
}

void CollagePropFrame::updateSizeWidgets()
{
    const QSize size = mItem->templateSize();
    mSizeButton->setText(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    // QAbstractButton::setText drops a shortcut that the text does not define, so the key is set
    // again after each change of text.
    mSizeButton->setShortcut(resizeKey());
    // Swapping equal sides would change nothing.
    mSwapButton->setEnabled(size.width() != size.height());
}

// Brings the item to the unit shown by the switch, then the sliders to the item. It serves a
// change of unit as well as a change of size, since the pixel maxima are asked anew. Where neither
// value nor unit differs, the item's setters return early and nothing is written.
void CollagePropFrame::updateSpacingMarginSliders()
{
    const QString unit = _unit();
    // Read in the new unit while the item still holds the old one. With a maximum of 400 px, a
    // spacing of 100 px becomes 25 percent; rounding to whole numbers means that switching back
    // may not give the exact old value.
    const int s = mItem->spacing(unit);
    const int m = mItem->margin(unit);
    mItem->setSpacing(s, unit);
    mItem->setMargin(m, unit);
    {
        // Without the blocker, the new range or value could reach onSliderBoxChanged and be
        // written to the item as if the user had moved the slider.
        const QSignalBlocker blocker(mSpacingSlider);
        mSpacingSlider->setRange(0, mItem->maxSpacing(unit));
        mSpacingSlider->setValue(mItem->spacing(unit));
    }
    {
        const QSignalBlocker blocker(mMarginSlider);
        mMarginSlider->setRange(0, mItem->maxMargin(unit));
        mMarginSlider->setValue(mItem->margin(unit));
    }
}

// The way for a size chosen by the user: besides resizing the collage it scales the objects on the
// canvas. restoreState calls the item directly instead, because a project's objects come with
// their own geometry.
void CollagePropFrame::setTemplateSize(const QSize &size)
{
    const QSize old = mItem->templateSize();
    mItem->setTemplateSize(size);
    // Squares of the two diagonals, in 64 bits so that large sides do not overflow.
    const qint64 oldSquares = qint64(old.width()) * old.width() + qint64(old.height()) * old.height();
    const qint64 newSquares = qint64(size.width()) * size.width() + qint64(size.height()) * size.height();
    // The objects grow with the diagonal: from 800 x 600 to 1600 x 1200 it goes from 1000 to 2000,
    // a factor of 2. The item ignores a size below 1 x 1, so its size is compared again and the
    // objects are left alone when it did not change.
    if (oldSquares > 0 && mItem->templateSize() != old)
        mCollage->objectControlItem()->scaleTo(std::sqrt(double(newSquares)) / std::sqrt(double(oldSquares)));
    updateSizeWidgets();
    updateSpacingMarginSliders();
}

// ---- projects ----

QVariantMap CollagePropFrame::saveState(const QVariant &objects) const
{
    // The keys are those restoreState looks up, so a renamed key must change in both. The break
    // spacing, noisy path and empty pattern switches get no entry of their own.
    QVariantMap map;
    map.insert(QStringLiteral("version"), 1);
    map.insert(QStringLiteral("size"), mItem->templateSize());
    map.insert(QStringLiteral("round"), mItem->innerRound());
    const QString spacingUnit = mItem->spacingUnit();
    // Asked in the unit it is held in, so no conversion rounds the number on its way into the
    // project.
    map.insert(QStringLiteral("spacing"), mItem->spacing(spacingUnit));
    map.insert(QStringLiteral("spacingUnit"), spacingUnit);
    const QString marginUnit = mItem->marginUnit();
    map.insert(QStringLiteral("margin"), mItem->margin(marginUnit));
    map.insert(QStringLiteral("marginUnit"), marginUnit);
    map.insert(QStringLiteral("background"), mItem->backgroundBrush().save());
    map.insert(QStringLiteral("template"), mItem->saveTemplateState());
    map.insert(QStringLiteral("object"), objects);
    return map;
}

// Returns false with the item and objects untouched if the size or the template is refused. After
// those two checks nothing can fail, and missing entries fall back to 0 or percent. The item's
// setters also write the configuration, so the size, spacing, margin, rounding and background of
// an opened project become the stored ones.
bool CollagePropFrame::restoreState(const QVariantMap &state, QVariant &objects)
{
    // A project from outside: a size that cannot be a collage refuses it before
    // anything changes, as a refused template does; a larger side than the
    // program writes is limited to it.
    const QVariant sizeValue = state.value(QStringLiteral("size"));
    // A missing or foreign value becomes an empty QSize, whose sides are -1, and is refused by the
    // next check.
    const QSize stored = sizeValue.canConvert<QSize>() ? sizeValue.toSize() : QSize();
    if (stored.width() < 1 || stored.height() < 1)
        return false;
    // Each side is limited by itself, so 30000 x 500 becomes 20000 x 500 and the proportions are
    // not kept.
    const QSize size(std::min(stored.width(), CollageGraphicsItem::kMaxSide),
                     std::min(stored.height(), CollageGraphicsItem::kMaxSide));
    if (!mItem->restoreTemplateState(state.value(QStringLiteral("template"))))
        return false;
    // Only handed out here; putting the objects back on the canvas is left to the caller.
    objects = state.value(QStringLiteral("object"));

    // The size goes in before spacing and margin, whose maxima are asked of the item below and
    // have to be those of the restored collage.
    mItem->setTemplateSize(size);
    updateSizeWidgets();
    {
        const QSignalBlocker blocker(mRoundSlider);
        mRoundSlider->setValue(state.value(QStringLiteral("round")).toInt());
    }
    // Taken back from the slider and not from the project, so the item and the control hold the
    // same number.
    mItem->setInnerRound(int(mRoundSlider->value()));

    auto unitOf = [&state](const char *key) {
        // Anything but px, a missing entry included, is read as percent, the same rule the item
        // uses for its stored units.
        return state.value(QLatin1String(key)).toString() == QLatin1String("px") ? QStringLiteral("px")
                                                                                 : QStringLiteral("%");
    };
    const QString spacingUnit = unitOf("spacingUnit");
    const QString marginUnit = unitOf("marginUnit");
    {
        // The unit switch still shows the unit from before the project. An unblocked signal would
        // make onSliderBoxChanged store the number under that old unit.
        const QSignalBlocker blocker(mSpacingSlider);
        mSpacingSlider->setRange(0, mItem->maxSpacing(spacingUnit));
        mSpacingSlider->setValue(state.value(QStringLiteral("spacing")).toInt());
    }
    // The unit is passed explicitly for the same reason: _unit() would answer from the switch,
    // which is set only after both values.
    mItem->setSpacing(int(mSpacingSlider->value()), spacingUnit);
    {
        const QSignalBlocker blocker(mMarginSlider);
        mMarginSlider->setRange(0, mItem->maxMargin(marginUnit));
        mMarginSlider->setValue(state.value(QStringLiteral("margin")).toInt());
    }
    mItem->setMargin(int(mMarginSlider->value()), marginUnit);
    mUnitSwitch->setChecked(spacingUnit != QLatin1String("px"));

    CoBrush brush;
    brush.restore(state.value(QStringLiteral("background")).toString());
    {
        // The button gets the brush silently, and the item is then told once, directly.
        const QSignalBlocker blocker(mBackgroundButton);
        mBackgroundButton->setBrush(brush);
    }
    mItem->setBackgroundBrush(brush);
    return true;
}

void CollagePropFrame::onSwapSize()
{
    const QSize size = mItem->templateSize();
    // Swapping the sides keeps the diagonal, so the objects are scaled by 1: 800 x 600 and 600 x
    // 800 both measure 1000 across.
    setTemplateSize(QSize(size.height(), size.width()));
}

void CollagePropFrame::onButtonClicked()
{
    if (sender() == mUnitSwitch) {
        // A checkable Qt button has already changed its state when clicked arrives, so _unit()
        // gives the new unit here.
        updateSpacingMarginSliders();
    } else if (sender() == mSizeButton) {
        CoFix::fixHover(mSizeButton);
        _openResizePopup();
    }
}

// Shows the popup and returns at once; the result arrives later in onSizeAccepted. Each call
// builds a new popup that deletes itself on closing, so nothing but the last used type is carried
// from one to the next.
void CollagePropFrame::_openResizePopup()
{
    auto *content = new QFrame;
    content->setMinimumWidth(300);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *groupLayout = new QVBoxLayout;
    groupLayout->setContentsMargins(8, 8, 8, 8);
    auto *group = new QGroupBox(QStringLiteral(" "), content);
    group->setFlat(true);
    auto *inGroup = new QVBoxLayout(group);
    auto *sizeWidget = new ImageSizeWidget(group);
    sizeWidget->setObjectName(QStringLiteral("resizeSizeWidget"));
    // The same limit the item applies to stored sides, so a size accepted here can be read back at
    // the next start.
    sizeWidget->setMaxSizePx(CollageGraphicsItem::kMaxSide, CollageGraphicsItem::kMaxSide);
    const QSize size = mItem->templateSize();
    sizeWidget->setSizePx(size.width(), size.height());
    sizeWidget->setType(mLastResizeType);
    inGroup->addWidget(sizeWidget);
    groupLayout->addWidget(group);
    layout->addLayout(groupLayout);

    auto *bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto *cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("resizeCancelButton"));
    cancel->setIconModeBox();
    cancel->setText(tr("cancel"));
    auto *ok = new CoIconButton(QStringLiteral("common_apply"), bottom);
    ok->setObjectName(QStringLiteral("resizeOkButton"));
    ok->setIconModeApply();
    ok->setText(tr("ok"));
    // Stored as a plain QObject pointer, which QVariant can hold without registering the widget's
    // type; onSizeAccepted casts it back.
    ok->setProperty(kSizeWidgetProperty, QVariant::fromValue(static_cast<QObject *>(sizeWidget)));
    // Return on the main keys and Enter on the keypad are different keys in Qt, so each gets a
    // shortcut. They click the ok button, which makes it the sender in onSizeAccepted just as a
    // mouse click does.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), ok);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, ok, &CoIconButton::click);
    }
    bottomLayout->addWidget(cancel);
    bottomLayout->addWidget(ok);
    layout->addWidget(bottom);

    auto *popup = new CoPopup(window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("resizePopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    popup->setContentWidget(content);
    popup->setAnchorWidget(mSizeButton, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    connect(cancel, &CoIconButton::clicked, popup, &CoPopup::reject);
    connect(ok, &CoIconButton::clicked, this, &CollagePropFrame::onSizeAccepted);
    // The popup carries no size widget property, so when it is the sender the slot closes it and
    // applies no size.
    connect(popup, &CoPopup::accepted, this, &CollagePropFrame::onSizeAccepted);
    popup->show();
}

// Finds its input through sender(), so it works only as a slot of a widget; a direct call has no
// sender and returns at once.
void CollagePropFrame::onSizeAccepted()
{
    auto *source = qobject_cast<QWidget *>(sender());
    if (!source)
        return;
    // For the ok button window() is the popup around it, for the popup it is the popup itself.
    // Deletion on close is deferred to the event loop, so the button and the size widget can still
    // be read below.
    if (auto *popup = qobject_cast<CoPopup *>(source->window()))
        popup->close();
    auto *sizeWidget = qobject_cast<ImageSizeWidget *>(source->property(kSizeWidgetProperty).value<QObject *>());
    if (!sizeWidget)
        return;
    // The member serves the next popup of this run, the configuration the next start.
    mLastResizeType = sizeWidget->type();
    CoConfig::setValue(QLatin1String(kResizeTypeKey), mLastResizeType);
    setTemplateSize(sizeWidget->sizePx());
}

// One slot for three sliders, told apart by sender(). Spacing and margin are passed with the unit
// the switch shows, so the switch must agree with the slider ranges whenever this can run.
void CollagePropFrame::onSliderBoxChanged(double value)
{
    if (sender() == mRoundSlider)
        mItem->setInnerRound(int(value));
    else if (sender() == mSpacingSlider)
        mItem->setSpacing(int(value), _unit());
    else if (sender() == mMarginSlider)
        mItem->setMargin(int(value), _unit());
}

// Reached by changes made at the button only, since restoreState blocks its signals; the item
// ignores a brush equal to its own.
void CollagePropFrame::onBrushChanged(CoBrush brush)
{
    mItem->setBackgroundBrush(brush);
}

void CollagePropFrame::onToggleBreakSpacing()
{
    // The new state is derived from the item and not from the button's check mark. Both start
    // switched off.
    mItem->setBreakSpacingEnabled(!mItem->breakSpacingEnabled());
}

void CollagePropFrame::onToggleNoisyPath()
{
    // As with break spacing, the item's flag decides and the button only triggers the change.
    mItem->setNoisyPathEnabled(!mItem->noisyPathEnabled());
}
