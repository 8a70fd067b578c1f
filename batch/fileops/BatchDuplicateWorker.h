#pragma once

#include "BatchDiskHelper.h"
#include "BatchWorker.h"
#include "FS.h"

// Copies each file beside itself under the first free numbered name. Every copy is
// on the disk before it takes its name, and the disk is kept busy: while one copy
// goes there, the next file of the run (the request's "nextSource") is copied
// beside that file under a temporary name, and once this file's copy has its name
// that next copy goes to the disk while the answer goes out and the next request
// comes in. It serves the next request when that asks for the same, unchanged file
// (a failed sync fails that file); otherwise, and when the thread ends (the run is
// over or stopped), it is removed.
class BatchDuplicateWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchDuplicateWorker();

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
    void finish() override;

private:
    // On the helper: the copy of src on the disk in mCopy, the one made ahead when
    // it is of src as the file is now, else one made now; what its last step ended
    // with.
    FS::CopyResult syncedCopy(const QString &src);

    // The copy of the file being answered, or of the next one, going to the disk
    // on the helper between two requests (mSyncing).
    FS::StagedCopy mCopy;
    QString mCopySource;
    bool mSyncing = false;
    FS::CopyResult mSyncResult = FS::CopyResult::Done;
    FS::CopyResult mResult = FS::CopyResult::Done;
    // The syncs; destroyed first, so that it is done with mCopy before that goes.
    BatchDiskHelper mHelper;
};
