#include "ThumbnailExpunger.h"

#include "CoSys.h"
#include "FS.h"
#include "ThumbnailDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

ThumbnailExpunger *ThumbnailExpunger::mInstance = nullptr;
QMutex ThumbnailExpunger::mInstanceMutex;

namespace {

const qint64 kDayMs = 86400000LL;

// Only names made of decimal digits are thumbnail files and group folders; anything
// else below the thumbnail folder was put there by someone else and is left alone.
bool parseId(const QString &name, qint64 *id)
{
    if (name.isEmpty() || name.size() > 18)
        return false;
    for (const QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *id = name.toLongLong(&ok, 10);
    return ok;
}

} // namespace

ThumbnailExpunger *ThumbnailExpunger::instance()
{
    QMutexLocker lock(&mInstanceMutex);
    if (!mInstance) {
        mInstance = new ThumbnailExpunger(QCoreApplication::instance());
        // A pass queries the media database, whose connections Qt drops early in
        // the application object's teardown: the thread ends before that.
        if (QCoreApplication::instance())
            qAddPostRoutine(&ThumbnailExpunger::_onApplicationEnd);
        mInstance->start(QThread::InheritPriority);
    }
    return mInstance;
}

void ThumbnailExpunger::_onApplicationEnd()
{
    if (mInstance)
        mInstance->_stop();
}

ThumbnailExpunger::ThumbnailExpunger(QObject *parent)
    : QThread(parent)
{
    CoSys::initThreadStackSize(this);
    mBasePath = ThumbnailDatabase::instance()->thumbnailBasePath();
}

ThumbnailExpunger::~ThumbnailExpunger()
{
    _stop();
    QMutexLocker lock(&mInstanceMutex);
    if (mInstance == this)
        mInstance = nullptr;
}

void ThumbnailExpunger::_stop()
{
    {
        QMutexLocker lock(&mMutex);
        mStopped = true;
        mCondition.wakeAll();
    }
    wait();
}

void ThumbnailExpunger::setClock(const std::function<qint64()> &clock)
{
    QMutexLocker lock(&mMutex);
    mClock = clock;
}

qint64 ThumbnailExpunger::_now() const
{
    return mClock ? mClock() : QDateTime::currentMSecsSinceEpoch();
}

void ThumbnailExpunger::pause()
{
    QMutexLocker lock(&mMutex);
    ++mPauseCount;
}

void ThumbnailExpunger::resume()
{
    QMutexLocker lock(&mMutex);
    --mPauseCount;
    if (mPauseCount == 0) {
        mWakePending = true;
        mCondition.wakeOne();
    }
}

void ThumbnailExpunger::waitResume()
{
    QMutexLocker lock(&mMutex);
    while (!mStopped && mPauseCount != 0)
        mCondition.wait(&mMutex);
}

void ThumbnailExpunger::run()
{
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    for (;;) {
        {
            // The gate: a resume that let the last pause go, and a day since the
            // last complete pass (in either direction of the clock).
            QMutexLocker lock(&mMutex);
            for (;;) {
                if (mStopped)
                    return;
                if (mWakePending) {
                    mWakePending = false;
                    if (mPauseCount == 0 && qAbs(_now() - mLastRunTime.load()) >= kDayMs)
                        break;
                }
                mCondition.wait(&mMutex);
            }
        }

        QDirIterator groups(mBasePath, QDir::AllDirs | QDir::NoDotAndDotDot);
        while (groups.hasNext() && !_stopped()) {
            groups.next();
            const QFileInfo group = groups.fileInfo();
            qint64 groupNumber = 0;
            // A link is never followed out of the thumbnail folder.
            if (group.isSymLink() || !parseId(group.fileName(), &groupNumber))
                continue;
            // Thumbnails an older version left readable by others are kept to their
            // owner as the walk passes them.
            FS::keepToOwner(group.filePath());
            QDirIterator files(group.filePath(), QDir::Files);
            while (files.hasNext() && !_stopped()) {
                files.next();
                qint64 imageId = 0;
                if (!parseId(files.fileName(), &imageId))
                    continue;
                FS::keepToOwner(files.filePath());
                QString path;
                if (database->filePathFromId(imageId, path)) {
                    if (path.isEmpty()) {
                        QFile::remove(files.filePath());
                    } else if (!QFileInfo::exists(path)) {
                        database->deleteId(imageId, true);
                        QFile::remove(files.filePath());
                    }
                }
                waitResume();
                QThread::msleep(1);
            }
        }
        if (_stopped())
            return;
        QMutexLocker lock(&mMutex);
        mLastRunTime.store(_now());
    }
}

bool ThumbnailExpunger::_stopped()
{
    QMutexLocker lock(&mMutex);
    return mStopped;
}
