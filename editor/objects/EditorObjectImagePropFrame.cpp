/*
 * Builds an editing panel whose controls mirror one bound image object, and creates new image
 * objects in the style last seen. setItem copies the object into the controls while mUpdating is
 * set, and user edits travel back through the handlers, which mostly end in updateState to refresh
 * mLastState. That map is what _newItem starts from and what saveLastState writes out. A
 * parentless template object stands in while no image object is bound, so mItem is non-null once
 * the constructor is done. The creation methods share one path: _newItem, then a load call, then
 * _place, which hands the object to the layer or deletes it.
 */
#include "EditorObjectImagePropFrame.h"

#include "BlendModeComboBox.h"
#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoStandardPaths.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectShadowParameters.h"
#include "EditorObjectStickerListPopup.h"
#include "EditorShapeListWidget.h"
#include "GraphicsView.h"
#include "IMGImage.h"
#include "MimeUtils.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

using Param = EditorObjectParamFrame::Parameter;
using ImageItem = EditorObjectImageItem;

// Share of the visible area a new object may take: bitmaps are shown large,
// vector content and stickers as a decoration.
constexpr double kImageBitmapBox = 0.8;
constexpr double kImageVectorBox = 0.25;

// Dynamic property that carries a factor from the loop that fills the scale menu to the entry the
// user picks.
const char *const kImageScaleProperty = "_scale";

// The factor goes to resizeTo as it stands, so 1.0 belongs to the 100% label.
struct ImageScaleEntry {
    const char *text;
    double factor;
};

// The labels are narrow literals later read with QString::fromUtf8, so the file must be compiled
// with UTF-8 as the execution character set or the fraction signs come out garbled.
const ImageScaleEntry kImageScaleEntries[] = { { "\u2155", 0.2 }, { "\u00bc", 0.25 }, { "\u2153", 1.0 / 3.0 },
    { "\u00bd", 0.5 }, { "\u2154", 2.0 / 3.0 }, { "\u00be", 0.75 }, { "100%", 1.0 }, { "150%", 1.5 },
    { "200%", 2.0 } };

// The range is set before the caller connects anything. For opacity this moves the value from 0 to
// 10, and that change must not reach a handler yet.
QSpinBox *imagePageSpinBox(QWidget *parent, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

// A slider and a spin box that follow each other.
void tieImagePageSlider(CoSlider *slider, QSpinBox *box)
{
    // The pair cannot loop: QSpinBox raises valueChanged for a real change alone, so when the
    // value comes back to the box unchanged the exchange ends. Both ends need the same range, or
    // one would clip what the other shows.
    QObject::connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
}

CoIconButton *imagePageIconButton(const char *icon, QWidget *parent)
{
    auto *button = new CoIconButton(QLatin1String(icon), parent);
    button->setProperty("_style", QStringLiteral("minIcon"));
    button->setMinimumWidth(32);
    return button;
}

// Runs during static initialization for its side effect: it registers the factory that builds this
// page for image objects. The constant itself is not read, hence maybe_unused.
[[maybe_unused]] const bool registeredImagePage = [] {
    EditorObjectPropFrameRegistry::setFactory(EditorObjectItem::ImageItemType,
        [](const QString &name, QWidget *parent) -> EditorObjectPropFrame * {
            return new EditorObjectImagePropFrame(name, parent);
        });
    return true;
}();

} // namespace

