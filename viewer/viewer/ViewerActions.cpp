/*
 * Builds the viewer's commands as actions keyed by integer codes, arranges them in the context
 * menu and its submenus, and carries them out. A triggered action is translated back to its code,
 * checked for availability and offered to the handler first; what the handler declines goes to
 * handleAction, which works on the handler's file lists. Availability depends on the services and
 * desktop features present, and the same test decides both whether an entry is visible and whether
 * it may run. The order of creation in the constructor is the order of the context menu.
 */
#include "ViewerActions.h"

#include "CoSys.h"
#include "CoWaitingWidget.h"
#include "CommTabRegistry.h"
#include "CopyMoveToHelper.h"
#include "OpenWithHelper.h"
#include "ViewerActionHandler.h"
#include "ViewerServices.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSet>
#include <QWidget>

ViewerActions::ViewerActions(const QList<int> &excludedCodes, bool shortcuts, QWidget *owner)
    : ViewerActionTable(owner), mOwner(owner)
{
    const QSet<int> excluded(excludedCodes.begin(), excludedCodes.end());
    auto on = [&excluded](int code) { return !excluded.contains(code); };
    // Without shortcuts each key is empty, yet the actions are still created and added to the
    // owner.
    auto key = [shortcuts](const QKeySequence &sequence) { return shortcuts ? sequence : QKeySequence(); };
    // A top-level entry: created unless excluded, appended to the context menu.
    auto top = [&](int code, const QString &text, const QKeySequence &sequence, bool toOwner) -> QAction * {
        // An excluded code gets no action at all, so callers must expect null, and isAvailable
        // later answers false for it.
        if (!on(code))
            return nullptr;
        QAction *action = _createAction(code, text, key(sequence), toOwner);
        mContextMenuList.append(action);
        return action;
    };
    // An entry of a submenu: created unless excluded, added to the menu.
    auto sub = [&](QMenu *menu, int code, const QString &text, const QKeySequence &sequence = {},
                   bool toOwner = false) -> QAction * {
        if (!on(code))
            return nullptr;
        QAction *action = _createAction(code, text, key(sequence), toOwner);
        menu->addAction(action);
        return action;
    };

    top(Close, tr("close"), QKeySequence(Qt::Key_Escape), false);
    top(LoupeView, tr("viewer/loupeview"), QKeySequence(Qt::Key_Space), true);
    // Qt tells the main Return key from the keypad's Enter, so the second key gets a twin action.
    if (QAction *fullScreen = top(FullScreen, tr("viewer/fullscreen"), QKeySequence(Qt::Key_Return), true))
        _twin(fullScreen, key(QKeySequence(Qt::Key_Enter)));
    top(Slideshow, tr("slideshow/title"), QKeySequence(Qt::CTRL | Qt::Key_S), true);
    _addSeparator();

    top(Edit, tr("cmd/edit"), QKeySequence(Qt::SHIFT | Qt::Key_Return), true);
    top(Play, tr("cmd/play"), QKeySequence(Qt::CTRL | Qt::Key_O), true);
    top(OpenWith, tr("editor/openwith"), {}, false);
    top(ShowInFinder, tr("showinfinder"), {}, false);
    top(ShowInfo, tr("viewer/showinfo"), QKeySequence(Qt::CTRL | Qt::Key_I), true);
    _addSeparator();

    top(Copy, tr("filecopy/copy"), QKeySequence(QKeySequence::Copy), true);
    top(Paste, tr("filecopy/paste"), QKeySequence(QKeySequence::Paste), true);
    top(CopyTo, tr("filecopy/copyto"), {}, false);
    top(MoveTo, tr("filecopy/moveto"), {}, false);
    _addSeparator();

    top(Delete, tr("delete"), QKeySequence(Qt::CTRL | Qt::Key_Backspace), true);
    top(Duplicate, tr("filecopy/duplicate"), {}, false);
    if (QAction *rename = top(Rename, tr("cmd/rename"), QKeySequence(Qt::CTRL | Qt::Key_E), true))
        _twin(rename, key(QKeySequence(Qt::Key_F2)));
    top(Resize, tr("resize/title"), {}, false);
    top(ChangeFormat, tr("format/changeformat"), {}, false);
    top(Split, tr("split/split"), {}, false);

    // The image-stacking submenu shares code 24 with the rotate submenu, which takes
    // the code below; the stacking entry stays reachable through the menu list.
    mStackingMenu = new QMenu(owner);
    // The entry is kept in a member because the rotate submenu later replaces it in the code map;
    // from then on the code no longer leads here.
    if (on(RotateMenu)) {
        mStackingEntry = _addSubmenu(RotateMenu, tr("bracketing/photomerge"), mStackingMenu);
    }
    // The children are created even when the submenu's own code is excluded. They are then missing
    // from the context menu but can still be triggered by code.
    sub(mStackingMenu, MergeToHdr, tr("bracketing/mergetohdr"));
    sub(mStackingMenu, FocusStacking, tr("bracketing/focusstacking"));

    _addSeparator();
    top(RotateRight, tr("rotate/right"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight), true);
    top(RotateLeft, tr("rotate/left"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), true);
    auto *rotateMenu = new QMenu(owner);
    // Has to follow the stacking entry, since the action inserted last for a code is the one that
    // the code finds.
    if (on(RotateMenu))
        _addSubmenu(RotateMenu, tr("rotate/title"), rotateMenu);
    sub(rotateMenu, Rotate180, tr("rotate/180"));
    sub(rotateMenu, FlipVertical, tr("rotate/flipvertical"));
    sub(rotateMenu, FlipHorizontal, tr("rotate/fliphorizontal"));

    // The separator is left out when neither submenu follows it.
    if (on(MetadataMenu) || on(FlagMenu))
        _addSeparator();

    mMetaMenu = new QMenu(owner);
    if (on(MetadataMenu))
        _addSubmenu(MetadataMenu, tr("metadata/title"), mMetaMenu);
    sub(mMetaMenu, EditMetadata, tr("metadata/edit"));
    sub(mMetaMenu, EditCaptureTime, tr("metadata/editcapturetime"));
    mMetaMenu->addSeparator();
    // A disabled entry that serves as a heading. It has no code, so its visibility is handled
    // separately in _updateVisibility.
    mRatingLabel = new QAction(tr("rating/setrating") + QLatin1Char(':'), mMetaMenu);
    mRatingLabel->setEnabled(false);
    mMetaMenu->addAction(mRatingLabel);
    // QT_TR_NOOP only marks the keys for the translation tools; the lookup happens in the loop
    // through tr().
    const char *const ratingKeys[] = {QT_TR_NOOP("rating/rating0"), QT_TR_NOOP("rating/rating1"),
                                      QT_TR_NOOP("rating/rating2"), QT_TR_NOOP("rating/rating3"),
                                      QT_TR_NOOP("rating/rating4"), QT_TR_NOOP("rating/rating5")};
    for (int stars = 0; stars <= 5; ++stars) {
        // Three stars give Ctrl+3 and the code Rating0 + 3, so the six rating codes must stay
        // consecutive.
        const QKeySequence sequence(Qt::CTRL | (Qt::Key_0 + stars));
        if (QAction *rating = sub(mMetaMenu, Rating0 + stars, QStringLiteral("   ") + tr(ratingKeys[stars]),
                                  sequence, true))
            rating->setCheckable(true);
    }
    mMetaMenu->addSeparator();
    sub(mMetaMenu, ShowGps, tr("viewer/showgps"));
    sub(mMetaMenu, DeleteGps, tr("metadata/deletegps"));
    mMetaMenu->addSeparator();
    sub(mMetaMenu, CopyMetadata, tr("metadata/copy"));
    sub(mMetaMenu, PasteMetadata, tr("metadata/paste"));
    mMetaMenu->addSeparator();
    sub(mMetaMenu, DeleteMetadata, tr("metadata/delete"));

    auto *flagMenu = new QMenu(owner);
    if (on(FlagMenu))
        _addSubmenu(FlagMenu, tr("flag/flag"), flagMenu);
    mFlagLabel = new QAction(tr("flag/setflag") + QLatin1Char(':'), flagMenu);
    mFlagLabel->setEnabled(false);
    flagMenu->addAction(mFlagLabel);
    const struct
    {
        int code;
        const char *key;
        Qt::Key letter;
    } flags[] = {{FlagNone, QT_TR_NOOP("flag/unflagged"), Qt::Key_U},
                 {FlagPicked, QT_TR_NOOP("flag/picked"), Qt::Key_P},
                 {FlagRejected, QT_TR_NOOP("flag/rejected"), Qt::Key_J}};
    // The leading spaces indent the flags below their heading, as with the ratings above.
    for (const auto &flag : flags) {
        if (QAction *action = sub(flagMenu, flag.code, QStringLiteral("   ") + tr(flag.key),
                                  QKeySequence(Qt::CTRL | flag.letter), true))
            action->setCheckable(true);
    }
    flagMenu->addSeparator();
    // The groups of files with one flag; their texts are set when a menu opens.
    for (int group : {UnflaggedGroup, PickedGroup, RejectedGroup}) {
        if (!on(group))
            continue;
        QAction *entry = _createAction(group, QString(), {}, false);
        auto *groupMenu = new QMenu(owner);
        entry->setMenu(groupMenu);
        flagMenu->addAction(entry);
        // The four commands of a group have consecutive codes starting at its select code, in the
        // order select, delete, copy to, move to. Renumbering one of them would attach a text to
        // the wrong command.
        const int first = group == UnflaggedGroup ? UnflaggedSelect : group == PickedGroup ? PickedSelect : RejectedSelect;
        sub(groupMenu, first, tr("object/figureselect"));
        sub(groupMenu, first + 1, tr("delete"));
        sub(groupMenu, first + 2, tr("filecopy/copyto"));
        sub(groupMenu, first + 3, tr("filecopy/moveto"));
    }
    _addSeparator();

    // Where the desktop cannot set a wallpaper, none of these actions exist, so their codes count
    // as unavailable too.
    if (on(WallpaperMenu) && CoSys::isWallpaperSupported()) {
        auto *wallpaperMenu = new QMenu(owner);
        _addSubmenu(WallpaperMenu, tr("wallpaper/title"), wallpaperMenu);
        sub(wallpaperMenu, WallpaperFill, tr("wallpaper/fill"));
        // The offset from WallpaperFill is the mode handed to wallpaperAction later: 0 for fill, 1
        // for fit, 2 for stretch.
        sub(wallpaperMenu, WallpaperFill + 1, tr("wallpaper/fit"));
        sub(wallpaperMenu, WallpaperFill + 2, tr("wallpaper/stretch"));
        sub(wallpaperMenu, WallpaperCenter, tr("wallpaper/center"));
    }

    top(Share, tr("share/title"), {}, false);
    // Reached only through triggerAction from the views' share buttons.
    _createAction(SharePopup, tr("share/title"), {}, false);
    top(Settings, tr("preferences/settings"), {}, false);

    mOpenWithHelper = new OpenWithHelper(this);
    mCopyToHelper = new CopyToHelper(owner);
    mMoveToHelper = new MoveToHelper(owner);
    // Both helpers report changed files through this object's own signal, so listeners need only
    // one connection.
    connect(mCopyToHelper, &AbstractCopyMoveToHelper::fileChanged, this, &ViewerActionTable::fileChanged);
    connect(mMoveToHelper, &AbstractCopyMoveToHelper::fileChanged, this, &ViewerActionTable::fileChanged);

    // Comes last because it needs the actions and dereferences both heading labels without a
    // check.
    _updateVisibility();
}

