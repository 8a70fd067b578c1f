#pragma once

#include "ViewerActionTable.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>

class AbstractCopyMoveToHelper;
class CopyToHelper;
class MoveToHelper;
class OpenWithHelper;
class QAction;
class QMenu;
class ViewerBatchProcessor;

// The one table of file commands that every view of photos shares: the explorer's
// grid, the viewer tab, the loupe and full screen each make their own, leaving out
// the commands they do not offer. A command is an integer code with one QAction
// (text, shortcut, checkable state, place in the context menu). A triggered action
// goes first to the view's handler; when the view declines, the table takes the
// view's files and runs the operation: reveal, clipboard, delete, duplicate, rename,
// resize, format change, split, stacking, rotate and flip, metadata, rating, flags,
// desktop picture, and the copy-to, move-to and open-with submenus. Batch operations
// run through the services that the modules above register (ViewerServices); while
// one is absent its commands are hidden and inert. GUI thread only.
class ViewerActions : public ViewerActionTable
{
    Q_OBJECT

public:
    enum Code {
        Close = 0,
        LoupeView = 1,
        FullScreen = 2,
        Slideshow = 3,
        Settings = 4,
        Edit = 5,
        Play = 6,
        OpenWith = 7,
        ShowInFinder = 8,
        ShowInfo = 9,
        Copy = 11,
        Paste = 13,
        CopyTo = 14,
        MoveTo = 15,
        Delete = 16,
        Duplicate = 17,
        Rename = 18,
        Resize = 19,
        ChangeFormat = 20,
        Split = 21,
        FocusStacking = 22,
        MergeToHdr = 23,
        RotateMenu = 24,
        RotateRight = 25,
        RotateLeft = 26,
        Rotate180 = 27,
        FlipVertical = 28,
        FlipHorizontal = 29,
        MetadataMenu = 30,
        EditMetadata = 31,
        DeleteMetadata = 32,
        ShowGps = 33,
        DeleteGps = 34,
        CopyMetadata = 35,
        PasteMetadata = 36,
        EditCaptureTime = 37,
        Rating0 = 39,
        Rating5 = 44,
        FlagMenu = 45,
        FlagPicked = 46,
        FlagRejected = 47,
        FlagNone = 48,
        PickedGroup = 49,
        RejectedGroup = 50,
        UnflaggedGroup = 51,
        UnflaggedSelect = 52,
        UnflaggedDelete = 53,
        UnflaggedCopyTo = 54,
        UnflaggedMoveTo = 55,
        PickedSelect = 56,
        PickedDelete = 57,
        PickedCopyTo = 58,
        PickedMoveTo = 59,
        RejectedSelect = 60,
        RejectedDelete = 61,
        RejectedCopyTo = 62,
        RejectedMoveTo = 63,
        WallpaperMenu = 64,
        WallpaperFill = 65,
        WallpaperCenter = 68,
        Share = 70,
        SharePopup = 77
    };

    // Builds every command whose code is not excluded; shortcuts says whether key
    // sequences are installed. owner parents the table and its menus and receives
    // the actions that act by shortcut.
    ViewerActions(const QList<int> &excludedCodes, bool shortcuts, QWidget *owner);
    ~ViewerActions() override;

    void setHandler(ViewerActionHandler *handler) override;
    void setWaitingWidget(CoWaitingWidget *widget) override;
    ViewerActionHandler *handler() const { return mHandler; }

    // The action of a code, null for a code without one.
    QAction *action(int code) const { return mActions.value(code); }
    // The top-level entries of the context menu in order, separators included.
    QList<QAction *> contextMenuActions() const { return mContextMenuList; }
    QMenu *metaMenu() const { return mMetaMenu; }
    // Whether the command can run now: it has an action and every service it needs
    // is registered.
    bool isAvailable(int code) const;

    void showContextMenu(const QPoint &globalPos, int selectedCount, const FileItem *item,
                         bool flagGroups) override;
    void showMetaMenu(const QPoint &globalPos, int selectedCount, const FileItem *item);
    // The enabled and checked states of the metadata entries (codes 30 to 44).
    void updateMetaMenu(int selectedCount, const FileItem *item);
    // Gives the code's action a new, empty copy-to (copy) or move-to submenu for the
    // selection (flag -1) or the files of one flag (0, 1, 2).
    void setCopyOrMoveToMenu(int code, bool copy, int flag);

    // What the table does with a code the handler declined.
    void handleAction(int actionCode);

