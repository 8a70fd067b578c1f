#pragma once

#include "BatchDiskHelper.h"
#include "BatchWorker.h"
#include "FS.h"

// Edits the metadata of each file where it is. "operation": 1 deletes all
// metadata, 2 the GPS position, 3 sets the tags of the map "data" (tag id to
// value), 4 sets both capture times to the entry's date-time "_data", 5 sets the
// rating "data". The file times are kept.
//
// Each file is replaced only by its whole new content on the disk, and the disk is
// kept busy: while one file's new content goes there on a helper thread, the next
// file of the run (the request's "nextSource", with its "nextData" for "_data") is
// read and its new content written beside it; once this file has its new content,
// that next one goes to the disk while the answer goes out and the next request
// comes in. It serves the next request when that asks for the same change of the
// same, unchanged file (a failed sync fails that file); otherwise, and when the
// thread ends, it is removed.
class BatchExifWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchExifWorker();

    // Whether the operation can write the metadata of files with the extension.
    static bool isSupportedExtension(int operation, const QString &extension);

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
    void finish() override;

private:
    // A file's new content made ahead of its rename, with the request it answers.
    struct Change
    {
        QString source;
        QVariantMap request;
        FS::StagedReplace replacement;
    };
    enum class Staging { Staged, Skipped, NotStaged };
    // The change a request asks of src staged in change; NotStaged for what is
    // done in one step (a full erase, a project file, a request it cannot serve, a
    // change that fails).
    static Staging stage(const QString &src, const QVariantMap &parameters, Change &change);
    // The request in one step, answered.
    void processNow(const QString &src, const QVariantMap &parameters);
    // On the helper: mAhead to the disk, with how that went.
    void finishAhead();

    // The change going to the disk on the helper between two requests (or during
    // one), and whether its sync succeeded.
    Change mAhead;
    bool mAheadSynced = false;
    // Why its sync failed, as the helper's thread learned it.
    FS::WriteFailure mAheadFailure;
    // The syncs; destroyed first, so that it is done with mAhead before that goes.
    BatchDiskHelper mHelper;
};
