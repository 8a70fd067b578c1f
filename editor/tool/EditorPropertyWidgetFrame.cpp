// The visible side of a tool property widget: its frame (title bar, scroll area,
// button grid), the standard buttons and "more" toggles, the mask controls,
// comparison, Return to apply, the position read-out and the short-hands to the
// editing context.
#include "EditorPropertyWidget.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CoToast.h"
#include "CompareButtonHelper.h"
#include "EditorToolContext.h"
#include "EditorImageItem.h"
#include "EditorMaskControl.h"
#include "EditorPropertyBox.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"
#include "HelpUtil.h"
#include "HistogramFrame.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Style sheet rules that match on a dynamic property are worked out when a widget is polished. A
// property set afterwards therefore changes nothing on screen until the widget is unpolished and
// polished again, in that order.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// Builds two stacked parts: the title bar, hidden until setTitle(), and the property frame, which
// holds the scroll area above the button grid. Derived controls go into mContentLayout, while the
// mask control is appended to mScrollLayout, below the content frame, so it scrolls along with the
// controls.
void EditorPropertyWidget::_buildFrame()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mTitleFrame = new QFrame(this);
    mTitleFrame->setObjectName(QStringLiteral("editorPropertyTitle"));
    auto *titleLayout = new QHBoxLayout(mTitleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    mTitleButton = new CoIconButton(mTitleFrame);
    mTitleButton->setObjectName(QStringLiteral("titleButton"));
    // The ignored width hint keeps a long title from widening the panel. The button takes what the
    // help and close buttons leave, through its stretch of 1.
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(mTitleButton, 1, Qt::AlignVCenter);
    mHelpButton = new CoIconButton(mTitleFrame);
    mHelpButton->setObjectName(QStringLiteral("helpButton"));
    mHelpButton->setIconName(QStringLiteral("titlebar_help"));
    mHelpButton->hide();
    titleLayout->addWidget(mHelpButton);
    mCloseButton = new CoIconButton(mTitleFrame);
    mCloseButton->setObjectName(QStringLiteral("closeButton"));
    mCloseButton->setIconName(QStringLiteral("titlebar_close"));
    mCloseButton->setCheckable(true);
    titleLayout->addWidget(mCloseButton);
    connect(mHelpButton, &CoIconButton::clicked, this, &EditorPropertyWidget::onButtonClicked);
    connect(mCloseButton, &CoIconButton::clicked, this, &EditorPropertyWidget::onButtonClicked);
    mTitleFrame->hide();
    layout->addWidget(mTitleFrame);

    mPropertyFrame = new QFrame(this);
    mPropertyFrame->setObjectName(QStringLiteral("editorPropertyFrame"));
    auto *propertyLayout = new QVBoxLayout(mPropertyFrame);
    propertyLayout->setContentsMargins(0, 0, 0, 0);
    propertyLayout->setSpacing(0);

    mScrollArea = new CoScrollArea(Qt::Vertical, mPropertyFrame);
    mScrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    mScrollArea->setMinimumWidth(1);
    // Created without a parent because setWidget() below hands it to the scroll area.
    mScrollContent = new QWidget;
    QPalette palette = mScrollContent->palette();
    palette.setBrush(QPalette::Window, Qt::transparent);
    mScrollContent->setPalette(palette);
    mScrollContent->setAutoFillBackground(true);
    mScrollLayout = new QVBoxLayout(mScrollContent);
    mScrollLayout->setContentsMargins(0, 0, 0, 0);
    mScrollLayout->setSpacing(0);
    // The content widget keeps the size its layout asks for, whatever height the scroll area has.
    // When controls appear or go it resizes itself, and that resize event is what eventFilter()
    // turns into a new scroll area height.
    mScrollLayout->setSizeConstraint(QLayout::SetFixedSize);
    mContentFrame = new QFrame(mScrollContent);
    mContentFrame->setObjectName(QStringLiteral("editorPropertyContent"));
    mContentLayout = new QVBoxLayout(mContentFrame);
    mContentLayout->setContentsMargins(0, 0, 0, 0);
    mScrollLayout->addWidget(mContentFrame);
    mScrollArea->setWidget(mScrollContent);
    propertyLayout->addWidget(mScrollArea);

    mBottomFrame = new QFrame(mPropertyFrame);
    mBottomFrame->setObjectName(QStringLiteral("editorPropertyBottom"));
    mButtonGrid = new QGridLayout(mBottomFrame);
    mButtonGrid->setContentsMargins(0, 0, 0, 0);
    mButtonGrid->setSpacing(4);
    propertyLayout->addWidget(mBottomFrame);
    layout->addWidget(mPropertyFrame);

    // These three heights go into _adjustScrollAreaHeight(), so a resize of one of them must lead
    // to a new calculation. The filter is installed last, when every frame that calculation reads
    // exists.
    mTitleFrame->installEventFilter(this);
    mScrollContent->installEventFilter(this);
    mBottomFrame->installEventFilter(this);
    setCursor(Qt::ArrowCursor);

    // This helper has no button of its own. viewMouseEvent() feeds it the mouse events of the
    // canvas, and its pressed and released signals end in the same slots as those of the compare
    // button. The parent set next ties its lifetime to the widget.
    mViewCompare = new CompareButtonHelper(nullptr);
    mViewCompare->setParent(this);
    mViewCompare->setTouchEnabled(false);
    connect(mViewCompare, &CompareButtonHelper::pressed, this, &EditorPropertyWidget::onCompareButtonPressed);
    connect(mViewCompare, &CompareButtonHelper::released, this, &EditorPropertyWidget::onCompareButtonReleased);
}

