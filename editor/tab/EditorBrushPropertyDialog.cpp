/*
 * Builds the list page and the brush page once; after that their parts are shown, hidden and
 * enabled to suit the layer's current brush. Clicks go to the layer and its signals bring the
 * outcome back: a brush button sets the type, brushTypeChanged calls updateViews, and that chooses
 * the page. Size and hardness meet in the sliders, since presets and keys change a slider and
 * onSliderValueChanged passes the value on to the layer. The parts must exist before the first
 * updateViews, which therefore ends the constructor.
 */
#include "EditorBrushPropertyDialog.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBrush.h"
#include "EditorBrushControlFrame.h"
#include "EditorBrushEngine.h"
#include "EditorBrushFactory.h"
#include "EditorBrushLayer.h"
#include "Shortcut.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// After the buttons of these types the list draws a line and starts a new row.
bool brushListBreaksAfter(int type)
{
    return type == 6 || type == 10;
}

} // namespace

EditorBrushPropertyDialog::EditorBrushPropertyDialog(EditorBrushLayer *layer, const QString &name, QWidget *parent)
    : EditorCommonPropertyDialog(parent), mLayer(layer)
{
    Q_UNUSED(name)
    connect(layer, &EditorBrushLayer::brushTypeChanged, this, &EditorBrushPropertyDialog::onBrushTypeChanged);
    connect(layer, &EditorBrushLayer::strokeChanged, this, &EditorBrushPropertyDialog::onStrokeChanged);
    connect(layer, &EditorBrushLayer::maskOnChanged, this, &EditorBrushPropertyDialog::onMaskOnChanged);
    connect(layer, &EditorBrushLayer::brushSizeChanged, this, &EditorBrushPropertyDialog::onBrushSizeChanged);
    setTitle(tr("tools/title"), QString());
    _buildList();
    _buildBrushPage();
    _buildBottomRow();

    // The back button is in no layout; it lies over the title, where updateViews makes room for
    // it. It carries type 0 and shares the slot of the brush buttons.
    mBackButton = new CoIconButton(QStringLiteral("editor_tools_back"), this);
    mBackButton->setStyleSheet(QStringLiteral("background: transparent; border: none; margin: 4px 0px 0px 4px; padding: 0px;"));
    mBackButton->setProperty("_brushType", 0);
    mBackButton->hide();
    connect(mBackButton, &CoIconButton::clicked, this, &EditorBrushPropertyDialog::onButtonClicked);

    // The sliders got their first values before they were connected, so no slot has checked a
    // preset yet.
    updateRadiusButtons();
    updateHardnessButtons();
    updateViews();
}

EditorBrushPropertyDialog::~EditorBrushPropertyDialog() = default;

void EditorBrushPropertyDialog::_buildList()
{
    mListFrame = new QFrame(this);
    mListFrame->setObjectName(QStringLiteral("groupContent"));
    auto *grid = new QGridLayout(mListFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    EditorBrushEngine *engine = mLayer->brushEngine();
    const QList<EditorBrush *> brushes = engine ? engine->factory()->brushList() : QList<EditorBrush *>();
    int row = 0;
    int column = 0;
    for (EditorBrush *brush : brushes) {
        auto *button = new CoIconButton(brush->iconName(), mListFrame);
        button->setText(brush->name());
        button->setProperty("_brushType", brush->type());
        connect(button, &CoIconButton::clicked, this, &EditorBrushPropertyDialog::onButtonClicked);
        grid->addWidget(button, row, column);
        if (++column == 2) {
            column = 0;
            ++row;
        }
        if (brushListBreaksAfter(brush->type())) {
            // A half-filled row is closed first; a full one has already moved row on. If the third
            // brush ends a group, it sits in row 1, column 0, the line goes to row 2 and the next
            // brush starts row 3.
            if (column != 0)
                ++row;
            auto *line = new QFrame(mListFrame);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, row, 0, 1, 2);
            ++row;
            column = 0;
        }
    }
    contentLayout()->addWidget(mListFrame);
}

