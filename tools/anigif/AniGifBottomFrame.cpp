/*
 * Lays out the tab's bottom bar and turns its clicks and menu entries into calls on the preview
 * (play, pause) and on the tab (load, save, paste). The bar keeps no playback state of its own:
 * the preview's playStatusChanged and rowChanged signals decide which of play and pause shows,
 * what the counter says and what is enabled. Opening has one path, the open action, whether the
 * button, the menu or the strip's request starts it. Pasting goes through the sharing helper when
 * the registry returns one, else through the bar's own action, so one of the two pointers stays
 * null.
 */
#include "AniGifBottomFrame.h"

#include "AniGifFrame.h"
#include "AniGifWidget.h"
#include "BackgroundBrushButton.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "MimeUtils.h"
#include "OpenUtils.h"
#include "ShareMenuRegistry.h"
#include "Shortcut.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

AniGifBottomFrame::AniGifBottomFrame(AniGifFrame *frame, AniGifWidget *widget)
    : QFrame(widget)
    , mTab(widget)
    , mPreview(frame)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    mBackgroundButton = new BackgroundPatternButton(this);
    mBackgroundButton->setObjectName(QStringLiteral("backgroundButton"));
    mBackgroundButton->setTargetWidget(frame);
    layout->addWidget(mBackgroundButton);
    layout->addStretch(1);

    mPlayButton = new CoIconButton(QStringLiteral("anigif_play"), this);
    mPlayButton->setObjectName(QStringLiteral("playButton"));
    mPauseButton = new CoIconButton(QStringLiteral("anigif_pause"), this);
    mPauseButton->setObjectName(QStringLiteral("pauseButton"));
    for (CoIconButton *button : {mPlayButton, mPauseButton}) {
        connect(button, &CoIconButton::clicked, this, &AniGifBottomFrame::onButtonClicked);
        layout->addWidget(button);
    }
    layout->addSpacing(8);

    mCounter = new QLabel(this);
    mCounter->setObjectName(QStringLiteral("counter"));
    // The widest expected text is measured and then cleared, so the buttons beside the counter do
    // not shift when it goes from "9/12" to "10/12". It is only a minimum: a longer text can still
    // widen the label.
    mCounter->setText(QStringLiteral("999/999"));
    mCounter->setAlignment(Qt::AlignCenter);
    mCounter->setMinimumWidth(mCounter->sizeHint().width());
    mCounter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mCounter->clear();
    layout->addWidget(mCounter);
    layout->addStretch(1);

    mMenuFrame = new QFrame(this);
    mMenuFrame->setObjectName(QStringLiteral("menuFrame"));
    mMenuFrame->setProperty("_fixedSize", true);
    auto *menuLayout = new QHBoxLayout(mMenuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addStretch(1);
    const QKeySequence openKey(Qt::CTRL + Qt::Key_O);
    mOpenButton = _menuButton(QStringLiteral("nav_open"), "editor/open", "openButton");
    mOpenButton->setShortcut(openKey);
    mOpenButton->setToolTip(tr("editor/open") + QStringLiteral("...") + Shortcut::tooltip(openKey));
    menuLayout->addWidget(mOpenButton);
    const QKeySequence saveKey(Qt::CTRL + Qt::Key_S);
    mSaveButton = _menuButton(QStringLiteral("nav_save"), "save", "saveButton");
    mSaveButton->setShortcut(saveKey);
    mSaveButton->setToolTip(tr("save/title") + QStringLiteral("...") + Shortcut::tooltip(saveKey));
    mSaveButton->setProperty("_emphasis", true);
    menuLayout->addWidget(mSaveButton);
    mMoreButton = _menuButton(QStringLiteral("nav_more"), "moremenu", "moreButton");
    menuLayout->addWidget(mMoreButton);
    layout->addWidget(mMenuFrame);
    for (CoIconButton *button : {mOpenButton, mSaveButton, mMoreButton})
        connect(button, &CoIconButton::clicked, this, &AniGifBottomFrame::onButtonClicked);

    mMoreMenu = new QMenu(this);
    mMoreMenu->setObjectName(QStringLiteral("moreMenu"));
    mOpenAction = new QAction(tr("editor/openphotos") + QStringLiteral("..."), this);
    mOpenAction->setObjectName(QStringLiteral("openAction"));
    // The open button carries the same key; the action's own stays off the window.
    mOpenAction->setShortcut(openKey);
    // A second window-wide Ctrl+O would be ambiguous with the button's, and Qt then activates
    // neither.
    mOpenAction->setShortcutContext(Qt::WidgetShortcut);
    connect(mOpenAction, &QAction::triggered, this, &AniGifBottomFrame::onMoreActionTriggered);
    mMoreMenu->addAction(mOpenAction);

    // The paste entry and its keys come from the sharing area when it is there;
    // without it the bar has its own, so that pastes still add frames.
    mShareHelper = ShareMenuRegistry::create(widget, this);
    if (mShareHelper) {
        mShareHelper->setToastReferenceWidget(frame);
        mShareHelper->setDialogParentWidget(this);
        mShareHelper->addOpenFromClipboardMenu(mMoreMenu, widget);
    } else {
        mPasteAction = new QAction(tr("editor/openfromclipboard"), this);
        mPasteAction->setObjectName(QStringLiteral("pasteAction"));
        mPasteAction->setShortcuts({QKeySequence(QKeySequence::Paste), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)});
        mPasteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(mPasteAction, &QAction::triggered, this, &AniGifBottomFrame::_paste);
        mMoreMenu->addAction(mPasteAction);
        // The shortcut context needs the focus inside a widget that holds the action, so the
        // action is added to the tab too; in the menu alone its keys would not work across the
        // tab.
        widget->addAction(mPasteAction);
    }

    connect(frame, &AniGifFrame::playStatusChanged, this, &AniGifBottomFrame::onPlayStatusChanged);
    connect(frame, &AniGifFrame::rowChanged, this, &AniGifBottomFrame::onRowChanged);
    // The signals report changes only, so the state before the first one is set by hand: one of
    // play and pause hidden, and the counter empty with the frame-dependent buttons off.
    onPlayStatusChanged(frame->isPlay());
    onRowChanged(0, 0);
}

