// The context menu and the metadata menu: the states of the entries for what is
// selected, the submenus attached for one menu, and their filling when shown.
#include "ViewerActions.h"

#include "CoSys.h"
#include "CopyMoveToHelper.h"
#include "FileItem.h"
#include "IMGImage.h"
#include "IMGVideo.h"
#include "MimeUtils.h"
#include "OpenWithHelper.h"
#include "ViewerActionHandler.h"
#include "ViewerServices.h"

#include <QAction>
#include <QMenu>

namespace {

// What the menus need to know of the file under them.
struct ItemFacts
{
    QString extension;
    bool media = false;
    bool animatedGif = false;
};

// A null item gives an empty extension and both flags false, so a caller without a file under the
// menu gets neither media nor an animated GIF.
ItemFacts factsOf(const FileItem *item)
{
    ItemFacts facts;
    if (!item)
        return facts;
    facts.extension = item->suffix;
    // One of the two tables knowing the extension is enough to count as media; a file unknown to
    // both is treated as a still by the menus.
    facts.media = !IMG::Video::formatFromExtension(facts.extension).isEmpty() ||
                  !IMG::Audio::formatFromExtension(facts.extension).isEmpty();
    // All three conditions must hold: with fileType 0, a "gif" or "GIF" of 12 images can be
    // played, while one with an imageCount of 1 cannot.
    facts.animatedGif = item->fileType == 0 &&
                        facts.extension.compare(QLatin1String("GIF"), Qt::CaseInsensitive) == 0 &&
                        item->imageCount >= 2;
    return facts;
}

// The copy-to and move-to entries with a submenu per context menu: the code, copy,
// and the files (-1 the selection, else the flag of the group).
const struct
{
    int code;
    bool copy;
    int flag;
} kCopyMoveEntries[] = {
    {ViewerActions::CopyTo, true, -1},          {ViewerActions::MoveTo, false, -1},
    {ViewerActions::UnflaggedCopyTo, true, 0},  {ViewerActions::UnflaggedMoveTo, false, 0},
    {ViewerActions::PickedCopyTo, true, 1},     {ViewerActions::PickedMoveTo, false, 1},
    {ViewerActions::RejectedCopyTo, true, 2},   {ViewerActions::RejectedMoveTo, false, 2},
};

} // namespace

// A code without an action in this table is skipped, so callers can name any code without checking
// first.
void ViewerActions::_setEnabled(int code, bool enabled)
{
    if (QAction *action = mActions.value(code))
        action->setEnabled(enabled);
}

void ViewerActions::_setChecked(int code, bool checked)
{
    if (QAction *action = mActions.value(code))
        action->setChecked(checked);
}

// Earlier states are not put back: every action ends up enabled, whatever disabled it.
void ViewerActions::_enableAll()
{
    for (QAction *action : qAsConst(mActions))
        action->setEnabled(true);
}

// Detaches the submenu before deleting it, so that the action at no time points to a destroyed
// menu. An action without a submenu is left alone.
void ViewerActions::_clearSubmenu(int code)
{
    QAction *action = mActions.value(code);
    if (!action || !action->menu())
        return;
    QMenu *menu = action->menu();
    action->setMenu(nullptr);
    delete menu;
}

