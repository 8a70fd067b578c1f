/*
 * Connects the shape list and its controls to the image item, with each user change passed on by a
 * small slot. In the other direction, updateFromItem reads the item and sets the controls, holding
 * back the margin slider's signal. The margin is shown reversed, as 100 minus the item's value, in
 * both directions. Stretch modes travel as button group ids, and background mode 0 stands for the
 * brush and 1 for transparency.
 */
#include "EditorShapePropWidget.h"

#include "CoBrushButton.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorImageItem.h"
#include "EditorShapeListWidget.h"
#include "GraphicsView.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The object name and the _style property are set before the button is returned, so all icon
// buttons of the page, made here, can be addressed alike by name and style.
CoIconButton *shapePageIconButton(const char *icon, const char *name, QWidget *parent)
{
    auto *button = new CoIconButton(QLatin1String(icon), parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

} // namespace

EditorShapePropWidget::EditorShapePropWidget(EditorImageItem *item, GraphicsView *view, QWidget *parent)
    : QWidget(parent)
    , mView(view)
    , mItem(item)
    , mBrushButton(new CoBrushButton(this))
    , mTransparentButton(shapePageIconButton("common_transparent", "transparentButton", this))
    , mMarginSlider(new CoSlider(this))
    , mStretchGroup(new QButtonGroup(this))
    , mList(new EditorShapeListWidget(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    mList->setObjectName(QStringLiteral("shapeList"));
    // The list spans all four columns, and its row is the only one with a stretch factor, so extra
    // height goes to it.
    grid->addWidget(mList, 0, 0, 1, 4);
    grid->setRowStretch(0, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addSpacing(80);
    const struct {
        const char *icon;
        const char *name;
    } stretches[] = {{"shape_nostretch", "noStretchButton"}, {"shape_stretch", "stretchButton"},
                     {"shape_crop", "cropButton"}};
    // The index becomes the button's id, and onStretchButtonClicked stores that id in the item as
    // the stretch value. Reordering the table would therefore change what each button does.
    for (int id = 0; id < 3; ++id) {
        CoIconButton *button = shapePageIconButton(stretches[id].icon, stretches[id].name, this);
        button->setCheckable(true);
        mStretchGroup->addButton(button, id);
        buttons->addWidget(button);
    }
    CoIconButton *flipH = shapePageIconButton("common_fliph", "flipHorizontalButton", this);
    // Both flip buttons share one slot, which reads this property to learn the direction.
    flipH->setProperty("_type", QStringLiteral("horizontal"));
    CoIconButton *flipV = shapePageIconButton("common_flipv", "flipVerticalButton", this);
    flipV->setProperty("_type", QStringLiteral("vertical"));
    buttons->addWidget(flipH);
    buttons->addWidget(flipV);
    buttons->addSpacing(80);
    grid->addLayout(buttons, 1, 0, 1, 4);

    auto *marginLabel = new QLabel(tr("decoration/margin"), this);
    marginLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(marginLabel, 2, 0);
    mMarginSlider->setObjectName(QStringLiteral("marginSlider"));
    mMarginSlider->setRange(0, 100);
    // An item margin of 20 puts the slider at 80. The value is set before valueChanged is
    // connected, so building the page writes nothing to the item.
    mMarginSlider->setValue(100 - mItem->shapeMargin());
    grid->addWidget(mMarginSlider, 2, 1);

    auto *backgroundLabel = new QLabel(tr("background"), this);
    backgroundLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(backgroundLabel, 3, 0);
    mBrushButton->setObjectName(QStringLiteral("brushButton"));
    mBrushButton->setOpacityEnabled(true);
    mBrushButton->setTracking(true);
    mBrushButton->setBrush(mItem->shapeBrush());
    grid->addWidget(mBrushButton, 3, 1);
    mTransparentButton->setCheckable(true);
    grid->addWidget(mTransparentButton, 3, 2, Qt::AlignVCenter);
    grid->setColumnMinimumWidth(0, 75);
    grid->setColumnMinimumWidth(3, 45);
    grid->setColumnStretch(1, 1);
    _checkStretchButton();

    connect(mList, &CoImageListWidget::fileSelected, this, &EditorShapePropWidget::onShapeFileSelected);
    connect(mStretchGroup, &QButtonGroup::idClicked, this, &EditorShapePropWidget::onStretchButtonClicked);
    connect(flipH, &QAbstractButton::clicked, this, &EditorShapePropWidget::onFlipButtonClicked);
    connect(flipV, &QAbstractButton::clicked, this, &EditorShapePropWidget::onFlipButtonClicked);
    connect(mMarginSlider, &CoSlider::valueChanged, this, &EditorShapePropWidget::onMarginChaged);
    connect(mBrushButton, &CoBrushButton::clicked, this, &EditorShapePropWidget::onButtonClicked);
    connect(mBrushButton, &CoBrushButton::brushChanged, this, &EditorShapePropWidget::onBrushChanged);
    connect(mTransparentButton, &QAbstractButton::clicked, this, &EditorShapePropWidget::onButtonClicked);
    // The view may be null; the page then works without the fast repainting.
    if (mView) {
        connect(mMarginSlider, &CoSlider::sliderPressed, mView, &GraphicsView::enterFastMode);
        connect(mMarginSlider, &CoSlider::sliderReleased, mView, &GraphicsView::leaveFastMode);
        connect(mBrushButton, &CoBrushButton::opacitySliderPressed, mView, &GraphicsView::enterFastMode);
        connect(mBrushButton, &CoBrushButton::opacitySliderReleased, mView, &GraphicsView::leaveFastMode);
    }
}

QSize EditorShapePropWidget::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // Leaves the list's height out of the hint and never asks for less than 128: a hint of 500
    // with a list of 300 gives 200.
    return QSize(hint.width(), qMax(128, hint.height() - mList->sizeHint().height()));
}

void EditorShapePropWidget::load()
{
    mList->load();
}

void EditorShapePropWidget::clearClickStatus()
{
    mList->setClicked(false);
}

QString EditorShapePropWidget::shapeFile() const
{
    return mList->filePath();
}

void EditorShapePropWidget::setShapeFile(const QString &path)
{
    // The list has to move first, because onShapeFileSelected stores the list's selected path
    // beside the path given here. Passing false keeps accepted() from being emitted.
    mList->setFilePath(path);
    onShapeFileSelected(path, false);
}

void EditorShapePropWidget::updateFromItem()
{
    mBrushButton->setBrush(mItem->shapeBrush());
    mTransparentButton->setChecked(mItem->shapeBackgroundMode() == 1);
    // A path the list lacks, an empty one included, selects its first shape.
    mList->setFilePath(mItem->shapeFile());
    {
        // Without the blocker, setValue would emit valueChanged, and onMarginChaged would write
        // the margin back to the item during a plain refresh.
        const QSignalBlocker block(mMarginSlider);
        mMarginSlider->setValue(100 - mItem->shapeMargin());
    }
    _checkStretchButton();
    // Comes after the item has been read into the other controls; the opacity slider depends on
    // the background mode alone.
    updateWidgets();
}

void EditorShapePropWidget::updateWidgets()
{
    // In mode 1 the area outside the shape is transparent, so there is no fill opacity to adjust.
    mBrushButton->setOpacitySliderEnabled(mItem->shapeBackgroundMode() != 1);
}

void EditorShapePropWidget::_checkStretchButton()
{
    // A stretch outside the buttons' ids shows the first one; the item keeps its value.
    QAbstractButton *button = mStretchGroup->button(mItem->shapeStretch());
    (button ? button : mStretchGroup->button(0))->setChecked(true);
}

void EditorShapePropWidget::onShapeFileSelected(QString shapeFile, bool doubleClick)
{
    // The item gets the path from the signal or caller first and then the list's selected path,
    // both before accepted() is emitted, so listeners find the item up to date.
    mItem->setShapeFile(shapeFile);
    mItem->setShapeSelectedFile(mList->selectedFilePath());
    if (doubleClick)
        Q_EMIT accepted();
}

void EditorShapePropWidget::onStretchButtonClicked(int id)
{
    mItem->setShapeStretch(id);
}

void EditorShapePropWidget::onMarginChaged(int value)
{
    // Undoes the reversal of the display: moving the slider to 80 stores a margin of 20, and its
    // right end stores 0.
    mItem->setShapeMargin(100 - value);
}

void EditorShapePropWidget::onBrushChanged(CoBrush brush)
{
    mItem->setShapeBrush(brush);
}

void EditorShapePropWidget::onButtonClicked()
{
    // A click on the brush button is enough to leave transparency, even if the brush itself is not
    // changed.
    if (sender() == mBrushButton) {
        mItem->setShapeBackgroundMode(0);
        mTransparentButton->setChecked(false);
    } else if (sender() == mTransparentButton) {
        mItem->setShapeBackgroundMode(1);
        // The button toggles itself on each click, so clicking it while checked would clear it.
        // Checking it again keeps it in step with mode 1; only the brush button turns transparency
        // off.
        mTransparentButton->setChecked(true);
    }
    updateWidgets();
}

void EditorShapePropWidget::onFlipButtonClicked()
{
    // Must run as a slot of one of the flip buttons, since sender() is used without a null test.
    // The argument is true for a horizontal flip and false for a vertical one.
    mItem->flipShape(sender()->property("_type").toString() == QLatin1String("horizontal"));
}