ViewerActions::~ViewerActions() = default;

// Creates the action and registers it under its code, replacing an earlier action with that code.
// The shortcut works outside menus only if the action also sits on a widget, which is what toOwner
// is for.
QAction *ViewerActions::_createAction(int code, const QString &text, const QKeySequence &key, bool toOwner,
                                      bool connectTrigger)
{
    auto *action = new QAction(text, this);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // Escape keeps the default context: the views carry it out themselves.
        if (code != Close)
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    if (connectTrigger)
        connect(action, &QAction::triggered, this, &ViewerActions::onActionTriggered);
    if (toOwner && mOwner)
        mOwner->addAction(action);
    mActions.insert(code, action);
    return action;
}

// A second key for an entry: an action of its own on the owner that triggers it.
QAction *ViewerActions::_twin(QAction *target, const QKeySequence &key)
{
    auto *twin = new QAction(this);
    if (!key.isEmpty()) {
        twin->setShortcut(key);
        twin->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Going through the target makes both keys take the same path, including the availability
    // check in onActionTriggered. The twin itself has no code and is not in the map.
    connect(twin, &QAction::triggered, target, &QAction::trigger);
    if (mOwner)
        mOwner->addAction(twin);
    return twin;
}

QAction *ViewerActions::_addSeparator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // Separators go into the menu list only; without a code they are untouched by
    // _updateVisibility.
    mContextMenuList.append(separator);
    return separator;
}

