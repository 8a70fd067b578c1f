/*
 * Builds the editor's bottom bar and turns its clicks, menu choices and shortcuts into calls on
 * the editor area and the editor widget. The buttons made by _menuButton share the slot
 * onButtonClicked and the entries made by _moreAction share onMoreActionTriggered; both tell their
 * senders apart by pointer. The undo history and the brush layer report into cached counts and a
 * flag, from which updateButtonState derives the history and compare buttons. Whether a control
 * can be used is layered: its own state, that of the row or group around it (blockSave,
 * setSourceEnabled), and the checks at the top of the slots. The constructor's order matters,
 * because the helpers need the menu row and the more menu to exist.
 */
#include "EditorBottomFrame.h"

#include "BackgroundBrushButton.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CompareButtonHelper.h"
#include "EditorArea.h"
#include "EditorBrushLayer.h"
#include "EditorObjectLayer.h"
#include "EditorPanel.h"
#include "EditorSaveDialog.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "HistoryManager.h"
#include "MimeUtils.h"
#include "ShareMenuRegistry.h"
#include "Shortcut.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

// Returning true holds the zoom control still. The kind of control is ignored, so slider, buttons
// and the rest are treated alike.
bool MyZoomEventFilter::filterZoomEvent(int)
{
    return mEditorArea->isWaiting() || EditorPanel::activePanel() != nullptr;
}