void EditorPropertyWidget::setTitle(const QString &title, const QString &helpId)
{
    // The title button's text is the one place the title is stored; title() reads it back from
    // there.
    mTitleButton->setText(title);
    mTitleFrame->show();
    mHelpId = helpId;
    mHelpButton->setVisible(!helpId.isEmpty());
}

QString EditorPropertyWidget::title() const
{
    return mTitleButton->text();
}

// Shared slot of the two title bar buttons, told apart by sender(), so it has to be reached
// through a signal and not by a direct call.
void EditorPropertyWidget::onButtonClicked()
{
    QObject *button = sender();
    if (button == mHelpButton) {
        CoFix::fixHover(mHelpButton);
        HelpUtil::showHelp(mHelpId);
    } else if (button == mCloseButton) {
        // The close button is checkable, so the click has just checked it. It is cleared before
        // closing because a kept widget would otherwise show it checked when it is opened again.
        mCloseButton->setChecked(false);
        hidePropertyWidget();
    }
}

// ---- standard buttons ----

CoIconButton *EditorPropertyWidget::_addButton(const QString &icon, const QString &text, bool apply)
{
    // The button is a child of the bottom frame but has no place in the grid yet; the caller adds
    // it to a cell or a row. With neither an icon nor apply set, as for the presets button, no
    // icon mode is chosen.
    auto *button = new CoIconButton(mBottomFrame);
    if (!icon.isEmpty())
        button->setIconName(icon);
    button->setText(text);
    if (apply)
        button->setIconModeApply();
    else if (!icon.isEmpty())
        button->setIconModeBox();
    // The style sheets select on the colour set, which exists only once the icon has.
    repolish(button);
    return button;
}

void EditorPropertyWidget::addCustomButton(QLayout *layout)
{
    // The grid has two columns and fixed rows: row 0 for a custom layout across both, row 1 for
    // compare with reset or presets, row 2 for cancel and apply.
    mButtonGrid->addLayout(layout, 0, 0, 1, 2);
}

// Puts compare, with an optional split toggle before it and an optional extra widget after it,
// into one row layout in grid row 1. The wide kinds span both columns and so leave no cell for
// reset or presets; the others leave cell (1, 1) free.
void EditorPropertyWidget::addCompareButton(CompareButton kind, QWidget *extra)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const bool split = kind == CompareSplit || kind == CompareSplitWide;
    CoIconButton *compare = nullptr;
    if (split) {
        CoIconButton *toggle = _addButton(QStringLiteral("common_compare_split"), QString(), false);
        toggle->setObjectName(QStringLiteral("compareSplit"));
        toggle->setCheckable(true);
        // Capping the width at the hinted height keeps the toggle about square, so that the
        // compare button, with its stretch of 1, gets the rest of the row.
        toggle->setMaximumWidth(toggle->sizeHint().height());
        row->addWidget(toggle);
        // In the split kinds the toggle carries the icon, so the compare button beside it has text
        // alone.
        compare = _addButton(QString(), tr("compare"), false);
        setCompareSplitButton(toggle);
    } else {
        compare = _addButton(QStringLiteral("common_compare"), tr("compare"), false);
    }
    compare->setObjectName(QStringLiteral("compare"));
    row->addWidget(compare, 1);
    if (extra)
        row->addWidget(extra);
    const bool wide = kind == CompareNormalWide || kind == CompareSplitWide;
    mButtonGrid->addLayout(row, 1, 0, 1, wide ? 2 : 1);
    setCompareButton(compare);
}

