/*
 * Keeps the current location between two lists whose first entries are the nearest steps. A step
 * puts the current location at the head of one list and takes the new one from the head of the
 * other. Signals go out after the lists and the current location are set, so a listener reads
 * matching counts.
 */
#include "PathHistory.h"

PathHistory::PathHistory(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

bool PathHistory::changePath(const FS::PathInfo &location)
{
    if (location == mCurrent)
        return false;
    // An empty current location, as before the first change, is not kept as a step.
    if (!mCurrent.isEmpty())
        mBackward.prepend(mCurrent);
    mForward.clear();
    mCurrent = location;
    Q_EMIT changed(mCurrent);
    return true;
}

bool PathHistory::backward()
{
    if (mBackward.isEmpty())
        return false;
    mForward.prepend(mCurrent);
    mCurrent = mBackward.takeFirst();
    Q_EMIT changed(mCurrent);
    return true;
}

bool PathHistory::forward()
{
    if (mForward.isEmpty())
        return false;
    mBackward.prepend(mCurrent);
    mCurrent = mForward.takeFirst();
    Q_EMIT changed(mCurrent);
    return true;
}

QByteArray PathHistory::save() const
{
    if (mCurrent.isEmpty())
        return QByteArray();
    QList<FS::PathInfo> list{mCurrent};
    for (int i = 0; i < mForward.size() && i < MaxSaved - 1; ++i)
        list.append(mForward.at(i));
    // Backward steps get the room left over: 3 forward and 12 backward steps save as 1 + 3 + 6 =
    // 10 entries.
    for (int i = 0; i < mBackward.size() && list.size() < MaxSaved; ++i)
        list.append(mBackward.at(i));
    return FS::PathInfo::saveList(list);
}

FS::PathInfo PathHistory::restore(const QByteArray &data)
{
    mCurrent = FS::PathInfo();
    // Saved by another version or damaged: no more than a saved history holds.
    mBackward = FS::PathInfo::restoreList(data).mid(0, MaxSaved);
    if (!mBackward.isEmpty())
        mCurrent = mBackward.takeFirst();
    mForward.clear();
    Q_EMIT restored(mCurrent);
    return mCurrent;
}