// The zoom filter is a member held by value and lent to the slider as a pointer, so the slider
// must let go of it before the members are destroyed; the destructor sees to that.
EditorBottomFrame::EditorBottomFrame(EditorArea *area, QWidget *parent)
    : QFrame(parent)
    , mEditorArea(area)
    , mZoomFilter(area)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    mGridButton = new CoIconButton(QStringLiteral("editor_outline"), this);
    mGridButton->setObjectName(QStringLiteral("gridButton"));
    mGridButton->setCheckable(true);
    // The state is taken from the area once, here. Later clicks pass the new checked state to
    // setGridEnabled, while setChecked itself emits no clicked signal.
    mGridButton->setChecked(area->gridEnabled());
    mGridButton->setToolTip(tr("vieweroption/showborder"));
    connect(mGridButton, &CoIconButton::clicked, area, &EditorArea::setGridEnabled);
    layout->addWidget(mGridButton);

    mBackgroundButton = new BackgroundPatternButton(this);
    mBackgroundButton->setObjectName(QStringLiteral("backgroundButton"));
    mBackgroundButton->setTargetWidget(area->graphicsView());
    layout->addWidget(mBackgroundButton);

    mZoomSlider = new ZoomSlider(this);
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    mZoomSlider->setZoomEventFilter(&mZoomFilter);
    connect(mZoomSlider, &ZoomSlider::valueChanged, this, &EditorBottomFrame::zoomChanged);
    connect(mZoomSlider, &ZoomSlider::sliderPressed, this, &EditorBottomFrame::zoomPressed);
    connect(mZoomSlider, &ZoomSlider::sliderReleased, this, &EditorBottomFrame::zoomReleased);
    layout->addWidget(mZoomSlider);

    mInfoFrame = new QFrame(this);
    mInfoFrame->setObjectName(QStringLiteral("infoFrame"));
    auto *infoLayout = new QVBoxLayout(mInfoFrame);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    mInfoLabel = new QLabel(mInfoFrame);
    mInfoLabel->setObjectName(QStringLiteral("infoLabel"));
    // With the Ignored policy the text's width does not push the layout, so a long text cannot
    // widen the bar. The label's size hint still tells the width the text needs, which
    // _updateInfoLabelVisibility relies on.
    mInfoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    infoLayout->addWidget(mInfoLabel);
    // The frame is watched and not the label, because the label may be hidden and its own size
    // then says nothing about the room there is.
    mInfoFrame->installEventFilter(this);
    layout->addWidget(mInfoFrame, 1);

    // This row must exist before the first call of _menuButton, which makes its buttons children
    // of it. Disabling the row disables everything inside, including the shortcuts set on its
    // buttons.
    mMenuFrame = new QFrame(this);
    mMenuFrame->setObjectName(QStringLiteral("menuFrame"));
    auto *menuLayout = new QHBoxLayout(mMenuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);

    // Adding the history buttons to this frame's layout makes them its children, so
    // setSourceEnabled can switch the whole group through the frame without touching the state of
    // each button.
    mHistoryFrame = new QFrame(mMenuFrame);
    mHistoryFrame->setObjectName(QStringLiteral("historyFrame"));
    auto *historyLayout = new QHBoxLayout(mHistoryFrame);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);

    const QKeySequence revertKey(Qt::CTRL + Qt::ALT + Qt::Key_Z);
    mRevertButton = _menuButton(QStringLiteral("nav_undoall"), QStringLiteral("history/revert"), "revertButton");
    mRevertButton->setToolTip(tr("history/reverttooltip") + Shortcut::tooltip(revertKey));
    mRevertButton->setShortcut(revertKey);
    mRevertButton->setEnabled(false);
    historyLayout->addWidget(mRevertButton);

    const QKeySequence undoKey(Qt::CTRL + Qt::Key_Z);
    mUndoButton = _menuButton(QStringLiteral("nav_undo"), QStringLiteral("history/undo"), "undoButton");
    mUndoButton->setToolTip(tr("history/undo") + Shortcut::tooltip(undoKey));
    mUndoButton->setShortcut(undoKey);
    mUndoButton->setEnabled(false);
    historyLayout->addWidget(mUndoButton);

    const QKeySequence redoKey(Qt::CTRL + Qt::Key_Y);
    const QKeySequence redoKey2(Qt::CTRL + Qt::SHIFT + Qt::Key_Z);
    mRedoButton = _menuButton(QStringLiteral("nav_redo"), QStringLiteral("history/redo"), "redoButton");
    mRedoButton->setToolTip(tr("history/redo") + Shortcut::tooltip(redoKey, redoKey2));
    mRedoButton->setEnabled(false);
    // A button holds one shortcut of its own, so the two redo keys are separate objects that click
    // the button. A click on a disabled button does nothing, so the keys follow the button's
    // state. As children of the menu row they also rest while it is disabled.
    for (const QKeySequence &key : {redoKey, redoKey2}) {
        auto *shortcut = new QShortcut(key, mMenuFrame);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, mRedoButton, &CoIconButton::click);
    }
    historyLayout->addWidget(mRedoButton);

    mCompareOriginalButton =
        _menuButton(QStringLiteral("nav_compare_org"), QStringLiteral("compareoriginal"), "compareOriginalButton");
    mCompareOriginalButton->setToolTip(tr("compareoriginaltooltip"));
    mCompareOriginal = new CompareButtonHelper(mCompareOriginalButton);
    // The compare slots are shared by both helpers and read this property from the sender to learn
    // which picture is wanted.
    mCompareOriginal->setProperty("original", true);
    historyLayout->addWidget(mCompareOriginalButton);

    mComparePreviousButton =
        _menuButton(QStringLiteral("nav_compare_prev"), QStringLiteral("compare"), "comparePreviousButton");
    mComparePreviousButton->setToolTip(tr("compare") + Shortcut::tooltip(QKeySequence(Qt::Key_Space)));
    mComparePrevious = new CompareButtonHelper(mComparePreviousButton);
    mComparePrevious->setProperty("original", false);
    mComparePrevious->addWidgetForKeyEvent(area->editorWidget());
    historyLayout->addWidget(mComparePreviousButton);
    for (CompareButtonHelper *helper : {mCompareOriginal, mComparePrevious}) {
        connect(helper, &CompareButtonHelper::pressed, this, &EditorBottomFrame::onCompareButtonPressed);
        connect(helper, &CompareButtonHelper::released, this, &EditorBottomFrame::onCompareButtonReleased);
    }
    menuLayout->addWidget(mHistoryFrame);

    auto *separator = new QFrame(mMenuFrame);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    menuLayout->addWidget(separator);

    // This key is given to the button and also to the menu's open entry. The entry is not added to
    // the frame, so the closed menu does not compete with the button for the key; the save key is
    // handled the same way.
    const QKeySequence openKey(Qt::CTRL + Qt::Key_O);
    mOpenButton = _menuButton(QStringLiteral("nav_open"), QStringLiteral("editor/open"), "openButton");
    mOpenButton->setToolTip(tr("editor/open") + QStringLiteral("...") + Shortcut::tooltip(openKey));
    mOpenButton->setShortcut(openKey);
    menuLayout->addWidget(mOpenButton);

    const QKeySequence saveKey(Qt::CTRL + Qt::Key_S);
    mSaveButton = _menuButton(QStringLiteral("nav_save"), QStringLiteral("save/title"), "saveButton");
    mSaveButton->setToolTip(tr("save/title") + QStringLiteral("...") + Shortcut::tooltip(saveKey));
    mSaveButton->setShortcut(saveKey);
    mSaveButton->setProperty("_emphasis", true);
    menuLayout->addWidget(mSaveButton);

    mMoreButton = _menuButton(QStringLiteral("nav_more"), QStringLiteral("moremenu"), "moreButton");
    menuLayout->addWidget(mMoreButton);
    layout->addWidget(mMenuFrame);

    // The menu is a child of the bar and not of the menu row, which is why blockSave has to
    // disable it separately.
    mMoreMenu = new QMenu(this);
    mMoreMenu->setObjectName(QStringLiteral("moreMenu"));
    mNewAction = _moreAction(tr("editor/new") + QStringLiteral("..."), QKeySequence(Qt::CTRL + Qt::Key_N),
                             "newAction", true);
    mOpenAction = _moreAction(tr("editor/open") + QStringLiteral("..."), openKey, "openAction", false);
    mNewFromClipboardAction = _moreAction(tr("editor/newfromclipboard"),
                                          QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V), "newFromClipboardAction", true);
    mPreviousAction = _moreAction(tr("previousphoto"), QKeySequence(Qt::CTRL + Qt::Key_Left), "previousAction", false);
    mNextAction = _moreAction(tr("nextphoto"), QKeySequence(Qt::CTRL + Qt::Key_Right), "nextAction", false);
    mCloseAction = _moreAction(tr("close"), QKeySequence(Qt::CTRL + Qt::Key_W), "closeAction", false);
    mMoreMenu->addSeparator();
    mSaveAction = _moreAction(tr("save/title") + QStringLiteral("..."), saveKey, "saveAction", false);
    mSaveAsAction = _moreAction(tr("save/saveas") + QStringLiteral("..."),
                                QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S), "saveAsAction", true);
    mSaveProjectAction = _moreAction(tr("save/saveproject") + QStringLiteral("..."),
                                     EditorSaveDialog::projectShortcut(), "saveProjectAction", true);

    // The direct save, without the dialog where that is possible.
    auto *saveDirect = new QShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_S), mMenuFrame);
    saveDirect->setObjectName(QStringLiteral("saveDirectShortcut"));
    saveDirect->setContext(Qt::WindowShortcut);
    saveDirect->setProperty("_cmd", QStringLiteral("SaveDirect"));
    connect(saveDirect, &QShortcut::activated, this, &EditorBottomFrame::onShortcutActivated);

    // The information dialog comes with the viewer, the share items with the sharing
    // area; without them their entries are left out.
    const bool withInfo = area->infoDialog() != nullptr;
    // The result may be null, so each later use of the helper is guarded.
    mShareHelper = ShareMenuRegistry::create(area, this);
    if (withInfo || mShareHelper)
        mMoreMenu->addSeparator();
    if (withInfo)
        mShowInfoAction = _moreAction(tr("viewer/showinfo"), QKeySequence(Qt::CTRL + Qt::Key_I), "showInfoAction", false);
    if (mShareHelper) {
        mShareHelper->setToastReferenceWidget(area->graphicsView());
        mShareHelper->setDialogParentWidget(area);
        mShareHelper->addFullScreenPreviewMenu(mMoreMenu, area);
        mShareHelper->addCopyMenu(mMoreMenu, area);
        mShareHelper->addPasteMenu(mMoreMenu, area);
        mShareHelper->addShareMenu(mMoreMenu, area);
    }

    connect(area->historyManager(), &HistoryManager::stateChanged, this, &EditorBottomFrame::onHistoryStateChanged);
    // Without a brush layer the stroke flag simply stays false and the buttons follow the history
    // counts alone.
    if (EditorBrushLayer *brush = area->brushControlItem())
        connect(brush, &EditorBrushLayer::strokeChanged, this, &EditorBottomFrame::onBrushStrokeChanged);
    // Both counts are still zero here, so this also disables the two compare buttons, which were
    // created enabled.
    updateButtonState();
}

