/*
 * Builds the panel that edits one mask item and keeps the two in step. User input goes from a
 * button or slider through a handler into mItem; the item's maskLoaded signal comes back through
 * updateUi, which reads mode, shape, brush mode, radius and hardness again. The enable button
 * gates the rest: its toggle shows the content frame and switches the item's mask. enter has to
 * come before that, because the image size it stores is handed to the item on enabling, and leave
 * resets it. A maker registered at static initialisation creates the panel for an editor area.
 */
#include "EditorMaskControlFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSliderBox.h"
#include "EditorMaskHistory.h"
#include "EditorMaskHistoryFrame.h"
#include "EditorMaskItem.h"
#include "EditorToolContext.h"
#include "Shortcut.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString shortcutText(Qt::Key key)
{
    return Shortcut::tooltip(QKeySequence(key));
}

} // namespace

// item is used without a null check from here on, so it must be valid; the maker at the end of the
// file creates no panel without an item.
EditorMaskControlFrame::EditorMaskControlFrame(EditorMaskItem *item, QWidget *parent)
    : EditorMaskControl(parent)
    , mItem(item)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    // ---- header ----
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    mEnableButton = new CoIconButton(QStringLiteral("common_expand"), this);
    mEnableButton->setProperty("_style", QStringLiteral("minIcon"));
    mEnableButton->setCheckable(true);
    mEnableTextButton = new CoIconButton(this);
    mEnableTextButton->setText(_enableText(false));
    mEnableTextButton->setProperty("_fontSize", QStringLiteral("small"));
    mEnableTextButton->setProperty("_style", QStringLiteral("minIcon"));
    mEnableTextButton->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconLeft; text-align: left;"));
    // WA_Hover makes Qt send the HoverEnter and HoverLeave events that eventFilter uses to swap
    // the text.
    mEnableTextButton->setAttribute(Qt::WA_Hover, true);
    // With an ignored width the text's length has no say in the layout, so swapping it on hover
    // cannot resize the panel.
    mEnableTextButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    mEnableTextButton->installEventFilter(this);
    connect(mEnableTextButton, &CoIconButton::clicked, mEnableButton, &CoIconButton::toggle);
    header->addWidget(mEnableButton);
    header->addWidget(mEnableTextButton, 1);
    layout->addLayout(header);

    // ---- content ----
    mContentFrame = new QFrame(this);
    mContentFrame->setObjectName(QStringLiteral("content"));
    auto *content = new QVBoxLayout(mContentFrame);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);

    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    mModeGroup = new QButtonGroup(this);
    mModeGroup->setExclusive(true);
    // The index is also the button's group id: 0 to 2 double as the item's shape numbers and 3
    // means brush. updateUi, onModeButtonToggled and processShortcut rely on the same order, so
    // these arrays cannot be reordered alone.
    const char *modeIcons[4] = {"editor_miniature_circular", "editor_miniature_linear", "editor_miniature_reflected",
                                "editor_mask_brush"};
    const Qt::Key modeKeys[4] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    for (int i = 0; i < 4; ++i) {
        auto *button = new CoIconButton(QString::fromLatin1(modeIcons[i]), mContentFrame);
        button->setCheckable(true);
        button->setIconModeTab();
        button->setProperty("_tab", true);
        if (i == 0)
            button->setProperty("_first", true);
        if (i == 3)
            button->setProperty("_last", true);
        button->setStyleSheet(QStringLiteral("qproperty-stretch: stretchIcon;"));
        button->setToolTip(tr("mask/maskmode") + shortcutText(modeKeys[i]));
        mModeGroup->addButton(button, i);
        modeRow->addWidget(button, 1);
        mModeButtons[i] = button;
    }
    modeRow->addSpacing(8);
    mMoreButton = new CoIconButton(mContentFrame);
    mMoreButton->setText(QStringLiteral("..."));
    mMoreButton->setProperty("_tab", true);
    mMoreButton->setProperty("_first", true);
    mMoreButton->setProperty("_last", true);
    mMoreButton->setStyleSheet(QStringLiteral("qproperty-stretch: stretchText;"));
    modeRow->addWidget(mMoreButton);
    content->addLayout(modeRow);

    mBrushFrame = new QFrame(mContentFrame);
    auto *brushLayout = new QVBoxLayout(mBrushFrame);
    brushLayout->setContentsMargins(0, 0, 0, 0);
    auto *brushModeFrame = new QFrame(mBrushFrame);
    brushModeFrame->setObjectName(QStringLiteral("-brushModeFrame"));
    auto *brushModeRow = new QHBoxLayout(brushModeFrame);
    brushModeRow->setContentsMargins(0, 0, 0, 0);
    brushModeRow->setSpacing(0);
    // Buttons appear in call order. edge marks the outer side of a pair, which gives two pairs:
    // add and subtract, then, after a gap, fill and clear.
    const auto rowButton = [&](const char *icon, const QString &tip, bool checkable, const char *edge) {
        auto *button = new CoIconButton(QString::fromLatin1(icon), brushModeFrame);
        button->setIconModeTab();
        button->setProperty("_tab", true);
        button->setProperty("_forcetransparent", true);
        button->setProperty(edge, true);
        button->setCheckable(checkable);
        button->setToolTip(tip);
        brushModeRow->addWidget(button, 1);
        return button;
    };
    mAddButton = rowButton("editor_brush_paint", tr("brush/add") + QStringLiteral(" (+)"), true, "_first");
    mSubtractButton = rowButton("editor_brush_erase", tr("brush/subtract") + QStringLiteral(" (-)"), true, "_last");
    brushModeRow->addSpacing(8);
    mFillButton = rowButton("editor_mask_fill", tr("filteroption/fill"), false, "_first");
    mClearButton = rowButton("editor_mask_clear", tr("cmd/clear"), false, "_last");
    mBrushModeGroup = new QButtonGroup(this);
    mBrushModeGroup->setExclusive(true);
    // The group ids are the item's own brush mode values, so a clicked id can be passed on as it
    // is and updateUi can find the button by it.
    mBrushModeGroup->addButton(mAddButton, EditorMaskItem::PlusBrush);
    mBrushModeGroup->addButton(mSubtractButton, EditorMaskItem::MinusBrush);
    brushLayout->addWidget(brushModeFrame);

    const auto slider = [&](const QString &prefix, const QString &tip, int maximum) {
        auto *box = new CoSliderBox(CoSliderBox::Integer, mBrushFrame);
        box->setSliderType(CoSlider::Bar);
        box->setPrefix(prefix);
        box->setToolTip(tip);
        box->setRange(0, maximum);
        box->setTracking(true);
        brushLayout->addWidget(box);
        return box;
    };
    mSizeSlider = slider(tr("brush/size"),
                         QStringLiteral("[   ") + tr("brush/decreasebrushsize") + QStringLiteral("\n]   ")
                             + tr("brush/increasebrushsize"),
                         60);
    mHardnessSlider = slider(tr("hardness"),
                             QStringLiteral("{   ") + tr("brush/decreasebrushhardness") + QStringLiteral("\n}   ")
                                 + tr("brush/increasebrushhardness"),
                             100);
    CoSliderBox::adjustGroupLayout({mSizeSlider, mHardnessSlider});
    content->addWidget(mBrushFrame);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    mInvertButton = new CoIconButton(mContentFrame);
    mInvertButton->setText(tr("mask/invert") + shortcutText(Qt::Key_I));
    mInvertButton->setProperty("_transparent", true);
    mShowMaskButton = new CoIconButton(mContentFrame);
    mShowMaskButton->setCheckable(true);
    mShowMaskButton->setText(tr("mask/showmask") + shortcutText(Qt::Key_S));
    mShowMaskButton->setProperty("_transparent", true);
    column->addWidget(mInvertButton);
    column->addWidget(mShowMaskButton);
    content->addLayout(column);
    layout->addWidget(mContentFrame);
    mContentFrame->hide();

    connect(mEnableButton, &CoIconButton::toggled, this, &EditorMaskControlFrame::onEnableButtonToggled);
    // The mode group reports toggles, so checking a button from code also reaches the item. The
    // brush mode group reports clicks only, so updateUi can check its buttons without writing to
    // the item.
    connect(mModeGroup, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &EditorMaskControlFrame::onModeButtonToggled);
    connect(mBrushModeGroup, &QButtonGroup::idClicked, this, &EditorMaskControlFrame::onBrushModeButtonClicked);
    connect(mSizeSlider, &CoSliderBox::valueChanged, this, &EditorMaskControlFrame::onSliderValueChanged);
    connect(mHardnessSlider, &CoSliderBox::valueChanged, this, &EditorMaskControlFrame::onSliderValueChanged);
    for (CoIconButton *button : {mMoreButton, mFillButton, mClearButton, mInvertButton, mShowMaskButton})
        connect(button, &CoIconButton::clicked, this, &EditorMaskControlFrame::onButtonClicked);
    connect(mItem, &EditorMaskItem::maskLoaded, this, &EditorMaskControlFrame::onMaskLoaded);
    connect(mItem, &EditorMaskItem::maskOnChanged, this, &EditorMaskControlFrame::onMaskOnChanged);
    // Comes after the connections, so checking the first mode button already runs
    // onModeButtonToggled, which sets the mode just read on the item again.
    updateUi();
}

