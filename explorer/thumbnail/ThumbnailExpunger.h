#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// Keeps the thumbnail folder in step with the disk: walks the thumbnail files and
// deletes those whose row is gone or whose file no longer exists, with the row of
// such a file unless it carries a pick/reject flag. It has no schedule of its own:
// it sleeps until the last holder of a pause lets go (the end of every folder
// scan), and then makes at most one pass per 24 hours, one file at a time. A pass
// also keeps every group folder and thumbnail file it meets to its owner.
class ThumbnailExpunger : public QThread
{
    Q_OBJECT

public:
    // Created on first use with the application object as parent; the thread starts
    // at once and waits for the first resume.
    static ThumbnailExpunger *instance();

    // Pauses are counted: each pause needs its resume. A pass stops after the file
    // in hand; the resume that brings the count to 0 wakes the thread.
    void pause();
    void resume();

    // When the last complete pass ended (milliseconds since the epoch); 0 before.
    qint64 lastRunTime() const { return mLastRunTime.load(); }
    // The clock of the 24-hour gate (milliseconds since the epoch); the system
    // clock unless a test sets another.
    void setClock(const std::function<qint64()> &clock);

    ~ThumbnailExpunger() override;

protected:
    void run() override;

private:
    explicit ThumbnailExpunger(QObject *parent);

    // The pause point of a pass.
    void waitResume();
    qint64 _now() const;
    bool _stopped();
    void _stop();
    static void _onApplicationEnd();

    QMutex mMutex;
    QWaitCondition mCondition;
    bool mStopped = false;
    int mPauseCount = 0;
    bool mWakePending = false; // a resume let the last pause go since the gate last looked
    QString mBasePath;
    std::atomic<qint64> mLastRunTime{0};
    std::function<qint64()> mClock; // guarded by mMutex

    static ThumbnailExpunger *mInstance;
    static QMutex mInstanceMutex;
};
