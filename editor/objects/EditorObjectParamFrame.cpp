/*
 * Builds the object side panel: six foldable groups, where opening one folds the others, with
 * widgets for the object's own settings, distortion, outline, two shadows and the gradient fill.
 * User input ends in parameterChanged(); setValue() runs the other way and raises mUpdating, so
 * that the widgets' change signals are not reported back. The fill is kept whole in mGradient:
 * each gradient control edits that copy and _reportGradient() sends all of it. The group check
 * boxes report through clicked(), which setChecked() does not raise, so they need no such flag.
 * Distortion is written to the item directly.
 */
#include "EditorObjectParamFrame.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorGradientCurveButton.h"
#include "EditorGradientFavoritesPopup.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectItem.h"
#include "GradientButton.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace EditorObjectParamFramePrivate {

// Puts a title row above a content widget that starts folded. An expandable group gets a plus
// button and its content stays enabled; the others get a check box whose state also enables the
// content. Only one of mExpandButton and mCheckBox is created, so code using either must know the
// variant.
GroupFrame::GroupFrame(const QString &title, QWidget *content, bool expandable, QWidget *parent)
    : QFrame(parent)
    , mContent(content)
{
    setObjectName(QStringLiteral("groupFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mTitleRow = new QWidget(this);
    mTitleRow->setObjectName(QStringLiteral("title"));
    auto *row = new QHBoxLayout(mTitleRow);
    row->setContentsMargins(0, 0, 0, 0);
    if (expandable) {
        auto *stack = new QStackedWidget(mTitleRow);
        mExpandButton = new CoIconButton(QStringLiteral("editor_plus"), stack);
        mExpandButton->setObjectName(QStringLiteral("expandButton"));
        mExpandButton->setCheckable(true);
        mExpandButton->setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
        mExpandButton->setProperty("_style", QStringLiteral("minIcon"));
        stack->addWidget(mExpandButton);
        // Keeps the title rows of both variants alike; never shown.
        stack->addWidget(new QCheckBox(stack));
        stack->setCurrentIndex(0);
        row->addWidget(stack);
        connect(mExpandButton, &QAbstractButton::clicked, this, &GroupFrame::onButtonClicked);
    } else {
        mCheckBox = new QCheckBox(mTitleRow);
        mCheckBox->setObjectName(QStringLiteral("groupCheckBox"));
        row->addWidget(mCheckBox);
        // clicked() carries user input only, while toggled() also fires for setChecked(). So code
        // can set the box without a report, yet the content is still enabled or disabled to match.
        connect(mCheckBox, &QAbstractButton::clicked, this, &GroupFrame::onCheckBoxClicked);
        connect(mCheckBox, &QAbstractButton::toggled, mContent, &QWidget::setEnabled);
    }
    mTitleButton = new CoIconButton(mTitleRow);
    mTitleButton->setObjectName(QStringLiteral("titleButton"));
    mTitleButton->setProperty("_style", QStringLiteral("minIcon"));
    mTitleButton->setText(title);
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(mTitleButton, 1, Qt::AlignVCenter);
    connect(mTitleButton, &QAbstractButton::clicked, this, &GroupFrame::onButtonClicked);

    layout->addWidget(mTitleRow);
    layout->addWidget(mContent, 1);
    mContent->setParent(this);
    mContent->hide();
    // toggled() has not fired yet, so the first state is set by hand: a new box is unchecked and
    // its content disabled.
    mContent->setEnabled(!mCheckBox || mCheckBox->isChecked());
}

// Folds or unfolds without emitting selected(), which is what lets _expandOnly() call it on every
// group without a signal loop.
void GroupFrame::setSelected(bool selected)
{
    mSelected = selected;
    mContent->setVisible(selected);
    // A click on the title ends here as well, so the plus button's checked state has to be brought
    // in line.
    if (mExpandButton)
        mExpandButton->setChecked(selected);
}

void GroupFrame::onCheckBoxClicked(bool checked)
{
    Q_EMIT this->checked(checked);
}

void GroupFrame::onButtonClicked()
{
    setSelected(!mSelected);
    Q_EMIT selected(mSelected);
}

} // namespace EditorObjectParamFramePrivate

using EditorObjectParamFramePrivate::GroupFrame;

namespace {

// Minimum width of column 0 in each group's grid, so that labels line up from group to group.
constexpr int kParamLabelWidth = 40;
// Carries the gradient kind on each control; onGradientButtonClicked() reads it from the sender.
const char kGradientTypeProperty[] = "_gradientType";

// A free function has no tr(), so the context is named by hand; it must stay the class name for
// the texts to be found with those of the class.
QLabel *paramLabel(const char *key, QWidget *parent)
{
    return new QLabel(QCoreApplication::translate("EditorObjectParamFrame", key), parent);
}

CoIconButton *paramFavoritesButton(QWidget *parent, const char *name)
{
    auto *button = new CoIconButton(QStringLiteral("editor_favorite"), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QCoreApplication::translate("EditorObjectParamFrame", QT_TR_NOOP("favorites")));
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

CoColorButton *paramColorButton(QWidget *parent, const char *name, bool opacity)
{
    auto *button = new CoColorButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setOpacityEnabled(opacity);
    return button;
}

} // namespace

// content holds the object's own settings and may be null; outlineOnlyButton decides only whether
// that button is shown. The contents are built one by one first, then wrapped in GroupFrames,
// which take them over as children.
EditorObjectParamFrame::EditorObjectParamFrame(QFrame *content, const QString &title, bool outlineOnlyButton,
                                               QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("objectParamFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Remembered before content is replaced. An empty frame keeps the group in place, though
    // hidden, so the indices of the later groups do not shift.
    const bool hasContent = content != nullptr;
    if (!content)
        content = new QFrame;
    content->setObjectName(QStringLiteral("content"));

    // Group 1: distortion.
    auto *transform = new QFrame;
    QGridLayout *grid = _groupGrid(transform);
    mDistortionButton = new CoIconButton(transform);
    mDistortionButton->setObjectName(QStringLiteral("distortionButton"));
    mDistortionButton->setText(tr("filter/transform") + QStringLiteral("..."));
    grid->addWidget(mDistortionButton, 0, 1);
    grid->setColumnMinimumWidth(2, kParamLabelWidth);
    connect(mDistortionButton, &QAbstractButton::clicked, this, &EditorObjectParamFrame::onDistortionButtonClicked);

    // Group 2: outline.
    auto *outline = new QFrame;
    grid = _groupGrid(outline);
    mOutlineBrushButton = new CoBrushButton(outline);
    mOutlineBrushButton->setObjectName(QStringLiteral("outlineBrushButton"));
    mOutlineBrushButton->setTracking(true);
    connect(mOutlineBrushButton, &CoBrushButton::brushChanged, this, &EditorObjectParamFrame::onBrushChanged);
    // Created in both variants, so value(), setValue() and _reportGradient() can use it without a
    // null check.
    mOutlineOnlyButton = new CoIconButton(QStringLiteral("editor_switch_text_outline"), outline);
    mOutlineOnlyButton->setObjectName(QStringLiteral("outlineOnlyButton"));
    mOutlineOnlyButton->setCheckable(true);
    mOutlineOnlyButton->setProperty("_style", QStringLiteral("minIcon"));
    mOutlineOnlyButton->setToolTip(tr("outlineonly"));
    connect(mOutlineOnlyButton, &QAbstractButton::toggled, this, &EditorObjectParamFrame::onButtonToggled);
    grid->addWidget(paramLabel(QT_TR_NOOP("color/title"), outline), 1, 0);
    if (outlineOnlyButton) {
        auto *pair = new QHBoxLayout;
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(6);
        pair->addWidget(mOutlineBrushButton);
        pair->addWidget(mOutlineOnlyButton);
        grid->addLayout(pair, 1, 1, 1, 2);
    } else {
        grid->addWidget(mOutlineBrushButton, 1, 1);
        grid->addWidget(mOutlineOnlyButton, 1, 2);
        // An explicit hide() lasts when the panel is shown; a child merely not shown yet would
        // appear with it.
        mOutlineOnlyButton->hide();
    }
    grid->addWidget(paramLabel(QT_TR_NOOP("thickness"), outline), 2, 0);
    mOutlineWidthSlider = _addSlider(grid, 2, 1, 1, 1, {}, 100, "outlineWidthSlider");
    // The map lets one slot serve these sliders, and lets value() and setValue() find the slider
    // of a parameter. Each slider parameter handled there must have an entry, since key() gives
    // null for a missing one and the result is used unchecked.
    mSliderIds.insert(mOutlineWidthSlider, OutlineWidth);
    grid->addItem(new QSpacerItem(1, 1), 3, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    // Group 3: drop shadow.
    auto *dropShadow = new QFrame;
    grid = _groupGrid(dropShadow);
    grid->addWidget(paramLabel(QT_TR_NOOP("color/title"), dropShadow), 0, 0);
    mDropShadowColorButton = paramColorButton(dropShadow, "dropShadowColorButton", true);
    grid->addWidget(mDropShadowColorButton, 0, 1, Qt::AlignLeft);
    grid->addWidget(paramLabel(QT_TR_NOOP("distance"), dropShadow), 1, 0);
    mDropShadowLengthSlider = _addSlider(grid, 1, 1, 1, 1, {}, 100, "dropShadowLengthSlider");
    grid->addWidget(paramLabel(QT_TR_NOOP("filter/blur"), dropShadow), 2, 0);
    mDropShadowRadiusSlider = _addSlider(grid, 2, 1, 1, 0, {}, 100, "dropShadowRadiusSlider");
    grid->addWidget(paramLabel(QT_TR_NOOP("angle"), dropShadow), 3, 0);
    mDropShadowAngleSlider = _addSlider(grid, 3, 1, 1, 0, { 45, 135, 225, 315 }, 360, "dropShadowAngleSlider");
    mSliderIds.insert(mDropShadowLengthSlider, DropShadowLength);
    mSliderIds.insert(mDropShadowRadiusSlider, DropShadowRadius);
    mSliderIds.insert(mDropShadowAngleSlider, DropShadowAngle);
    grid->addItem(new QSpacerItem(1, 1), 4, 0);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    // Group 4: outer glow.
    auto *outerGlow = new QFrame;
    grid = _groupGrid(outerGlow);
    grid->addWidget(paramLabel(QT_TR_NOOP("color/title"), outerGlow), 0, 0);
    mOuterShadowColorButton = paramColorButton(outerGlow, "outerShadowColorButton", true);
    grid->addWidget(mOuterShadowColorButton, 0, 1, Qt::AlignLeft);
    grid->addWidget(paramLabel(QT_TR_NOOP("thickness"), outerGlow), 1, 0);
    mOuterShadowLengthSlider = _addSlider(grid, 1, 1, 1, 1, {}, 100, "outerShadowLengthSlider");
    grid->addWidget(paramLabel(QT_TR_NOOP("filter/blur"), outerGlow), 2, 0);
    mOuterShadowRadiusSlider = _addSlider(grid, 2, 1, 1, 0, {}, 100, "outerShadowRadiusSlider");
    mSliderIds.insert(mOuterShadowLengthSlider, OuterShadowLength);
    mSliderIds.insert(mOuterShadowRadiusSlider, OuterShadowRadius);
    grid->addItem(new QSpacerItem(1, 1), 3, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    for (CoColorButton *button : { mDropShadowColorButton, mOuterShadowColorButton })
        connect(button, &CoColorButton::colorChanged, this, &EditorObjectParamFrame::onColorChanged);

    // Group 5: gradient fill, one row per kind.
    auto *gradient = new QFrame;
    grid = _groupGrid(gradient);
    // Shares of the spare width for columns 1 to 5; column 0 holds the labels and radios and gets
    // none.
    const int stretches[] = { 3, 3, 2, 3, 3 };
    for (int column = 1; column <= 5; ++column)
        grid->setColumnStretch(column, stretches[column - 1]);
    mGradientTypeGroup = new QButtonGroup(gradient);
    for (int type : { EditorGradient::Poly, EditorGradient::Duo, EditorGradient::Mono }) {
        auto *radio = new QRadioButton(gradient);
        radio->setObjectName(QStringLiteral("gradientRadio%1").arg(type));
        radio->setProperty(kGradientTypeProperty, type);
        // The button id is the kind itself, so idClicked() hands it straight to
        // mGradient.setType().
        mGradientTypeGroup->addButton(radio, type);
        const int row = type == EditorGradient::Poly ? 0 : type == EditorGradient::Duo ? 1 : 2;
        grid->addWidget(radio, row, 0, Qt::AlignRight);
    }
    // Emitted for clicks only; _checkGradientRadio() therefore causes no report.
    connect(mGradientTypeGroup, &QButtonGroup::idClicked, this, &EditorObjectParamFrame::onGradientTypeChanged);

    mPolyButton = new GradientButton(QStringLiteral(":/res/object/grd/poly"), QString(), gradient);
    mPolyButton->setObjectName(QStringLiteral("gradientPolyButton"));
    mPolyButton->setTracking(true);
    mPolyButton->setGradientDefault();
    grid->addWidget(mPolyButton, 0, 1, 1, 2);
    mPolyFavoritesButton = paramFavoritesButton(gradient, "gradientPolyFavoritesButton");
    grid->addWidget(mPolyFavoritesButton, 0, 3, 1, 2, Qt::AlignLeft);

    mDuoColor0Button = paramColorButton(gradient, "gradientDuoColor0Button", true);
    mDuoColor1Button = paramColorButton(gradient, "gradientDuoColor1Button", true);
    grid->addWidget(mDuoColor0Button, 1, 1);
    grid->addWidget(mDuoColor1Button, 1, 2);
    mDuoFavoritesButton = paramFavoritesButton(gradient, "gradientDuoFavoritesButton");
    grid->addWidget(mDuoFavoritesButton, 1, 3, Qt::AlignLeft);
    mCurveButton = new EditorGradientCurveButton(gradient);
    mCurveButton->setObjectName(QStringLiteral("gradientCurveButton"));
    mCurveButton->setTracking(true);
    grid->addWidget(mCurveButton, 1, 4);

    mMonoColorButton = paramColorButton(gradient, "gradientMonoColorButton", false);
    grid->addWidget(mMonoColorButton, 2, 1, 1, 2);
    mMonoButton = new GradientButton(QStringLiteral(":/res/object/grd/mono"), QString(), gradient);
    mMonoButton->setObjectName(QStringLiteral("gradientMonoButton"));
    mMonoButton->setTracking(true);
    mMonoButton->setEditable(false);
    mMonoButton->setGradientDefault();
    grid->addWidget(mMonoButton, 2, 4);

    grid->addWidget(paramLabel(QT_TR_NOOP("angle"), gradient), 3, 0);
    // Left out of mSliderIds because the angle is part of the gradient; onSliderChanged() checks
    // for this slider first. It spans columns 1 to 4, so its spin box lands in column 5.
    mGradientAngleSlider = _addSlider(grid, 3, 1, 4, 0, { 90, 180, 270 }, 360, "gradientAngleSlider");

    _addGradientControl(mPolyButton, EditorGradient::Poly);
    _addGradientControl(mPolyFavoritesButton, EditorGradient::Poly);
    _addGradientControl(mDuoColor0Button, EditorGradient::Duo);
    _addGradientControl(mDuoColor1Button, EditorGradient::Duo);
    _addGradientControl(mDuoFavoritesButton, EditorGradient::Duo);
    _addGradientControl(mCurveButton, EditorGradient::Duo);
    _addGradientControl(mMonoColorButton, EditorGradient::Mono);
    _addGradientControl(mMonoButton, EditorGradient::Mono);
    for (CoColorButton *button : { mDuoColor0Button, mDuoColor1Button, mMonoColorButton })
        connect(button, &CoColorButton::colorChanged, this, &EditorObjectParamFrame::onColorChanged);
    // The favourites buttons first make their kind current (above), then open.
    for (CoIconButton *button : { mPolyFavoritesButton, mDuoFavoritesButton })
        connect(button, &QAbstractButton::clicked, this, &EditorObjectParamFrame::onGradientFavoritesClicked);
    connect(mCurveButton, &EditorGradientCurveButton::changed, this, &EditorObjectParamFrame::onGradientDuoCurveChanged);
    for (GradientButton *button : { mPolyButton, mMonoButton })
        connect(button, &GradientButton::valueChanged, this, &EditorObjectParamFrame::onGradientValueChanged);

    // The order is the group index: entry n becomes mGroups[n], and the rest of the class uses the
    // named indices. Moving an entry without its constant would attach reports to the wrong group.
    const std::pair<QString, QWidget *> groups[] = {
        { title, content },
        { tr("object/transform"), transform },
        { tr("outline"), outline },
        { tr("object/dropshadow"), dropShadow },
        { tr("object/outerglow"), outerGlow },
        { tr("object/gradient"), gradient },
    };
    for (const auto &entry : groups) {
        const int index = mGroups.size();
        entry.second->setObjectName(QStringLiteral("content"));
        // Only the content group is expandable; the other five get a check box, which value(),
        // setValue() and setItem() rely on.
        auto *group = new GroupFrame(entry.first, entry.second, index == ContentGroup, this);
        bool enabled = true;
        if (index == ContentGroup)
            enabled = hasContent;
        else if (index == TransformGroup)
            enabled = EditorObjectDialogRegistry::hasDistortionDialog();
        // Kept next to the visibility because isVisible() is false for every group while the panel
        // itself is hidden; updateHeight() reads the property instead.
        group->setProperty("_enabled_", enabled);
        group->setVisible(enabled);
        connect(group, &GroupFrame::checked, this, &EditorObjectParamFrame::onGroupFrameChecked);
        connect(group, &GroupFrame::selected, this, &EditorObjectParamFrame::onGroupFrameSelected);
        layout->addWidget(group);
        mGroups.append(group);
    }
    mGroups.first()->setProperty("_first", true);
    mGroups.last()->setProperty("_last", true);
    // Takes up the height left over when the open group is shorter than the tallest one, which
    // keeps the titles at the top.
    layout->addStretch(1);
}

QGridLayout *EditorObjectParamFrame::_groupGrid(QFrame *content) const
{
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    grid->setColumnMinimumWidth(0, kParamLabelWidth);
    return grid;
}

// Pairs a slider with a spin box of the same range and returns the slider; the spin box goes in
// the column after the slider's span. grid must already be installed on a widget, since both are
// created as children of grid->parentWidget().
CoSlider *EditorObjectParamFrame::_addSlider(QGridLayout *grid, int row, int column, int columnSpan, int min,
                                             const QVector<int> &stops, int max, const char *name)
{
    QWidget *parent = grid->parentWidget();
    auto *slider = new CoSlider(parent);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(min, stops, max);
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name) + QStringLiteral("Spin"));
    spin->setRange(min, max);
    // Range and first value go in before the connections, so building the pair reports nothing.
    spin->setValue(slider->value());
    // The two-way link ends by itself: typing 40 moves the slider, whose signal sets 40 on the
    // spin box again, and an unchanged QSpinBox value emits nothing. As this link is made before
    // the one to onSliderChanged(), the spin box already agrees when the change is reported.
    connect(slider, &CoSlider::valueChanged, spin, &QSpinBox::setValue);
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
    connect(slider, &CoSlider::valueChanged, this, &EditorObjectParamFrame::onSliderChanged);
    WheelEventEater::instance()->addSpinBox(spin);
    grid->addWidget(slider, row, column, 1, columnSpan);
    grid->addWidget(spin, row, column + columnSpan);
    return slider;
}

void EditorObjectParamFrame::_addGradientControl(QAbstractButton *button, int type)
{
    button->setProperty(kGradientTypeProperty, type);
    connect(button, &QAbstractButton::clicked, this, &EditorObjectParamFrame::onGradientButtonClicked);
}

// Null for an index out of range, which setGroupEnabled() and setSelectedGroup() treat as nothing
// to do.
GroupFrame *EditorObjectParamFrame::group(int index) const
{
    return index >= 0 && index < mGroups.size() ? mGroups.at(index) : nullptr;
}

void EditorObjectParamFrame::setGroupEnabled(int index, bool enabled)
{
    GroupFrame *group = this->group(index);
    if (!group)
        return;
    // A distortion switch without a dialog to edit it would be dead.
    if (index == TransformGroup && !EditorObjectDialogRegistry::hasDistortionDialog())
        enabled = false;
    // Both are needed: the property for updateHeight(), the visibility for the user. The frame's
    // height is not recomputed here.
    group->setProperty("_enabled_", enabled);
    group->setVisible(enabled);
}

void EditorObjectParamFrame::setSelectedGroup(int index)
{
    GroupFrame *group = this->group(index);
    if (!group)
        return;
    group->setSelected(true);
    _expandOnly(group);
}

// Null clears the item: the distortion box is unchecked and onDistortionButtonClicked() then does
// nothing. setChecked() raises no clicked(), so showing the item's state does not write it back.
void EditorObjectParamFrame::setItem(EditorObjectItem *item)
{
    mItem = item;
    mGroups.at(TransformGroup)->checkBox()->setChecked(item && item->distortionEnabled());
}

void EditorObjectParamFrame::_expandOnly(GroupFrame *group)
{
    // Going through all groups is what keeps one group at most open. A title click on the open
    // group bypasses this and leaves none open.
    for (GroupFrame *other : mGroups)
        other->setSelected(other == group);
}

bool EditorObjectParamFrame::event(QEvent *event)
{
    // QWidget sends this once its style is applied and before it is first shown, so the size hints
    // can be measured.
    if (event->type() == QEvent::Polish)
        updateHeight();
    return QFrame::event(event);
}

void EditorObjectParamFrame::updateHeight()
{
    // The property is set around the work, so that a call arriving while the height is being
    // changed returns at once.
    if (property("_setFixedHeight_").toBool())
        return;
    setProperty("_setFixedHeight_", true);
    int titles = 0;
    int tallest = 0;
    // Each enabled title is counted but only the tallest content, as one group is open at a time.
    // Five titles of 24 with contents of up to 150 give 270 whichever group is open, so switching
    // groups does not resize the panel.
    for (GroupFrame *group : mGroups) {
        if (!group->property("_enabled_").toBool())
            continue;
        titles += group->titleRow()->sizeHint().height();
        tallest = std::max(tallest, group->content()->sizeHint().height());
    }
    setFixedHeight(titles + tallest);
    setProperty("_setFixedHeight_", false);
}

// Reads the widgets as they stand, or mGradient for the fill. DistortionEnabled has no case here
// and gives an invalid QVariant, as that state belongs to the item.
QVariant EditorObjectParamFrame::value(int type) const
{
    switch (type) {
    case OutlineEnabled:
        return mGroups.at(OutlineGroup)->checkBox()->isChecked();
    case DropShadowEnabled:
        return mGroups.at(DropShadowGroup)->checkBox()->isChecked();
    case OuterShadowEnabled:
        return mGroups.at(OuterGlowGroup)->checkBox()->isChecked();
    case OutlineOnly:
        return mOutlineOnlyButton->isChecked();
    case OutlineBrush:
        return mOutlineBrushButton->brush().save();
    case OutlineWidth:
    case DropShadowLength:
    case DropShadowRadius:
    case DropShadowAngle:
    case OuterShadowLength:
    case OuterShadowRadius:
        return mSliderIds.key(type)->value();
    case DropShadowColor:
        return mDropShadowColorButton->color();
    case OuterShadowColor:
        return mOuterShadowColorButton->color();
    case FillGradient:
        return QVariant::fromValue(mGradient);
    default:
        return QVariant();
    }
}

// Shows a value without reporting it; an unknown type is ignored.
void EditorObjectParamFrame::setValue(int type, const QVariant &value)
{
    // The old state is saved and put back rather than reset to false, so a call made while
    // updating is already on does not end it early.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    switch (type) {
    case OutlineEnabled:
        mGroups.at(OutlineGroup)->checkBox()->setChecked(value.toBool());
        break;
    case DropShadowEnabled:
        mGroups.at(DropShadowGroup)->checkBox()->setChecked(value.toBool());
        break;
    case OuterShadowEnabled:
        mGroups.at(OuterGlowGroup)->checkBox()->setChecked(value.toBool());
        break;
    case OutlineOnly:
        mOutlineOnlyButton->setChecked(value.toBool());
        break;
    case OutlineBrush: {
        CoBrush brush;
        // Takes the same text form that value() and onBrushChanged() give out through
        // CoBrush::save().
        brush.restore(value.toString());
        mOutlineBrushButton->setBrush(brush);
        break;
    }
    case OutlineWidth:
    case DropShadowLength:
    case DropShadowRadius:
    case DropShadowAngle:
    case OuterShadowLength:
    case OuterShadowRadius:
        mSliderIds.key(type)->setValue(value.toInt());
        break;
    case DropShadowColor:
        mDropShadowColorButton->setColor(value.value<QColor>());
        break;
    case OuterShadowColor:
        mOuterShadowColorButton->setColor(value.value<QColor>());
        break;
    case FillGradient: {
        // The copy is taken first and the widgets follow it. With mUpdating on, their change slots
        // return early, so a widget that rounds or clamps cannot alter mGradient.
        mGradient = value.value<EditorGradient>();
        mGroups.at(GradientGroup)->checkBox()->setChecked(mGradient.enabled());
        _checkGradientRadio(mGradient.type());
        mDuoColor0Button->setColor(mGradient.duoColor0());
        mDuoColor1Button->setColor(mGradient.duoColor1());
        mCurveButton->setCurve(mGradient.duoCurve());
        mMonoColorButton->setColor(mGradient.monoColor());
        QGradient color;
        QGradient opacity;
        mGradient.monoGradients(color, opacity);
        mMonoButton->setGradient(color, opacity);
        mMonoButton->setMonoColor(mGradient.monoColor());
        mGradient.polyGradients(color, opacity);
        mPolyButton->setGradient(color, opacity);
        mGradientAngleSlider->setValue(mGradient.angle());
        break;
    }
    default:
        break;
    }
    mUpdating = wasUpdating;
}

// button() returns null for an id that no radio has; Duo is then checked. The button group is
// exclusive, so checking one radio clears the others.
void EditorObjectParamFrame::_checkGradientRadio(int type)
{
    QAbstractButton *radio = mGradientTypeGroup->button(type);
    if (!radio)
        radio = mGradientTypeGroup->button(EditorGradient::Duo);
    radio->setChecked(true);
}

// Sends the whole gradient, so callers change mGradient first; mUpdating is not checked here.
void EditorObjectParamFrame::_reportGradient()
{
    Q_EMIT parameterChanged(FillGradient, QVariant::fromValue(mGradient));
    // A gradient fill and outline-only drawing do not go together.
    if (mGradient.enabled() && mGroups.at(OutlineGroup)->checkBox()->isChecked() && mOutlineOnlyButton->isChecked()) {
        // The flag keeps onButtonToggled() quiet, so that outline-only is reported once, by the
        // emit that follows, and after the fill.
        const bool wasUpdating = mUpdating;
        mUpdating = true;
        mOutlineOnlyButton->setChecked(false);
        mUpdating = wasUpdating;
        Q_EMIT parameterChanged(OutlineOnly, false);
    }
}

void EditorObjectParamFrame::onSliderChanged(int value)
{
    if (mUpdating)
        return;
    // Spin box edits arrive through their slider, so the sender is a CoSlider in either case.
    auto *slider = static_cast<CoSlider *>(sender());
    if (slider == mGradientAngleSlider) {
        mGradient.setAngle(value);
        _reportGradient();
    } else if (mSliderIds.contains(slider)) {
        Q_EMIT parameterChanged(mSliderIds.value(slider), value);
    }
}

void EditorObjectParamFrame::onColorChanged(QColor color)
{
    if (mUpdating)
        return;
    // Five buttons share this slot. The shadow colours go out as parameters of their own; the
    // other three change mGradient and send it whole.
    QObject *button = sender();
    if (button == mDropShadowColorButton) {
        Q_EMIT parameterChanged(DropShadowColor, color);
        return;
    }
    if (button == mOuterShadowColorButton) {
        Q_EMIT parameterChanged(OuterShadowColor, color);
        return;
    }
    if (button == mDuoColor0Button) {
        mGradient.setDuoColor0(color);
    } else if (button == mDuoColor1Button) {
        mGradient.setDuoColor1(color);
    } else if (button == mMonoColorButton) {
        mGradient.setMonoColor(color);
        mMonoButton->setMonoColor(color);
    } else {
        return;
    }
    _reportGradient();
}

void EditorObjectParamFrame::onBrushChanged(CoBrush brush)
{
    if (mUpdating)
        return;
    Q_EMIT parameterChanged(OutlineBrush, brush.save());
}

void EditorObjectParamFrame::onButtonToggled(bool checked)
{
    if (mUpdating)
        return;
    Q_EMIT parameterChanged(OutlineOnly, checked);
}

void EditorObjectParamFrame::onGradientTypeChanged(int type)
{
    if (mUpdating)
        return;
    mGradient.setType(type);
    _reportGradient();
}

void EditorObjectParamFrame::onGradientButtonClicked()
{
    if (mUpdating || !sender())
        return;
    const int type = sender()->property(kGradientTypeProperty).toInt();
    mGradient.setType(type);
    _reportGradient();
    // The radio only follows here; checking it raises no idClicked(), so the change is reported
    // once.
    _checkGradientRadio(type);
}

void EditorObjectParamFrame::onGradientDuoCurveChanged(QString path)
{
    if (mUpdating)
        return;
    mGradient.setDuoCurve(path);
    _reportGradient();
}

void EditorObjectParamFrame::onGradientValueChanged()
{
    if (mUpdating)
        return;
    auto *button = static_cast<GradientButton *>(sender());
    if (button == mMonoButton)
        mGradient.setMonoGradients(button->gradientColor(), button->gradientOpacity());
    else if (button == mPolyButton)
        mGradient.setPolyGradients(button->gradientColor(), button->gradientOpacity());
    else
        return;
    _reportGradient();
}

void EditorObjectParamFrame::onGradientFavoritesClicked()
{
    if (mUpdating)
        return;
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    CoFix::fixHover(button);
    // The sender decides, not mGradient; onGradientButtonClicked(), connected earlier, has already
    // made the current kind match it.
    const bool duo = button == mDuoFavoritesButton;
    // Each click makes a new popup; it is deleted on closing, and its connections go with it.
    auto *popup = new EditorGradientFavoritesPopup(duo ? 0 : 2, window());
    popup->setObjectName(QStringLiteral("gradientFavoritesPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchorWidget(button, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    popup->show();
    // The value goes in before the change signal is connected, so that selecting the
    // equal favourite reports nothing.
    if (duo) {
        popup->setDuoColor(mGradient.duoColor0(), mGradient.duoColor1());
        connect(popup, &EditorGradientFavoritesPopup::duoColorChanged, this,
                &EditorObjectParamFrame::onGradientFavoritesDuoChanged);
    } else {
        QGradient color;
        QGradient opacity;
        mGradient.polyGradients(color, opacity);
        popup->setPolyGradients(color, opacity);
        connect(popup, &EditorGradientFavoritesPopup::polyGradientsChanged, this,
                &EditorObjectParamFrame::onGradientFavoritesPolyChanged);
    }
}

void EditorObjectParamFrame::onGradientFavoritesDuoChanged(QColor color0, QColor color1)
{
    mGradient.setDuoColor0(color0);
    mGradient.setDuoColor1(color1);
    for (CoColorButton *button : { mDuoColor0Button, mDuoColor1Button }) {
        // Blocked so that the two buttons do not each send a further report through
        // onColorChanged(); the single report follows the loop.
        const QSignalBlocker blocker(button);
        button->setColor(button == mDuoColor0Button ? color0 : color1);
    }
    _reportGradient();
}

void EditorObjectParamFrame::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    mGradient.setPolyGradients(colorGradient, opacityGradient);
    mPolyButton->setGradient(colorGradient, opacityGradient);
    _reportGradient();
}

void EditorObjectParamFrame::onDistortionButtonClicked()
{
    const EditorObjectDialogRegistry::DistortionRunner &runner = EditorObjectDialogRegistry::distortionDialog();
    // Needs both an item and a registered runner; when either is lacking the click does nothing.
    if (!mItem || !runner)
        return;
    // The frame may go away while the modal dialog runs.
    const QPointer<EditorObjectParamFrame> self(this);
    // The three callbacks turn the dialog's requests into signals, and each checks the pointer,
    // since it may be called after the frame is gone. For the same reason no member may be used
    // after the runner returns until self has been checked.
    const int result = runner(
        mItem, window(),
        [self] {
            if (self)
                Q_EMIT self->requestEnterFastMode();
        },
        [self] {
            if (self)
                Q_EMIT self->requestLeaveFastMode();
        },
        [self](double angle) {
            if (self)
                Q_EMIT self->requestChangeAngle(angle);
        });
    // Only the result 1 asks for a commit; other results end without a signal from here.
    if (self && result == 1)
        Q_EMIT requestCommitStateChange();
}

// Runs for user clicks only. The fold follows the box: checking opens this group and closes the
// others, unchecking closes it; the report comes after.
void EditorObjectParamFrame::onGroupFrameChecked(bool checked)
{
    auto *group = qobject_cast<GroupFrame *>(sender());
    const int index = mGroups.indexOf(group);
    if (index < 0)
        return;
    if (checked)
        _expandOnly(group);
    else
        group->setSelected(false);

    switch (index) {
    case TransformGroup:
        // Without an item nothing is changed or reported. With one, the item is changed here
        // before the report, while the other groups leave the change to the listener.
        if (mItem) {
            mItem->setDistortionEnabled(checked);
            Q_EMIT parameterChanged(DistortionEnabled, checked);
        }
        break;
    case OutlineGroup:
        Q_EMIT parameterChanged(OutlineEnabled, checked);
        break;
    case DropShadowGroup:
        // Drop shadow and outer glow are two modes of one shadow.
        mGroups.at(OuterGlowGroup)->checkBox()->setChecked(false);
        // Only the clicked mode is reported. setChecked() raises no clicked(), so the other box
        // goes off silently and the listener gets no OuterShadowEnabled report with this one.
        Q_EMIT parameterChanged(DropShadowEnabled, checked);
        break;
    case OuterGlowGroup:
        mGroups.at(DropShadowGroup)->checkBox()->setChecked(false);
        Q_EMIT parameterChanged(OuterShadowEnabled, checked);
        break;
    case GradientGroup:
        // The enabled state is part of the gradient, so it goes out inside FillGradient and can
        // also switch outline-only off.
        mGradient.setEnabled(checked);
        _reportGradient();
        break;
    default:
        break;
    }
}

void EditorObjectParamFrame::onGroupFrameSelected(bool selected)
{
    auto *group = qobject_cast<GroupFrame *>(sender());
    if (selected && group)
        _expandOnly(group);
}
