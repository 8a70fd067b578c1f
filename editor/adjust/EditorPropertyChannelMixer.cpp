/*
 * Edits a 4 x 4 table of percentages through four sliders that show one column at a time. The rows
 * are source red, green, blue and the constant; the columns are output red, green, blue and the
 * single grey. Choosing a channel or the monochrome switch copies a column from mMix to the
 * sliders, and moving a slider copies all four back into the column currentChannel names. The
 * table holds the true state, and makeProperty writes it whole, so columns out of view are kept.
 */
#include "EditorPropertyChannelMixer.h"

#include "CoSliderBox.h"
#include "FilterChannelMixerWorker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Parameter keys of the mix table, [source row][output column].
const char *const kKeys[4][4] = {
    {"rr", "gr", "br", "mr"},
    {"rg", "gg", "bg", "mg"},
    {"rb", "gb", "bb", "mb"},
    {"cr", "cg", "cb", "cm"},
};
// The first three columns pass each channel through unchanged; the grey column takes 40, 40 and 20
// percent, which add up to 100. The constants start at 0.
constexpr int kDefaults[4][4] = {{100, 0, 0, 40}, {0, 100, 0, 40}, {0, 0, 100, 20}, {0, 0, 0, 0}};

} // namespace

EditorPropertyChannelMixer::EditorPropertyChannelMixer(EditorArea *area)
    : EditorAdjustWidget(area)
{
    // The table has no initialiser in the class, so it is filled before anything can read it.
    restoreDefaultMix();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(row);
    mChannels = new QButtonGroup(this);
    // An exclusive group makes the check boxes behave like radio buttons: checking one unchecks
    // the previous one.
    mChannels->setExclusive(true);
    const char *names[3] = {"color/red", "color/green", "color/blue"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QCheckBox(QObject::tr(names[i]));
        mChannels->addButton(button, i);
        row->addWidget(button);
    }
    connect(mChannels, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyChannelMixer::onChannelButtonClicked);
    for (int i = 0; i < 3; ++i) {
        auto *box = new CoSliderBox(CoSliderBox::Integer);
        box->setSliderType(CoSlider::Bar);
        box->setPrefix(QObject::tr(names[i]) + QStringLiteral(" (%)"));
        box->setRange(-200, QVector<double>{-100, 0, 100}, 200);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyChannelMixer::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
        mSliders[i] = box;
    }
    auto *more = new QVBoxLayout;
    contentLayout()->addLayout(more);
    addMoreButton(more);
    mSliders[3] = new CoSliderBox(CoSliderBox::Integer);
    mSliders[3]->setSliderType(CoSlider::Bar);
    mSliders[3]->setPrefix(QObject::tr("filteroption/constant") + QStringLiteral(" (%)"));
    mSliders[3]->setRange(-200, 200);
    connect(mSliders[3], &CoSliderBox::valueChanged, this, &EditorPropertyChannelMixer::onSliderBoxValueChanged);
    more->addWidget(mSliders[3]);
    mMono = new QCheckBox(QObject::tr("filteroption/monochrome"));
    // Unlike clicked, toggled also fires when code changes the box, which is why setMonoChecked
    // blocks signals.
    connect(mMono, &QCheckBox::toggled, this, &EditorPropertyChannelMixer::onValueChanged);
    more->addWidget(mMono);
    CoSliderBox::adjustGroupLayout({mSliders[0], mSliders[1], mSliders[2], mSliders[3]});

    addStandardButtons(WithSplitCompare | WithReset);
    setWorker(new FilterChannelMixerWorker);
    setMoreButtonChecked(false, -1);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyChannelMixer::~EditorPropertyChannelMixer() = default;

QAbstractButton *EditorPropertyChannelMixer::channelButton(int channel) const
{
    return mChannels->button(channel);
}

void EditorPropertyChannelMixer::restoreDefaultMix()
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            mMix[r][c] = kDefaults[r][c];
    }
}

void EditorPropertyChannelMixer::setMonoChecked(bool checked)
{
    const QSignalBlocker blocker(mMono);
    mMono->setChecked(checked);
}

void EditorPropertyChannelMixer::leave()
{
    clear();
    EditorAdjustWidget::leave();
}

void EditorPropertyChannelMixer::getProperty(const ActionProperty &property)
{
    for (int r = 0; r < 4; ++r) {
        // An absent key gives 0, not the default, so an empty property would clear the identity
        // mix as well.
        for (int c = 0; c < 4; ++c)
            mMix[r][c] = property.value(QLatin1String(kKeys[r][c])).toInt();
    }
}