QString EditorMaskControlFrame::_enableText(bool less) const
{
    if (less)
        return tr("mask/enablemask.less") + QStringLiteral("...");
    return tr("mask/enablemask.more") + shortcutText(Qt::Key_M) + QStringLiteral("...");
}

CoIconButton *EditorMaskControlFrame::modeButton(int index) const
{
    // Null for an index outside 0 to 3.
    return index >= 0 && index < 4 ? mModeButtons[index] : nullptr;
}

void EditorMaskControlFrame::setDefaultModeToBrush(bool brush)
{
    // Only stored here; onEnableButtonToggled applies it the next time the mask is switched on, so
    // a mask already enabled keeps its mode.
    mDefaultModeToBrush = brush;
}

void EditorMaskControlFrame::enter(const QSize &imageSize)
{
    // Stored first because unchecking a checked enable button runs onEnableButtonToggled at once,
    // which passes this size to the item.
    mImageSize = imageSize;
    mEnableButton->setChecked(false);
    // An enable button that was already off emits no toggle, so the content is hidden explicitly.
    mContentFrame->hide();
    updateUi();
}

void EditorMaskControlFrame::leave()
{
    mImageSize = QSize(-1, -1);
    // The item is switched off directly, with an invalid size, and not through the enable button,
    // which stays as it is until the next enter unchecks it.
    mItem->setMaskEnabled(false, mImageSize);
    mItem->setSourceImage(QImage());
    mItem->setBitmapImage(QImage());
    mContentFrame->hide();
}

