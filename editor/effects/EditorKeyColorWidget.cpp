#include "EditorKeyColorWidget.h"

#include "CoIconButton.h"
#include "CoSys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QFrame *keyColorFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

// The swatch colour of mode 1..14: the hues a little paler than the key.
QColor keySwatchColor(int mode)
{
    if (mode == EditorKeyColorWidget::BlackMode)
        return QColor(Qt::black);
    if (mode == EditorKeyColorWidget::WhiteMode)
        return QColor(Qt::white);
    return QColor::fromHsv(30 * (mode - 1), 204, 255, 255);
}

} // namespace

EditorKeyColorWidget::EditorKeyColorWidget(EditorArea *area)
    : EditorColorPickWidget(area)
    , mTopFrame(keyColorFrame(this))
    , mModeGroup(new QButtonGroup(this))
    , mSliderFrame(keyColorFrame(this))
{
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(2);
    auto *picker = new CoIconButton(QStringLiteral("editor_colorpicker"), mTopFrame);
    picker->setIconPosition(CoIconButton::iconTop);
    picker->setIconModeBox();
    modeRow->addWidget(picker);
    QList<QAbstractButton *> buttons{picker};
    auto *swatchRow = new QHBoxLayout;
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(0);
    const double scale = CoSys::scaleFactor(nullptr);
    for (int mode = 1; mode < ModeCount; ++mode) {
        auto *swatch = new CoIconButton(mTopFrame);
        swatch->setIconPosition(CoIconButton::iconTop);
        swatch->setStyleSheet(QStringLiteral("padding:1px 1px;"));
        swatch->setIconPixmap(swatchPixmap({keySwatchColor(mode)}, scale), swatchPixmap({}, scale), QSize(13, 15));
        buttons << swatch;
        swatchRow->addWidget(swatch);
    }
    modeRow->addLayout(swatchRow);
    modeRow->addStretch();
    mModeGroup->setExclusive(true);
    for (int mode = 0; mode < ModeCount; ++mode) {
        QAbstractButton *button = buttons.at(mode);
        button->setCheckable(true);
        button->setProperty("_mode", mode);
        mModeGroup->addButton(button, mode);
    }
    connect(mModeGroup, &QButtonGroup::idClicked, this,
            &EditorKeyColorWidget::onModeButtonClicked);
    topLayout()->addLayout(modeRow);
    contentLayout()->addWidget(mTopFrame);
    addKeyedControl(mSliderFrame);
}

QVBoxLayout *EditorKeyColorWidget::topLayout() const
{
    return static_cast<QVBoxLayout *>(mTopFrame->layout());
}

QVBoxLayout *EditorKeyColorWidget::sliderLayout() const
{
    return static_cast<QVBoxLayout *>(mSliderFrame->layout());
}

void EditorKeyColorWidget::finishKeyLayout()
{
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    contentLayout()->addWidget(line);
    contentLayout()->addWidget(mSliderFrame);
    addStandardButtons(WithCompare | WithReset);
    setMaskEnabled(true, 1);
}

QRgb EditorKeyColorWidget::keyColor() const
{
    if (mMode == PickedMode)
        return mPickedColor;
    if (mMode == BlackMode)
        return QColor(Qt::black).rgba();
    if (mMode == WhiteMode)
        return QColor(Qt::white).rgba();
    return QColor::fromHsv((mMode - 1) * 30, 255, 255, 255).rgba();
}

void EditorKeyColorWidget::showNothingPicked()
{
    mMode = PickedMode;
    mPicked = false;
    mModeGroup->button(PickedMode)->setChecked(true);
    setResultImage(sourceImage());
    setActionButtonsEnabled(false);
    for (QWidget *control : qAsConst(mKeyedControls))
        control->setEnabled(false);
    setMaskControlEnabled(false);
    onKeyCleared();
}

void EditorKeyColorWidget::colorPicked(QRgb color, const QPoint &)
{
    mMode = PickedMode;
    mPicked = true;
    mPickedColor = color;
    mModeGroup->button(PickedMode)->setChecked(true);
    onKeyColorChanged();
    onParameterChanged();
}

void EditorKeyColorWidget::onModeButtonClicked(int id)
{
    mMode = id;
    onKeyColorChanged();
    onParameterChanged();
}

void EditorKeyColorWidget::onParameterChanged()
{
    if (mMode != PickedMode || mPicked)
        runOnSource();
}

void EditorKeyColorWidget::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // The history keeps the action without the one-off mask run.
    property.remove(QStringLiteral("makeMaskBitmapImage"));
    EditorColorPickWidget::onFilterFinished(image, property, filterResult);
    if (image.isNull() || filterResult != 0)
        return;
    setActionButtonsEnabled(true);
    for (QWidget *control : qAsConst(mKeyedControls))
        control->setEnabled(true);
    setMaskControlEnabled(true);
    if (resetButton())
        resetButton()->setEnabled(!isMaskActivated());
}

void EditorKeyColorWidget::onMaskStateChanged(bool activated)
{
    if (resetButton())
        resetButton()->setEnabled(!activated && mPicked);
    mTopFrame->setEnabled(!activated);
    if (!activated)
        return;
    ActionProperty property = makeProperty(false);
    property.set(QStringLiteral("makeMaskBitmapImage"), true);
    runFilter(sourceImage(), property);
}

void EditorKeyColorWidget::onResetClicked()
{
    showNothingPicked();
}
