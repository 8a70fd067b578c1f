#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>

class HIconListView;
class QAction;
class QMenu;
class StripCommandRunner;

// The context menu of a thumbnail strip. With items selected: the caller's entries,
// remove, duplicate, copy to the clipboard, and, when the model has an edited-image
// role, restore and the quick image commands; on the empty part of the strip:
// remove all, open and paste (the last two are handed to the tab as menuRequested).
// Every standard entry carries its command id in the property "_cmd". The image
// commands run one item at a time through the registered StripCommandRunner
// (without one they are not offered); each result is stored into its item through
// the edited-image role. The strip's context-menu policy is Qt::CustomContextMenu.
class HIconListContextMenuHelper : public QObject
{
    Q_OBJECT

public:
    // A negative editedImageRole leaves out duplicate, restore and the image
    // commands; sourceImageRole yields the picture a command starts from;
    // imageFilesOnly is the clipboard rule of the paste entry.
    HIconListContextMenuHelper(HIconListView *strip, int editedImageRole, int sourceImageRole, bool imageFilesOnly);
    ~HIconListContextMenuHelper() override;

    // Entries of the caller's, shown before the standard ones (before true) or after
    // them. The helper does not own them.
    void addCustomMenu(QMenu *menu, bool before);
    void addCustomAction(QAction *action, bool before);
    void addCustomSeparator(bool before);

    // Whether an image command is running (from filterStarted to filterFinished).
    bool isRunning() const { return mRunning; }
    StripCommandRunner *runner() const { return mRunner; }

public Q_SLOTS:
    // Shows the menu for a point of the strip's viewport; true when an entry was
    // chosen.
    bool showMenu(QPoint point);

Q_SIGNALS:
    void filterStarted();
    void filterFinished();
    // 0 to 100 over all the items of the running command.
    void filterProgressChanged(int progress);
    void customActionTriggered(QAction *action, QPoint pos);
    void menuRequested(QString menu);

private Q_SLOTS:
    void onCustomContextMenuRequested(QPoint point);
    void onProgressChanged(int value);
    void onProcessFinished(const QImage &image);

private:
    // A menu, an action, or a separator; a deleted menu or action is left out.
    struct CustomEntry
    {
        QPointer<QObject> object;
        bool separator = false;
    };

    void _addEntries(QMenu *menu, const QList<CustomEntry> &entries) const;
    QAction *_addCommand(QMenu *menu, const QString &text, const QString &command) const;
    // The selected rows (column 0) in the order they were selected.
    QList<int> _selectedRows() const;
    void _runCommand(const QString &command, const QList<int> &rows);
    // Starts the command on the next pending item; finishes the run when none is left.
    void processFilter(const QString &command);

    HIconListView *mStrip;
    int mEditedImageRole;
    int mSourceImageRole;
    bool mImageFilesOnly;
    StripCommandRunner *mRunner;
    QList<CustomEntry> mBefore;
    QList<CustomEntry> mAfter;

    // The running command: its items still to do (persistent, so that rows removed
    // or moved meanwhile cannot take another item's result), how many it has and how
    // many are done.
    QString mCommand;
    QList<QPersistentModelIndex> mPending;
    int mTotal = 0;
    int mDone = 0;
    bool mRunning = false;
    // The item whose result the runner owes, and the run it belongs to; choosing a
    // new command while one item is in work starts a new run behind it.
    QPersistentModelIndex mInFlight;
    bool mHasInFlight = false;
    int mRun = 0;
    int mInFlightRun = 0;
};