void EditorMaskControlFrame::compareImage(bool on)
{
    mItem->compareImage(on);
}

void EditorMaskControlFrame::setSourceImage(const QImage &image)
{
    mItem->setSourceImage(image);
}

void EditorMaskControlFrame::setBitmapImage(const QImage &image)
{
    mItem->setBitmapImage(image);
}

bool EditorMaskControlFrame::isMaskActivated() const
{
    return mItem->isVisible();
}

bool EditorMaskControlFrame::isMaskModified() const
{
    // A mask that is not shown is never reported as modified, whatever the item holds.
    return isMaskActivated() && mItem->isModified();
}

QVariantMap EditorMaskControlFrame::maskParameters() const
{
    return mItem->parameters();
}

void EditorMaskControlFrame::addMaskToHistory()
{
    EditorMaskHistory::add(mItem);
}

void EditorMaskControlFrame::updateUi()
{
    if (mItem->mode() != EditorMaskItem::ShapeMode) {
        mModeButtons[3]->setChecked(true);
        mBrushFrame->show();
    } else {
        const int shape = mItem->shapeMode();
        // Shape 2 checks button 2, shape 1 checks button 1, and any other number, such as 5, falls
        // back to button 0, so the index cannot leave the array. If the chosen button was not
        // checked before, its toggle stores that shape in the item.
        mModeButtons[shape == 2 ? 2 : shape == 1 ? 1 : 0]->setChecked(true);
        mBrushFrame->hide();
    }
    // The group returns null for an id it does not know; the current choice then stays.
    if (QAbstractButton *button = mBrushModeGroup->button(mItem->brushMode()))
        button->setChecked(true);
    // Without the blockers setValue would send the values just read back to the item through
    // onSliderValueChanged. They are named variables so that they last until the function returns.
    const QSignalBlocker sizeBlock(mSizeSlider);
    const QSignalBlocker hardnessBlock(mHardnessSlider);
    mSizeSlider->setValue(mItem->brushRadius());
    mHardnessSlider->setValue(mItem->brushHardness());
}

void EditorMaskControlFrame::onEnableButtonToggled(bool checked)
{
    mItem->setMaskEnabled(checked, mImageSize);
    mContentFrame->setVisible(checked);
    if (checked) {
        mItem->setMaskOn(false);
        // click() checks the brush button, whose toggle puts the item into brush mode; if it is
        // checked already, the exclusive group keeps it so and nothing is emitted as toggled.
        if (mDefaultModeToBrush)
            mModeButtons[3]->click();
        updateUi();
    }
    // Emitted last, so receivers that ask for the mask's state find the item and the panel already
    // updated.
    emit stateChanged(checked);
}

