/*
 * Keeps a linear list of editing states and moves an index through it, giving up bitmaps that can
 * be rebuilt and recomputing them when a move needs them. A move sets the index and emits
 * stateChanged first; callHistoryChanged shows it at once or, when a snapshot must be rebuilt,
 * after the last replay step. Replay steps wait in mReplayList: _runStep hands the first to its
 * client, whose answer through actionFinished removes it and starts the next. Freed bitmaps
 * collect in mFreed until _releaseFreed passes them to another thread. mGeneration ties a replay
 * to the list it started on.
 */
#include "HistoryManager.h"

#include "HistoryAction.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <map>

namespace {

// An action counts as reversible when its undo property names an action; undo then computes the
// earlier bitmap from the later one.
bool hasInverse(const ActionProperty &property)
{
    return !property.undoProperty().action().isEmpty();
}

} // namespace

HistoryManager::HistoryManager(QObject *parent)
    : QObject(parent)
{
    // Queued signal connections copy their arguments by registered type, so the argument types of
    // the replay and history signals must be known to the meta-object system.
    ActionProperty::registerMetaType();
    qRegisterMetaType<QList<int>>("QList<int>");
}

HistoryManager::~HistoryManager()
{
    // The thread must have ended before its QThread is destroyed. mReleaser goes after that too,
    // so deleting it from this thread does not race with its event handling.
    if (mReleaseThread) {
        mReleaseThread->quit();
        mReleaseThread->wait();
    }
}

void HistoryManager::load(HistoryAction *action, const QImage &image, const QVariantMap &properties)
{
    // Makes a replay still running drop its result instead of writing it into the new list.
    ++mGeneration;
    for (HistoryEntry &entry : mEntryList)
        _dispose(entry.image);
    mEntryList.clear();
    mEntryList.append(HistoryEntry{action, ActionProperty(), 0, false, properties, image, 1});
    mCurrentIndex = 0;
    mSavedIndex = 0;
    emit stateChanged(0, 0);
    _releaseFreed();
}

void HistoryManager::add(HistoryAction *action, const ActionProperty &property, const QImage &image, qint64 time,
                         bool imageChanged, const QVariantMap &properties, qint64 keepImage)
{
    // Nothing to append to before the first load.
    if (mCurrentIndex < 0)
        return;
    ++mGeneration;
    const HistoryEntry entry{action, property, time, imageChanged, properties, image, keepImage};
    // Redo entries go from the end until the current entry is last, so the new one lands at
    // current + 1.
    while (mEntryList.size() > mCurrentIndex + 1) {
        _dispose(mEntryList.last().image);
        mEntryList.removeLast();
    }
    mEntryList.append(entry);
    mCurrentIndex = mEntryList.size() - 1;
    // The saved entry was among those dropped. Saved at 4, undone to 2, then add: the new entry
    // gets index 3, and 4 >= 3 clears the mark; a mark at 2 would stay.
    if (mSavedIndex >= mCurrentIndex)
        mSavedIndex = -1;
    freeImages();
    _emitState();
}