    // ---- operations on a list of absolute paths; each returns at once for an empty
    // list.
    void openWithAction(const QList<QString> &files);
    void showInFinderAction(const QList<QString> &files);
    void copyAction(const QList<QString> &files);
    void deleteAction(const QList<QString> &files);
    void duplicateAction(const QList<QString> &files);
    void renameAction(const QList<QString> &files);
    void renameMultipleAction(const QList<QString> &files);
    void resizeAction(const QList<QString> &files);
    void formatAction(const QList<QString> &files);
    void splitAction(const QList<QString> &files);
    void imageFocusStacksAction(const QList<QString> &files);
    void imageHDRStacksAction(const QList<QString> &files);
    void wallpaperAction(const QList<QString> &files, int mode);
    void shareAction(const QList<QString> &files, const QString &unused);
    void sharePopupAction(const QList<QString> &files);
    void rotateAction(const QList<QString> &files, int code);
    void exifAction(const QList<QString> &files, int code);
    void showMetaDataEditDialog(const QList<QString> &files);
    void showMetaTimeEditDialog(const QList<QString> &files);
    void showMetaDataPasteDialog(const QList<QString> &files);
    void ratingAction(const QList<QString> &files, int code);
    void flagAction(const QList<QString> &files, int code);

    // The base name and the extension (with its dot) that the rename dialog splits a
    // file name into at its last dot.
    static void splitFileName(const QString &fileName, QString *baseName, QString *extension);

public Q_SLOTS:
    void triggerAction(int actionCode);

Q_SIGNALS:
    void batchStarted();
    void batchFinished();

private Q_SLOTS:
    void onActionTriggered();
    void onBatchStarted();
    void onBatchFinished();
    void onAdvancedRenameButtonClicked();
    void onRenameSucceeded(const QString &srcFilePath, const QString &dstFilePath);
    void onRenameRestored(const QString &srcFilePath, const QString &dstFilePath);
    void onAboutToShowCopyOrMoveTo();
    void onAboutToShowOpenWith();

private:
    struct FlagRun;

    QAction *_createAction(int code, const QString &text, const QKeySequence &key, bool toOwner,
                           bool connectTrigger = true);
    QAction *_twin(QAction *target, const QKeySequence &key);
    QAction *_addSeparator();
    QAction *_addSubmenu(int code, const QString &text, QMenu *menu, bool toList = true);
    // Hides the commands whose services are missing (and shows them again once
    // registered).
    void _updateVisibility();
    bool _needsBatch(int code) const;
    // Whether the batch service runs that options dialog (false without a service).
    static bool _offersOptionsDialog(int dialog);
    void _setEnabled(int code, bool enabled);
    void _setChecked(int code, bool checked);
    void _enableAll();
    void _clearSubmenu(int code);
    // The submenu that sent aboutToShow, marked filled; null when it was filled
    // before or there is no handler to ask for the files.
    QMenu *_menuToFill(QObject *sender) const;

    // A processor of the batch service for the files, shown after 1000 ms and closing
    // by itself; null without a service or files.
    ViewerBatchProcessor *_newProcessor(const QList<QString> &files);
    void _connectBatch(ViewerBatchProcessor *processor, bool rename);
    void _runBatch(int worker, const QList<QString> &files, const QVariantMap &parameters,
                   const QList<QVariant> &perFileData = {});
    void _runOptionsDialog(int dialog, const QString &configKey, const QList<QString> &files);
    QWidget *_questionParent(bool withParent) const;
    // Yes is the default: for a step that can be undone (a move to the Trash).
    bool _askYesNo(const QString &text, bool withParent);
    // A step that cannot be undone, over the owner (CoQuestion::confirm).
    bool _confirm(const QString &text);
    // The edit or paste dialog of metadata fields, then the run that writes them.
    void _runMetadataFields(const QList<QString> &files, bool paste);
    void _onFlagFinished(const std::shared_ptr<FlagRun> &run);
    // Offers to save the turn of photos that could not be turned where they are
    // (each with the text that says why) under another name, or for several into
    // another folder, and runs that.
    void _offerTurnedCopies(const QList<QPair<QString, QString>> &failed, const QVariantMap &parameters);

    QWidget *mOwner;
    QPointer<CoWaitingWidget> mWaitingWidget;
    ViewerActionHandler *mHandler = nullptr;
    QHash<int, QAction *> mActions;
    QList<QAction *> mContextMenuList;
    QMenu *mMetaMenu = nullptr;
    QMenu *mStackingMenu = nullptr;
    QAction *mStackingEntry = nullptr;
    QAction *mRatingLabel = nullptr;
    QAction *mFlagLabel = nullptr;
    OpenWithHelper *mOpenWithHelper = nullptr;
    CopyToHelper *mCopyToHelper = nullptr;
    MoveToHelper *mMoveToHelper = nullptr;
};
