/*
 * Builds the bar under the cutout canvas and turns its controls into calls on the tab and its
 * image item. Buttons and menu entries end in two slots that tell their sources apart by sender(),
 * and the open button takes the way of the menu's open action. In the other direction, the item's
 * historyChanged decides which history and compare buttons are usable, and both its signals
 * refresh the size text. Zoom is only passed on as signals; the slider holds the value and range
 * that the zoom methods report.
 */
#include "CutoutBottomFrame.h"

#include "BackgroundBrushButton.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSys.h"
#include "CompareButtonHelper.h"
#include "CutoutControlFrame.h"
#include "CutoutImageItem.h"
#include "CutoutWidget.h"
#include "GraphicsView.h"
#include "MimeUtils.h"
#include "ShareMenuRegistry.h"
#include "Shortcut.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>

#include <cmath>

// The tab's view, control frame and image item are used while the bar is built, so the tab must
// have made them before it.
CutoutBottomFrame::CutoutBottomFrame(CutoutWidget *tab, QWidget *parent) : QFrame(parent), mTab(tab)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    mBackgroundButton = new BackgroundPatternButton(this);
    mBackgroundButton->setObjectName(QStringLiteral("backgroundButton"));
    mBackgroundButton->setTargetWidget(tab->graphicsView());
    layout->addWidget(mBackgroundButton);

    mZoomSlider = new ZoomSlider(this);
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    connect(mZoomSlider, &ZoomSlider::valueChanged, this, &CutoutBottomFrame::zoomChanged);
    connect(mZoomSlider, &ZoomSlider::sliderPressed, this, &CutoutBottomFrame::zoomPressed);
    connect(mZoomSlider, &ZoomSlider::sliderReleased, this, &CutoutBottomFrame::zoomReleased);
    layout->addWidget(mZoomSlider);

    mInfoFrame = new QFrame(this);
    mInfoFrame->setObjectName(QStringLiteral("infoFrame"));
    // Lets eventFilter see the frame's resizes, upon which the size text is shown or hidden anew.
    mInfoFrame->installEventFilter(this);
    auto *infoLayout = new QVBoxLayout(mInfoFrame);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    mInfoLabel = new QLabel(mInfoFrame);
    mInfoLabel->setObjectName(QStringLiteral("sizeLabel"));
    // With an ignored width the text can't force the bar wider; its size hint still tells the
    // width it would need.
    mInfoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    infoLayout->addWidget(mInfoLabel);
    layout->addWidget(mInfoFrame, 1);

    mMenuFrame = new QFrame(this);
    mMenuFrame->setObjectName(QStringLiteral("menuFrame"));
    auto *menuLayout = new QHBoxLayout(mMenuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);

    auto *history = new QFrame(mMenuFrame);
    history->setObjectName(QStringLiteral("historyFrame"));
    auto *historyLayout = new QHBoxLayout(history);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);

    const QKeySequence revertKey(Qt::CTRL + Qt::ALT + Qt::Key_Z);
    mRevertButton = _menuButton(history, QStringLiteral("nav_undoall"), "history/revert", "revertButton");
    mRevertButton->setToolTip(tr("history/reverttooltip") + Shortcut::tooltip(revertKey));
    // As the shortcut belongs to the button, it does nothing while the button is disabled.
    mRevertButton->setShortcut(revertKey);
    historyLayout->addWidget(mRevertButton);

    const QKeySequence undoKey(Qt::CTRL + Qt::Key_Z);
    mUndoButton = _menuButton(history, QStringLiteral("nav_undo"), "history/undo", "undoButton");
    mUndoButton->setToolTip(tr("history/undo") + Shortcut::tooltip(undoKey));
    mUndoButton->setShortcut(undoKey);
    historyLayout->addWidget(mUndoButton);

    const QKeySequence redoKey(Qt::CTRL + Qt::Key_Y);
    const QKeySequence redoKey2(Qt::CTRL + Qt::SHIFT + Qt::Key_Z);
    mRedoButton = _menuButton(history, QStringLiteral("nav_redo"), "history/redo", "redoButton");
    mRedoButton->setToolTip(tr("history/redo") + Shortcut::tooltip(redoKey, redoKey2));
    // A button holds a single shortcut, so redo's two keys are QShortcut objects that click it.
    // click() has no effect on a disabled button, so the keys follow its state too.
    for (const QKeySequence &key : {redoKey, redoKey2}) {
        auto *shortcut = new QShortcut(key, mMenuFrame);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, mRedoButton, &CoIconButton::click);
    }
    historyLayout->addWidget(mRedoButton);

    mCompareOriginalButton =
        _menuButton(history, QStringLiteral("nav_compare_org"), "compareoriginal", "compareOriginalButton");
    mCompareOriginalButton->setToolTip(tr("compareoriginaltooltip") +
                                       Shortcut::tooltip(QKeySequence(Qt::Key_Space)));
    mCompareOriginal = new CompareButtonHelper(mCompareOriginalButton);
    // Both helpers share the press and release slots, which read this property from the sender to
    // learn which picture to compare with.
    mCompareOriginal->setProperty("original", true);
    // Only the original comparison listens to the tab's keys; the other helper works from its
    // button alone.
    mCompareOriginal->addWidgetForKeyEvent(tab);
    historyLayout->addWidget(mCompareOriginalButton);

    mComparePreviousButton =
        _menuButton(history, QStringLiteral("nav_compare_prev"), "compare", "comparePreviousButton");
    mComparePrevious = new CompareButtonHelper(mComparePreviousButton);
    mComparePrevious->setProperty("original", false);
    historyLayout->addWidget(mComparePreviousButton);
    for (CompareButtonHelper *helper : {mCompareOriginal, mComparePrevious}) {
        connect(helper, &CompareButtonHelper::pressed, this, &CutoutBottomFrame::onCompareButtonPressed);
        connect(helper, &CompareButtonHelper::released, this, &CutoutBottomFrame::onCompareButtonReleased);
    }
    // Nothing can be undone or compared yet; onHistoryChanged enables these buttons when the item
    // reports a step or a preview.
    for (CoIconButton *button :
         {mRevertButton, mUndoButton, mRedoButton, mCompareOriginalButton, mComparePreviousButton})
        button->setEnabled(false);
    menuLayout->addWidget(history);

    auto *separator = new QFrame(mMenuFrame);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    menuLayout->addWidget(separator);

    const QKeySequence openKey(Qt::CTRL + Qt::Key_O);
    mOpenButton = _menuButton(mMenuFrame, QStringLiteral("nav_open"), "editor/open", "openButton");
    mOpenButton->setShortcut(openKey);
    mOpenButton->setToolTip(tr("editor/open") + QStringLiteral("...") + Shortcut::tooltip(openKey));
    menuLayout->addWidget(mOpenButton);

    const QKeySequence saveKey(Qt::CTRL + Qt::Key_S);
    mSaveButton = _menuButton(mMenuFrame, QStringLiteral("nav_save"), "save", "saveButton");
    mSaveButton->setShortcut(saveKey);
    mSaveButton->setToolTip(tr("save/title") + QStringLiteral("...") + Shortcut::tooltip(saveKey));
    mSaveButton->setProperty("_emphasis", true);
    menuLayout->addWidget(mSaveButton);

    mMoreButton = _menuButton(mMenuFrame, QStringLiteral("nav_more"), "moremenu", "moreButton");
    menuLayout->addWidget(mMoreButton);
    layout->addWidget(mMenuFrame);
    // The two compare buttons are left out, since they act while held down, through their helpers,
    // and not on a click.
    for (CoIconButton *button : {mRevertButton, mUndoButton, mRedoButton, mOpenButton, mSaveButton, mMoreButton})
        connect(button, &CoIconButton::clicked, this, &CutoutBottomFrame::onButtonClicked);

    mMoreMenu = new QMenu(this);
    mMoreMenu->setObjectName(QStringLiteral("moreMenu"));
    mOpenAction = new QAction(tr("editor/open") + QStringLiteral("..."), this);
    mOpenAction->setObjectName(QStringLiteral("openAction"));
    // The open button carries the same key; the action's own stays off the window.
    mOpenAction->setShortcut(openKey);
    mOpenAction->setShortcutContext(Qt::WidgetShortcut);
    connect(mOpenAction, &QAction::triggered, this, &CutoutBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mOpenAction);

    // The helper can be null, so its uses are guarded. It's made here, between the open and close
    // actions, because entries appear in the menu in the order they are added.
    mShareHelper = ShareMenuRegistry::create(tab->controlFrame(), this);
    if (mShareHelper) {
        mShareHelper->setToastReferenceWidget(tab->graphicsView());
        mShareHelper->setDialogParentWidget(tab);
        mShareHelper->addOpenFromClipboardMenu(mMoreMenu, tab);
    }
    mCloseAction = new QAction(tr("close"), this);
    mCloseAction->setObjectName(QStringLiteral("closeAction"));
    mCloseAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_W));
    mCloseAction->setShortcutContext(Qt::WindowShortcut);
    connect(mCloseAction, &QAction::triggered, this, &CutoutBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mCloseAction);
    // The action also belongs to the bar itself, so that Ctrl+W works in the window while the menu
    // is closed.
    addAction(mCloseAction);
    mMoreMenu->addSeparator();
    if (mShareHelper) {
        mShareHelper->addFullScreenPreviewMenu(mMoreMenu, tab);
        mShareHelper->addCopyMenu(mMoreMenu, tab);
    }
    mCopyMaskAction = new QAction(tr("mask/copy"), this);
    mCopyMaskAction->setObjectName(QStringLiteral("copyMaskAction"));
    connect(mCopyMaskAction, &QAction::triggered, this, &CutoutBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mCopyMaskAction);
    if (mShareHelper)
        mShareHelper->addShareMenu(mMoreMenu, tab);

    CutoutImageItem *item = tab->imageItem();
    // Connected at the end, when the buttons and the label these slots touch exist.
    connect(item, &CutoutImageItem::historyChanged, this, &CutoutBottomFrame::onHistoryChanged);
    connect(item, &CutoutImageItem::trimMaskChanged, this, &CutoutBottomFrame::onTrimMaskChanged);
}

