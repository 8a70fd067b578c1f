#pragma once

#include "FileItem.h"
#include "ThumbnailThread.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class ThumbnailCache;

// Brings files named one by one up to date on its own thread (an added, renamed
// or reloaded file, a new video thumbnail) and reports each with itemUpdated.
// Requests are taken in batches in arrival order; a batch in progress is always
// completed. Any thread may call loadFile; signals are emitted on this thread.
class ThumbnailFile : public QThread, public ThumbnailThread
{
    Q_OBJECT

public:
    explicit ThumbnailFile(QObject *parent = nullptr);
    ~ThumbnailFile() override;

    // force: read the file even when its row is current; select: comes back as the
    // selected argument of itemUpdated; refresh: drop the decoded thumbnail after
    // the update.
    void loadFile(const QString &path, bool force, bool select, bool refresh);
    void loadFileList(const QList<QString> &paths, bool force, bool select, bool refresh);

    // This thread has no workers: nothing is handed out.
    bool nextItem(int workerIndex, FileItem &item) override;
    void itemFinished(const FileItem &item, bool valid) override;

Q_SIGNALS:
    void itemUpdated(FileItem item, bool valid, bool selected);

protected:
    void run() override;

private:
    struct Request
    {
        QString path;
        bool force;
        bool select;
        bool refresh;
    };
    void _stop();
    void _append(const QList<QString> &paths, bool force, bool select, bool refresh);

    QMutex mMutex;
    QWaitCondition mCondition;
    bool mWakeRequested = false;
    std::atomic<bool> mQuitRequested{false};
    QList<Request> mRequests;
    QList<FileItem> mQueue;
    ThumbnailCache *mCache;
};