void EditorMaskControlFrame::onModeButtonToggled(QAbstractButton *button, bool checked)
{
    // A change in the exclusive group toggles two buttons and only the newly checked one counts.
    // Going from linear to brush, button 1 reports false and is skipped, while button 3 reports
    // true.
    if (!checked)
        return;
    const int id = mModeGroup->id(button);
    if (id == 3) {
        mBrushFrame->show();
        mItem->setMode(EditorMaskItem::BrushMode);
        return;
    }
    mBrushFrame->hide();
    mItem->setMode(EditorMaskItem::ShapeMode);
    mItem->setShapeMode(id);
}

void EditorMaskControlFrame::onBrushModeButtonClicked(int id)
{
    mItem->setBrushMode(id);
}

void EditorMaskControlFrame::onSliderValueChanged(double value)
{
    // Both sliders share this slot and sender() tells them apart, so it works only when a slider's
    // signal invokes it. trunc drops the fraction: 12.9 is stored as 12.
    if (sender() == mSizeSlider)
        mItem->setBrushRadius(int(std::trunc(value)));
    else if (sender() == mHardnessSlider)
        mItem->setBrushHardness(int(std::trunc(value)));
}

void EditorMaskControlFrame::onMaskLoaded()
{
    updateUi();
}

void EditorMaskControlFrame::onMaskOnChanged(bool on)
{
    // setChecked does not emit clicked, so onButtonClicked does not run and the change does not
    // loop back into setMaskOn.
    mShowMaskButton->setChecked(on);
}

QMenu *EditorMaskControlFrame::createMoreMenu()
{
    // The caller deletes the menu. The enabled states are taken once, while building, so each
    // opening needs a fresh menu.
    auto *menu = new QMenu(this);
    QAction *copy = menu->addAction(tr("mask/copy"));
    copy->setEnabled(EditorMaskHistory::canCopy(mItem));
    connect(copy, &QAction::triggered, this, [this] { EditorMaskHistory::copy(window(), mItem); });
    QAction *paste = menu->addAction(tr("mask/paste"));
    paste->setEnabled(EditorMaskHistory::canPaste());
    connect(paste, &QAction::triggered, this, [this] { EditorMaskHistory::paste(mItem); });
    menu->addSeparator();
    QAction *history = menu->addAction(tr("mask/history") + QStringLiteral("..."));
    history->setEnabled(EditorMaskHistory::count() > 0);
    // The popup opens once the menu has closed.
    connect(history, &QAction::triggered, this, &EditorMaskControlFrame::_showHistory, Qt::QueuedConnection);
    return menu;
}

void EditorMaskControlFrame::_showHistory()
{
    auto *popup = new CoPopup(this, Qt::Popup);
    // The popup deletes itself on closing, which choosing an entry also triggers, so no pointer to
    // it is kept.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *frame = new EditorMaskHistoryFrame(mItem);
    popup->setContentWidget(frame);
    connect(frame, &EditorMaskHistoryFrame::historySelected, popup, &CoPopup::close);
    popup->setAnchorWidget(mMoreButton, Qt::AlignLeft | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignTop, 0);
    popup->show();
}

void EditorMaskControlFrame::onButtonClicked()
{
    QObject *button = sender();
    if (button == mFillButton || button == mClearButton || button == mInvertButton) {
        bool content = false;
        if (button == mFillButton)
            content = mItem->fillBrush();
        else if (button == mClearButton)
            content = mItem->clearBrush();
        else
            content = mItem->invert();
        // A mask that now holds content is more likely to be taken from than added to.
        mItem->setBrushMode(content ? EditorMaskItem::MinusBrush : EditorMaskItem::PlusBrush);
        // The brush mode was set from code and not by a click, so the add and subtract buttons are
        // brought in line here.
        updateUi();
    } else if (button == mShowMaskButton) {
        // A checkable button flips before it emits clicked, so isChecked is already the new state.
        mItem->setMaskOn(mShowMaskButton->isChecked());
    } else if (button == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        QMenu *menu = createMoreMenu();
        // Centres the menu under the button: with a button 30 wide and a menu 150 wide, x is (30 -
        // 150) / 2 = -60, so it starts 60 pixels left of the button.
        const QPoint at((mMoreButton->width() - menu->sizeHint().width()) / 2, mMoreButton->height());
        // exec blocks until the menu closes, and copy and paste run inside it, so the menu can be
        // deleted afterwards. The queued history call waits in this frame's event queue and
        // outlives the menu.
        menu->exec(mMoreButton->mapToGlobal(at));
        delete menu;
    }
}