QWidget *EditorBrushPropertyDialog::_presetRow(const char *iconPattern, const char *property, const QList<int> &values,
                                               void (EditorBrushPropertyDialog::*slot)())
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < values.size(); ++i) {
        // The icon names count from 1 while the values are indexed from 0: the third size button
        // gets editor_brush_size3 and radius 30. The value is kept as a property, so one slot can
        // serve the whole row through sender().
        auto *button = new CoIconButton(QString::fromLatin1(iconPattern).arg(i + 1), row);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setStretch(CoIconButton::stretchIcon);
        button->setCheckable(true);
        button->setProperty(property, values.at(i));
        connect(button, &CoIconButton::clicked, this, slot);
        layout->addWidget(button);
    }
    return row;
}

void EditorBrushPropertyDialog::_buildBrushPage()
{
    mBrushFrame = new QFrame(this);
    auto *page = new QVBoxLayout(mBrushFrame);
    page->setContentsMargins(0, 12, 0, 8);
    page->setSpacing(0);

    mModeFrame = new QFrame(mBrushFrame);
    mModeFrame->setObjectName(QStringLiteral("brushModeFrame"));
    auto *modeLayout = new QHBoxLayout(mModeFrame);
    modeLayout->setContentsMargins(0, 0, 0, 12);
    modeLayout->setSpacing(0);
    // The ids are the brush modes themselves, so a click hands its id straight to the layer, and
    // updateViews finds the button to check by the layer's mode.
    mModeGroup = new QButtonGroup(this);
    connect(mModeGroup, &QButtonGroup::idClicked, this, &EditorBrushPropertyDialog::onBrushModeButtonClicked);
    const auto modeButton = [&](const char *icon, const char *edge, bool edgeValue, const QString &tip, int id) {
        auto *button = new CoIconButton(QString::fromLatin1(icon), mModeFrame);
        button->setIconModeTab();
        button->setCheckable(true);
        button->setProperty("_tab", true);
        button->setProperty(edge, edgeValue);
        button->setStyleSheet(QStringLiteral("qproperty-stretch: stretchIcon;"));
        if (!tip.isEmpty())
            button->setToolTip(tip);
        mModeGroup->addButton(button, id);
        modeLayout->addWidget(button, 1);
        return button;
    };
    mPickButton = modeButton("editor_brush_paint", "_first", true, QString(), EditorBrush::PickMode);
    mAddButton = modeButton("editor_brush_paint", "_first", false, tr("brush/add") + QStringLiteral(" (+)"),
                            EditorBrush::PlusMode);
    mSubtractButton = modeButton("editor_brush_erase", "_last", true,
                                 tr("brush/subtract") + QStringLiteral(" (-)"), EditorBrush::MinusMode);
    modeLayout->addSpacing(4);
    mMaskStack = new QStackedWidget(mModeFrame);
    mMaskCheckBox = new QCheckBox(QStringLiteral("&") + tr("mask/showmask") + Shortcut::tooltip(QKeySequence(Qt::Key_S)),
                                  mMaskStack);
    mMaskCheckBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(mMaskCheckBox, &QCheckBox::stateChanged, this, &EditorBrushPropertyDialog::onCheckBoxClicked);
    mMaskStack->addWidget(mMaskCheckBox);
    // Page 1 is empty: it stands in for the check box with command brushes, and the stack keeps
    // its place in the row.
    mMaskStack->addWidget(new QWidget(mMaskStack));
    mMaskStack->setCurrentIndex(0);
    modeLayout->addWidget(mMaskStack, 3, Qt::AlignRight);
    page->addWidget(mModeFrame);

    const auto slider = [&](const QString &prefix, const QString &tip, int maximum, const QVector<double> &stops,
                            int value) {
        auto *box = new CoSliderBox(CoSliderBox::Integer, mBrushFrame);
        box->setSliderType(CoSlider::Bar);
        box->setPrefix(prefix);
        box->setToolTip(tip);
        box->setRange(0, stops, maximum);
        // Set before the connect below, so the layer's own value is not sent back to it while the
        // page is being built.
        box->setValue(value);
        box->setTracking(true);
        connect(box, &CoSliderBox::valueChanged, this, &EditorBrushPropertyDialog::onSliderValueChanged);
        return box;
    };

    mSizeFrame = new QFrame(mBrushFrame);
    auto *sizeLayout = new QVBoxLayout(mSizeFrame);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->setSpacing(4);
    mSizeSlider = slider(tr("brush/size"),
                         QStringLiteral("[   ") + tr("brush/decreasebrushsize") + QStringLiteral("\n]   ")
                             + tr("brush/increasebrushsize"),
                         60, {15, 30, 45}, mLayer->brushRadius());
    mSizeRow = _presetRow("editor_brush_size%1", "radius", {0, 15, 30, 45, 60},
                          &EditorBrushPropertyDialog::onRadiusButtonClicked);
    sizeLayout->addWidget(mSizeSlider);
    sizeLayout->addWidget(mSizeRow);
    page->addWidget(mSizeFrame);

    mHardnessFrame = new QFrame(mBrushFrame);
    auto *hardnessLayout = new QVBoxLayout(mHardnessFrame);
    hardnessLayout->setContentsMargins(0, 16, 0, 0);
    hardnessLayout->setSpacing(4);
    mHardnessSlider = slider(tr("hardness"),
                             QStringLiteral("{   ") + tr("brush/decreasebrushhardness") + QStringLiteral("\n}   ")
                                 + tr("brush/increasebrushhardness"),
                             100, {25, 50, 75}, mLayer->brushHardness());
    mHardnessRow = _presetRow("editor_brush_hardness%1", "hardness", {0, 25, 50, 75, 100},
                              &EditorBrushPropertyDialog::onHardnessButtonClicked);
    hardnessLayout->addWidget(mHardnessSlider);
    hardnessLayout->addWidget(mHardnessRow);
    page->addWidget(mHardnessFrame);

    mControlSeparator = new QFrame(mBrushFrame);
    auto *separatorLayout = new QVBoxLayout(mControlSeparator);
    separatorLayout->setContentsMargins(0, 12, 0, 0);
    auto *line = new QFrame(mControlSeparator);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    separatorLayout->addWidget(line);
    page->addWidget(mControlSeparator);

    if (EditorBrushEngine *engine = mLayer->brushEngine()) {
        mControlFrame = engine->createControlFrame(mBrushFrame);
        page->addWidget(mControlFrame);
    }
    contentLayout()->addWidget(mBrushFrame);
}