int EditorPropertyChannelMixer::currentChannel() const
{
    // The monochrome switch takes precedence over the channel buttons, whose checked state is
    // kept; 3 is the grey column.
    if (mMono->isChecked())
        return 3;
    return mChannels->checkedId();
}

bool EditorPropertyChannelMixer::isModified() const
{
    if (mMono->isChecked())
        return true;
    for (int r = 0; r < 4; ++r) {
        // With monochrome off the grey column is left out, so edits to it alone do not count as a
        // change.
        for (int c = 0; c < 3; ++c) {
            if (mMix[r][c] != kDefaults[r][c])
                return true;
        }
    }
    return false;
}

void EditorPropertyChannelMixer::resetParameters()
{
    // Restores the table and the switch but not the sliders; they follow once a column is shown
    // again, as showParameters does.
    restoreDefaultMix();
    setMonoChecked(false);
    updateMonoState();
}

void EditorPropertyChannelMixer::updateMonoState()
{
    // The channel buttons have no effect on the column while monochrome is on, so they are
    // disabled.
    for (QAbstractButton *b : mChannels->buttons())
        b->setEnabled(!mMono->isChecked());
}

void EditorPropertyChannelMixer::updateCurrentChannel()
{
    const int column = currentChannel();
    if (column < 0)
        return;
    for (int r = 0; r < 4; ++r) {
        // Without the blocker the first slider set would make onSliderBoxValueChanged store all
        // four. Going from red to green, the sliders still hold 100, 0, 0, 0; setting the first to
        // 0 would write 0, 0, 0, 0 over the green column and lose its 100.
        const QSignalBlocker blocker(mSliders[r]);
        mSliders[r]->setValue(mMix[r][column]);
    }
}

void EditorPropertyChannelMixer::onSourceImagePrepared()
{
    clear();
    updateState();
    {
        // The group still reports the click, so the sliders show the red column.
        const QSignalBlocker blocker(channelButton(0));
        channelButton(0)->click();
    }
    setMonoChecked(false);
    {
        const QSignalBlocker blocker(mSliders[3]);
        mSliders[3]->setValue(0);
    }
    // The handed-over mix replaces the defaults. The switch is set before the sliders are filled,
    // because it decides which column they show.
    if (isSubMode() && !subModeActionProperty().parameters().isEmpty()) {
        const ActionProperty property = subModeActionProperty();
        getProperty(property);
        setMonoChecked(property.value(QStringLiteral("mono")).toBool());
        updateCurrentChannel();
        updateState();
    }
    updateMonoState();
    requestTask();
}

void EditorPropertyChannelMixer::onChannelButtonClicked(QAbstractButton *)
{
    updateCurrentChannel();
    updateState();
}

void EditorPropertyChannelMixer::onSliderBoxValueChanged()
{
    const int column = currentChannel();
    if (column < 0)
        return;
    // Storing all four is harmless, since the other three sliders already show this column's
    // cells.
    for (int r = 0; r < 4; ++r)
        mMix[r][column] = int(mSliders[r]->value());
    parametersChanged();
}

void EditorPropertyChannelMixer::onValueChanged()
{
    if (sender() == mMono) {
        // With monochrome off and no channel checked there is no column to show, so no task is
        // requested.
        if (!mMono->isChecked() && mChannels->checkedId() < 0)
            return;
        updateMonoState();
        updateCurrentChannel();
    }
    updateState();
    requestTask();
}

void EditorPropertyChannelMixer::onMoreButtonToggled(int, bool checked)
{
    mMono->setVisible(checked);
    mSliders[3]->setVisible(checked);
}

void EditorPropertyChannelMixer::showParameters()
{
    // Clicking the checked button of an exclusive group leaves it checked but still reports the
    // click, which refills the sliders from the table.
    QAbstractButton *channel = mChannels->checkedButton() ? mChannels->checkedButton() : channelButton(0);
    channel->click();
}

ActionProperty EditorPropertyChannelMixer::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(QObject::tr("filter/channelmixer"));
    // All sixteen cells are written whatever the switch says, so getProperty can restore the
    // hidden columns too.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            property.set(QLatin1String(kKeys[r][c]), mMix[r][c]);
    }
    property.set(QStringLiteral("mono"), mMono->isChecked());
    return property;
}
