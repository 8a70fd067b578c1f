#pragma once

#include "BatchWorker.h"

#include <QMap>
#include <QPair>

#include <atomic>

// Renames one file per request to the "dstpath" parameter, a plain name in the
// source's own folder, and renames it back on undo.
//
// An existing destination is replaced only with the overwrite answer, and not in
// one step: the file there is first moved aside under a fresh hidden name in the
// same folder, so that undo can put it back. Files still aside when the worker goes
// (the run's dialog closes) are removed then, which completes the overwrite.
class BatchRenameWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchRenameWorker();
    ~BatchRenameWorker() override;

    bool canRestore() const override;
    // Only a file that replaced another has content the thumbnails do not know; a
    // renamed file is followed by the viewer. Answers for the last request, which
    // the processor asks right after its answer.
    bool shouldUpdateThumbnail() const override;

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
    void restore(const QString &srcFilePath, const QString &dstFilePath) override;

private:
    void _answerExisting(const QString &src, const QString &dst, const QString &overwriteMode);
    void _overwrite(const QString &src, const QString &dst);
    // The destination moved to a fresh name beside it; empty when that fails.
    static QString _moveAside(const QString &path);
    // Two spellings of one entry of a folder that ignores letter case.
    static bool _isSameEntry(const QString &a, const QString &b);

    // The files moved aside, by the (source, destination) of the rename that
    // replaced them.
    QMap<QPair<QString, QString>, QString> mKeptFiles;
    std::atomic<bool> mReplacedLast{false};
};