void EditorBrushPropertyDialog::_buildBottomRow()
{
    QBoxLayout *bottom = bottomLayout();
    const auto navButton = [&](const char *icon) {
        auto *button = new CoIconButton(QString::fromLatin1(icon));
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setEnabled(false);
        bottom->addWidget(button);
        return button;
    };
    mUndoAllButton = navButton("nav_undoall");
    mUndoButton = navButton("nav_undo");
    mRedoButton = navButton("nav_redo");
    connect(mUndoAllButton, &CoIconButton::clicked, mLayer, &EditorBrushLayer::undoAll);
    connect(mUndoButton, &CoIconButton::clicked, mLayer, &EditorBrushLayer::undo);
    connect(mRedoButton, &CoIconButton::clicked, mLayer, &EditorBrushLayer::redo);
    mApplyButton = new CoIconButton(QStringLiteral("common_apply"));
    mApplyButton->setIconModeApply();
    mApplyButton->setText(tr("apply"));
    mApplyButton->setEnabled(false);
    bottom->addWidget(mApplyButton, 1);
    connect(mApplyButton, &CoIconButton::clicked, mLayer, &EditorBrushLayer::apply);
}

CoIconButton *EditorBrushPropertyDialog::brushButton(int type) const
{
    // The search stays inside the list, so the back button, a child of the dialog, is not found
    // under type 0.
    for (CoIconButton *button : mListFrame->findChildren<CoIconButton *>())
        if (button->property("_brushType").toInt() == type)
            return button;
    return nullptr;
}

// ---- presets ----