void HistoryManager::undo(ActionProperty *property)
{
    if (property)
        *property = ActionProperty();
    if (mReplaying || mCurrentIndex <= 0)
        return;
    const int old = mCurrentIndex;
    // A later redo rebuilds it.
    _free(old);
    if (property)
        *property = mEntryList.at(old).property;
    const int target = old - 1;
    mCurrentIndex = target;
    _emitState();

    // The target's own snapshot is present, as the entry before the current one keeps its bitmap.
    // What may be missing is the one before the target.
    if (target == 0 || !mEntryList.at(target - 1).image.isNull()) {
        callHistoryChanged(target, old);
        return;
    }
    // The entry before the target, which the next undo and the compare with the
    // previous image need, is rebuilt first.
    const HistoryEntry &shown = mEntryList.at(target);
    // An entry that did not change the bitmap shows the same picture as the entry before it, so
    // sharing the image replaces a replay.
    if (!shown.imageChanged) {
        if (!_isPinned(target - 1))
            mEntryList[target - 1].image = shown.image;
        callHistoryChanged(target, old);
        return;
    }
    // Runs the target's inverse on the target's bitmap, which yields entry target - 1 in one step.
    // The move is announced when the answer arrives.
    if (hasInverse(shown.property)) {
        ActionProperty inverse = shown.property.undoProperty();
        inverse.setActionName(shown.property.actionName());
        startReplay(shown.action, inverse, shown.image, target - 1, target, old);
        return;
    }
    // Otherwise replay forward from the nearest kept snapshot; entry 0 is pinned, which ends the
    // search. Undoing from 6 gives target 5; with 4, 3 and 2 freed and 1 kept, start is 1 and
    // actions 2, 3 and 4 run.
    int start = target - 2;
    while (start > 0 && mEntryList.at(start).image.isNull())
        --start;
    mReplayList.clear();
    for (int k = start + 1; k <= target - 1; ++k) {
        const HistoryEntry &e = mEntryList.at(k);
        mReplayList.append(ReplayItem{e.action, e.property, e.time, nullptr});
    }
    startReplay(mEntryList.at(start).image, target - 1, target, old);
}

void HistoryManager::redo(ActionProperty *property)
{
    if (mReplaying) {
        if (property)
            *property = ActionProperty();
        return;
    }
    if (mCurrentIndex + 1 >= mEntryList.size())
        return;
    const int old = mCurrentIndex;
    const int target = old + 1;
    mCurrentIndex = target;
    if (property)
        *property = mEntryList.at(target).property;
    _emitState();

    // Redo entries lose their snapshots in freeImages unless pinned, so the usual redo goes on to
    // the replay below.
    if (!mEntryList.at(target).image.isNull()) {
        callHistoryChanged(target, old);
        return;
    }
    // The replay needs the bitmap being left as its input; if the entry has none, its client
    // supplies the one on screen.
    HistoryEntry &previous = mEntryList[old];
    if (previous.image.isNull() && previous.action)
        previous.image = previous.action->historyCurrentImage();
    const HistoryEntry &redone = mEntryList.at(target);
    startReplay(redone.action, redone.property, previous.image, target, target, old);
}

void HistoryManager::undoAll()
{
    if (mReplaying || mEntryList.isEmpty())
        return;
    const int old = mCurrentIndex;
    mCurrentIndex = 0;
    emit stateChanged(0, mEntryList.size() - 1);
    // Entry 0 is pinned: nothing to rebuild.
    callHistoryChanged(0, old);
}

int HistoryManager::undoCount() const
{
    return std::max(mCurrentIndex, 0);
}

int HistoryManager::redoCount() const
{
    // With 5 entries and index 2 this gives 2. Before the first load, size 0 and index -1 give 0.
    return std::max(mEntryList.size() - 1 - mCurrentIndex, 0);
}

void HistoryManager::setSaved()
{
    mSavedIndex = mCurrentIndex;
}

void HistoryManager::clearSaved()
{
    mSavedIndex = -1;
}

bool HistoryManager::isSaved() const
{
    return mSavedIndex == mCurrentIndex;
}

void HistoryManager::setEntryProperties(int index, const QVariantMap &properties)
{
    if (index >= 0 && index < mEntryList.size())
        mEntryList[index].properties = properties;
}

QImage HistoryManager::currentImage(QVariantMap &properties) const
{
    if (mCurrentIndex < 0 || mCurrentIndex >= mEntryList.size())
        return QImage();
    properties = mEntryList.at(mCurrentIndex).properties;
    return mEntryList.at(mCurrentIndex).image;
}

QImage HistoryManager::originalImage(QVariantMap &properties) const
{
    if (mEntryList.isEmpty())
        return QImage();
    properties = mEntryList.first().properties;
    return mEntryList.first().image;
}

QImage HistoryManager::previousImage(QVariantMap &properties) const
{
    // At entry 0 there is nothing earlier, so entry 0 itself is returned.
    const int index = std::max(mCurrentIndex - 1, 0);
    if (index >= mEntryList.size())
        return QImage();
    properties = mEntryList.at(index).properties;
    return mEntryList.at(index).image;
}