void EditorPropertyWidget::addResetButton()
{
    mResetButton = _addButton(QStringLiteral("common_reset"), tr("reset"), false);
    mResetButton->setObjectName(QStringLiteral("reset"));
    // This is the same cell that addPresetButton() uses beside a compare button, so a widget has
    // room for one of the two.
    mButtonGrid->addWidget(mResetButton, 1, 1);
}

void EditorPropertyWidget::addPresetButton()
{
    mPresetButton = _addButton(QString(), tr("presets") + QStringLiteral("..."), false);
    mPresetButton->setObjectName(QStringLiteral("presets"));
    // The place depends on whether a compare button exists at this moment, so addCompareButton()
    // has to be called first when both are wanted. Without one, presets spans the whole of row 1.
    if (mCompareButton)
        mButtonGrid->addWidget(mPresetButton, 1, 1);
    else
        mButtonGrid->addWidget(mPresetButton, 1, 0, 1, 2);
}

void EditorPropertyWidget::addCancelButton()
{
    mCancelButton = _addButton(QStringLiteral("common_cancel"), tr("cancel"), false);
    mCancelButton->setObjectName(QStringLiteral("cancel"));
    mButtonGrid->addWidget(mCancelButton, 2, 0);
}

void EditorPropertyWidget::addApplyButton(const QString &text)
{
    mApplyButton = _addButton(QStringLiteral("common_apply"), text.isEmpty() ? tr("apply") : text, true);
    mApplyButton->setObjectName(QStringLiteral("apply"));
    mButtonGrid->addWidget(mApplyButton, 2, 1);
}

QAbstractButton *EditorPropertyWidget::compareButton() const
{
    return mCompareButton;
}

QAbstractButton *EditorPropertyWidget::compareSplitButton() const
{
    return mCompareSplitButton;
}

void EditorPropertyWidget::setCompareButton(QAbstractButton *button)
{
    // Passing the current button again must not delete it, hence the second test. deleteLater()
    // lets a button be replaced from within one of its own signals, and the QPointer turns null by
    // itself if the button is destroyed elsewhere.
    if (mCompareButton && mCompareButton != button)
        mCompareButton->deleteLater();
    mCompareButton = button;
    if (!button)
        return;
    // The helper reports press and release separately, since the source is shown for as long as
    // the button is held and not switched by a click.
    auto *helper = new CompareButtonHelper(button);
    connect(helper, &CompareButtonHelper::pressed, this, &EditorPropertyWidget::onCompareButtonPressed);
    connect(helper, &CompareButtonHelper::released, this, &EditorPropertyWidget::onCompareButtonReleased);
}

void EditorPropertyWidget::setCompareSplitButton(QAbstractButton *button)
{
    if (mCompareSplitButton && mCompareSplitButton != button)
        mCompareSplitButton->deleteLater();
    mCompareSplitButton = button;
    if (button)
        connect(button, &QAbstractButton::toggled, this, &EditorPropertyWidget::onCompareSplitButtonToggled);
}

void EditorPropertyWidget::onCompareButtonPressed()
{
    compareImage(true);
}

void EditorPropertyWidget::onCompareButtonReleased()
{
    compareImage(false);
}

void EditorPropertyWidget::onCompareSplitButtonToggled(bool checked)
{
    // The preview item belongs to the editing context, so the mode set here changes the canvas
    // directly. compareImage(false) later reads the toggle again to come back to the same mode.
    mContext->previewItem()->setDisplayMode(checked ? GraphicsImageCompareItem::DisplaySplit
                                                       : GraphicsImageCompareItem::DisplayResult);
}

// ---- more buttons ----