EditorBottomFrame::~EditorBottomFrame()
{
    // The slider outlives this frame's members only until QObject's destructor
    // deletes it; it must not ask the filter in between.
    mZoomSlider->setZoomEventFilter(nullptr);
}

// The caption key is translated and then put in upper case. The compare buttons come from here
// too: their clicks also reach onButtonClicked, match no branch there and have no effect, as the
// helpers do their work.
CoIconButton *EditorBottomFrame::_menuButton(const QString &icon, const QString &captionKey, const char *name)
{
    auto *button = new CoIconButton(icon, mMenuFrame);
    button->setObjectName(QLatin1String(name));
    button->setText(tr(captionKey.toUtf8().constData()).toUpper());
    connect(button, &CoIconButton::clicked, this, &EditorBottomFrame::onButtonClicked);
    return button;
}

// Entries appear in the menu in the order of the calls. With onFrame false the key is shown in the
// menu but does not act through this bar while the menu is closed.
QAction *EditorBottomFrame::_moreAction(const QString &text, const QKeySequence &key, const char *name, bool onFrame)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, &EditorBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(action);
    // These keep their shortcuts while the menu is closed.
    if (onFrame)
        addAction(action);
    return action;
}

// Hiding the two buttons is not enough, since the actions added to the frame keep their shortcuts.
// The flag therefore also stops the menu, its actions and the direct save, and changes what the
// save button does.
void EditorBottomFrame::setExtensionMode(bool on)
{
    mExtensionMode = on;
    mOpenButton->setVisible(!on);
    mMoreButton->setVisible(!on);
}

