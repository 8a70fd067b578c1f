#pragma once

#include "BatchWorker.h"

#include <QMap>
#include <QPair>
#include <QSet>

#include <ctime>

#include <atomic>

// Renames one file per request to the "dstpath" parameter, a plain name in the
// source's own folder, and renames it back on undo.
//
// An existing destination is replaced only with the overwrite answer, and not in
// one step: the file there is first moved aside under a fresh hidden name in the
// same folder (".<name>.replaced-" and six random letters), so that undo can put it
// back. Files still aside when the worker goes (the run's dialog closes) are removed
// then, which completes the overwrite. A run that was killed leaves them; the next
// run in that folder sweeps them first: each of the user's files aside since before
// the run began, and held by no worker alive, is removed when its name is taken
// (that overwrite was done) and otherwise put back under its name (the newest of
// them, when several were).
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
    // What killed runs left aside in folder, once per folder and run.
    void _sweepOnce(const QString &folder);
    static void _sweep(const QString &folder, const struct timespec &before);

    // The files moved aside, by the (source, destination) of the rename that
    // replaced them.
    QMap<QPair<QString, QString>, QString> mKeptFiles;
    std::atomic<bool> mReplacedLast{false};
    // When the run began (the files a run moves aside change only then).
    struct timespec mStarted = {0, 0};
    QSet<QString> mSweptFolders;
};
