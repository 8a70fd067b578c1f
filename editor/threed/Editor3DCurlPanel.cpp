/*
 * Builds the option controls for seven ways of shaping a sheet and turns the current choice into
 * the property that gets rendered. Modes run from 10 to 16, and a mode minus 10 is the index of
 * its option box. A change of type or value ends in onValueChanged, which rebuilds the property
 * with makeProperty and then calls requestRender; a reset takes the same two last steps after
 * resetControls. That order matters, because requestRender is handed no values: the new ones must
 * already be in panelProperty().
 */
#include "Editor3DCurlPanel.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace
{

const QString kPlaneAction = QStringLiteral("3DCurl");
constexpr int kFirstPlaneMode = 10;

// Moves a slider without its signals, so a value set by code is not taken for a change by the
// user, which would enable the reset button and ask for a render.
void setQuietly(CoSliderBox *slider, double value)
{
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
}

} // namespace

Editor3DCurlPanel::Editor3DCurlPanel(QWidget *parent, const QMargins &margins)
    : Editor3DPanelBase(parent, margins, kPlaneAction)
{
    addTypeButtons({{QStringLiteral("editor_3dplane_curling01"), 10}, {QStringLiteral("editor_3dplane_curling02"), 11},
        {QStringLiteral("editor_3dplane_wave"), 12}, {QStringLiteral("editor_3dplane_bend"), 13},
        {QStringLiteral("editor_3dplane_dome"), 14}, {QStringLiteral("editor_3dplane_fold01"), 15},
        {QStringLiteral("editor_3dplane_fold02"), 16}});

    const QString amount = tr("amount");
    QVBoxLayout *l = nullptr;
    // newOptionBox points l at the layout of the new box, so the controls created next land in
    // that box. Creating a slider before this call would put it in the previous one.
    mBoxes[0] = newOptionBox(&l);
    mCorner[0] = newSlider(tr("filteroption/topleft"), 0, {50}, 100, 50, l);
    mCorner[1] = newSlider(tr("filteroption/topright"), 0, {50}, 100, 50, l);
    mCorner[2] = newSlider(tr("filteroption/bottomleft"), 0, {50}, 100, 50, l);
    mCorner[3] = newSlider(tr("filteroption/bottomright"), 0, {50}, 100, 50, l);
    mCorner[4] = newSlider(tr("height"), 0, {50}, 100, 50, l);

    mBoxes[1] = newOptionBox(&l);
    const QString left = tr("filteroption/left") + QStringLiteral(": ");
    const QString right = tr("filteroption/right") + QStringLiteral(": ");
    mSide[0] = newSlider(left + amount, 0, {}, 100, 80, l);
    mSide[1] = newSlider(left + tr("filteroption/balance"), -100, {0}, 100, 50, l);
    mSide[2] = newSlider(right + amount, 0, {}, 100, 0, l);
    mSide[3] = newSlider(right + tr("filteroption/balance"), -100, {0}, 100, -100, l);
    mSide[4] = newSlider(tr("height"), 0, {50}, 100, 100, l);

    mBoxes[2] = newOptionBox(&l);
    mWave[0] = newSlider(amount, 0, {50}, 100, 50, l);
    mWave[1] = newSlider(tr("filteroption/amplitude"), 0, {50}, 100, 50, l);

    mBoxes[3] = newOptionBox(&l);
    mBend = newSlider(amount, -100, {-50, -30, 0, 30, 50}, 100, 30, l);
    mBoxes[4] = newOptionBox(&l);
    mDome = newSlider(amount, -100, {-50, 0, 50}, 100, 50, l);

    mBoxes[5] = newOptionBox(&l);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    mFoldCount = new QComboBox;
    for (int n = 2; n <= 8; ++n)
        mFoldCount->addItem(QString::number(n));
    // The entries start at 2, so index 1 is "3". The signal is connected only further down, so
    // neither filling the list nor this choice runs onValueChanged on a half-built panel.
    mFoldCount->setCurrentIndex(1);
    WheelEventEater::instance()->addComboBox(mFoldCount);
    row->addWidget(mFoldCount);
    row->addSpacing(70);
    l->addLayout(row);
    mFold = newSlider(amount, -100, {-50, 0, 50}, 100, 50, l);

    mBoxes[6] = newOptionBox(&l);
    mFlaps = newSlider(amount, -100, {-50, 0, 50}, 100, 50, l);
    // Box 0, the one for mode 10, stays visible; from here on onValueChanged shows one box at a
    // time.
    for (int i = 1; i < 7; ++i)
        mBoxes[i]->hide();

    addCommonControls();
    connect(mFoldCount, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Editor3DCurlPanel::onValueChanged);
    // A virtual call made while the base constructor runs would not reach this class's initRotate,
    // so the tables are filled here, ahead of updateRotate.
    initRotate();
    updateRotate(0);
}