double EditorBottomFrame::zoom() const
{
    return mZoomSlider->value();
}

double EditorBottomFrame::fitZoom() const
{
    return mZoomSlider->fitValue();
}

double EditorBottomFrame::minimumZoom() const
{
    return mZoomSlider->minimum();
}

double EditorBottomFrame::maximumZoom() const
{
    return mZoomSlider->maximum();
}

// The view's own zoom is tested, not the slider's value, so the answer holds even when the slider
// has not yet been brought up to date.
bool EditorBottomFrame::isFitZoom(GraphicsView *view) const
{
    return mZoomSlider->isFit(view->zoom());
}

void EditorBottomFrame::updateZoomRange(GraphicsView *view)
{
    mZoomSlider->updateRangeFor(view);
}

// For zoom changes made elsewhere: the slider's valueChanged is passed on as zoomChanged, so an
// ordinary set would send the same zoom out again.
void EditorBottomFrame::updateZoomWithoutSignal(double zoom)
{
    mZoomSlider->setValueQuietly(zoom);
}

// New, open, previous and next stay usable without a picture, so the menu row as a whole is left
// alone and its save button is switched by itself. Enabling the history frame does not wake a
// button that updateButtonState disabled: with nothing to undo, the undo button stays off.
void EditorBottomFrame::setSourceEnabled(bool enabled)
{
    mSourceEnabled = enabled;
    for (QWidget *widget : {static_cast<QWidget *>(mGridButton), static_cast<QWidget *>(mBackgroundButton),
                            static_cast<QWidget *>(mZoomSlider), static_cast<QWidget *>(mHistoryFrame)})
        widget->setEnabled(enabled);
    mSaveButton->setEnabled(enabled);
    for (QAction *action : {mSaveAction, mSaveAsAction, mSaveProjectAction, mCloseAction})
        action->setEnabled(enabled);
    // This entry exists only where the area has an information dialog.
    if (mShowInfoAction)
        mShowInfoAction->setEnabled(enabled);
    if (mShareHelper) {
        mShareHelper->setSourceEnabled(enabled);
        mShareHelper->setTargetEnabled(true);
    }
}

// The answer lets a caller put the former state back by passing it in again: if the row was
// already blocked, blockSave(true) returns true, and handing that back keeps it blocked. A
// disabled parent widget also makes the answer true, since isEnabled takes the parents into
// account.
bool EditorBottomFrame::blockSave(bool block)
{
    const bool wasDisabled = !mMenuFrame->isEnabled();
    mMenuFrame->setEnabled(!block);
    mMoreMenu->setEnabled(!block);
    return wasDisabled;
}

// Goes through the button, so a disabled row or a busy editor stops it just as it stops a real
// click.
void EditorBottomFrame::clickMoreMenu()
{
    mMoreButton->animateClick(100);
}