// Makes a button for the given parent but leaves placing it in a layout to the caller. The name
// set here is the one button() searches by.
CoIconButton *CutoutBottomFrame::_menuButton(QWidget *parent, const QString &icon, const char *captionKey,
                                             const char *name)
{
    auto *button = new CoIconButton(icon, parent);
    button->setObjectName(QLatin1String(name));
    // captionKey is a translation key; the upper case is applied to the translated text, not to
    // the key.
    button->setText(tr(captionKey).toUpper());
    return button;
}

CoIconButton *CutoutBottomFrame::button(const char *name) const
{
    // Searches nested frames as well and gives null when no button has that name.
    return findChild<CoIconButton *>(QLatin1String(name));
}

// ---- zoom ----

double CutoutBottomFrame::zoom() const { return mZoomSlider->value(); }
double CutoutBottomFrame::fitZoom() const { return mZoomSlider->fitValue(); }
double CutoutBottomFrame::minimumZoom() const { return mZoomSlider->minimum(); }
double CutoutBottomFrame::maximumZoom() const { return mZoomSlider->maximum(); }

bool CutoutBottomFrame::isFitZoom(GraphicsView *view) const
{
    const double fit = mZoomSlider->fitValue();
    // Counts as fitted within a tenth of the fit value: with a fit of 0.5, a zoom of 0.54 does and
    // 0.56 doesn't. The comparison is strict, so a fit value of 0 never matches.
    return std::abs(view->zoom() - fit) < 0.1 * fit;
}