// The caption key is looked up by tr() at run time and shown in capitals. The button is a child of
// mMenuFrame, which must exist by then; the caller still has to add it to the layout.
CoIconButton *AniGifBottomFrame::_menuButton(const QString &icon, const char *captionKey, const char *name)
{
    auto *button = new CoIconButton(icon, mMenuFrame);
    button->setObjectName(QLatin1String(name));
    button->setText(tr(captionKey).toUpper());
    return button;
}

void AniGifBottomFrame::_paste()
{
    // The clipboard can return null, and the tab takes the data by reference.
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        mTab->sharePasteImage(*data);
}

// The paste entry is greyed out only while the menu is open. exec() blocks until the menu closes,
// and the entry is then enabled again, because a disabled action also ignores its shortcut: an
// image copied later could not be pasted by key.
void AniGifBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    const bool clipboardImage = MimeUtils::hasImageInClipboard(false);
    if (mShareHelper)
        mShareHelper->setTargetEnabled(clipboardImage);
    if (mPasteAction)
        mPasteAction->setEnabled(clipboardImage);
    mMoreMenu->exec(globalPos);
    if (mShareHelper)
        mShareHelper->setTargetEnabled(true);
    if (mPasteAction)
        mPasteAction->setEnabled(true);
}

void AniGifBottomFrame::processListContextMenu(QString menu)
{
    if (menu == QLatin1String("open")) {
        // Triggering the action, not calling the slot, makes it the sender that
        // onMoreActionTriggered checks for.
        mOpenAction->activate(QAction::Trigger);
    } else if (menu == QLatin1String("paste")) {
        if (mShareHelper)
            mShareHelper->triggerPaste();
        else
            _paste();
    }
}

// Tells the buttons apart by sender(), so it works only as a connected slot; called directly it
// does nothing.
void AniGifBottomFrame::onButtonClicked()
{
    QObject *source = sender();
    if (source == mPlayButton) {
        mPreview->play();
    } else if (source == mPauseButton) {
        mPreview->pause();
    } else if (source == mOpenButton) {
        mOpenAction->activate(QAction::Trigger);
    } else if (source == mSaveButton) {
        mTab->save();
    } else if (source == mMoreButton) {
        CoFix::fixHover(mMoreButton);
        const QSize menuSize = mMoreMenu->sizeHint();
        // Opens upwards with the right edges aligned: for a button 60 wide and a menu of 200 x 150
        // the menu's corner lies at (-140, -150) from the button's.
        triggerMoreMenu(mMoreButton->mapToGlobal(QPoint(mMoreButton->width() - menuSize.width(), -menuSize.height())));
    }
}

void AniGifBottomFrame::onMoreActionTriggered()
{
    if (sender() != mOpenAction)
        return;
    OpenUtils::openImageFilesLater(this, [this](const QStringList &files) { mTab->loadFiles(files); });
}

// Exactly one of the two is visible, so they take turns in one place of the bar.
void AniGifBottomFrame::onPlayStatusChanged(bool isPlay)
{
    mPlayButton->setVisible(!isPlay);
    mPauseButton->setVisible(isPlay);
}

// The row counts from 0 and the display from 1: row 2 of 12 reads "3/12". With a total of 0 the
// row is ignored and the text is empty. Disabling the save button also turns off its Ctrl+S.
void AniGifBottomFrame::onRowChanged(int row, int total)
{
    const bool any = total > 0;
    mBackgroundButton->setEnabled(any);
    mPlayButton->setEnabled(any);
    mPauseButton->setEnabled(any);
    mSaveButton->setEnabled(any);
    mCounter->setText(any ? QStringLiteral("%1/%2").arg(row + 1).arg(total) : QString());
}