void EditorBrushPropertyDialog::_updatePresetRow(QWidget *row, int checked)
{
    // checked counts from 1. Each button is set, not just the new one, because the row has no
    // button group that would clear the previous check.
    QLayout *layout = row->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto *button = qobject_cast<CoIconButton *>(layout->itemAt(i)->widget()))
            button->setChecked(i + 1 == checked);
}

void EditorBrushPropertyDialog::updateRadiusButtons()
{
    const int v = int(mSizeSlider->value());
    // Rounds to the nearest preset, 15 apart: 7 gives 14 / 15 + 1 = 1, 8 gives 15 / 15 + 1 = 2,
    // and 60 gives 67 / 15 + 1 = 5. Above 67 the formula would reach 6, which no button has, so 5
    // is fixed there; the lower bound keeps a negative value at the first button.
    _updatePresetRow(mSizeRow, qMax(1, v > 67 ? 5 : (v + 7) / 15 + 1));
}

void EditorBrushPropertyDialog::updateHardnessButtons()
{
    const int v = int(mHardnessSlider->value());
    // The same with steps of 25: 12 gives 24 / 25 + 1 = 1, 13 gives 25 / 25 + 1 = 2, and 100 gives
    // 112 / 25 + 1 = 5. 113 would be the first value to reach 6.
    _updatePresetRow(mHardnessRow, qMax(1, v > 112 ? 5 : (v + 12) / 25 + 1));
}

// ---- views ----

void EditorBrushPropertyDialog::_setSizeFramesEnabled()
{
    const bool enabled = mLayer->brushMode() != EditorBrush::PickMode;
    mSizeFrame->setEnabled(enabled);
    mHardnessFrame->setEnabled(enabled);
}

void EditorBrushPropertyDialog::updateViews()
{
    EditorBrush *brush = mLayer->brush();
    // No brush means the list page. The title margin goes back to 0 because the back button no
    // longer covers the title's left end.
    if (!brush) {
        mModeFrame->hide();
        mBrushFrame->hide();
        setBottomVisible(false);
        mListFrame->show();
        mBackButton->hide();
        setTitleMargins(0, 0, 0, 0);
        setTitle(tr("tools/title"), QString());
        _holdPageWidth();
        return;
    }
    const int flags = brush->flags();
    mModeFrame->setVisible(flags & EditorBrush::HasPlusMinus);
    if (flags & EditorBrush::HasPick) {
        if (mPickButton->iconName() != brush->pickBrushIconName())
            mPickButton->setIconName(brush->pickBrushIconName());
        mPickButton->show();
        mAddButton->setProperty("_first", false);
    } else {
        mPickButton->hide();
        mAddButton->setProperty("_first", true);
    }
    // A style sheet that selects by property is not evaluated again when the property changes;
    // unpolish and polish force it.
    mAddButton->style()->unpolish(mAddButton);
    mAddButton->style()->polish(mAddButton);
    _setSizeFramesEnabled();
    setBottomVisible(!(flags & EditorBrush::ApplyEachStroke));
    // setChecked emits no idClicked, so this does not write the mode back to the layer. button()
    // gives null for a mode that has no button.
    if (QAbstractButton *current = mModeGroup->button(mLayer->brushMode()))
        current->setChecked(true);
    mListFrame->hide();
    mBrushFrame->show();
    mBackButton->show();
    mBackButton->raise();
    setTitleMargins(mBackButton->sizeHint().width(), 0, 0, 0);
    setTitle(brush->name(), brush->helpId());
    // The slider remembers the hardness for the brushes that use it. With the slider at 40, a
    // brush without hardness sets the layer to 100 and leaves the slider alone, and the next brush
    // with hardness puts 40 back.
    if (flags & EditorBrush::UsesHardness) {
        mHardnessFrame->show();
        mLayer->setBrushHardness(int(mHardnessSlider->value()));
    } else {
        mHardnessFrame->hide();
        mLayer->setBrushHardness(100);
    }
    const bool hasControls = mControlFrame && mControlFrame->setBrushType(brush->type());
    mControlSeparator->setVisible(hasControls);
    // The mask goes off along with its check box, since the page would offer no way to turn it
    // off.
    if (flags & EditorBrush::CommandBrush) {
        mMaskStack->setCurrentIndex(1);
        mLayer->setMaskOn(false);
    } else {
        mMaskStack->setCurrentIndex(0);
    }
    const bool undo = flags & EditorBrush::HasUndo;
    mUndoButton->setVisible(undo);
    mRedoButton->setVisible(undo);
    mUndoAllButton->show();
    _holdPageWidth();
}