QWidget *Editor3DCurlPanel::optionBox(int mode) const
{
    // Mode 12 gives mBoxes[2]; a mode below 10 or above 16 gives null, which the caller has to
    // expect.
    return mode >= kFirstPlaneMode && mode < kFirstPlaneMode + 7 ? mBoxes[mode - kFirstPlaneMode] : nullptr;
}

QList<CoSliderBox *> Editor3DCurlPanel::modeSliders(int mode) const
{
    switch (mode) {
    case 10:
        return {mCorner[0], mCorner[1], mCorner[2], mCorner[3], mCorner[4]};
    case 11:
        return {mSide[0], mSide[1], mSide[2], mSide[3], mSide[4]};
    case 12:
        return {mWave[0], mWave[1]};
    case 13:
        return {mBend};
    case 14:
        return {mDome};
    case 15:
        return {mFold};
    case 16:
        return {mFlaps};
    default:
        return {};
    }
}

void Editor3DCurlPanel::initRotate()
{
    // Unlike a panel with a start angle for each mode, every rotation and every limit here is 0,
    // whatever the mode.
    for (auto &row : mRotate)
        std::fill(std::begin(row), std::end(row), 0);
    for (auto &row : mLimit)
        std::fill(std::begin(row), std::end(row), 0);
}

void Editor3DCurlPanel::makeProperty()
{
    ActionProperty property = commonProperty(kPlaneAction);
    const auto put = [&property](const char *key, CoSliderBox *slider) {
        property.set(QLatin1String(key), slider->value());
    };
    // Only the sliders of the current mode are written. The key "amount" is shared by modes 12 to
    // 16, each filling it from its own slider, so a new mode needs its own case here as well as in
    // modeSliders.
    switch (currentMode()) {
    case 10:
        put("curlheight", mCorner[4]);
        put("curlpostl", mCorner[0]);
        put("curlpostr", mCorner[1]);
        put("curlposbl", mCorner[2]);
        put("curlposbr", mCorner[3]);
        break;
    case 11:
        put("curlheight", mSide[4]);
        put("curlleftamount", mSide[0]);
        // The sliders labelled as balance are stored under the "level" keys.
        put("curlleftlevel", mSide[1]);
        put("curlrightamount", mSide[2]);
        put("curlrightlevel", mSide[3]);
        break;
    case 12:
        put("amount", mWave[0]);
        put("amplitude", mWave[1]);
        break;
    case 13:
        put("amount", mBend);
        break;
    case 14:
        put("amount", mDome);
        break;
    case 15:
        put("amount", mFold);
        // The number comes from the entry's text, not its index: index 1 reads "3" and stores 3.
        // The entries must therefore stay plain digits, since toInt gives 0 for other text.
        property.set(QStringLiteral("number"), mFoldCount->currentText().toInt());
        break;
    case 16:
        put("amount", mFlaps);
        break;
    default:
        break;
    }
    addBackground(property);
    panelProperty() = property;
}

void Editor3DCurlPanel::onValueChanged()
{
    // A new type only swaps the option boxes: mode 13 shows mBoxes[3] and hides the other six. It
    // leaves the reset button alone, while a changed value enables it.
    if (sender() == typeGroup()) {
        // One turn serves every sheet: the rotation stays as it is.
        for (int i = 0; i < 7; ++i)
            mBoxes[i]->setVisible(i == currentMode() - kFirstPlaneMode);
    } else {
        enableReset();
    }
    makeProperty();
    requestRender();
}

void Editor3DCurlPanel::onReset()
{
    // The button goes off first, and the sliders are then set with their signals blocked, so they
    // do not switch it on again through onValueChanged. One render follows for the whole reset.
    resetButton()->setEnabled(false);
    resetControls();
    makeProperty();
    requestRender();
}

void Editor3DCurlPanel::resetControls()
{
    // The sliders of all seven modes are reset, not just those in the visible box, so settings
    // made under another type are lost too.
    initRotate();
    updateRotate(currentMode());
    resetCommonControls();
    const double corner[5] = {50, 50, 50, 50, 50};
    const double side[5] = {0, 0, 50, 100, 100};
    for (int i = 0; i < 5; ++i) {
        setQuietly(mCorner[i], corner[i]);
        setQuietly(mSide[i], side[i]);
    }
    setQuietly(mWave[0], 50);
    setQuietly(mWave[1], 50);
    setQuietly(mBend, 50);
    setQuietly(mDome, 50);
    setQuietly(mFold, 50);
    setQuietly(mFlaps, 50);
    // The blocker lasts to the end of the method and so covers the line below, which selects three
    // folds again.
    const QSignalBlocker blocker(mFoldCount);
    mFoldCount->setCurrentIndex(1);
}
