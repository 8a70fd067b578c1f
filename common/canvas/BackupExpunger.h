#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Removes the dated backup folders below SaveOptionConfig::backupPath() that are
// more than 15 days old, once per run of the program, in the background: execute()
// arms it when the viewer's first folder listing has finished, and the pass starts
// 10 s later at low priority, sleeping 1 ms after each removed file. Only the plain
// files of a backup folder are removed (not hidden files, links or subfolders), and
// the folder itself only when that leaves it empty. Destroying the expunger stops a
// running pass after the entry in hand.
class BackupExpunger : public QThread
{
    Q_OBJECT

public:
    // Does something only on its first call in the process: when the pictures
    // folder is accessible, creates the expunger (a child of the application
    // object) and starts it 10 s later.
    static void execute();

    explicit BackupExpunger(QObject *parent = nullptr);
    ~BackupExpunger() override;

    // Makes a running pass stop after the entry in hand.
    void requestStop();

    // Tests only: called on the expunger's thread after each removed file.
    static void setFileRemovedHookForTesting(std::function<void(const QString &path)> hook);

protected:
    void run() override;

private Q_SLOTS:
    void onTimeout();

private:
    bool _stopRequested();
    void _expungeFolder(const QString &folder);

    QMutex mMutex;
    QWaitCondition mCondition;
    bool mStop = false;
};