// Each type replaces its own part of the text and keeps the other: after a size of 800 by 600 and
// a position of 12, 34 the label shows both "800 x 600" and "(12,34)". A size with a side of zero
// or less clears the size part.
void EditorBottomFrame::updateInfo(const QString &type, const QVariant &value)
{
    if (type == QLatin1String("size")) {
        const QSize size = value.toSize();
        mSizeText = size.width() > 0 && size.height() > 0
                        ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())
                        : QString();
        mInfoLabel->setText(mSizeText + QLatin1Char(' ') + mPosText);
    } else if (type == QLatin1String("pos")) {
        // An invalid value means there is no position. It has to be tested, because converting it
        // would give (0,0), which is also a real position.
        mPosText = value.canConvert<QPoint>() && value.isValid()
                       ? QStringLiteral("(%1,%2)").arg(value.toPoint().x()).arg(value.toPoint().y())
                       : QString();
        mInfoLabel->setText(mSizeText + QStringLiteral("  ") + mPosText);
    } else {
        // Unknown types leave the label and its visibility as they are.
        return;
    }
    // The new text may need more or less room than the old one.
    _updateInfoLabelVisibility();
}

void EditorBottomFrame::_updateInfoLabelVisibility()
{
    // The text is shown whole or not at all. The frame must be strictly wider than the text: for a
    // text of 120 pixels a frame of 120 hides the label and one of 121 shows it.
    mInfoLabel->setVisible(mInfoFrame->width() > mInfoLabel->sizeHint().width());
}

// The event is only observed and goes on to the base class, so the frame still handles its own
// resize.
bool EditorBottomFrame::eventFilter(QObject *object, QEvent *event)
{
    if (object == mInfoFrame && event->type() == QEvent::Resize)
        _updateInfoLabelVisibility();
    return QFrame::eventFilter(object, event);
}

// As the bar narrows, the slider goes first and the plus and minus buttons after it. If the other
// controls need 600 pixels, the slider shows from 850 and the buttons from 750. Size hints are
// used because the current widths depend on the layout that is being decided.
void EditorBottomFrame::resizeEvent(QResizeEvent *event)
{
    const int base = mMenuFrame->sizeHint().width() + mGridButton->sizeHint().width()
                     + mBackgroundButton->sizeHint().width();
    mZoomSlider->setSliderVisible(width() >= base + 250);
    mZoomSlider->setPlusMinusVisible(width() >= base + 150);
    QFrame::resizeEvent(event);
}

// The clipboard is examined just before the menu opens, so the entries match what can be pasted at
// that moment.
void EditorBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    if (mExtensionMode)
        return;
    mNewFromClipboardAction->setEnabled(MimeUtils::hasImageInClipboard(false));
    if (mShareHelper) {
        // An image can be pasted even without an open picture, while copied editor objects need
        // one to go into.
        const bool pastable
            = MimeUtils::hasImageInClipboard(false)
              || (MimeUtils::hasMimeTypeInClipboard(QLatin1String(EditorObjectLayer::ObjectMimeType)) && mSourceEnabled);
        mShareHelper->setTargetEnabled(pastable);
    }
    // This call returns only after the menu has closed. The entries are then enabled again, as the
    // shortcut for a new image from the clipboard works with the menu closed and must not stay off
    // because of what the clipboard held earlier.
    mMoreMenu->exec(globalPos);
    if (mShareHelper)
        mShareHelper->setTargetEnabled(true);
    mNewFromClipboardAction->setEnabled(true);
}

// The check comes first because shortcuts set on the buttons arrive here as clicks too.
void EditorBottomFrame::onButtonClicked()
{
    if (mEditorArea->isWaiting() || EditorPanel::activePanel())
        return;
    QObject *button = sender();
    if (button == mUndoButton) {
        mEditorArea->undo();
    } else if (button == mRevertButton) {
        mEditorArea->undoAll();
    } else if (button == mRedoButton) {
        mEditorArea->redo();
    } else if (button == mOpenButton) {
        // Triggering the action leads to onMoreActionTriggered with the action as its sender, so
        // button and menu entry share one path and its checks.
        mOpenAction->trigger();
    } else if (button == mSaveButton) {
        if (mExtensionMode)
            mEditorArea->editorWidget()->triggerExtensionClose();
        else
            mEditorArea->saveImage();
    } else if (button == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        const QSize hint = mMoreMenu->sizeHint();
        // The menu opens upwards, its right edge in line with the button's and its lower edge at
        // the button's top. For a button 40 wide and a menu of 200 by 300 the point inside the
        // button is (-160,-300).
        triggerMoreMenu(mMoreButton->mapToGlobal(QPoint(mMoreButton->width() - hint.width(), -hint.height())));
    }
}