// The order matters here. Handlers dereference mItem, which stays null until setItem on the last
// line, so each control gets its range and options before its signals are connected. setItem
// touches nearly all the controls and therefore has to come after they exist.
EditorObjectImagePropFrame::EditorObjectImagePropFrame(const QString &category, QWidget *parent)
    : EditorObjectPropFrame(parent)
    , mCategory(category)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    mKeepAspectCheckBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
    // The check boxes report through clicked, not toggled, because setChecked does not raise
    // clicked. Code can therefore set them without onCheckBoxClicked writing to the object.
    connect(mKeepAspectCheckBox, &QCheckBox::clicked, this, &EditorObjectImagePropFrame::onCheckBoxClicked);
    grid->addWidget(mKeepAspectCheckBox, 0, 0, 1, 2);

    auto *bitmapRow = new QHBoxLayout;
    bitmapRow->setContentsMargins(0, 0, 0, 0);
    mAntiAliasCheckBox = new QCheckBox(tr("filteroption/antialias"), this);
    connect(mAntiAliasCheckBox, &QCheckBox::clicked, this, &EditorObjectImagePropFrame::onCheckBoxClicked);
    bitmapRow->addWidget(mAntiAliasCheckBox);
    bitmapRow->addStretch(1);
    mScaleButton = new CoIconButton(this);
    mScaleButton->setText(tr("scale"));
    connect(mScaleButton, &CoIconButton::clicked, this, &EditorObjectImagePropFrame::onScaleButtonClicked);
    bitmapRow->addWidget(mScaleButton);
    grid->addLayout(bitmapRow, 1, 0, 1, 2);

    mFillCheckBox = new QCheckBox(tr("filteroption/fill"), this);
    connect(mFillCheckBox, &QCheckBox::clicked, this, &EditorObjectImagePropFrame::onCheckBoxClicked);
    grid->addWidget(mFillCheckBox, 2, 0);
    mFillButton = new CoBrushButton(this);
    mFillButton->setOpacityEnabled(false);
    mFillButton->setTracking(true);
    connect(mFillButton, &CoBrushButton::clicked, this, &EditorObjectImagePropFrame::onBrushClicked);
    connect(mFillButton, &CoBrushButton::brushChanged, this, &EditorObjectImagePropFrame::onBrushChanged);
    grid->addWidget(mFillButton, 2, 1);

    // Slots run in connection order, so the spin box already shows the new value when the page
    // handler runs. A number typed in the box moves the slider first, which lets one handler on
    // the slider serve both controls.
    auto sliderRow = [this, grid](int row, const QString &label, CoSlider *slider, QSpinBox *box) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        tieImagePageSlider(slider, box);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectImagePropFrame::onSliderValueChanged);
    };
    mAngleSlider = new CoSlider(this);
    mAngleSlider->setRange(-180, { -90, 0, 90 }, 180);
    mAngleSpinBox = imagePageSpinBox(this, -180, 180);
    sliderRow(3, tr("angle"), mAngleSlider, mAngleSpinBox);
    // Each angle step goes out as its own request, and letting go of the slider adds a request to
    // commit. Opacity and margin instead bracket the drag with entering and leaving fast mode.
    connect(mAngleSlider, &CoSlider::sliderReleased, this, &EditorObjectImagePropFrame::requestCommitStateChange);
    mOpacitySlider = new CoSlider(this);
    mOpacitySlider->setRange(10, 100);
    mOpacitySpinBox = imagePageSpinBox(this, 10, 100);
    sliderRow(4, tr("opacity"), mOpacitySlider, mOpacitySpinBox);
    connect(mOpacitySlider, &CoSlider::sliderPressed, this, &EditorObjectImagePropFrame::requestEnterFastMode);
    connect(mOpacitySlider, &CoSlider::sliderReleased, this, &EditorObjectImagePropFrame::requestLeaveFastMode);

    auto *blendLabel = new QLabel(tr("blendmode/blendmode.short"), this);
    if (tr("blendmode/blendmode") != blendLabel->text())
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    mCompositionComboBox = new CompositionModeComboBox(this);
    mCompositionComboBox->setTracking(true);
    // All modes fit in the open list without scrolling. The count is read once, so entries added
    // later would not be covered.
    mCompositionComboBox->setMaxVisibleItems(mCompositionComboBox->count());
    WheelEventEater::instance()->addComboBox(mCompositionComboBox);
    connect(mCompositionComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectImagePropFrame::onCompositionModeChanged);
    grid->addWidget(blendLabel, 5, 0);
    grid->addWidget(mCompositionComboBox, 5, 1, 1, 2);

    // The decoration: two tabs over the clip page and the shape page.
    auto *decoration = new QFrame;
    auto *decorationLayout = new QVBoxLayout(decoration);
    decorationLayout->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    mTabGroup = new QButtonGroup(this);
    mTabGroup->setExclusive(true);
    mRoundTabButton = new CoIconButton(decoration);
    mRoundTabButton->setText(tr("round"));
    mRoundTabButton->setProperty("_tab", true);
    mRoundTabButton->setProperty("_first", true);
    mShapeTabButton = new CoIconButton(decoration);
    mShapeTabButton->setText(tr("decoration/shapes"));
    mShapeTabButton->setProperty("_tab", true);
    mShapeTabButton->setProperty("_last", true);
    for (CoIconButton *tab : { mRoundTabButton, mShapeTabButton }) {
        tab->setCheckable(true);
        mTabGroup->addButton(tab);
        tabs->addWidget(tab, 1);
    }
    // buttonClicked is raised for user clicks and not for setChecked, so setItem can select a tab
    // without changing the decoration mode of the object.
    connect(mTabGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
        &EditorObjectImagePropFrame::onDecorationButtonClicked);
    decorationLayout->addLayout(tabs);

    mClipPage = new QFrame(decoration);
    auto *clipGrid = new QGridLayout(mClipPage);
    clipGrid->setContentsMargins(0, 0, 0, 0);
    clipGrid->setColumnStretch(1, 1);
    mClipGroup = new QButtonGroup(this);
    mClipGroup->setExclusive(true);
    auto *roundBox = new QCheckBox(tr("round"), mClipPage);
    mRoundSlider = new CoSlider(mClipPage);
    mRoundSlider->setRange(0, 100);
    mRoundSpinBox = imagePageSpinBox(mClipPage, 0, 100);
    tieImagePageSlider(mRoundSlider, mRoundSpinBox);
    // The handler listens to the spin box rather than the slider. Slider moves arrive through the
    // tie, so both ways of changing the amount end in onSpinBoxValueChanged.
    connect(mRoundSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &EditorObjectImagePropFrame::onSpinBoxValueChanged);
    // Here toggled is the right signal: the round box also loses its check when circle or ellipse
    // is chosen in the exclusive group, and that raises no clicked on it.
    connect(roundBox, &QCheckBox::toggled, mRoundSlider, &QWidget::setEnabled);
    connect(roundBox, &QCheckBox::toggled, mRoundSpinBox, &QWidget::setEnabled);
    clipGrid->addWidget(roundBox, 0, 0);
    clipGrid->addWidget(mRoundSlider, 0, 1);
    clipGrid->addWidget(mRoundSpinBox, 0, 2);
    auto *circleBox = new QCheckBox(tr("object/circle"), mClipPage);
    auto *ellipseBox = new QCheckBox(tr("object/ellipse"), mClipPage);
    clipGrid->addWidget(circleBox, 1, 0, 1, 3);
    clipGrid->addWidget(ellipseBox, 2, 0, 1, 3);
    clipGrid->setRowStretch(3, 1);
    // The button ids are the clip types themselves, so checkedId gives a value for setClipType and
    // button(type) finds the box for a type without a table.
    mClipGroup->addButton(roundBox, ImageItem::RoundClip);
    mClipGroup->addButton(circleBox, ImageItem::CircleClip);
    mClipGroup->addButton(ellipseBox, ImageItem::EllipseClip);
    for (QAbstractButton *box : mClipGroup->buttons())
        connect(box, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onClipButtonClicked);
    decorationLayout->addWidget(mClipPage);

    mShapePage = new QFrame(decoration);
    auto *shapeLayout = new QVBoxLayout(mShapePage);
    shapeLayout->setContentsMargins(0, 0, 0, 0);
    mShapeList = new EditorShapeListWidget(mShapePage);
    mShapeList->setRowCount(3.5f);
    // Loading comes before fileSelected is connected. onShapeFileSelected has no mUpdating check
    // and would use the still null mItem if a signal arrived now.
    mShapeList->load();
    connect(mShapeList, &EditorShapeListWidget::fileSelected, this, &EditorObjectImagePropFrame::onShapeFileSelected);
    shapeLayout->addWidget(mShapeList, 1);
    auto *shapeButtons = new QHBoxLayout;
    shapeButtons->setContentsMargins(0, 0, 0, 0);
    shapeButtons->addStretch(1);
    auto *stretchGroup = new QButtonGroup(this);
    stretchGroup->setExclusive(true);
    mNoStretchButton = imagePageIconButton("shape_nostretch", mShapePage);
    mStretchButton = imagePageIconButton("shape_stretch", mShapePage);
    mFlipHButton = imagePageIconButton("common_fliph", mShapePage);
    mFlipVButton = imagePageIconButton("common_flipv", mShapePage);
    for (CoIconButton *button : { mNoStretchButton, mStretchButton }) {
        button->setCheckable(true);
        stretchGroup->addButton(button);
    }
    // The two stretch buttons are a checkable pair that shows a state, while the flips are plain
    // push buttons: each click flips the shape once more and leaves nothing checked.
    for (CoIconButton *button : { mNoStretchButton, mStretchButton, mFlipHButton, mFlipVButton }) {
        connect(button, &CoIconButton::clicked, this, &EditorObjectImagePropFrame::onShapeButtonClicked);
        shapeButtons->addWidget(button);
    }
    shapeButtons->addStretch(1);
    shapeLayout->addLayout(shapeButtons);
    auto *marginRow = new QHBoxLayout;
    marginRow->setContentsMargins(0, 0, 0, 0);
    marginRow->addWidget(new QLabel(tr("margin"), mShapePage));
    mMarginSlider = new CoSlider(mShapePage);
    mMarginSlider->setRange(0, 100);
    mMarginSpinBox = imagePageSpinBox(mShapePage, 0, 100);
    tieImagePageSlider(mMarginSlider, mMarginSpinBox);
    connect(mMarginSlider, &CoSlider::valueChanged, this, &EditorObjectImagePropFrame::onSliderValueChanged);
    connect(mMarginSlider, &CoSlider::sliderPressed, this, &EditorObjectImagePropFrame::requestEnterFastMode);
    connect(mMarginSlider, &CoSlider::sliderReleased, this, &EditorObjectImagePropFrame::requestLeaveFastMode);
    marginRow->addWidget(mMarginSlider, 1);
    marginRow->addWidget(mMarginSpinBox);
    shapeLayout->addLayout(marginRow);
    decorationLayout->addWidget(mShapePage);
    mShapePage->hide();

    mParamFrame = new EditorObjectParamFrame(decoration, tr("decoration/shapes"), false, this);
    // Outline and outer glow stay off for images whatever is bound. The content group is
    // different: setItem switches it for each object.
    mParamFrame->setGroupEnabled(EditorObjectParamFrame::OutlineGroup, false);
    mParamFrame->setGroupEnabled(EditorObjectParamFrame::OuterGlowGroup, false);
    layout->addWidget(mParamFrame);
    forwardRequests(mParamFrame);
    connect(mParamFrame, &EditorObjectParamFrame::parameterChanged, this,
        &EditorObjectImagePropFrame::onParameterChanged);

    // Created without a parent, so the page must delete it. The stored style is restored before
    // setItem so that mLastState starts from it; with nothing stored, the object keeps its own
    // defaults.
    mTemplateItem = new ImageItem(nullptr);
    if (!mCategory.isEmpty()) {
        const QVariantMap stored = storedState(settingsKey(mCategory));
        if (!stored.isEmpty())
            mTemplateItem->restoreState(stored, EditorObjectItem::StateType::Full);
    }
    setItem(mTemplateItem);
}