void HistoryManager::callHistoryChanged(int index, int prevIndex)
{
    const int count = mEntryList.size();
    const int direction = index - prevIndex;
    // A move to the same index notifies nobody, but the freeing rules below still run.
    if (direction != 0 && index >= 0 && index < count && prevIndex >= 0 && prevIndex < count) {
        const HistoryEntry &target = mEntryList.at(index);
        const HistoryEntry &previous = mEntryList.at(prevIndex);
        ActionProperty property;
        HistoryAction *told = nullptr;
        // A single undo reports the action stepped over, a single redo the action reapplied, and
        // their client is told only if the bitmap changed. A longer jump, such as undoAll from 5
        // (direction -5), carries an empty property and tells the client of entry 5 whatever its
        // imageChanged says.
        if (direction == -1) {
            property = previous.property;
            if (previous.imageChanged)
                told = previous.action;
        } else if (direction == 1) {
            property = target.property;
            if (target.imageChanged)
                told = target.action;
        } else {
            told = direction < 0 ? previous.action : target.action;
        }
        // Copies: a client may change the history from inside its notification.
        const QImage image = target.image;
        const QVariantMap properties = target.properties;
        if (told)
            told->historyImageChanged(image, property, properties, direction);
        emit historyChanged(image, property, properties, direction);
    }
    // Runs after the notifications, so the move is shown before snapshots are given up.
    freeImages();
}