int EditorPropertyWidget::addMoreButton(QVBoxLayout *layout)
{
    // The toggle holds the state and the label is a larger target for it: clicking the label
    // toggles the button, whose toggled signal then changes the label's text. Both go to the same
    // position in their lists, and that position is the index. The first call answers 0, the
    // second 1.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *toggle = new CoIconButton(QStringLiteral("common_expand"), mContentFrame);
    toggle->setObjectName(QStringLiteral("moreToggle"));
    toggle->setCheckable(true);
    toggle->setProperty("_style", QStringLiteral("minIcon"));
    repolish(toggle);
    auto *label = new CoIconButton(mContentFrame);
    label->setObjectName(QStringLiteral("moreLabel"));
    label->setProperty("_fontSize", QStringLiteral("small"));
    label->setProperty("_style", QStringLiteral("minIcon"));
    label->setText(tr("more"));
    repolish(label);
    row->addWidget(toggle);
    row->addWidget(label);
    row->addStretch(1);
    layout->addLayout(row);
    connect(label, &CoIconButton::clicked, toggle, &CoIconButton::toggle);
    connect(toggle, &CoIconButton::toggled, this, &EditorPropertyWidget::_onMoreButtonToggled);
    mMoreToggles.append(toggle);
    mMoreLabels.append(label);
    return mMoreToggles.size() - 1;
}

void EditorPropertyWidget::_onMoreButtonToggled(bool checked)
{
    // The cast pointer is just compared with the list entries, and a sender that is not among them
    // gives -1 and is ignored.
    const int index = mMoreToggles.indexOf(static_cast<CoIconButton *>(sender()));
    if (index < 0)
        return;
    // The text is changed before the derived widget is told, so onMoreButtonToggled() finds the
    // label already up to date.
    mMoreLabels.at(index)->setText(checked ? tr("less") : tr("more"));
    onMoreButtonToggled(index, checked);
}

void EditorPropertyWidget::setMoreButtonChecked(bool checked, int index)
{
    if (index >= mMoreToggles.size())
        return;
    const int first = index < 0 ? 0 : index;
    // With three pairs, index -1 gives the range 0 to 2 and index 1 gives 1 to 1. With no pairs,
    // -1 gives 0 to -1 and the loop does not run.
    const int last = index < 0 ? mMoreToggles.size() - 1 : index;
    for (int i = first; i <= last; ++i) {
        CoIconButton *toggle = mMoreToggles.at(i);
        // setChecked() emits toggled on a change, which reaches onMoreButtonToggled() through the
        // slot. An unchanged toggle emits nothing, so the hook is called directly; either way the
        // derived widget hears once for each pair and can set its controls to match.
        if (toggle->isChecked() != checked)
            toggle->setChecked(checked);
        else
            onMoreButtonToggled(i, checked);
    }
}

bool EditorPropertyWidget::isMoreButtonChecked(int index) const
{
    return index >= 0 && index < mMoreToggles.size() && mMoreToggles.at(index)->isChecked();
}

// ---- adjustment mask ----

void EditorPropertyWidget::setMaskEnabled(bool enabled, int options)
{
    mMaskEnabled = enabled;
    if (!enabled) {
        if (mMaskControl) {
            // Deletion is deferred, so the mask can be turned off from a slot of the control
            // itself. The pointer is cleared at once, and from then on isMaskActivated() and
            // isMaskModified() answer false.
            mMaskControl->deleteLater();
            mMaskControl = nullptr;
        }
        return;
    }
    mMaskOptions = options;
    if (!mMaskControl) {
        mMaskControl = EditorMaskControl::create(mEditorArea, mScrollContent);
        // create() can answer null. The mask then counts as enabled without a control, and a later
        // call with enabled set tries again.
        if (!mMaskControl)
            return;
        // The enabled state may have been set before the control existed; setMaskControlEnabled()
        // keeps it in the member for this moment.
        mMaskControl->setEnabled(mMaskControlEnabled);
        mMaskControl->setDefaultModeToBrush(options & 1);
        connect(mMaskControl, &EditorMaskControl::stateChanged, this, &EditorPropertyWidget::_onMaskStateChanged);
        mScrollLayout->addWidget(mMaskControl);
    }
    // A widget opened as a sub-property widget keeps its mask control hidden. This also runs for
    // an existing control, so calling again after a change of mode updates the visibility.
    mMaskControl->setVisible(!mSubMode);
}