// The style is saved first. The connections are cut before the template is deleted because the
// template may be the bound object, and its destroyed signal would otherwise run onItemDestroyed
// in the middle of teardown and bind the dying object again.
EditorObjectImagePropFrame::~EditorObjectImagePropFrame()
{
    saveLastState();
    if (mItem)
        disconnect(mItem, nullptr, this, nullptr);
    mItem = nullptr;
    delete mTemplateItem;
}

QString EditorObjectImagePropFrame::settingsKey(const QString &category)
{
    return category + QStringLiteral("/Object.LastState.Image");
}

QString EditorObjectImagePropFrame::imagePathKey()
{
    return QStringLiteral("Common/Object.ImagePath");
}

QString EditorObjectImagePropFrame::openFilter()
{
    QList<QString> formats;
    // The raw test takes a name built as "image." plus the extension, so a format with extension
    // png is asked about as "image.png".
    for (const QString &format : IMG::Image::formatList(false))
        if (!IMG::Image::isRawFormat(QStringLiteral("image.") + IMG::Image::extensionFromFormat(format)))
            formats << format;
    return IMG::Image::fileDialogOpenFilter(formats, QList<QString>());
}

EditorObjectStickerListPopup *EditorObjectImagePropFrame::stickerPopup() const
{
    return mStickerPopup;
}

