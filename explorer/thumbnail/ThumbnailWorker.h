#pragma once

#include <QThread>

class ThumbnailThread;

// One thread of a scan's pool: takes entries from its ThumbnailThread until none
// is left, brings each up to date in the media database and hands it back.
class ThumbnailWorker : public QThread
{
    Q_OBJECT

public:
    ThumbnailWorker(ThumbnailThread *owner, int index, QObject *parent = nullptr);

    int index() const { return mIndex; }

protected:
    void run() override;

private:
    ThumbnailThread *mOwner;
    int mIndex;
};