// Some of these actions can arrive by shortcut with the menu closed, so the mode and the busy
// state are checked here and not left to the menu.
void EditorBottomFrame::onMoreActionTriggered()
{
    if (mExtensionMode || mEditorArea->isWaiting())
        return;
    QObject *action = sender();
    EditorWidget *widget = mEditorArea->editorWidget();
    if (action == mNewAction) {
        widget->createImage();
    } else if (action == mNewFromClipboardAction) {
        widget->createImageFromClipboard();
    } else if (action == mOpenAction) {
        widget->openImage();
    } else if (action == mCloseAction) {
        widget->closeImage();
    } else if (action == mPreviousAction || action == mNextAction) {
        // Without a folder the path stays empty instead of becoming a slash followed by the name.
        // The step is -1 for previous and 1 for next.
        const QString path = mEditorArea->imagePath().isEmpty()
                                 ? QString()
                                 : mEditorArea->imagePath() + QLatin1Char('/') + mEditorArea->imageName();
        widget->selectPrevNextImage(path, action == mPreviousAction ? -1 : 1);
    } else if (action == mShowInfoAction) {
        mEditorArea->toggleInfo();
    } else if (action == mSaveAction || action == mSaveAsAction || action == mSaveProjectAction) {
        // The shortcuts of the last two work while the menu is closed; they follow
        // the blocked menu row.
        if (!mMenuFrame->isEnabled())
            return;
        if (action == mSaveAction)
            mEditorArea->saveImage();
        else if (action == mSaveAsAction)
            mEditorArea->saveImageByShortcut(true);
        else
            mEditorArea->saveProjectByShortcut();
    }
}

// This shortcut is no menu entry, so the switching of the save actions in setSourceEnabled does
// not reach it; the source flag is checked here instead.
void EditorBottomFrame::onShortcutActivated()
{
    if (mExtensionMode || !mMenuFrame->isEnabled() || !mSourceEnabled)
        return;
    if (sender() && sender()->property("_cmd").toString() == QLatin1String("SaveDirect"))
        mEditorArea->saveImageByShortcut(false);
}

// The object layer, where there is one, commits its state before the compare starts. The sender is
// the helper and not the button, since the helper carries the property.
void EditorBottomFrame::onCompareButtonPressed()
{
    if (EditorObjectLayer *objects = mEditorArea->objectControlItem())
        objects->commitStateChange();
    mEditorArea->compareImage(true, sender()->property("original").toBool());
}

void EditorBottomFrame::onCompareButtonReleased()
{
    // The flag must be the same as on pressing, so that the compare which was started is the one
    // that ends.
    mEditorArea->compareImage(false, sender()->property("original").toBool());
}

void EditorBottomFrame::onHistoryStateChanged(int undoCount, int redoCount)
{
    // The counts are kept because a brush signal also refreshes the buttons and has to combine its
    // flag with them.
    mUndoCount = undoCount;
    mRedoCount = redoCount;
    updateButtonState();
}

// The two counts of this signal are ignored; the history's own signal supplies them.
void EditorBottomFrame::onBrushStrokeChanged(bool isModified, int, int)
{
    mBrushStrokeModified = isModified;
    updateButtonState();
}

// A pending stroke counts as a change that can be compared but not yet undone here: with no undo
// steps and a stroke pending, only the compare with the previous state is enabled. With two undo
// steps, one redo step and a stroke, everything but redo is enabled.
void EditorBottomFrame::updateButtonState()
{
    mCompareOriginalButton->setEnabled(mUndoCount > 0);
    mComparePreviousButton->setEnabled(mUndoCount > 0 || mBrushStrokeModified);
    mUndoButton->setEnabled(mUndoCount > 0);
    mRevertButton->setEnabled(mUndoCount > 0);
    mRedoButton->setEnabled(mRedoCount > 0 && !mBrushStrokeModified);
}