// Works in three steps: set the state of the entries for the selection, attach fresh and still
// empty submenus, then run the menu and undo both. The actions are shared with the shortcuts, so
// the undoing must follow on every path that disables something.
void ViewerActions::showContextMenu(const QPoint &globalPos, int selectedCount, const FileItem *item,
                                    bool flagGroups)
{
    _updateVisibility();
    const ItemFacts facts = factsOf(item);
    const int n = selectedCount;
    const bool single = n == 1;
    const bool still = single && !facts.media;

    _setEnabled(LoupeView, true);
    for (int code : {FullScreen, ShowInFinder, ShowInfo, Copy, CopyTo, MoveTo, Delete, Duplicate, Rename})
        _setEnabled(code, n > 0);
    // Several files are renamed by the batch rename dialog alone.
    if (n > 1 && !_offersOptionsDialog(ViewerBatchService::RenameDialog))
        _setEnabled(Rename, false);
    _setEnabled(Edit, still);
    _setEnabled(Play, single && (facts.media || facts.animatedGif));
    _setEnabled(OpenWith, single);
    _setEnabled(Paste, CoSys::hasFilesInClipboard());
    // With several files the types are not looked at; a single file has to be a still.
    for (int code : {Resize, ChangeFormat, Split})
        _setEnabled(code, n > 1 || still);
    // The format is checked for a single file alone. Two or more files count as writable without a
    // look at their extensions.
    const bool writable =
        n > 1 || (still && IMG::Image::isWritableFormat(IMG::Image::formatFromExtension(facts.extension)));
    // Runs over the codes by number, so the rotate and flip codes must stay contiguous in the
    // enumeration, from RotateMenu to FlipHorizontal.
    for (int code = RotateMenu; code <= FlipHorizontal; ++code)
        _setEnabled(code, writable);
    // Stacking works on the selection: nothing selected, nothing to stack.
    if (mStackingEntry)
        mStackingEntry->setEnabled(n > 0);

    updateMetaMenu(n, item);

    _setEnabled(FlagMenu, true);
    // Without an item the flag is -1, which equals none of the values 0, 1 and 2 below, so no flag
    // entry gets a check mark.
    const int itemFlag = item ? int(item->flag) : -1;
    for (int code : {FlagPicked, FlagRejected, FlagNone}) {
        const int value = code == FlagPicked ? 1 : code == FlagRejected ? 2 : 0;
        _setEnabled(code, n >= 1);
        // With several files selected no mark is set, even if they all carry the same flag.
        _setChecked(code, single && itemFlag == value);
    }

    const struct
    {
        int code;
        int flag;
        const char *key;
    } groups[] = {{UnflaggedGroup, 0, QT_TR_NOOP("flag/unflagged")},
                  {PickedGroup, 1, QT_TR_NOOP("flag/picked")},
                  {RejectedGroup, 2, QT_TR_NOOP("flag/rejected")}};
    for (const auto &group : groups) {
        QAction *action = mActions.value(group.code);
        if (!action)
            continue;
        // Without a handler the count is 0, which disables the group's entry below.
        const int count = mHandler ? mHandler->flaggedPathCount(group.flag) : 0;
        // The text is built from the key again for each menu, so the count replaces the previous
        // one instead of being added behind it.
        QString text = tr(group.key);
        if (flagGroups)
            text += QStringLiteral(" (%1)").arg(tr("file/nfilesfmt").arg(count));
        action->setText(text);
        action->setEnabled(flagGroups && count > 0);
    }

    _setEnabled(WallpaperMenu, still);
    _setEnabled(Share, n > 0 && CoSys::isShareAvailable());

    // Kept in a local so that the cleanup after the menu can tell this submenu from another one
    // attached to the same action.
    QMenu *openWithMenu = nullptr;
    if (QAction *openWith = mActions.value(OpenWith)) {
        QMenu *old = openWith->menu();
        openWithMenu = new QMenu;
        connect(openWithMenu, &QMenu::aboutToShow, this, &ViewerActions::onAboutToShowOpenWith);
        // The new submenu replaces the old one on the action before the old one is deleted.
        openWith->setMenu(openWithMenu);
        delete old;
    }
    for (const auto &entry : kCopyMoveEntries)
        setCopyOrMoveToMenu(entry.code, entry.copy, entry.flag);

    // Blocks until the menu is closed. The submenus are filled by their aboutToShow slots during
    // this call, so they must exist until it returns.
    QMenu::exec(mContextMenuList, globalPos + QPoint(4, 0), nullptr, mOwner);

    if (openWithMenu) {
        if (QAction *openWith = mActions.value(OpenWith); openWith && openWith->menu() == openWithMenu)
            openWith->setMenu(nullptr);
        delete openWithMenu;
    }
    // The copy and move submenus hold the files of this one menu, so they are dropped and made
    // anew next time.
    for (const auto &entry : kCopyMoveEntries)
        _clearSubmenu(entry.code);
    _enableAll();
}

// Shows the entries of the metadata submenu as a menu of their own, with the same states as inside
// the context menu.
void ViewerActions::showMetaMenu(const QPoint &globalPos, int selectedCount, const FileItem *item)
{
    _updateVisibility();
    updateMetaMenu(selectedCount, item);
    QMenu::exec(mMetaMenu->actions(), globalPos + QPoint(4, 0), nullptr, mOwner);
    // As after the context menu: shortcuts and buttons never stay disabled by it.
    _enableAll();
}