void CutoutBottomFrame::updateZoomRange(GraphicsView *view) { mZoomSlider->updateRangeFor(view); }

void CutoutBottomFrame::updateZoomWithoutSignal(double zoom)
{
    // An equal value is skipped, so the slider isn't touched when it already shows this zoom.
    if (mZoomSlider->value() != zoom)
        mZoomSlider->setValueQuietly(zoom);
}

void CutoutBottomFrame::setSourceEnabled(bool enabled)
{
    // The open and more buttons aren't switched here, so a picture can still be opened when there
    // is none. The history buttons follow onHistoryChanged instead.
    mBackgroundButton->setEnabled(enabled);
    mZoomSlider->setEnabled(enabled);
    mSaveButton->setEnabled(enabled);
    if (mShareHelper)
        mShareHelper->setSourceEnabled(enabled);
}

// ---- size text ----

void CutoutBottomFrame::updateInfo()
{
    QSize imageSize;
    QSize resultSize;
    mTab->imageItem()->sizeInfo(imageSize, resultSize);
    QString text;
    // A default QSize is -1 x -1, so without a picture the test fails and the label is emptied.
    if (imageSize.width() >= 1 && imageSize.height() >= 1) {
        text = QStringLiteral("%1 x %2").arg(imageSize.width()).arg(imageSize.height());
        // The result is added only when it differs: an 800 x 600 picture cut to 400 x 300 shows
        // both sizes, an uncut one only the first.
        if (resultSize != imageSize)
            text += QStringLiteral(" \u2794 %1 x %2").arg(resultSize.width()).arg(resultSize.height());
    }
    mInfoLabel->setText(text);
    // Must follow setText, because the check measures the label's new size hint.
    _updateInfoVisibility();
}