QCheckBox *EditorObjectImagePropFrame::clipCheckBox(int clipType) const
{
    // An id without a button gives null. Clip type 0 has no box, so callers must pass 1 to 3
    // before using the result.
    return qobject_cast<QCheckBox *>(mClipGroup->button(clipType));
}

// ---- showing an object ----

void EditorObjectImagePropFrame::setItem(EditorObjectItem *item)
{
    // The type is tested before the static_cast, which is what makes the cast valid. Both branches
    // have the image pointer type, so this calls the other overload and does not recurse.
    setItem(item && item->type() == EditorObjectItem::ImageItemType ? static_cast<ImageItem *>(item) : nullptr);
}

// Binds the object and loads the controls from it. Sliders and spin boxes do raise their value
// signals while being loaded; mUpdating makes the handlers drop them, so rounded or clipped
// control values are not written into the object.
void EditorObjectImagePropFrame::setItem(EditorObjectImageItem *item)
{
    if (!item)
        item = mTemplateItem;
    // Without this, the later death of an object that is no longer shown would throw the page back
    // to its template.
    if (mItem)
        disconnect(mItem, &QObject::destroyed, this, &EditorObjectImagePropFrame::onItemDestroyed);
    mItem = item;
    connect(mItem, &QObject::destroyed, this, &EditorObjectImagePropFrame::onItemDestroyed);
    // Showing an object is enough to make its style the remembered one, even if the user edits
    // nothing.
    mLastState = mItem->state(EditorObjectItem::StateType::Style);
    mUpdating = true;

    const bool bitmap = mItem->imageMode() == ImageItem::BitmapMode;
    mAngleSlider->setValue(int(EditorObjectItem::fixAngle(mItem->angle())));
    mOpacitySlider->setValue(mItem->alpha());
    mFillCheckBox->setChecked(mItem->fillBrushEnabled());
    mFillButton->setBrush(mItem->fillBrush());
    mCompositionComboBox->setMode(mItem->compositionMode());
    // Setting the box alone is enough, since the slider follows through the tie.
    mRoundSpinBox->setValue(mItem->roundAmount());
    mKeepAspectCheckBox->setChecked(mItem->keepAspectRatio());
    // Keep aspect cannot be changed while the object is distorted. onParameterChanged applies the
    // same rule when distortion is switched on or off.
    mKeepAspectCheckBox->setEnabled(!mItem->distortionEnabled());
    mAntiAliasCheckBox->setChecked(mItem->bmpAntiAlias());
    mScaleButton->setVisible(bitmap);
    mAntiAliasCheckBox->setVisible(bitmap);

    if (mItem->decorationMode() == ImageItem::ShapeDecoration) {
        mShapeTabButton->setChecked(true);
    } else {
        mRoundTabButton->setChecked(true);
        // An exclusive group keeps one box checked; clip type 0 checks none.
        mClipGroup->setExclusive(false);
        for (QAbstractButton *box : mClipGroup->buttons())
            box->setChecked(mClipGroup->id(box) == mItem->clipType());
        mClipGroup->setExclusive(true);
    }
    // Set by hand because toggled is raised on a change alone: a round box that was unchecked
    // before and stays so would leave its slider and spin box as they were.
    const bool roundChecked = clipCheckBox(ImageItem::RoundClip)->isChecked();
    mRoundSlider->setEnabled(roundChecked);
    mRoundSpinBox->setEnabled(roundChecked);
    (mItem->shapeStretch() ? mStretchButton : mNoStretchButton)->setChecked(true);
    // The control runs opposite to the stored value: an object value of 80 shows as 20.
    // onSliderValueChanged turns it back with the same formula, so 20 becomes 80 again, and the
    // two places must change together.
    mMarginSlider->setValue(100 - mItem->shapeMargin());
    if (!mItem->shapeFile().isEmpty())
        mShapeList->setFilePath(mItem->shapeFile());
    mShapeList->setClicked(false);

    mParamFrame->setGroupEnabled(EditorObjectParamFrame::ContentGroup, bitmap);
    {
        // mUpdating covers this page's own handler; blocking the frame also keeps its other
        // listeners from taking the load for an edit.
        const QSignalBlocker block(mParamFrame);
        mParamFrame->setItem(mItem);
        mParamFrame->setValue(Param::DropShadowEnabled, mItem->shadowMode() == EditorObjectItem::DropShadow);
        mParamFrame->setValue(Param::DropShadowColor, mItem->dropShadowColor());
        mParamFrame->setValue(Param::DropShadowLength, mItem->dropShadowLength());
        mParamFrame->setValue(Param::DropShadowRadius, mItem->dropShadowRadius());
        mParamFrame->setValue(Param::DropShadowAngle, mItem->dropShadowAngle());
        mParamFrame->setValue(Param::FillGradient, QVariant::fromValue(mItem->fillGradient()));
    }
    mUpdating = false;
    _showDecorationPage();
}

