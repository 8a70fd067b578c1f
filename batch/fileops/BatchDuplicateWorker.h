#pragma once

#include "BatchWorker.h"
#include "FS.h"

// Copies each file beside itself under the first free numbered name. Every copy is
// on the disk before it takes its name; while it goes there, the next file of the
// run (the request's "nextSource") is copied beside that file under a temporary
// name, so that the wait for the disk overlaps the next copy. That copy serves the
// next request when it asks for the same, unchanged file; otherwise, and when the
// thread ends (the run is over or stopped), it is removed.
class BatchDuplicateWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchDuplicateWorker();

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
    void finish() override;

private:
    FS::StagedCopy mAhead;
};
