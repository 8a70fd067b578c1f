#pragma once

#include "FSPathInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>

// The back and forward history of the folder being browsed, each list nearest
// step first. Unbounded in memory; the saved form keeps at most MaxSaved
// locations. GUI thread only.
class PathHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxSaved = 10;

    explicit PathHistory(QObject *parent = nullptr);

    // False, and nothing changes, for the current location.
    virtual bool changePath(const FS::PathInfo &location);
    virtual bool backward();
    virtual bool forward();
    virtual int backwardCount() const { return mBackward.size(); }
    virtual int forwardCount() const { return mForward.size(); }
    virtual FS::PathInfo currentPath() const { return mCurrent; }
    virtual QList<FS::PathInfo> backwardList() const { return mBackward; }
    virtual QList<FS::PathInfo> forwardList() const { return mForward; }
    // The current location, then forward steps, then backward steps, nearest first.
    virtual QByteArray save() const;
    // A restored history has no forward steps: the saved ones become the nearest
    // backward steps. Emits restored() in every case.
    virtual FS::PathInfo restore(const QByteArray &data);

Q_SIGNALS:
    void changed(FS::PathInfo pathInfo);
    void restored(FS::PathInfo pathInfo);

private:
    FS::PathInfo mCurrent;
    QList<FS::PathInfo> mBackward;
    QList<FS::PathInfo> mForward;
};
