#pragma once

#include "BatchRunSummary.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class ActionProperty;
class QImage;
class BatchWorker;
class FilterProcessor;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QThread;
class QTimer;

// The modal progress dialog of one batch run: it moves its worker to a thread of its
// own, asks it for one file at a time, logs every answer as a line of HTML, asks
// what to do when a destination exists, and offers Stop, Restore (for workers that
// can undo), Show in File Manager and Close. It deletes itself when closed, and its
// worker with it.
//
// The dialog stays hidden for the minimum duration after start(); a failure shows
// it at once. With auto close, a run in which every file succeeded closes it one
// second after the end.
class BatchProcessor : public QDialog
{
    Q_OBJECT

public:
    // The delays of the dialog's own timers, in milliseconds.
    struct Timing
    {
        int stopStart = 100;  // from the Stop button to ending the thread
        int stopFinish = 500; // from there to the "cancelled" line
        int autoClose = 1000; // from the end of a clean run to closing
        int logRefresh = 300; // the live view is redrawn at most this often
    };

    explicit BatchProcessor(QWidget *parent = nullptr);
    ~BatchProcessor() override;

    // Takes the worker (and owns it). values gives entry i its value when it holds as
    // many items as files; otherwise every entry gets an invalid value.
    void setData(BatchWorker *worker, const QList<QString> &files, const QList<QVariant> &values,
                 const QVariantMap &parameters, const SaveLocationConfig &locationConfig,
                 const SaveNameConfig &nameConfig, const SaveOptionConfig &optionConfig);
    // Pairs of source and destination (renaming); the location and name options are
    // the defaults.
    void setData(BatchWorker *worker, const QList<QPair<QString, QString>> &files, const QVariantMap &parameters,
                 const SaveOptionConfig &optionConfig);

    void start();

    bool autoClose() const { return mAutoClose; }
    void setAutoClose(bool autoClose) { mAutoClose = autoClose; }
    int minimumDuration() const { return mMinimumDuration; }
    void setMinimumDuration(int ms) { mMinimumDuration = ms; }
    void setShowInFinderEnabled(bool enabled) { mShowInFinderEnabled = enabled; }
    void setTiming(const Timing &timing) { mTiming = timing; }
    // Whether any entry answered so far can be undone.
    bool canRestore() const;
    int state() const { return mState; }

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    void started();
    void finished();
    void success(QString srcFilePath, QString dstFilePath);
    void error(QString srcFilePath, QString dstFilePath);
    // Before error: the result could not be written to dstFilePath; text tells the
    // user which file and why.
    void writeFailed(QString srcFilePath, QString dstFilePath, QString text);
    void restored(QString srcFilePath, QString dstFilePath);
    void processRequested(QString srcFilePath, QVariantMap parameters);
    void restoreRequested(QString srcFilePath, QString dstFilePath);
    void finishRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onTimeout();
    void onFinished();
    void onStopStart();
    void onStopFinish();
    void onButtonClicked();
    void onWorkerProcessed(QString srcFilePath, QString dstFilePath, QString message, int code);
    void onWorkerRestored(QString srcFilePath, QString dstFilePath, QString message, bool success);
    void onLogTimeout();
    void onStackedWidgetCurrentChanged(int index);

private:
    struct Entry
    {
        QString src;
        QString dst;
        QVariant value;
        bool restorable = false;
    };

    void createThread();
    void startThread();
    void stopThread();
    void deleteThread();
    void processFile(const QString &overwriteMode);
    void restoreFile();
    void appendLog(const QString &line);
    void flushFullLog();
    // The pending lines into the full log, scrolled to its end.
    void showFullLog();
    void appendStatusLog(const QString &text);
    void updateState(int state);
    void showNow();
    void askOverwrite(const QString &dst);
    void setProgress(int value);
    // The filter result of the worker's request, handed on directly: the worker's
    // thread waits for it.
    void onProcessFinished(const QImage &image, const ActionProperty &actionProperty, int filterResult);

    QStackedWidget *mStack = nullptr;
    QTextEdit *mLiveView = nullptr;
    QTextEdit *mFullLog = nullptr;
    QProgressBar *mProgress = nullptr;
    QPushButton *mStopButton = nullptr;
    QPushButton *mRestoreButton = nullptr;
    QPushButton *mFinderButton = nullptr;
    QPushButton *mCloseButton = nullptr;
    BatchWorker *mWorker = nullptr;
    QList<Entry> mEntries;
    QVariantMap mParameters;
    // The request of the entry asked for last (processFile).
    QVariantMap mRequest;
    SaveLocationConfig mLocationConfig;
    SaveNameConfig mNameConfig;
    SaveOptionConfig mOptionConfig;
    int mTotal = 0;
    int mCurrent = 0;
    QString mOverwriteMode = QStringLiteral("ask");
    QThread *mThread = nullptr;
    bool mStopRequested = false;
    bool mAutoClose = false;
    bool mCleanRun = true;
    bool mShowInFinderEnabled = false;
    QString mLastDestination;
    FilterProcessor *mFilterProcessor = nullptr;
    QTimer *mShowTimer = nullptr;
    int mMinimumDuration = 0;
    int mState = 0;
    // The files of the run written, the damaged sources among all answered and the
    // sources that gave no picture: what the end of a run that met such sources says.
    BatchRunSummary mSummary;
    int mRestoreFailed = 0;
    int mRestoreSucceeded = 0;
    QStringList mLogQueue;
    // Lines not yet in the full log, which is filled while it is on show.
    QString mFullLogPending;
    QTimer *mLogTimer = nullptr;
    Timing mTiming;
};