bool EditorMaskControlFrame::processShortcut(const QKeySequence &key)
{
    const auto step = [this](CoSliderBox *slider, int delta) {
        // False while the content is collapsed or a shape mode hides the brush controls, so the
        // size and hardness keys then do nothing.
        if (!mBrushFrame->isVisibleTo(this))
            return false;
        // Signals are not blocked here, so the new value reaches the item through
        // onSliderValueChanged: size 20 with a delta of -2 stores 18.
        slider->setValue(slider->value() + delta);
        return true;
    };
    const auto clickIfReady = [this](CoIconButton *button) {
        // A button that is already checked is left alone and the key counts as unused.
        if (!button->isVisibleTo(this) || button->isChecked())
            return false;
        button->click();
        return true;
    };
    if (key == QKeySequence(Qt::Key_M)) {
        // Works with the content collapsed too, since the enable button sits outside it.
        mEnableButton->toggle();
        return false;
    }
    // On many layouts plus is the shifted equals key, so either is accepted and Shift is not
    // needed; underscore is likewise taken for minus.
    if (key == QKeySequence(Qt::Key_Plus) || key == QKeySequence(Qt::Key_Equal))
        return clickIfReady(mAddButton);
    if (key == QKeySequence(Qt::Key_Minus) || key == QKeySequence(Qt::Key_Underscore))
        return clickIfReady(mSubtractButton);
    if (key == QKeySequence(Qt::Key_BracketLeft))
        return step(mSizeSlider, -2);
    if (key == QKeySequence(Qt::Key_BracketRight))
        return step(mSizeSlider, 2);
    // Depending on platform and layout, Qt reports a brace as the shifted bracket or as a key of
    // its own, so both forms are compared.
    if (key == QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft) || key == QKeySequence(Qt::Key_BraceLeft))
        return step(mHardnessSlider, -2);
    if (key == QKeySequence(Qt::SHIFT + Qt::Key_BracketRight) || key == QKeySequence(Qt::Key_BraceRight))
        return step(mHardnessSlider, 2);
    if (key == QKeySequence(Qt::Key_I)) {
        if (mInvertButton->isVisibleTo(this))
            mInvertButton->click();
        return false;
    }
    if (key == QKeySequence(Qt::Key_S)) {
        // It has to be click() here: onButtonClicked listens to clicked only, so setChecked would
        // leave the item unchanged.
        if (mShowMaskButton->isVisibleTo(this))
            mShowMaskButton->click();
        return false;
    }
    const Qt::Key modeKeys[4] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    for (int i = 0; i < 4; ++i) {
        if (key == QKeySequence(modeKeys[i])) {
            // setChecked is enough here because the mode group reports toggles; the key of the
            // current mode changes nothing.
            mModeButtons[i]->setChecked(true);
            return false;
        }
    }
    return false;
}

bool EditorMaskControlFrame::event(QEvent *event)
{
    // The cursor emphasis is on while the pointer is over the panel; the event still goes to the
    // base class.
    if (event->type() == QEvent::Enter)
        mItem->setCursorEmphasis(true);
    else if (event->type() == QEvent::Leave)
        mItem->setCursorEmphasis(false);
    return EditorMaskControl::event(event);
}

bool EditorMaskControlFrame::eventFilter(QObject *object, QEvent *event)
{
    if (object == mEnableTextButton) {
        if (event->type() == QEvent::HoverEnter)
            mEnableTextButton->setText(_enableText(true));
        else if (event->type() == QEvent::HoverLeave)
            mEnableTextButton->setText(_enableText(false));
    }
    // The filter only watches: returning the base result instead of true lets the button receive
    // its hover events as well.
    return EditorMaskControl::eventFilter(object, event);
}

namespace {

// Every tool that offers a mask gets these controls over its editor's mask item.
[[maybe_unused]] const bool maskControlHooked = [] {
    // Runs at static initialisation, as long as this object file is linked in; the constant exists
    // only to trigger it.
    EditorMaskControl::setMaker([](EditorArea *area, QWidget *parent) -> EditorMaskControl * {
        EditorToolContext *context = EditorToolContext::of(area);
        EditorMaskItem *item = context ? context->maskItem() : nullptr;
        // A missing context or mask item gives null, the same answer create gives without a maker,
        // so callers have one case to handle.
        return item ? new EditorMaskControlFrame(item, parent) : nullptr;
    });
    return true;
}();

} // namespace