QAction *ViewerActions::_addSubmenu(int code, const QString &text, QMenu *menu, bool toList)
{
    // The last argument leaves the trigger unconnected, because an entry that opens a submenu is
    // no command itself.
    QAction *entry = _createAction(code, text, {}, false, false);
    entry->setMenu(menu);
    if (toList)
        mContextMenuList.append(entry);
    return entry;
}

void ViewerActions::setHandler(ViewerActionHandler *handler)
{
    mHandler = handler;
}

void ViewerActions::setWaitingWidget(CoWaitingWidget *widget)
{
    mWaitingWidget = widget;
}

bool ViewerActions::_needsBatch(int code) const
{
    switch (code) {
    case Duplicate:
    case Resize:
    case ChangeFormat:
    case Split:
    case RotateMenu:
    case DeleteMetadata:
    case DeleteGps:
    case FlagPicked:
    case FlagRejected:
    case FlagNone:
        return true;
    default:
        // Both tests are ranges over codes, so a new code placed between RotateRight and
        // FlipHorizontal or among the ratings would need the batch service too.
        return (code >= RotateRight && code <= FlipHorizontal) || (code >= Rating0 && code <= Rating5);
    }
}

bool ViewerActions::_offersOptionsDialog(int dialog)
{
    // The service is asked at each call, so the answer follows a service that is registered or
    // removed later. No service means no dialog.
    const ViewerBatchService *batch = ViewerServices::batchService();
    return batch && batch->offersOptionsDialog(ViewerBatchService::OptionsDialog(dialog));
}