void EditorObjectImagePropFrame::_showDecorationPage()
{
    const bool clip = mRoundTabButton->isChecked();
    mShapePage->setVisible(!clip);
    mClipPage->setVisible(clip);
    // Deferred to the next turn of the event loop, so the height is computed after the current
    // change of pages is finished. The frame is the context object, so the call is dropped if the
    // frame is destroyed first.
    QTimer::singleShot(0, mParamFrame, &EditorObjectParamFrame::updateHeight);
}

void EditorObjectImagePropFrame::updateBitmapOptionWidgets()
{
    _showDecorationPage();
}

void EditorObjectImagePropFrame::saveLastState()
{
    if (mCategory.isEmpty())
        return;
    // Writes the copy kept in mLastState and does not ask the bound object for anything.
    storeState(settingsKey(mCategory), mLastState);
}

void EditorObjectImagePropFrame::updateState()
{
    if (mItem)
        mLastState = mItem->state(EditorObjectItem::StateType::Style);
}

// Brings in an angle set elsewhere. Blocking the slider keeps requestChangeAngle from being sent
// back, but it also silences the tie, so both controls are set here. They hold whole degrees and
// the cast drops any fraction: 44.9 becomes 44.
void EditorObjectImagePropFrame::onAngleChanged(double angle)
{
    const QSignalBlocker blockSlider(mAngleSlider);
    const QSignalBlocker blockBox(mAngleSpinBox);
    const int value = int(EditorObjectItem::fixAngle(angle));
    mAngleSlider->setValue(value);
    mAngleSpinBox->setValue(value);
}

void EditorObjectImagePropFrame::onItemDestroyed()
{
    // Later edits go to the template object and so into the remembered style.
    mItem = mTemplateItem;
    // destroyed comes from the QObject destructor, when the image part of the object is already
    // gone, so nothing may be read from it here. The frame lets go of its pointer, and mLastState
    // keeps the style read earlier.
    mParamFrame->setItem(nullptr);
}