void EditorPropertyWidget::setMaskControlEnabled(bool enabled)
{
    mMaskControlEnabled = enabled;
    if (mMaskControl)
        mMaskControl->setEnabled(enabled);
}

bool EditorPropertyWidget::isMaskActivated() const
{
    return mMaskControl && mMaskControl->isMaskActivated();
}

bool EditorPropertyWidget::isMaskModified() const
{
    return isMaskActivated() && mMaskControl->isMaskModified();
}

void EditorPropertyWidget::_onMaskStateChanged(bool activated)
{
    if (mCompareSplitButton) {
        // Unchecking comes with the toggled signal, which puts the canvas back to the plain
        // result, so split view is off for as long as the mask is active. When the mask goes, the
        // toggle becomes usable again but stays unchecked.
        if (activated)
            mCompareSplitButton->setChecked(false);
        mCompareSplitButton->setEnabled(!activated);
    }
    onMaskStateChanged(activated);
    // The mask control sits at the bottom of the scrolled content. The scroll bar's maximum
    // follows the content height, so it is read after a delay of 100 ms, when the layout has had
    // time to take in a change. The timer call is dropped if the widget is destroyed first.
    if (activated)
        QTimer::singleShot(100, this, &EditorPropertyWidget::_onScrollToBottomRequested);
}

void EditorPropertyWidget::_onScrollToBottomRequested()
{
    QScrollBar *bar = mScrollArea->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// ---- comparison, keys and the canvas ----

void EditorPropertyWidget::compareImage(bool on)
{
    GraphicsImageCompareItem *preview = mContext->previewItem();
    if (on) {
        mContext->showCompareLabel(false);
        preview->setDisplayMode(GraphicsImageCompareItem::DisplaySource);
    } else {
        mContext->hideCompareLabel();
        // Split view is restored from the toggle, which keeps its state while the source is shown.
        // With no toggle the canvas returns to the plain result.
        const bool split = mCompareSplitButton && mCompareSplitButton->isChecked();
        preview->setDisplayMode(split ? GraphicsImageCompareItem::DisplaySplit
                                      : GraphicsImageCompareItem::DisplayResult);
    }
    if (mMaskControl)
        mMaskControl->compareImage(on);
    // The histogram frame is shared through the context, so it is touched only if this widget uses
    // the histogram.
    if (isHistogramEnabled())
        histogramFrame()->setMode(on);
}

bool EditorPropertyWidget::processCompareKey(bool pressed)
{
    if (!mCompareButton || !mCompareButton->isEnabled())
        return false;
    // setDown() changes the look of the button without emitting pressed or released, so
    // compareImage() has to be called here as well.
    mCompareButton->setDown(pressed);
    compareImage(pressed);
    return true;
}

bool EditorPropertyWidget::processShortcut(const QKeySequence &sequence)
{
    // A visible mask control gets the key first. Return reaches the apply logic below only when
    // the mask control did not use it.
    if (mMaskControl && mMaskControl->isVisible() && mMaskControl->processShortcut(sequence))
        return true;
    if (sequence.count() != 1)
        return false;
    // Stripping the modifiers lets the Enter key of the number pad match, which arrives with the
    // keypad modifier set. Return with Ctrl or Shift matches as well.
    const int key = sequence[0] & ~int(Qt::KeyboardModifierMask);
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The slider box has sent the typed value on before this key arrived here, and
    // its preview (or the task that makes it) may not be in yet: the picture to apply
    // is that value's preview, not the one shown now. The preview's busy overlay may
    // hold the focus by now, so the newest preview says whether it came from typing.
    if (!mFinalRun && _previewPending() && (mNewestPreviewTyped || _focusInNumberBox())) {
        CoIconButton *apply = _gridApplyButton();
        // The key is claimed only if there is something to apply with later; otherwise it is left
        // to other handlers.
        if (!apply || !apply->isEnabled())
            return false;
        mApplyWhenPreviewed = true;
        return true;
    }
    // Reached for a Return that is not tied to a typed value. While the context is waiting or a
    // task is running, the key is refused and not remembered.
    if (mContext->isWaiting() || mTaskRunning)
        return false;
    return _clickApply();
}

bool EditorPropertyWidget::_previewPending() const
{
    return mPreviewsInFlight > 0 || mTaskRunning || mTaskTimer->isActive();
}

bool EditorPropertyWidget::_focusInNumberBox() const
{
    // Walks up from the focused widget, since the focus is in a child of the slider box. The walk
    // ends at this widget or at the top of the window; a slider box of some other panel is ruled
    // out by isAncestorOf().
    for (const QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<const CoSliderBox *>(w))
            return isAncestorOf(w);
    }
    return false;
}