QList<QImage> HistoryManager::createImageList()
{
    if (mEntryList.isEmpty() || mReplaying)
        return {};
    // Entry index to image; nodes of a std::map stay where they are, so the replay
    // steps can point at them.
    std::map<int, QImage> images;
    int taken = 0;
    // Entry 0 is left out here because it is put at the front of the result separately.
    for (int i = mCurrentIndex; i >= 1 && taken < 3; --i) {
        if (!mEntryList.at(i).imageChanged)
            continue;
        images[i] = mEntryList.at(i).image;
        ++taken;
    }
    int lo = -1;
    int hi = -1;
    for (const auto &slot : images) {
        if (!slot.second.isNull())
            continue;
        if (lo < 0)
            lo = slot.first;
        hi = slot.first;
    }
    // One forward replay covers the gap from the first to the last missing image. With 7, 6 and 4
    // wanted, 4 and 3 freed and 2 kept, start is 2: steps 3 and 4 run, and step 3 gets no target
    // because its result is just an intermediate.
    if (lo > 0) {
        int start = lo - 1;
        while (start > 0 && mEntryList.at(start).image.isNull())
            --start;
        mReplayList.clear();
        for (int k = start + 1; k <= hi; ++k) {
            const HistoryEntry &e = mEntryList.at(k);
            auto slot = images.find(k);
            mReplayList.append(ReplayItem{e.action, e.property, e.time, slot == images.end() ? nullptr : &slot->second});
        }
        // The local event loop can run code that deletes this object or changes the history, so
        // self is tested before a member is read.
        QPointer<HistoryManager> self(this);
        const quint64 generation = mGeneration;
        QEventLoop loop;
        // Queued, so that actionFinished returns completely before the loop ends.
        connect(this, &HistoryManager::replayFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        // Index -1 marks a replay that moves nothing: results go through the step targets, and a
        // failure leaves the current index alone.
        startReplay(mEntryList.at(start).image, -1, -1, -1);
        loop.exec();
        if (!self || mReplayFailed || mGeneration != generation)
            return {};
    }
    QList<QImage> list;
    list.reserve(int(images.size()) + 1);
    list.append(mEntryList.first().image);
    for (const auto &slot : images)
        list.append(slot.second);
    return list;
}

void HistoryManager::startReplay(HistoryAction *action, const ActionProperty &property, const QImage &image,
                                 int target, int index, int prevIndex)
{
    mReplayList.clear();
    mReplayList.append(ReplayItem{action, property, 1, nullptr});
    startReplay(image, target, index, prevIndex);
}

void HistoryManager::startReplay(const QImage &image, int target, int index, int prevIndex)
{
    if (mReplayList.isEmpty())
        return;
    // All replay state is set before the first step, since a client may answer from inside
    // historyAction.
    mReplaying = true;
    mReplayFailed = false;
    mReplayGeneration = mGeneration;
    mReplayTarget = target;
    mReplayIndex = index;
    mReplayPrevIndex = prevIndex;
    QList<int> timeList;
    quint32 timeSum = 0;
    for (const ReplayItem &item : qAsConst(mReplayList)) {
        timeList.append(int(item.time));
        timeSum += quint32(item.time);
    }
    // A copy: the caller's image may be an entry's, which the client can replace.
    const QImage source = image;
    emit replayStarted(int(timeSum), timeList);
    _runStep(source);
}

void HistoryManager::_runStep(const QImage &image)
{
    const ReplayItem &step = mReplayList.first();
    // A step without a client cannot run and is answered as a failure, so the replay still ends.
    if (!step.action) {
        actionFinished(QImage());
        return;
    }
    // A local copy, because an immediate answer removes the step from the queue while the client
    // may still be using the property.
    ActionProperty property = step.property;
    property.setFromHistory(true);
    step.action->historyAction(image, property);
}

void HistoryManager::actionFinished(const QImage &image)
{
    // A stray answer outside a replay changes nothing.
    if (!mReplaying || mReplayList.isEmpty())
        return;
    const ReplayItem done = mReplayList.takeFirst();
    if (image.isNull()) {
        _failReplay(done.property);
        return;
    }
    if (mReplayTarget < 0 && done.target)
        *done.target = image;
    // Sent between steps, not after the last: three steps give two replayed signals and then
    // replayFinished.
    if (!mReplayList.isEmpty()) {
        emit replayed();
        _runStep(image);
        return;
    }
    // A load or add that came in meanwhile made the result meaningless.
    if (mReplayTarget >= 0 && mReplayGeneration == mGeneration && mReplayTarget < mEntryList.size()) {
        mEntryList[mReplayTarget].image = image;
        callHistoryChanged(mReplayIndex, mReplayPrevIndex);
    }
    // The flag drops after the signal, so a directly connected slot still sees a running replay
    // and its undo or redo is ignored.
    emit replayFinished();
    mReplaying = false;
}

void HistoryManager::_failReplay(const ActionProperty &property)
{
    mReplayList.clear();
    mReplayFailed = true;
    const int shown = mReplayPrevIndex;
    if (shown >= 0 && mReplayGeneration == mGeneration && shown < mEntryList.size()) {
        // Back to the entry still on screen; an undo freed its snapshot, which the
        // client still shows.
        mCurrentIndex = shown;
        HistoryEntry &entry = mEntryList[shown];
        if (entry.image.isNull() && entry.action)
            entry.image = entry.action->historyCurrentImage();
        _emitState();
    }
    ActionProperty failed = property;
    failed.setFromHistory(true);
    emit replayFailed(failed);
    emit replayFinished();
    mReplaying = false;
    // This path skips callHistoryChanged, so the snapshot that undo freed is handed over here.
    _releaseFreed();
}

void HistoryManager::freeImages()
{
    for (int i = mCurrentIndex + 1; i < mEntryList.size(); ++i)
        _free(i);
    // Below index 3 the range 1 to current - 2 holds at most nothing worth rebuilding from entry 0
    // beyond the kept neighbours; at 5 it is 1 to 3.
    if (mCurrentIndex >= 3) {
        const int last = mCurrentIndex - 2;
        freeImagesNotChanged(1, last);
        freeImagesByMemoryUsage(1, last);
        freeImagesByProcessingTime(1, last);
    }
    _releaseFreed();
}

void HistoryManager::freeImagesNotChanged(int first, int last)
{
    if (last < first || last + 1 >= mEntryList.size() || mEntryList.at(last + 1).imageChanged)
        return;
    // These entries hold the bitmap of entry last + 1, which is kept; undo copies
    // it back when it reaches them.
    for (int i = last; i >= first; --i) {
        // The entry that made the bitmap is freed too, then the walk stops, as the one before it
        // differs. With 5 and 4 unchanged and 3 changed, last = 4 frees 4 and 3.
        _free(i);
        if (mEntryList.at(i).imageChanged)
            break;
    }
}

void HistoryManager::freeImagesByMemoryUsage(int first, int last)
{
    struct Candidate
    {
        int index;
        qint64 bytes;
        quint32 weight;
    };
    if (first < 1 || last + 1 >= mEntryList.size())
        return;
    QVector<Candidate> candidates;
    qint64 total = 0;
    for (int i = first; i <= last; ++i) {
        if (_isPinned(i))
            continue;
        const HistoryEntry &entry = mEntryList.at(i);
        // Counted per entry even where entries share one bitmap.
        const qint64 bytes = entry.image.isNull() ? 0 : qint64(entry.image.sizeInBytes());
        // The neighbours' times: what rebuilding this entry from either side costs.
        const quint32 weight = quint32(mEntryList.at(i - 1).time + mEntryList.at(i + 1).time);
        candidates.append(Candidate{i, bytes, weight});
        total += bytes;
    }
    if (total < MemoryBudget)
        return;
    // Largest bitmaps go first, and among equal sizes the cheapest to rebuild. Three of 400 MiB
    // total 1200; freeing the one with the lowest weight leaves 800, below the 1024 MiB budget.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.weight < b.weight;
    });
    for (const Candidate &c : qAsConst(candidates)) {
        if (total < MemoryBudget)
            break;
        _free(c.index);
        total -= c.bytes;
    }
}