void EditorBrushPropertyDialog::_holdPageWidth()
{
    // Size hints depend on the style sheet, so polishing comes before measuring.
    ensurePolished();
    int width = qMax(mPageWidth, qMax(mListFrame->sizeHint().width(), mBrushFrame->sizeHint().width()));
    // The brush frame measures the controls it shows; those of the other brushes
    // are measured hidden.
    if (mControlFrame) {
        // A set of controls needs its own hint plus the margins of both frames around it: a hint
        // of 200 with 10 left and 6 right in all asks for 216.
        const QMargins frame = mControlFrame->contentsMargins() + mControlFrame->layout()->contentsMargins()
                               + mBrushFrame->contentsMargins() + mBrushFrame->layout()->contentsMargins();
        for (QWidget *controls : mControlFrame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            width = qMax(width, controls->sizeHint().width() + frame.left() + frame.right());
    }
    width = qMax(width, bottomLayout()->totalSizeHint().width());
    if (width == mPageWidth)
        return;
    mPageWidth = width;
    mListFrame->setMinimumWidth(width);
    mBrushFrame->setMinimumWidth(width);
}

bool EditorBrushPropertyDialog::onRefresh()
{
    updateViews();
    return true;
}

// ---- keys ----

bool EditorBrushPropertyDialog::processShortcut(const QKeySequence &key)
{
    // isVisibleTo asks whether the button or a parent below the window is hidden, so a page
    // without the mode row takes no click. A checked button is left alone: its mode is already
    // set.
    const auto clickIfReady = [](CoIconButton *button) {
        if (button->isVisibleTo(button->window()) && button->isEnabled() && !button->isChecked())
            button->click();
    };
    // A slider in a disabled frame counts as disabled, so pick mode blocks the step. setValue
    // takes the same path as a drag of the slider.
    const auto step = [](CoSliderBox *slider, int delta) {
        if (slider->isEnabled())
            slider->setValue(slider->value() + delta);
    };
    // The key is reported as taken even when the button cannot be clicked, so it does not go on to
    // something else. Equal and underscore are matched too, so that plus and minus work with or
    // without Shift on keyboards that pair them.
    if (key == QKeySequence(Qt::Key_Plus) || key == QKeySequence(Qt::Key_Equal)) {
        clickIfReady(mAddButton);
        return true;
    }
    if (key == QKeySequence(Qt::Key_Minus) || key == QKeySequence(Qt::Key_Underscore)) {
        clickIfReady(mSubtractButton);
        return true;
    }
    if (key == QKeySequence(Qt::Key_BracketLeft)) {
        step(mSizeSlider, -2);
        return true;
    }
    if (key == QKeySequence(Qt::Key_BracketRight)) {
        step(mSizeSlider, 2);
        return true;
    }
    if (key == QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft) || key == QKeySequence(Qt::Key_BraceLeft)) {
        step(mHardnessSlider, -2);
        return true;
    }
    if (key == QKeySequence(Qt::SHIFT + Qt::Key_BracketRight) || key == QKeySequence(Qt::Key_BraceRight)) {
        step(mHardnessSlider, 2);
        return true;
    }
    if (key == QKeySequence(Qt::Key_S)) {
        // With a command brush the empty page is current and the key does nothing, yet it is still
        // taken.
        if (mMaskStack->currentWidget() == mMaskCheckBox && mMaskCheckBox->isVisibleTo(this))
            mMaskCheckBox->toggle();
        return true;
    }
    // The keypad's Enter carries KeypadModifier and would not equal plain Enter.
    if (key == QKeySequence(Qt::Key_Enter) || key == QKeySequence(Qt::KeypadModifier + Qt::Key_Enter)
        || key == QKeySequence(Qt::Key_Return)) {
        if (!mApplyButton->isEnabled())
            return false;
        mApplyButton->click();
        return true;
    }
    return false;
}

