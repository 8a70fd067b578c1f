/*
 * The functions keep no state of their own: the caller passes in the view, the model and the
 * string that carries the last copied path. processed() writes that string once per file, and
 * finished() reads it afterwards to choose the row, so the same string has to live through the
 * whole operation.
 */
#include "ImageViewFollower.h"

#include "FileDragDropHandler.h"
#include "ImageFileModel.h"

#include <QAbstractItemView>
#include <QDropEvent>

namespace ImageViewFollower {

QString targetPath(const ImageFileModel *model)
{
    return model ? model->currentPath().pathForSave() : QString();
}

void drop(FileDragDropHandler *handler, QDropEvent *event, const ImageFileModel *model)
{
    const QString target = targetPath(model);
    if (target.isEmpty()) {
        event->ignore();
        return;
    }
    handler->dropEvent(event, target);
}

void paste(FileDragDropHandler *handler, const ImageFileModel *model)
{
    const QString target = targetPath(model);
    if (!target.isEmpty())
        handler->pasteFilesFromClipboard(target);
}

void processed(ImageFileModel *model, bool success, const QString &dstFilePath, QString &lastCopiedPath)
{
    // A failed file leaves lastCopiedPath at the previous success, which finished() can still
    // select.
    if (!success || !model)
        return;
    model->reloadFile(dstFilePath, false, true);
    lastCopiedPath = dstFilePath;
}

void finished(QAbstractItemView *view, const ImageFileModel *model, const QString &lastCopiedPath)
{
    if (lastCopiedPath.isEmpty() || !model)
        return;
    const QModelIndex index = model->index(lastCopiedPath);
    if (!index.isValid())
        return;
    view->setCurrentIndex(index);
    view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

} // namespace ImageViewFollower