void HistoryManager::freeImagesByProcessingTime(int first, int last)
{
    if (last + 1 >= mEntryList.size() || last < 0)
        return;
    // Each entry of an inverse chain is rebuilt from the entry after it.
    if (hasInverse(mEntryList.at(last + 1).property) && last >= first) {
        // An entry goes only if it and its successor both have an inverse. With 5, 4 and 3
        // reversible and 2 not, last = 4 frees 4 and 3 and keeps 2.
        for (int i = last; i >= first; --i) {
            if (!hasInverse(mEntryList.at(i).property))
                break;
            _free(i);
        }
    }
    if (last < first || mEntryList.at(last).image.isNull())
        return;
    // The cost of replaying forward to entry last from the nearest kept snapshot.
    qint64 sum = mEntryList.at(last).time;
    for (int k = last - 1; k >= first; --k) {
        if (!mEntryList.at(k).image.isNull())
            break;
        sum += mEntryList.at(k).time;
    }
    if (sum <= CheapReplayMs)
        _free(last);
}

void HistoryManager::_free(int index)
{
    if (!_isPinned(index))
        _dispose(mEntryList[index].image);
}

void HistoryManager::_dispose(QImage &image)
{
    if (image.isNull())
        return;
    // The list shares the pixel data, so clearing the entry's image does not release the memory
    // here.
    mFreed.append(image);
    image = QImage();
}

void HistoryManager::_releaseFreed()
{
    if (mFreed.isEmpty())
        return;
    // Created on first need. The releaser lives on that thread, which makes calls queued to it run
    // there.
    if (!mReleaseThread) {
        mReleaseThread.reset(new QThread);
        mReleaseThread->setObjectName(QStringLiteral("HistoryRelease"));
        mReleaser.reset(new QObject);
        mReleaser->moveToThread(mReleaseThread.get());
        mReleaseThread->start();
    }
    // The queued call owns the images; where this was the last reference, the
    // pages go back on the release thread when it has run.
    QMetaObject::invokeMethod(
        mReleaser.get(), [images = std::move(mFreed)]() mutable { images.clear(); }, Qt::QueuedConnection);
    // A moved-from list has no guaranteed content, so it is emptied before reuse.
    mFreed.clear();
}

bool HistoryManager::_isPinned(int index) const
{
    return (mEntryList.at(index).keepImage & 1) != 0;
}

void HistoryManager::_emitState()
{
    emit stateChanged(undoCount(), redoCount());
}