bool ViewerActions::isAvailable(int code) const
{
    // Covers excluded codes and those that were never created.
    if (!mActions.contains(code))
        return false;
    switch (code) {
    case Edit:
        return CommTabRegistry::hasFactory(QStringLiteral("editor"));
    case FocusStacking:
    case MergeToHdr:
        return ViewerServices::stackingService() != nullptr;
    case EditMetadata:
    case PasteMetadata:
    case EditCaptureTime:
        // These need both services; one alone is not enough.
        return ViewerServices::batchService() && ViewerServices::metadataService();
    case Share:
    case SharePopup:
        return CoSys::isShareAvailable();
    case Resize:
        return _offersOptionsDialog(ViewerBatchService::ResizeDialog);
    case ChangeFormat:
        return _offersOptionsDialog(ViewerBatchService::FormatDialog);
    case Split:
        return _offersOptionsDialog(ViewerBatchService::SplitDialog);
    default:
        // Codes that need no batch service are available as soon as their action exists.
        return !_needsBatch(code) || ViewerServices::batchService();
    }
}

void ViewerActions::_updateVisibility()
{
    for (auto it = mActions.cbegin(); it != mActions.cend(); ++it)
        it.value()->setVisible(isAvailable(it.key()));
    const bool batch = ViewerServices::batchService() != nullptr;
    // Handled apart from the loop, which no longer finds this entry once the rotate submenu has
    // taken its code. It is null when that code was excluded.
    if (mStackingEntry)
        mStackingEntry->setVisible(ViewerServices::stackingService() != nullptr);
    mRatingLabel->setVisible(batch);
    mFlagLabel->setVisible(batch);
}