// ---- handlers ----

void EditorObjectImagePropFrame::onScaleButtonClicked()
{
    if (mUpdating)
        return;
    CoFix::fixHover(mScaleButton);
    auto *menu = new QMenu(this);
    for (const ImageScaleEntry &entry : kImageScaleEntries) {
        QAction *action = menu->addAction(QString::fromUtf8(entry.text));
        action->setProperty(kImageScaleProperty, entry.factor);
    }
    // exec runs its own event loop and gives null when the menu is dismissed, in which case the
    // object is left alone. The menu opens at the lower left corner of the button.
    QAction *chosen = menu->exec(mScaleButton->mapToGlobal(QPoint(0, mScaleButton->height())));
    // The object may have gone while the menu was open: mItem is then the template.
    if (chosen) {
        mItem->resizeTo(chosen->property(kImageScaleProperty).toDouble());
        updateState();
    }
    menu->deleteLater();
}

void EditorObjectImagePropFrame::onDecorationButtonClicked(QAbstractButton *button)
{
    if (mUpdating)
        return;
    if (button == mShapeTabButton) {
        mItem->setDecorationMode(ImageItem::ShapeDecoration);
        // Switching to shapes applies the list's current selection at once, without waiting for
        // another click in the list.
        mItem->setShapeFile(mShapeList->selectedFilePath());
    } else {
        mItem->setDecorationMode(ImageItem::ClipDecoration);
    }
    _showDecorationPage();
}

void EditorObjectImagePropFrame::onClipButtonClicked()
{
    if (mUpdating)
        return;
    const int type = mClipGroup->checkedId();
    // checkedId is -1 when no box is checked, which is not a clip type, so it is turned into
    // NoClip.
    mItem->setClipType(type < 0 ? ImageItem::NoClip : type);
}

void EditorObjectImagePropFrame::onSpinBoxValueChanged(int value)
{
    if (mUpdating)
        return;
    if (sender() == mRoundSpinBox)
        mItem->setRoundAmount(value);
    updateState();
}

void EditorObjectImagePropFrame::onSliderValueChanged(int value)
{
    if (mUpdating)
        return;
    QObject *slider = sender();
    if (slider == mAngleSlider) {
        // The page does not rotate the object itself. It asks for the change and returns without
        // refreshing mLastState.
        Q_EMIT requestChangeAngle(value);
        return;
    }
    if (slider == mOpacitySlider)
        mItem->setAlpha(value);
    else if (slider == mMarginSlider)
        mItem->setShapeMargin(100 - value);
    updateState();
}

void EditorObjectImagePropFrame::onCheckBoxClicked()
{
    QObject *box = sender();
    if (box == mKeepAspectCheckBox) {
        mItem->setKeepAspectRatio(mKeepAspectCheckBox->isChecked());
    } else if (box == mAntiAliasCheckBox) {
        mItem->setBmpAntiAlias(mAntiAliasCheckBox->isChecked());
    } else if (box == mFillCheckBox) {
        // Returns early because updateFillBrush ends in updateState itself.
        updateFillBrush();
        return;
    }
    updateState();
}

// Writes the check box into the object, then reads the gradient back, since the object settles how
// brush and gradient go together. The frame is blocked so that showing the gradient does not come
// back through onParameterChanged as an edit.
void EditorObjectImagePropFrame::updateFillBrush()
{
    mItem->setFillBrushEnabled(mFillCheckBox->isChecked());
    const QSignalBlocker block(mParamFrame);
    mParamFrame->setValue(Param::FillGradient, QVariant::fromValue(mItem->fillGradient()));
    updateState();
}

void EditorObjectImagePropFrame::onShapeButtonClicked()
{
    QObject *button = sender();
    if (button == mNoStretchButton)
        mItem->setShapeStretch(false);
    else if (button == mStretchButton)
        mItem->setShapeStretch(true);
    else if (button == mFlipHButton)
        mItem->flipShape(true);
    else if (button == mFlipVButton)
        mItem->flipShape(false);
    updateState();
}

void EditorObjectImagePropFrame::onShapeFileSelected(QString shapeFile, bool)
{
    mItem->setShapeFile(shapeFile);
    updateState();
}

void EditorObjectImagePropFrame::onBrushClicked()
{
    // Clicking the brush button while the fill is off turns the fill on. setChecked raises no
    // clicked, so updateFillBrush has to be called directly; with the fill already on there is
    // nothing to do.
    if (mUpdating || mItem->fillBrushEnabled())
        return;
    mFillCheckBox->setChecked(true);
    updateFillBrush();
}

void EditorObjectImagePropFrame::onBrushChanged(CoBrush brush)
{
    if (mUpdating)
        return;
    mItem->setFillBrush(brush);
    updateState();
}