void CutoutBottomFrame::_updateInfoVisibility()
{
    // The text is hidden, not cut off, when it doesn't fit. The comparison is strict: a text 120
    // wide in a frame 120 wide is hidden.
    mInfoLabel->setVisible(mInfoLabel->sizeHint().width() < mInfoFrame->width());
}

bool CutoutBottomFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched: it goes on to the base class in either case.
    if (watched == mInfoFrame && event->type() == QEvent::Resize)
        _updateInfoVisibility();
    return QFrame::eventFilter(watched, event);
}

void CutoutBottomFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Narrow bars give up the zoom controls in two stages. With a menu frame of 400 and a
    // background button of 40 the base is 690: the slider shows from a width of 690, its plus and
    // minus from 840.
    const int base = mMenuFrame->sizeHint().width() + mBackgroundButton->sizeHint().width() + 250;
    mZoomSlider->setSliderVisible(width() >= base);
    mZoomSlider->setPlusMinusVisible(width() >= base + 150);
}

// ---- history and compare ----

void CutoutBottomFrame::onHistoryChanged(int undoCount, int redoCount, bool hasPreview)
{
    // A preview counts as something to go back from, even with an undo count of 0.
    const bool back = hasPreview || undoCount > 0;
    mCompareOriginalButton->setEnabled(back);
    mComparePreviousButton->setEnabled(back);
    mRevertButton->setEnabled(back);
    mUndoButton->setEnabled(back);
    // Redo waits until no preview is pending, however many steps could be redone.
    mRedoButton->setEnabled(!hasPreview && redoCount > 0);
    updateInfo();
}

void CutoutBottomFrame::onTrimMaskChanged() { updateInfo(); }

void CutoutBottomFrame::onCompareButtonPressed()
{
    // Relies on sender(), so this slot must be reached through a helper's signal; called directly
    // there would be no sender to read.
    mTab->imageItem()->compareImage(true, sender()->property("original").toBool());
}

void CutoutBottomFrame::onCompareButtonReleased()
{
    mTab->imageItem()->compareImage(false, sender()->property("original").toBool());
}

// ---- buttons and menu ----

void CutoutBottomFrame::onButtonClicked()
{
    QObject *source = sender();
    CutoutImageItem *item = mTab->imageItem();
    if (source == mUndoButton) {
        // apply comes before the history step in all three branches, because undo and revert are
        // also enabled for a preview that hasn't been applied.
        item->apply();
        item->undo();
    } else if (source == mRevertButton) {
        item->apply();
        item->undoAll();
    } else if (source == mRedoButton) {
        item->apply();
        item->redo();
    } else if (source == mOpenButton) {
        // Triggers the menu's action, so the button and the menu entry both reach openImage
        // through onMoreActionTriggered.
        mOpenAction->trigger();
    } else if (source == mSaveButton) {
        mTab->saveImage();
    } else if (source == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        const QSize menuSize = mMoreMenu->sizeHint();
        // Places the menu above the button with their right edges in line: for a button 40 wide
        // and a menu of 200 x 300 the point is (-160, -300) from the button's top-left corner.
        triggerMoreMenu(mMoreButton->mapToGlobal(QPoint(mMoreButton->width() - menuSize.width(), -menuSize.height())));
    }
}

void CutoutBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    // The clipboard is asked at each opening, as its content may have changed since the last one.
    if (mShareHelper)
        mShareHelper->setTargetEnabled(MimeUtils::hasImageInClipboard(false));
    CutoutImageItem *item = mTab->imageItem();
    // The mask can be copied when there is a step in the history or something still waiting to be
    // applied.
    mCopyMaskAction->setEnabled(item->undoCount() > 0 || item->canApply());
    // exec returns only when the menu has closed, so the lines below it undo the
    // clipboard-dependent state afterwards and it holds only while the menu is open.
    mMoreMenu->exec(globalPos);
    if (mShareHelper)
        mShareHelper->setTargetEnabled(true);
}

void CutoutBottomFrame::onMoreActionTriggered()
{
    // Serves the three actions made by this bar; entries added by the share helper aren't
    // connected here.
    QObject *source = sender();
    if (source == mOpenAction)
        mTab->openImage();
    else if (source == mCloseAction)
        mTab->closeImage();
    else if (source == mCopyMaskAction)
        mTab->copyToMask();
}