void ViewerActions::triggerAction(int actionCode)
{
    if (!isAvailable(actionCode))
        return;
    // Activating the action instead of calling handleAction sends the request through
    // onActionTriggered, so the handler gets its turn, and checkable entries toggle as with a
    // click.
    mActions.value(actionCode)->activate(QAction::Trigger);
}

void ViewerActions::onActionTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    // Searches the map backwards from action to code. A direct call has no sender and yields -1,
    // which ends the method.
    const int code = action ? mActions.key(action, -1) : -1;
    if (code < 0 || !isAvailable(code))
        return;
    // A handler that returns true has dealt with the command, and the built-in treatment is
    // skipped.
    if (mHandler && mHandler->handleAction(code))
        return;
    handleAction(code);
}

void ViewerActions::handleAction(int actionCode)
{
    if (!mHandler)
        return;
    // The selection is read once, before the command runs. The commands for flag groups ignore it
    // and ask for their own list.
    const QList<QString> files = mHandler->selectedPathList();
    switch (actionCode) {
    case OpenWith:
        openWithAction(files);
        break;
    case ShowInFinder:
        showInFinderAction(files);
        break;
    case Copy:
        copyAction(files);
        break;
    case Delete:
        deleteAction(files);
        break;
    case Duplicate:
        duplicateAction(files);
        break;
    case Rename:
        renameAction(files);
        break;
    case Resize:
        resizeAction(files);
        break;
    case ChangeFormat:
        formatAction(files);
        break;
    case Split:
        splitAction(files);
        break;
    case FocusStacking:
        imageFocusStacksAction(files);
        break;
    case MergeToHdr:
        imageHDRStacksAction(files);
        break;
    case RotateRight:
    case RotateLeft:
    case Rotate180:
    case FlipVertical:
    case FlipHorizontal:
        // One method serves all turns and flips; the code tells it which.
        rotateAction(files, actionCode);
        break;
    case EditMetadata:
    case DeleteMetadata:
    case DeleteGps:
    case CopyMetadata:
    case PasteMetadata:
    case EditCaptureTime:
        exifAction(files, actionCode);
        break;
    case FlagPicked:
    case FlagRejected:
    case FlagNone:
        flagAction(files, actionCode);
        break;
    // The argument of flaggedPathList picks the group: 0 unflagged, 1 picked, 2 rejected.
    // Selecting is only requested by signal, while the delete cases below act on the list
    // directly.
    case UnflaggedSelect:
        emit fileSelectionRequested(mHandler->flaggedPathList(0));
        break;
    case PickedSelect:
        emit fileSelectionRequested(mHandler->flaggedPathList(1));
        break;
    case RejectedSelect:
        emit fileSelectionRequested(mHandler->flaggedPathList(2));
        break;
    case UnflaggedDelete:
        deleteAction(mHandler->flaggedPathList(0));
        break;
    case PickedDelete:
        deleteAction(mHandler->flaggedPathList(1));
        break;
    case RejectedDelete:
        deleteAction(mHandler->flaggedPathList(2));
        break;
    case Share:
        shareAction(files, QString());
        break;
    case SharePopup:
        sharePopupAction(files);
        break;
    default:
        // Codes outside both ranges, such as Close or Settings, do nothing here and take effect
        // only if the handler carries them out.
        if (actionCode >= Rating0 && actionCode <= Rating5)
            ratingAction(files, actionCode);
        else if (actionCode >= WallpaperFill && actionCode <= WallpaperCenter)
            wallpaperAction(files, actionCode - WallpaperFill);
        break;
    }
}
