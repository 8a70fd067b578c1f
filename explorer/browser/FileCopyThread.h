#pragma once

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// Copies or moves lists of plain files into one folder, one request after the
// other, on its own thread. A file that cannot be processed becomes a question
// (error) and the thread waits until the dialog answers through one of the answer
// slots. A copy goes to a temporary file beside the target and takes the target's
// name only when it is complete (or, over a file a rename would take from its owner,
// is written into it once complete), so a failure or a cancel leaves the folder as
// it was; a move is a rename where the file stays on its file system. Requests are
// queued from the GUI thread; signals are emitted on this thread.
class FileCopyThread : public QThread
{
    Q_OBJECT

public:
    enum Error {
        NoError = 0,
        NoSource = 1,
        DestinationExists = 2,
        SameFile = 3,
        NoDestinationPath = 4,
        InvalidDestinationPath = 5,
        OpenSource = 6,
        OpenDestination = 7,
        ReadSource = 8,
        WriteDestination = 9,
        RemoveSource = 10,
        Skipped = 11,
        Canceled = 12,
    };

    struct Request
    {
        bool isMove = false;
        QList<QString> srcFilePaths;
        QString dstPath;
    };

    struct RequestItem
    {
        bool isMove = false;
        QString srcFilePath;
        QString dstPath;
        QString srcFileName;
        qint64 srcFileSize = 0;
        QString dstFilePath;
        int error = NoError;
        // What the file layer told of the failure (the target's name and why), or empty.
        QString reason;
        qint64 bytes = 0;
        int msecs = 0;
    };

    // Bytes per block of the copy: cancel is seen and progress may be reported
    // between two blocks.
    static constexpr qint64 BlockSize = qint64(8) << 20;
    static constexpr int ProgressIntervalMs = 100;

    explicit FileCopyThread(QObject *parent = nullptr);
    // Cancels what runs, drops what is queued and waits for the thread: a copy
    // stops after its current block and its temporary file is removed.
    ~FileCopyThread() override;

    void copyFiles(const QList<QString> &srcFilePaths, const QString &dstPath);
    void moveFiles(const QList<QString> &srcFilePaths, const QString &dstPath);

    // The checks made before a file is touched: the source, the destination folder
    // and the target name (which it sets in dstFilePath). The item's code, 0 when
    // the copy may start.
    static int checkItem(RequestItem &item);

public Q_SLOTS:
    void skip();
    void skipAll();
    void overwrite();
    void overwriteAll();
    // Ends the request: a question waiting ends as Canceled, a copy stops before
    // its next block, queued requests are dropped.
    void cancel();

Q_SIGNALS:
    void processStarted(bool isMove, int totalCount, qlonglong totalBytes);
    void processItemStarted(QString srcFilePath, QString srcFileName, qlonglong srcFileSize, QString dstPath);
    void progress(qlonglong bytes, int msecs);
    // reason: for a file skipped after the file layer told why (its name and why it
    // was left as it was), that text; empty otherwise.
    void processItemFinished(bool success, QString srcFilePath, QString dstFilePath, qlonglong bytes, int msecs,
                             QString reason);
    // reason: the file's name and why it failed, where the file layer tells it
    // (empty: the code says all that is known).
    void error(int error, QString reason);
    void canceled();
    void processFinished(int successCount, qlonglong successBytes, int skippedCount, qlonglong skippedBytes);

protected:
    void run() override;

private:
    void _queue(bool isMove, const QList<QString> &srcFilePaths, const QString &dstPath);
    void _processRequest(const Request &request);
    void _handleItem(RequestItem &item);
    // Asks the question of the code and waits for the answer; the item's new code.
    int _ask(int code, const QString &reason);
    // The copy or move itself; overwrite lets it replace a file at the target as a
    // save replaces a file (refused where the user may not write it, written into it
    // where a rename would not keep its owner, group or other names). A move over a
    // file begins only where its source may then be removed.
    int _copyOrMove(RequestItem &item, bool overwrite);

    QMutex mMutex;
    QWaitCondition mRequestCondition;
    QWaitCondition mAnswerCondition;
    bool mRequestPending = false;
    // Read by the copy between blocks and items without the mutex; they only go
    // from false to true while a request runs.
    std::atomic<bool> mCancelRequested{false};
    std::atomic<bool> mQuitRequested{false};
    QList<Request> mRequests;
    // An answer came since the question was asked. The answers that hold for the rest
    // of the request (overwrite all) stay set after it, so they cannot say that.
    bool mAnswered = false;
    bool mAnswerSkip = false;
    bool mAnswerOverwrite = false;
    bool mAnswerSkipAll = false;
    bool mAnswerOverwriteAll = false;
    QSet<int> mSkippedErrors;
    qint64 mLastProgressTime = 0;
};
