/*
 * Builds the time, effect and delete controls and the row of apply buttons, and shows those the
 * mode calls for. The widgets are created in every mode, so the accessors and setters work on
 * hidden ones too. User input arrives in the slots, which turn it into signals carrying
 * milliseconds, an effect or an apply request. setTime and setEffect go the other way and fill the
 * panel from outside. The effect boxes form one exclusive group, and in effect mode its state also
 * decides whether the apply row can be used.
 */
#include "AniGifListItemMenuWidget.h"

#include "AniGifListModel.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Each effect box carries its effect number under this property; effect(), setEffect() and the
// click slot read it back from there.
const char *const kEffectProperty = "_effect";

int milliseconds(double seconds)
{
    // Decimal seconds are seldom exact in binary: a product a hair below 290 still gives 290 here,
    // where a plain cast would cut it to 289.
    return qRound(seconds * 1000);
}
} // namespace

AniGifListItemMenuWidget::AniGifListItemMenuWidget(Mode mode, QWidget *parent)
    : QWidget(parent)
    , mMode(mode)
{
    auto *layout = new QVBoxLayout(this);

    mTimeGroup = new QGroupBox(tr("anigif/duration") + QStringLiteral(" (") + tr("date/seconds.short") +
                               QStringLiteral(")"));
    mTimeGroup->setObjectName(QStringLiteral("timeGroup"));
    auto *timeLayout = new QVBoxLayout(mTimeGroup);
    mTimeBox = new CoSliderBox(CoSliderBox::Decimal, mTimeGroup);
    mTimeBox->setObjectName(QStringLiteral("timeBox"));
    mTimeBox->setDecimals(2);
    // The limits of 10 and 30000 milliseconds become 0.01 and 30 seconds, so two decimals are
    // enough to reach the shortest time.
    mTimeBox->setRange(AniGifListModel::kMinTime / 1000.0, 1.0, AniGifListModel::kMaxTime / 1000.0);
    mTimeBox->setMinimumWidth(240);
    timeLayout->addWidget(mTimeBox);
    connect(mTimeBox, &CoSliderBox::valueChanged, this, &AniGifListItemMenuWidget::onSliderBoxValueChanged);
    layout->addWidget(mTimeGroup);

    mEffectGroup = new QGroupBox(tr("transitioneffect/title"));
    mEffectGroup->setObjectName(QStringLiteral("effectGroup"));
    auto *effectLayout = new QVBoxLayout(mEffectGroup);
    effectLayout->setSpacing(2);
    mEffectButtons = new QButtonGroup(this);
    mEffectButtons->setExclusive(true);
    // buttonClicked answers clicks and not setChecked() calls, which is why setEffect() can change
    // the boxes without an effectChanged.
    connect(mEffectButtons, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &AniGifListItemMenuWidget::onEffectCheckBoxClicked);
    // The loop counts through the enum, so its values must stay without gaps, and an effect added
    // after Zoom needs a new upper bound here.
    for (int effect = AniGifListItem::None; effect <= AniGifListItem::Zoom; ++effect) {
        auto *box = new QCheckBox(AniGifListItem::effectToString(AniGifListItem::Effect(effect)), mEffectGroup);
        box->setObjectName(QStringLiteral("effect%1").arg(effect));
        box->setProperty(kEffectProperty, effect);
        mEffectButtons->addButton(box, effect);
        effectLayout->addWidget(box);
    }
    layout->addWidget(mEffectGroup);

    mDeleteButton = new CoIconButton(QStringLiteral("common_delete"), this);
    mDeleteButton->setObjectName(QStringLiteral("deleteButton"));
    mDeleteButton->setIconModeBox();
    mDeleteButton->setText(tr("remove"));
    layout->addWidget(mDeleteButton, 0, Qt::AlignLeft);

    mApplyRow = new QWidget(this);
    mApplyRow->setObjectName(QStringLiteral("applyRow"));
    auto *applyLayout = new QHBoxLayout(mApplyRow);
    applyLayout->setContentsMargins(0, 0, 0, 0);
    mApplyToSelectedButton = new CoIconButton(mApplyRow);
    mApplyToSelectedButton->setObjectName(QStringLiteral("applyToSelectedButton"));
    mApplyToSelectedButton->setText(tr("anigif/applytoselected"));
    mApplyToAllButton = new CoIconButton(mApplyRow);
    mApplyToAllButton->setObjectName(QStringLiteral("applyToAllButton"));
    mApplyToAllButton->setText(tr("anigif/applytoall"));
    for (CoIconButton *button : {mApplyToSelectedButton, mApplyToAllButton}) {
        button->setStyleSheet(QStringLiteral("text-align: center; padding-left: 15px; padding-right: 15px;"));
        applyLayout->addWidget(button);
    }
    layout->addWidget(mApplyRow);

    for (CoIconButton *button : {mDeleteButton, mApplyToSelectedButton, mApplyToAllButton})
        connect(button, &CoIconButton::clicked, this, &AniGifListItemMenuWidget::onButtonClicked);

    const bool cell = mode == CellMode;
    const bool time = mode == TimeMode;
    mTimeGroup->setVisible(cell || time);
    mEffectGroup->setVisible(!time);
    mDeleteButton->setVisible(cell);
    mApplyRow->setVisible(!cell);
}

