#pragma once

#include "ActionProperty.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QVector>

#include <memory>

class HistoryAction;
class QThread;

// The undo history of one opened image: entry 0 is the image as loaded, each later
// entry the result of one editing action. Undo, redo and undo-all move the current
// index; the saved mark remembers the entry last written to a file.
//
// Every entry may hold a bitmap snapshot. The loaded image, the current entry and
// the one before it always keep theirs; after every change the freeing rules give
// up the snapshots of the redo entries and, in entries 1 to current - 2, those that
// equal a kept one, those over a 1 GiB budget and those that an inverse action or
// a forward replay of at most 2000 ms can rebuild. A freed snapshot is rebuilt
// when a move needs it by replaying actions through the clients that recorded them
// (HistoryAction); while a replay runs, navigation is ignored.
//
// A replay step answered with a null image (a run that failed) ends the replay:
// the queue is dropped, the history returns to the entry still on screen and
// reports replayFailed; nothing null becomes a snapshot or is shown.
//
// GUI thread only; clients answer their replay steps on it too. The memory of freed
// snapshots is given back on a thread of the history's own, after the move that
// freed them has been shown, so that a move does not wait for pages to be unmapped.
class HistoryManager : public QObject
{
    Q_OBJECT

public:
    struct HistoryEntry
    {
        HistoryAction *action = nullptr;
        ActionProperty property;
        qint64 time = 0;
        bool imageChanged = false;
        QVariantMap properties;
        // Null when freed.
        QImage image;
        // Bit 0: pinned, never freed.
        qint64 keepImage = 0;
    };

    struct ReplayItem
    {
        HistoryAction *action = nullptr;
        ActionProperty property;
        // Weight for progress.
        qint64 time = 0;
        // Where createImageList keeps this step's result; null otherwise.
        QImage *target = nullptr;
    };

    // Bytes the snapshots of entries 1 .. current - 2 may hold.
    static constexpr qint64 MemoryBudget = 1073741824;
    // A forward replay up to this many milliseconds counts as cheap.
    static constexpr qint64 CheapReplayMs = 2000;

    explicit HistoryManager(QObject *parent = nullptr);
    ~HistoryManager() override;

    // Starts over with image as entry 0, pinned and counted as saved.
    void load(HistoryAction *action, const QImage &image, const QVariantMap &properties);
    // Appends a state after the current one, dropping the redo entries. A null
    // image is stored as an entry without snapshot.
    void add(HistoryAction *action, const ActionProperty &property, const QImage &image, qint64 time,
             bool imageChanged, const QVariantMap &properties, qint64 keepImage);
    // One step back or forward; property, when given, receives the entry stepped
    // over (empty when the move is ignored).
    void undo(ActionProperty *property = nullptr);
    void redo(ActionProperty *property = nullptr);
    void undoAll();

    int undoCount() const;
    int redoCount() const;
    void setSaved();
    // No entry is the saved one: a picture that is in no file until it is saved.
    void clearSaved();
    bool isSaved() const;

    QImage currentImage(QVariantMap &properties) const;
    QImage originalImage(QVariantMap &properties) const;
    QImage previousImage(QVariantMap &properties) const;

    // Tells the clients and the canvas of a move from prevIndex to index, then runs
    // the freeing rules.
    void callHistoryChanged(int index, int prevIndex);

    // The loaded image and up to three latest bitmap-changing states, oldest first,
    // replayed where freed while a local event loop waits. Empty when the history
    // is empty, a replay is already running, or a step of the rebuild failed.
    QList<QImage> createImageList();
    // A client's answer to the running replay step.
    void actionFinished(const QImage &image);

    // Replays one action on image; the result becomes entry target's snapshot and
    // the move (prevIndex to index) is notified.
    void startReplay(HistoryAction *action, const ActionProperty &property, const QImage &image, int target,
                     int index, int prevIndex);
    // Starts the queued steps on image.
    void startReplay(const QImage &image, int target, int index, int prevIndex);

    void freeImages();
    void freeImagesNotChanged(int first, int last);
    void freeImagesByMemoryUsage(int first, int last);
    void freeImagesByProcessingTime(int first, int last);

    // Replaces the canvas state that entry index is shown with; out of range does nothing.
    void setEntryProperties(int index, const QVariantMap &properties);

    int entryCount() const { return mEntryList.size(); }
    const HistoryEntry &entry(int index) const { return mEntryList.at(index); }
    int currentIndex() const { return mCurrentIndex; }
    int savedIndex() const { return mSavedIndex; }
    bool isReplaying() const { return mReplaying; }

Q_SIGNALS:
    void stateChanged(int undoCount, int redoCount);
    void historyChanged(QImage image, ActionProperty actionProperty, QVariantMap properties, int direction);
    void replayStarted(int timeSum, QList<int> timeList);
    void replayed();
    void replayFinished();
    // A step answered a null image; actionProperty is that step's action (for an
    // inverse, it carries the undone entry's display name).
    void replayFailed(ActionProperty actionProperty);

private:
    void _free(int index);
    // Holds image until _releaseFreed hands it to the release thread.
    void _dispose(QImage &image);
    void _releaseFreed();
    bool _isPinned(int index) const;
    void _runStep(const QImage &image);
    void _failReplay(const ActionProperty &property);
    void _emitState();

    QVector<HistoryEntry> mEntryList;
    int mCurrentIndex = -1;
    int mSavedIndex = -1;
    bool mReplaying = false;
    bool mReplayFailed = false;
    int mReplayTarget = -1;
    int mReplayIndex = -1;
    int mReplayPrevIndex = -1;
    QList<ReplayItem> mReplayList;
    // Counts loads and adds; a replay whose history changed under it stores nothing.
    quint64 mGeneration = 0;
    quint64 mReplayGeneration = 0;
    QList<QImage> mFreed;
    std::unique_ptr<QThread> mReleaseThread;
    std::unique_ptr<QObject> mReleaser;
};
