/*
 * Deletes outdated backup folders on a low-priority thread. Control passes from execute() through
 * a single-shot timer to onTimeout(), which starts the thread; run() then picks the folders by the
 * date in their name and hands each to _expungeFolder(). The stop flag, guarded by mMutex, is
 * polled between folders and between files.
 */
#include "BackupExpunger.h"

#include "CoSandbox.h"
#include "CoStandardPaths.h"
#include "CoSys.h"
#include "SaveOptionConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// Read and written without a lock, so execute() has to be called from one thread.
bool gExecuted = false;
constexpr int StartDelayMs = 10000;
// Folders dated this many days before today or later are kept.
constexpr int KeptDays = 15;
const QLatin1String FolderPrefix("backup-");

QMutex gHookMutex;
std::function<void(const QString &)> gFileRemovedHook;

// The hidden files that file managers leave in a folder they have shown: removed with
// the folder, so that a viewed backup folder still goes.
const char *const FileManagerFiles[] = {".DS_Store", ".directory"};

} // namespace

void BackupExpunger::execute()
{
    if (gExecuted)
        return;
    // Set before the access check: a call that finds the pictures folder inaccessible uses up the
    // one attempt too.
    gExecuted = true;
    if (!CoSandbox::instance()->canAccessDir(CoStandardPaths::pictures()))
        return;
    auto *expunger = new BackupExpunger(QCoreApplication::instance());
    // With the expunger as context object, the timer call is dropped if the expunger is destroyed
    // during the delay.
    QTimer::singleShot(StartDelayMs, expunger, &BackupExpunger::onTimeout);
}

BackupExpunger::BackupExpunger(QObject *parent)
    : QThread(parent)
{
    CoSys::initThreadStackSize(this);
}

BackupExpunger::~BackupExpunger()
{
    requestStop();
    // The thread must have ended before the members it uses and the QThread base are destroyed;
    // wait() returns at once if it was never started.
    wait();
}

void BackupExpunger::requestStop()
{
    const QMutexLocker lock(&mMutex);
    mStop = true;
    mCondition.wakeAll();
}

void BackupExpunger::setFileRemovedHookForTesting(std::function<void(const QString &)> hook)
{
    const QMutexLocker lock(&gHookMutex);
    gFileRemovedHook = std::move(hook);
}

void BackupExpunger::onTimeout()
{
    start(QThread::LowPriority);
}

bool BackupExpunger::_stopRequested()
{
    const QMutexLocker lock(&mMutex);
    return mStop;
}

void BackupExpunger::run()
{
    const QDir root(SaveOptionConfig::backupPath());
    const QDateTime now = SaveOptionConfig::currentDateTime();
    // Hidden entries are left out unless asked for; links are never followed.
    const QFileInfoList folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &info : folders) {
        if (_stopRequested())
            return;
        const QString name = info.fileName();
        if (!name.startsWith(FolderPrefix))
            continue;
        const QDateTime date = QDateTime::fromString(name.mid(FolderPrefix.size()), QStringLiteral("yyyy-MM-dd"));
        // daysTo() counts calendar days and ignores the time of day: a folder dated the 1st is
        // kept on the 16th (15 days) and goes on the 17th (16). Future dates give a negative count
        // and are kept.
        if (!date.isValid() || date.daysTo(now) <= KeptDays)
            continue;
        _expungeFolder(info.absoluteFilePath());
    }
}

void BackupExpunger::_expungeFolder(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        if (!file.fileName().startsWith(QLatin1Char('.'))) {
            QFile::remove(file.absoluteFilePath());
            std::function<void(const QString &)> hook;
            {
                // The hook is copied under the lock but called outside it, so a hook may itself
                // replace the hook without deadlock.
                const QMutexLocker lock(&gHookMutex);
                hook = gFileRemovedHook;
            }
            if (hook)
                hook(file.absoluteFilePath());
            QThread::msleep(1);
        }
        // Stopping here leaves a partly emptied folder under its dated name, so a pass in a later
        // run picks it up again.
        if (_stopRequested())
            return;
    }
    for (const char *name : FileManagerFiles) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        if (!QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
    // rmdir() refuses a folder that still has entries, which is what preserves anything skipped
    // above.
    QDir().rmdir(folder);
}
