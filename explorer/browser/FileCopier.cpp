/*
 * Turns each copy or move request into a FileCopyDialog of its own and passes that dialog's
 * signals on as its own. Both public calls meet in _run, which does not wait for the copy, so
 * results reach the caller only through the signals.
 */
#include "FileCopier.h"

#include "FileCopyDialog.h"

#include <QWidget>

FileCopier::FileCopier(QWidget *parent)
    : QObject(parent)
{
}

void FileCopier::copyFiles(const QList<QString> &srcFilePaths, const QString &dstPath)
{
    _run(false, srcFilePaths, dstPath);
}

void FileCopier::moveFiles(const QList<QString> &srcFilePaths, const QString &dstPath)
{
    _run(true, srcFilePaths, dstPath);
}

void FileCopier::_run(bool isMove, const QList<QString> &srcFilePaths, const QString &dstPath)
{
    emit started();
    auto *dialog = new FileCopyDialog(qobject_cast<QWidget *>(parent()));
    // No pointer to the dialog is kept here: it deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FileCopyDialog::processed, this, &FileCopier::onProcessed);
    connect(dialog, &FileCopyDialog::processFinished, this, &FileCopier::onProcessFinished);
    if (isMove)
        dialog->moveFiles(srcFilePaths, dstPath);
    else
        dialog->copyFiles(srcFilePaths, dstPath);
}

void FileCopier::onProcessed(bool success, const QString &srcFilePath, const QString &dstFilePath)
{
    emit processed(success, srcFilePath, dstFilePath);
}

void FileCopier::onProcessFinished()
{
    emit finished();
}