bool EditorBrushPropertyDialog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Escape goes back one page at a time: from a brush page it clicks the back button, from
        // the list it closes the dialog. It returns here, so the base class does not get this key.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            if (mListFrame->isVisibleTo(this))
                close();
            else
                mBackButton->click();
            return true;
        }
        break;
    case QEvent::Enter:
        mLayer->showCursorItem();
        mLayer->setCursorEmphasis(true);
        break;
    case QEvent::Leave:
        mLayer->setCursorEmphasis(false);
        break;
    case QEvent::Show:
        CoSliderBox::adjustGroupLayout({mSizeSlider, mHardnessSlider});
        // The right margin leaves out the slider's spin box and 8 more, so the presets keep to the
        // width beside it: a spin box of 50 gives 58.
        mSizeRow->setContentsMargins(0, 0, mSizeSlider->spinBoxWidgetWidth() + 8, 0);
        mHardnessRow->setContentsMargins(0, 0, mHardnessSlider->spinBoxWidgetWidth() + 8, 0);
        _holdPageWidth();
        break;
    case QEvent::Close:
        // Only a close is reported, not a hide; the brush mode answers it by asking to collapse.
        emit closed();
        break;
    default:
        break;
    }
    return EditorCommonPropertyDialog::event(event);
}

// ---- slots ----

void EditorBrushPropertyDialog::onButtonClicked()
{
    const QVariant type = sender() ? sender()->property("_brushType") : QVariant();
    if (!type.isValid())
        return;
    mLayer->setBrushType(type.toInt());
    // Each change of page, the way back included, starts with the mask off.
    mLayer->setMaskOn(false);
}

void EditorBrushPropertyDialog::onRadiusButtonClicked()
{
    if (sender())
        mSizeSlider->setValue(sender()->property("radius").toInt());
}

void EditorBrushPropertyDialog::onHardnessButtonClicked()
{
    if (sender())
        mHardnessSlider->setValue(sender()->property("hardness").toInt());
}

void EditorBrushPropertyDialog::onSliderValueChanged(double value)
{
    if (sender() == mSizeSlider) {
        mLayer->setBrushRadius(int(value));
        updateRadiusButtons();
    } else if (sender() == mHardnessSlider) {
        mLayer->setBrushHardness(int(value));
        updateHardnessButtons();
    }
}

void EditorBrushPropertyDialog::onBrushModeButtonClicked(int id)
{
    mLayer->setBrushMode(id);
    _setSizeFramesEnabled();
}

void EditorBrushPropertyDialog::onCheckBoxClicked()
{
    if (sender() == mMaskCheckBox)
        mLayer->setMaskOn(mMaskCheckBox->isChecked());
}

void EditorBrushPropertyDialog::onBrushTypeChanged()
{
    updateViews();
}

void EditorBrushPropertyDialog::onStrokeChanged(bool isModified, int undoCount, int redoCount)
{
    // Undo all and apply follow isModified, not the counts: (true, 0, 2) turns them and redo on
    // and undo off.
    mUndoAllButton->setEnabled(isModified);
    mApplyButton->setEnabled(isModified);
    mUndoButton->setEnabled(undoCount > 0);
    mRedoButton->setEnabled(redoCount > 0);
}

void EditorBrushPropertyDialog::onMaskOnChanged(bool on)
{
    // The check box may itself have caused the change. setChecked with the state it already has
    // emits nothing, so the exchange ends here.
    mMaskCheckBox->setChecked(on);
}

void EditorBrushPropertyDialog::onBrushSizeChanged(int size)
{
    // The layer's size goes through the slider, so the preset check follows as well.
    mSizeSlider->setValue(size);
}