int AniGifListItemMenuWidget::time() const
{
    return milliseconds(mTimeBox->value());
}

void AniGifListItemMenuWidget::setTime(int time)
{
    // The float quotient of 290 and 1000 misses 0.29 by about a hundred-millionth; the rounding in
    // milliseconds() takes such a difference out again.
    mTimeBox->setValue(double(float(time) / 1000.0f));
}

AniGifListItem::Effect AniGifListItemMenuWidget::effect() const
{
    // No box is checked until the first click or setEffect(), and setEffect(-1) clears the group
    // again.
    QAbstractButton *checked = mEffectButtons->checkedButton();
    return checked ? AniGifListItem::Effect(checked->property(kEffectProperty).toInt())
                   : AniGifListItem::Effect(-1);
}

void AniGifListItemMenuWidget::setEffect(AniGifListItem::Effect effect)
{
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // the boxes are set. Without this, -1 could not clear the last check.
    mEffectButtons->setExclusive(false);
    for (QAbstractButton *button : mEffectButtons->buttons())
        button->setChecked(button->property(kEffectProperty).toInt() == int(effect));
    mEffectButtons->setExclusive(true);
    // In effect mode there is nothing to apply until an effect is checked.
    if (mMode != CellMode && mMode != TimeMode)
        mApplyRow->setEnabled(mEffectButtons->checkedButton() != nullptr);
}

void AniGifListItemMenuWidget::setSelectedCount(int count)
{
    // Applying to all frames needs no selection, so that button is left alone.
    mApplyToSelectedButton->setEnabled(count > 0);
}

void AniGifListItemMenuWidget::onSliderBoxValueChanged(double value)
{
    emit timeChanged(milliseconds(value));
}

void AniGifListItemMenuWidget::onEffectCheckBoxClicked(QAbstractButton *button)
{
    // A click in an exclusive group leaves the clicked box checked, so the row can be enabled
    // without asking the group.
    if (mMode != CellMode && mMode != TimeMode)
        mApplyRow->setEnabled(true);
    emit effectChanged(AniGifListItem::Effect(button->property(kEffectProperty).toInt()));
}

void AniGifListItemMenuWidget::onButtonClicked()
{
    // One slot serves the three buttons. sender() is null when no signal led here, and then
    // nothing is emitted.
    QObject *source = sender();
    if (source == mDeleteButton)
        emit deleteButtonClicked();
    else if (source == mApplyToSelectedButton)
        emit applyButtonClicked(false);
    else if (source == mApplyToAllButton)
        emit applyButtonClicked(true);
}