// Distinguishes three cases: nothing usable selected, several files, and exactly one file that is
// not media. Only the last looks at the file's own data.
void ViewerActions::updateMetaMenu(int selectedCount, const FileItem *item)
{
    const ItemFacts facts = factsOf(item);
    const int n = selectedCount;
    ViewerBatchService *batch = ViewerServices::batchService();
    // Without a batch service this is false for every kind, which disables the writing entries for
    // a single file.
    auto ext = [&](int kind) { return batch && batch->isSupportedExtension(kind, facts.extension); };
    const bool clipboardExif = MimeUtils::hasExifInClipboard();

    if (n < 1 || (n == 1 && facts.media)) {
        // Covers the whole metadata block by number, so its codes must lie between MetadataMenu
        // and Rating5, with the six ratings contiguous at the end.
        for (int code = MetadataMenu; code <= Rating5; ++code)
            _setEnabled(code, false);
        for (int code = Rating0; code <= Rating5; ++code)
            _setChecked(code, false);
        return;
    }
    if (n > 1) {
        for (int code : {MetadataMenu, EditMetadata, DeleteMetadata, DeleteGps, EditCaptureTime})
            _setEnabled(code, true);
        // Location and copying concern the data of one file, so they are off for several.
        _setEnabled(ShowGps, false);
        _setEnabled(CopyMetadata, false);
        _setEnabled(PasteMetadata, clipboardExif);
        for (int code = Rating0; code <= Rating5; ++code) {
            _setEnabled(code, true);
            _setChecked(code, false);
        }
        return;
    }
    const bool hasExif = item && item->hasExif;
    const bool hasGps = item && item->hasGps;
    _setEnabled(MetadataMenu, true);
    _setEnabled(EditMetadata, ext(3));
    // Deleting needs both something to delete and a format that the operation can write.
    _setEnabled(DeleteMetadata, hasExif && ext(1));
    _setEnabled(ShowGps, hasGps);
    _setEnabled(DeleteGps, hasGps && ext(2));
    _setEnabled(CopyMetadata, true);
    _setEnabled(PasteMetadata, ext(3) && clipboardExif);
    _setEnabled(EditCaptureTime, ext(4));
    // A rating of 3 checks the entry Rating0 + 3. Without an item the value is -1, which matches
    // none of the differences 0 to 5.
    const int rating = item ? item->rating : -1;
    for (int code = Rating0; code <= Rating5; ++code) {
        _setEnabled(code, ext(5));
        _setChecked(code, code - Rating0 == rating);
    }
}

// The submenu carries its operation and file group as properties, because all of these submenus
// share one slot, which reads them back when the submenu is shown.
void ViewerActions::setCopyOrMoveToMenu(int code, bool copy, int flag)
{
    QAction *action = mActions.value(code);
    if (!action)
        return;
    QMenu *old = action->menu();
    auto *menu = new QMenu;
    menu->setProperty("_copy", copy);
    menu->setProperty("_flag", flag);
    connect(menu, &QMenu::aboutToShow, this, &ViewerActions::onAboutToShowCopyOrMoveTo);
    action->setMenu(menu);
    delete old;
}

// Returns the menu that sent the signal the first time it is shown, and null afterwards, so that
// opening a submenu again does not fill it twice.
QMenu *ViewerActions::_menuToFill(QObject *sender) const
{
    auto *menu = qobject_cast<QMenu *>(sender);
    if (!menu || menu->property("_initialized").toBool())
        return nullptr;
    // Set before the handler is checked: a menu shown without a handler stays empty for good.
    menu->setProperty("_initialized", true);
    return mHandler ? menu : nullptr;
}

void ViewerActions::onAboutToShowCopyOrMoveTo()
{
    QMenu *menu = _menuToFill(sender());
    if (!menu)
        return;
    const int flag = menu->property("_flag").toInt();
    // Flags 0 to 2 take the files of that group; -1 falls outside the range and takes the
    // selection.
    const QList<QString> files = flag >= 0 && flag <= 2 ? mHandler->flaggedPathList(flag) : mHandler->selectedPathList();
    AbstractCopyMoveToHelper *helper = menu->property("_copy").toBool()
                                           ? static_cast<AbstractCopyMoveToHelper *>(mCopyToHelper)
                                           : static_cast<AbstractCopyMoveToHelper *>(mMoveToHelper);
    helper->setMenu(files, menu);
}

void ViewerActions::onAboutToShowOpenWith()
{
    QMenu *menu = _menuToFill(sender());
    if (!menu)
        return;
    const QList<QString> files = mHandler->selectedPathList();
    // With no file or several files the submenu stays empty.
    if (files.size() == 1)
        mOpenWithHelper->setMenu(files.first(), menu);
}