void EditorObjectImagePropFrame::onCompositionModeChanged(int index)
{
    if (mUpdating)
        return;
    // The index is a row of the combo box, not a mode, so it is translated first.
    mItem->setCompositionMode(CompositionModeComboBox::indexToCompositionMode(index));
}

void EditorObjectImagePropFrame::onParameterChanged(int type, QVariant value)
{
    if (mUpdating)
        return;
    // Shadow parameters are tried first. A true answer means the type was handled there, and the
    // switch below is skipped.
    if (EditorObjectShadowParameters::applyDropShadow(mItem, type, value)) {
        updateState();
        return;
    }
    switch (type) {
    case Param::FillGradient:
        // A value that holds no gradient sets a default-constructed one. The fill check box is
        // then read back from the object, the mirror image of what updateFillBrush does.
        mItem->setFillGradient(value.canConvert<EditorGradient>() ? value.value<EditorGradient>() : EditorGradient());
        mFillCheckBox->setChecked(mItem->fillBrushEnabled());
        break;
    case Param::DistortionEnabled:
        // Keep aspect is read back from the object, not written. The box is disabled while
        // distortion is on.
        mKeepAspectCheckBox->setChecked(mItem->keepAspectRatio());
        mKeepAspectCheckBox->setEnabled(!value.toBool());
        break;
    default:
        break;
    }
    // Types without a case of their own still get here, so style changes that need no control
    // update are remembered too.
    updateState();
}

// ---- making objects ----

EditorObjectImageItem *EditorObjectImagePropFrame::_newItem(EditorObjectControlItem *layer) const
{
    auto *item = new ImageItem(nullptr);
    item->restoreState(mLastState, EditorObjectItem::StateType::Full);
    // These lines must follow restoreState, which would otherwise bring back remembered values. A
    // style saved at opacity 40 still gives a new object at 100.
    item->setAlpha(100);
    item->setKeepAspectRatio(true);
    item->setReferenceSize(layer->imageRect().size());
    return item;
}

// With a visible area of 1000 by 800, a 4000 by 3000 bitmap gets a box of 800 by 640 and becomes
// 800 by 600. A 200 by 100 bitmap would grow to 800 by 400, so it falls back to 200 by 100. A
// vector image of 100 by 100 gets a box of 250 by 200 and does grow, to 200 by 200.
EditorObjectImageItem *EditorObjectImagePropFrame::_place(
    EditorObjectControlItem *layer, EditorObjectImageItem *item, const QSize &contentSize)
{
    const GraphicsView *view = layer->graphicsView();
    // Without a view the whole picture counts as visible.
    const QRectF visible = view ? view->visualRect() : layer->imageRect();
    item->setCenter(visible.center());
    const bool bitmap = item->imageMode() == ImageItem::BitmapMode;
    const double share = bitmap ? kImageBitmapBox : kImageVectorBox;
    const QSize box(int(visible.width() * share), int(visible.height() * share));
    QSize size = contentSize.scaled(box, Qt::KeepAspectRatio);
    // A bitmap is never shown larger than its pixels.
    if (bitmap && (size.width() > contentSize.width() || size.height() > contentSize.height()))
        size = contentSize;
    // The rectangle is laid around the origin, since the position was already given by setCenter:
    // 800 by 600 starts at -400, -300. The halves are integer divisions, so an odd size sits half
    // a unit off centre.
    item->setRect(QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height()));
    if (!layer->addItem(item)) {
        // A refused object still belongs to this method and would leak if it were not deleted.
        delete item;
        return nullptr;
    }
    return item;
}

EditorObjectImageItem *EditorObjectImagePropFrame::createNewItem(EditorObjectControlItem *layer, const QString &path)
{
    if (!layer || path.isEmpty())
        return nullptr;
    ImageItem *item = _newItem(layer);
    const QSize size = item->loadFile(path);
    // An empty size is how a failed load shows. The object has not reached the layer yet, so it is
    // deleted here.
    if (size.width() <= 0 || size.height() <= 0) {
        delete item;
        return nullptr;
    }
    return _place(layer, item, size);
}

EditorObjectImageItem *EditorObjectImagePropFrame::createNewItem(EditorObjectControlItem *layer, const QImage &image)
{
    if (!layer)
        return nullptr;
    ImageItem *item = _newItem(layer);
    item->loadImage(image);
    return _place(layer, item, image.size());
}

EditorObjectImageItem *EditorObjectImagePropFrame::createNewItemFromClipboard(EditorObjectControlItem *layer)
{
    const QMimeData *data = MimeUtils::clipboardMimeData();
    if (!layer || !data)
        return nullptr;
    QStringList files;
    QImage image;
    QString name;
    MimeUtils::getMimeData(data, files, image, name);
    // Files win over image data. If the first file cannot be loaded the answer is null; the image
    // on the same clipboard is not tried instead.
    if (!files.isEmpty())
        return createNewItem(layer, files.first());
    if (!image.isNull())
        return createNewItem(layer, image);
    return nullptr;
}