CoIconButton *EditorPropertyWidget::_gridApplyButton() const
{
    for (int i = 0; i < mButtonGrid->count(); ++i) {
        // The compare row and a custom layout are grid items without a widget, so widget() gives
        // null for them and the cast passes null on. An apply button inside such a layout is
        // therefore not found, and the icon name is what decides, not mApplyButton.
        auto *button = qobject_cast<CoIconButton *>(mButtonGrid->itemAt(i)->widget());
        if (button && button->iconName() == QLatin1String("common_apply"))
            return button;
    }
    return nullptr;
}

bool EditorPropertyWidget::_clickApply()
{
    CoIconButton *button = _gridApplyButton();
    if (!button || !button->isEnabled())
        return false;
    // click() emits clicked like a mouse click, so the derived widget's own apply slot runs and
    // the key needs no separate path.
    button->click();
    return true;
}

void EditorPropertyWidget::viewMouseEvent(QMouseEvent *event, bool)
{
    if (!(mFlags & ViewCompareFlag))
        return;
    // Split view already has source and result side by side, so pressing on the canvas does not
    // switch to the source then.
    if (mCompareSplitButton && mCompareSplitButton->isChecked())
        return;
    mViewCompare->processEvent(event);
}

void EditorPropertyWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->type() != QEvent::GraphicsSceneMouseMove)
        return;
    Q_EMIT infoUpdated(QStringLiteral("pos"), mContext->imagePosition(event->scenePos()));
}

void EditorPropertyWidget::setFlags(unsigned int bits, bool on)
{
    // With both flags set (3), clearing ViewCompareFlag (2) gives 3 & ~2 = 1, which leaves
    // ViewEventsFlag alone.
    if (on)
        mFlags |= bits;
    else
        mFlags &= ~bits;
}

// ---- height ----

void EditorPropertyWidget::setMaxWidgetHeight(int height)
{
    if (height == mMaxWidgetHeight)
        return;
    mMaxWidgetHeight = height;
    _adjustScrollAreaHeight();
}

// Gives the scroll area the height of its content, up to what the maximum leaves after margins,
// title bar and buttons. With a maximum of 600, no margins, a title of 30 and buttons of 80, 490
// remain: content of 300 gets 300, content of 700 gets 490 and scrolls.
void EditorPropertyWidget::_adjustScrollAreaHeight()
{
    const QMargins own = contentsMargins();
    const QMargins frame = mPropertyFrame->contentsMargins();
    int available = mMaxWidgetHeight - own.top() - own.bottom() - frame.top() - frame.bottom()
                    - mBottomFrame->height();
    if (mTitleFrame->isVisible())
        available -= mTitleFrame->height();
    const int content = mScrollContent->height();
    // The lower bound of 1 covers empty content and a maximum too small for the title and buttons,
    // where the available height can be negative.
    mScrollArea->setFixedHeight(available > content ? qMax(1, content) : qMax(1, available));
}

bool EditorPropertyWidget::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::Resize
        && (object == mTitleFrame || object == mScrollContent || object == mBottomFrame))
        _adjustScrollAreaHeight();
    // The event is passed on and not consumed, so the watched frames still handle their own
    // resize.
    return QFrame::eventFilter(object, event);
}

void EditorPropertyWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    _adjustScrollAreaHeight();
}

// ---- the editing context ----

EditorPropertyBox *EditorPropertyWidget::propertyBox() const
{
    return mContext->propertyBox();
}

GraphicsView *EditorPropertyWidget::graphicsView() const
{
    return mContext->graphicsView();
}

GraphicsScene *EditorPropertyWidget::graphicsScene() const
{
    return mContext->graphicsScene();
}

QSize EditorPropertyWidget::originalImageSize() const
{
    // The size of the photo in the context; sourceImageSize() gives that of the prepared copy,
    // which may be smaller.
    return mContext->imageSize();
}

QString EditorPropertyWidget::imagePath() const
{
    return mContext->imagePath();
}

