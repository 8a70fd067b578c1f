/*
 * Offers eight solid shapes for the photo and turns the chosen shape, its options and its rotation
 * into the property that gets rendered. The button ids are the modes and also the columns of
 * mRotate and mLimit, so each shape keeps a rotation of its own. Type, option and rotation changes
 * meet in onValueChanged, which tells them apart by sender, then calls makeProperty and
 * requestRender in that order. Modes 0, 2 and 4 have an option box; the others have just the
 * common controls.
 */
#include "Editor3DPanel.h"

#include "CoColorButton.h"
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

const QString kObjectAction = QStringLiteral("3D");

} // namespace

Editor3DPanel::Editor3DPanel(QWidget *parent, const QMargins &margins)
    : Editor3DPanelBase(parent, margins, kObjectAction)
{
    // The ids skip 5, so they are not positions in the row: the teapot is the sixth button but
    // mode 6.
    addTypeButtons({{QStringLiteral("editor_3dobject_gallerywrap"), 0}, {QStringLiteral("editor_3dobject_sphere"), 1},
        {QStringLiteral("editor_3dobject_cube"), 2}, {QStringLiteral("editor_3dobject_torus"), 3},
        {QStringLiteral("editor_3dobject_cone"), 4}, {QStringLiteral("editor_3dobject_teapot"), 6},
        {QStringLiteral("editor_3dobject_badge"), 7}, {QStringLiteral("editor_3dobject_square"), 8}});

    QVBoxLayout *layout = nullptr;
    mWrapBox = newOptionBox(&layout);
    mThickness = newSlider(tr("thickness"), 10, {}, 100, 50, layout);

    mCubeBox = newOptionBox(&layout);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    mCubeType = new QComboBox;
    // The label counts from 1 and the stored data from 0, so the fourth entry carries 3.
    for (int i = 0; i < 4; ++i)
        mCubeType->addItem(tr("type") + QStringLiteral(" %1").arg(i + 1), i);
    WheelEventEater::instance()->addComboBox(mCubeType);
    mCubeColor = new CoColorButton;
    mCubeColor->setOpacityEnabled(true);
    mCubeColor->setColor(QColor(255, 255, 255, 255));
    mCubeColor->hide();
    // The spacer has the same stretch as the colour button and is shown whenever the button is
    // hidden, so the type list keeps its share of the row, 70 to 25, either way.
    mCubeSpacer = new QWidget;
    row->addWidget(mCubeType, 70);
    row->addWidget(mCubeColor, 25);
    row->addWidget(mCubeSpacer, 25);
    layout->addLayout(row);
    mRoundness = newSlider(tr("round"), 0, {}, 30, 0, layout);
    mCubeBox->hide();

    mConeBox = newOptionBox(&layout);
    mHeight = newSlider(tr("height"), 0, {50}, 100, 50, layout);
    mConeBox->hide();

    addCommonControls();
    // Connected only after the list is filled: the first addItem moves the index from -1 to 0 and
    // emits the signal, and onValueChanged would then use the colour button and spacer before they
    // exist.
    connect(mCubeType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Editor3DPanel::onValueChanged);
    connect(mCubeColor, &CoColorButton::colorChanged, this, &Editor3DPanel::onValueChanged);
    initRotate();
    updateRotate(0);
}

void Editor3DPanel::initRotate()
{
    for (auto &row : mRotate)
        std::fill(std::begin(row), std::end(row), 0);
    for (auto &row : mLimit)
        std::fill(std::begin(row), std::end(row), 0);
    // mode: rotateX value, limit; rotateY value, limit (rotateZ is 0 within 180).
    const int table[8][5] = {{0, 40, 40, 40, 40}, {1, 0, 180, 0, 180}, {2, 45, 90, 45, 90}, {3, -60, 180, 0, 180},
        {4, 0, 180, 0, 180}, {6, 0, 180, 0, 180}, {7, 0, 90, 0, 90}, {8, 0, 40, 0, 40}};
    // The entry for mode 3 sets mRotate[0][3] to -60 and mRotate[1][3] to 0, with a limit of 180
    // on all three axes. The table never writes mRotate[2], so the clearing above is what returns
    // the third axis to 0 on a reset. Mode 5 has no entry and stays at 0 throughout.
    for (const auto &entry : table) {
        mRotate[0][entry[0]] = entry[1];
        mLimit[0][entry[0]] = entry[2];
        mRotate[1][entry[0]] = entry[3];
        mLimit[1][entry[0]] = entry[4];
        mLimit[2][entry[0]] = 180;
    }
}

void Editor3DPanel::makeProperty()
{
    ActionProperty property = commonProperty(kObjectAction);
    switch (currentMode()) {
    case 0:
        property.set(QStringLiteral("thickness"), mThickness->value());
        break;
    case 2:
        property.set(QStringLiteral("roundness"), mRoundness->value());
        // Takes the entry's data, 0 to 3, so a translated label does not matter. The colour is
        // stored for every cube type, even while its button is hidden.
        property.set(QStringLiteral("cubetype"), mCubeType->currentData().toInt());
        property.set(QStringLiteral("color"), mCubeColor->color());
        break;
    case 4:
        property.set(QStringLiteral("height"), mHeight->value());
        break;
    default:
        break;
    }
    addBackground(property);
    panelProperty() = property;
}

void Editor3DPanel::onValueChanged()
{
    QObject *from = sender();
    const int m = currentMode();
    if (from == mCubeType) {
        // Only the last of the four types shows the colour button.
        const bool coloured = mCubeType->currentIndex() == 3;
        mCubeColor->setVisible(coloured);
        mCubeSpacer->setVisible(!coloured);
    } else if (from == typeGroup()) {
        // The rotation stored for the new mode is applied, not cleared, so a shape turned earlier
        // keeps its angles until a reset.
        updateRotate(m);
        mWrapBox->setVisible(m == 0);
        mCubeBox->setVisible(m == 2);
        mConeBox->setVisible(m == 4);
    } else {
        // A moved rotation slider is saved in the current mode's column, cut to a whole number:
        // 12.7 becomes 12. The range check keeps a mode without a column from writing outside the
        // table. Other senders match no slider and only enable the reset button.
        for (int r = 0; r < 3; ++r)
            if (from == rotationSlider(r) && m >= 0 && m < kModes)
                mRotate[r][m] = int(rotationSlider(r)->value());
        enableReset();
    }
    makeProperty();
    requestRender();
}

void Editor3DPanel::onReset()
{
    resetButton()->setEnabled(false);
    resetControls();
    makeProperty();
    requestRender();
}

void Editor3DPanel::resetControls()
{
    // Reloads the start angles of every mode, not only the current one; updateRotate has to come
    // after it to work from the fresh values.
    initRotate();
    updateRotate(currentMode());
    resetCommonControls();
    const QList<QPair<CoSliderBox *, double>> values{{mThickness, 50}, {mRoundness, 0}, {mHeight, 50}};
    for (const auto &value : values) {
        const QSignalBlocker blocker(value.first);
        value.first->setValue(value.second);
    }
    // With its signals blocked, the type list cannot reach the branch of onValueChanged that swaps
    // the colour button and spacer, so the last two lines do that by hand to match index 0.
    const QSignalBlocker blockType(mCubeType);
    const QSignalBlocker blockColor(mCubeColor);
    mCubeType->setCurrentIndex(0);
    mCubeColor->setColor(QColor(255, 255, 255, 255));
    mCubeColor->hide();
    mCubeSpacer->show();
}