QList<EditorObjectImageItem *> EditorObjectImagePropFrame::createNewItems(
    EditorObjectControlItem *layer, const QList<QString> &paths)
{
    QList<ImageItem *> made;
    // Paths that give no object are skipped, so the result can be shorter than the list of paths
    // and positions in the two need not match.
    for (const QString &path : paths)
        if (ImageItem *item = createNewItem(layer, path))
            made << item;
    return made;
}

QStringList EditorObjectImagePropFrame::_askFiles(bool multiple)
{
    QString folder = CoConfig::stringValue(imagePathKey(), QString());
    if (folder.isEmpty())
        folder = CoStandardPaths::pictures();
    QString filter = openFilter();
    const QString start = folder + QStringLiteral("/*.*");
    QStringList files;
    if (multiple) {
        files = QFileDialog::getOpenFileNames(this, QString(), start, filter, &filter);
    } else {
        const QString file = QFileDialog::getOpenFileName(this, QString(), start, filter, &filter);
        if (!file.isEmpty())
            files << file;
    }
    // Cancelling leaves the remembered folder as it was. The single and multiple dialogs share one
    // setting, so each starts where the other last succeeded.
    if (!files.isEmpty()) {
        const QString chosen = QFileInfo(files.first()).absolutePath();
        if (!chosen.isEmpty())
            CoConfig::setValue(imagePathKey(), chosen);
    }
    return files;
}

EditorObjectImageItem *EditorObjectImagePropFrame::createNewItem(EditorObjectControlItem *layer)
{
    // The dialog runs an event loop in which the layer can be deleted, so the raw pointer is used
    // only after the guard has been checked.
    QPointer<EditorObjectControlItem> guard(layer);
    const QStringList files = _askFiles(false);
    return files.isEmpty() || !guard ? nullptr : createNewItem(layer, files.first());
}

QList<EditorObjectImageItem *> EditorObjectImagePropFrame::createNewItems(EditorObjectControlItem *layer)
{
    QPointer<EditorObjectControlItem> guard(layer);
    const QStringList files = _askFiles(true);
    // A cancelled dialog gives no files and so an empty list, the same answer as for a layer that
    // has gone.
    return guard ? createNewItems(layer, files) : QList<ImageItem *>();
}

EditorObjectItem *EditorObjectImagePropFrame::createNewItem(EditorObjectControlItem *layer, QWidget *anchor,
    Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment)
{
    // The anchored form of creation means the sticker picker for this page; files and images come
    // in through the other overloads.
    return createNewStickerItem(layer, anchor, anchorAlignment, popupAlignment);
}

EditorObjectImageItem *EditorObjectImagePropFrame::createNewStickerItem(EditorObjectControlItem *layer,
    QWidget *anchor, Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment)
{
    if (!layer)
        return nullptr;
    // The picker is made once and reused. It belongs to the window, and the QPointer turns null if
    // the window deletes it, so the next call makes a new one.
    if (!mStickerPopup)
        mStickerPopup = new EditorObjectStickerListPopup(window());
    EditorObjectStickerListPopup *popup = mStickerPopup;
    popup->setAnchorWidget(anchor, anchorAlignment, popupAlignment, 0);
    popup->show();
    // The picker outlives each call, so an earlier choice is cleared; otherwise closing it without
    // choosing would insert the previous sticker again.
    popup->clearSelectedSticker();

    // The page, its window (the picker's parent) or the layer may go while the
    // picker is open; a picker that goes without closing ends the wait too.
    QPointer<EditorObjectImagePropFrame> self(this);
    QPointer<EditorObjectControlItem> layerGuard(layer);
    // If the picker is not on screen after show, no closed signal may come and the loop would
    // never end, so the wait is skipped.
    if (popup->isVisible()) {
        QEventLoop loop;
        connect(popup, &CoPopup::closed, &loop, &QEventLoop::quit);
        connect(popup, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // self must be tested first: mStickerPopup is a member, and reading it after the page is gone
    // would touch freed memory. The local popup pointer is used again only once both tests have
    // passed.
    if (!self || !mStickerPopup)
        return nullptr;
    popup->hide();
    const QString path = popup->selectedSticker();
    // The layer is checked last, just before it is used, because it can disappear while the page
    // and the picker both survive.
    if (path.isEmpty() || !layerGuard)
        return nullptr;
    ImageItem *item = _newItem(layer);
    const QSize size = item->loadSticker(path);
    return _place(layer, item, size);
}