QString EditorPropertyWidget::imageName() const
{
    return mContext->imageName();
}

void EditorPropertyWidget::setPreviewImage(const QImage &image)
{
    // The preview item is shared by the tools, so a result that arrives while this widget is not
    // active, such as that of a history replay, must not reach the canvas.
    if (mActive)
        mContext->previewItem()->setResultImage(image);
}

QPoint EditorPropertyWidget::mapSceneToImage(const QPointF &point) const
{
    return mContext->previewItem()->mapSceneToImage(point);
}

void EditorPropertyWidget::invalidateShadow()
{
    mContext->invalidateShadow();
}

bool EditorPropertyWidget::taskProgressEnabled() const
{
    return mContext->taskProgressEnabled();
}

void EditorPropertyWidget::setTaskProgressEnabled(bool enabled)
{
    mContext->setTaskProgressEnabled(enabled);
}

void EditorPropertyWidget::addGraphicsItem(GraphicsObject *item)
{
    mContext->addGraphicsItem(item);
}

void EditorPropertyWidget::removeGraphicsItem(GraphicsObject *item)
{
    mContext->removeGraphicsItem(item);
}

CoColorMagnifier *EditorPropertyWidget::colorMagnifier() const
{
    return mContext->colorMagnifier();
}

QCursor EditorPropertyWidget::colorMagnifierCursor()
{
    return QCursor(Qt::CrossCursor);
}

HistogramFrame *EditorPropertyWidget::histogramFrame() const
{
    return mContext->histogramFrame();
}

bool EditorPropertyWidget::objectEnabled() const
{
    return mContext->objectLayerVisible();
}

bool EditorPropertyWidget::setObjectEnabled(bool enabled)
{
    return mContext->setObjectLayerVisible(enabled);
}

bool EditorPropertyWidget::decorationEnabled() const
{
    return mContext->imageItem()->decorationEnabled();
}

void EditorPropertyWidget::setDecorationEnabled(bool enabled)
{
    // This changes the canvas item and not the widget, so the value outlasts the call for whoever
    // uses the canvas next. The same holds for drag scrolling and the cursor below.
    mContext->imageItem()->setDecorationEnabled(enabled);
}

bool EditorPropertyWidget::dragScrollingEnabled() const
{
    return graphicsView()->dragScrollingEnabled();
}

void EditorPropertyWidget::setDragScrollingEnabled(bool enabled)
{
    graphicsView()->setDragScrollingEnabled(enabled);
}

QCursor EditorPropertyWidget::graphicsViewCursor() const
{
    return graphicsView()->cursor();
}

void EditorPropertyWidget::setGraphicsViewCursor(const QCursor &cursor)
{
    graphicsView()->setCursor(cursor);
}

void EditorPropertyWidget::showToast(const QString &text)
{
    // The toast is centred on the context's widget and not on this panel.
    CoToast::showMessage(CoToast::centerOfWidget(mContext->contextWidget()), text, true, 0);
}

EditorPropertyWidget *EditorPropertyWidget::propertyWidget(const QString &id) const
{
    EditorPropertyBox *box = propertyBox();
    return box ? box->propertyWidget(id) : nullptr;
}

void EditorPropertyWidget::hidePropertyWidget()
{
    EditorPropertyBox *box = propertyBox();
    if (!box)
        return;
    // A sub-property widget is closed as not accepted and with an empty property, so its opener
    // has nothing to take over. The other branch closes the widget as the main one of the box.
    if (mSubMode)
        box->hideSubPropertyWidget(false, ActionProperty());
    else
        box->hidePropertyWidget();
}

void EditorPropertyWidget::showWaiting(bool useProgress, int delay)
{
    mContext->showWaiting(useProgress, delay);
}

void EditorPropertyWidget::hideWaiting()
{
    mContext->hideWaiting();
}

void EditorPropertyWidget::setWaitingProgress(int value)
{
    mContext->setWaitingProgress(value);
}

void EditorPropertyWidget::setWaitingCancelable(bool cancelable)
{
    mContext->setWaitingCancelable(cancelable);
}

void EditorPropertyWidget::showCompareLabel()
{
    mContext->showCompareLabel(false);
}

void EditorPropertyWidget::hideCompareLabel()
{
    mContext->hideCompareLabel();
}
