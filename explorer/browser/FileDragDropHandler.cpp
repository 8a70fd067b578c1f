/*
 * Lets an item view send its selected files out as a drag and take files in by drop or paste. A
 * drop passes from the enter test to the move-or-copy question and on to the copier, while a paste
 * reaches the same last step through a static callback. Both routes cut the incoming data down to
 * existing plain files before the copier sees them. Only the drag start sets the flag that makes
 * the view refuse its own drag, and the paste target is kept in a member until the callback reads
 * it.
 */
#include "FileDragDropHandler.h"

#include "CoSandbox.h"
#include "CoSys.h"
#include "FSPathId.h"
#include "FileCopier.h"
#include "MimeUtils.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// Both hooks are shared by all handlers in the process, not held by one view; while they are empty
// the real message box and drag loop run.
FileDragDropHandler::DropQuestion gDropQuestion;
FileDragDropHandler::DragRunner gDragRunner;

// The type is tested as a bit mask. The empty check comes first, so the attributes of an empty
// location are never asked for.
bool isFolderLocation(const FS::PathInfo &location)
{
    return !location.isEmpty() && (location.absoluteId().attributes().type & 1);
}

bool isFile(const FS::PathInfo &location)
{
    return !location.isEmpty() && (location.absoluteId().attributes().type & 2);
}

} // namespace

FileDragDropHandler::FileDragDropHandler(QAbstractItemView *view)
    : QObject(view)
    , mView(view)
    , mCopier(new FileCopier(view))
{
    // The copier's signals are passed on unchanged, so a view can listen to the handler alone.
    connect(mCopier, &FileCopier::started, this, &FileDragDropHandler::started);
    connect(mCopier, &FileCopier::finished, this, &FileDragDropHandler::finished);
    connect(mCopier, &FileCopier::processed, this, &FileDragDropHandler::processed);
}

void FileDragDropHandler::setDropQuestionForTesting(DropQuestion question)
{
    gDropQuestion = std::move(question);
}

void FileDragDropHandler::setDragRunnerForTesting(DragRunner runner)
{
    gDragRunner = std::move(runner);
}

// ---------------------------------------------------------------- dragging out

void FileDragDropHandler::startDrag(Qt::DropActions supportedActions, const QPixmap &pixmap)
{
    if (!mView->model() || !mView->selectionModel())
        return;
    const QModelIndexList rows = selectedRows(mView->selectionModel());
    if (rows.isEmpty())
        return;
    QMimeData *data = mView->model()->mimeData(rows);
    if (!data)
        return;
    // The drag takes ownership of the data through setMimeData, so the data are not freed here.
    auto *drag = new QDrag(mView);
    drag->setMimeData(data);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    // Set around the whole run because exec returns only when the drag has ended; dragEnterEvent
    // reads the flag meanwhile and turns the drag away.
    mOwnDragRunning = true;
    if (gDragRunner) {
        gDragRunner(drag, supportedActions, Qt::MoveAction);
        // With a runner exec is never called, so the drag object is scheduled for deletion here.
        drag->deleteLater();
    } else {
        drag->exec(supportedActions, Qt::MoveAction);
    }
    mOwnDragRunning = false;
}

QModelIndexList FileDragDropHandler::selectedRows(const QItemSelectionModel *selection)
{
    QModelIndexList rows;
    if (!selection)
        return rows;
    // In a details list one selected row gives an index for each column: row 3 with five selected
    // columns arrives five times and is kept once, as its column 0 index.
    QSet<int> seen;
    for (const QModelIndex &index : selection->selectedIndexes()) {
        if (!seen.contains(index.row())) {
            seen.insert(index.row());
            rows.append(index.sibling(index.row(), 0));
        }
    }
    // A selection model gives its indexes in no promised order, so they are sorted to make the
    // dragged files follow the rows.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return rows;
}

// ---------------------------------------------------------------- dropping in

bool FileDragDropHandler::isAcceptable(const QMimeData *data, Qt::DropActions actions) const
{
    const QList<FS::PathInfo> list = MimeUtils::getPathInfoList(data);
    if (list.isEmpty())
        return false;
    // A lone folder needs the one-folder mode and a source that allows copying, the action
    // dropEvent later sets for it.
    if (mOneFolderDropMode && list.size() == 1 && (actions & Qt::CopyAction) && isFolderLocation(list.first()))
        return true;
    // Only the first entry is looked at, so a list with a file in front may enter even if folders
    // follow; dropEvent filters the rest through plainFiles.
    return (actions & (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)) && isFile(list.first());
}

void FileDragDropHandler::dragEnterEvent(QDragEnterEvent *event)
{
    // A view never drops onto itself.
    if (mOwnDragRunning || (event->source() && event->source() == mView)) {
        event->ignore();
        return;
    }
    if (isAcceptable(event->mimeData(), event->possibleActions()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileDragDropHandler::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
}

void FileDragDropHandler::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void FileDragDropHandler::dropEvent(QDropEvent *event, const QString &dstPath)
{
    // Refused from the start, so that each early return below, a cancelled question included,
    // leaves the drop unaccepted.
    event->ignore();
    const QMimeData *data = event->mimeData();
    const QList<FS::PathInfo> list = MimeUtils::getPathInfoList(data);
    if (mOneFolderDropMode && list.size() == 1 && isFolderLocation(list.first())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // The folder is registered with the sandbox before the signal, so that it is already known
        // there when a listener opens it.
        CoSandbox::instance()->addDir(list.first().pathForSave());
        emit folderDropped(list.first());
        return;
    }
    // Read before the question: the source may not keep its data through a modal loop.
    const QList<QString> files = plainFiles(data);
    if (files.isEmpty())
        return;
    const Qt::DropAction action = _askDropAction(dstPath);
    if (action != Qt::CopyAction && action != Qt::MoveAction)
        return;
    event->setDropAction(action);
    if (_runFileOperation(action, files, dstPath))
        event->accept();
}

Qt::DropAction FileDragDropHandler::_askDropAction(const QString &dstPath)
{
    // The drag may have come from another window, so this one is brought to the front before it
    // asks.
    QWidget *window = mView->window();
    window->raise();
    window->activateWindow();
    // The folder's own name: rows may have moved under the pointer, so the user
    // sees where the files would go before anything happens.
    const QList<QString> names = FS::PathInfo::fromPath(dstPath).displayNames();
    const QString text = tr("fileop/querydragdrop").arg(names.isEmpty() ? dstPath : names.last());
    if (gDropQuestion)
        return gDropQuestion(mView, text);
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::NoButton, mView);
    QPushButton *move = box.addButton(tr("filecopy/move"), QMessageBox::ActionRole);
    QPushButton *copy = box.addButton(tr("filecopy/copy"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Cancel)->setText(tr("cancel"));
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    if (box.clickedButton() == move)
        return Qt::MoveAction;
    if (box.clickedButton() == copy)
        return Qt::CopyAction;
    // Cancel, and closing the box, end here; dropEvent takes this answer as a refusal.
    return Qt::IgnoreAction;
}

QList<QString> FileDragDropHandler::plainFiles(const QMimeData *data)
{
    QList<QString> files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // The path as it came: never recomposed, so that it opens the same file.
        const QString path = url.toLocalFile();
        // isFile follows symbolic links, so a link to a file passes while folders and missing
        // paths drop out.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            files.append(path);
    }
    return files;
}

bool FileDragDropHandler::_runFileOperation(Qt::DropAction action, const QList<QString> &files,
                                            const QString &dstPath)
{
    if (files.isEmpty())
        return false;
    // A drop brings only copy or move, but the paste callback hands on its action unchecked, so
    // other actions are stopped here. TargetMoveAction is run as a move.
    if (action != Qt::CopyAction && action != Qt::MoveAction && action != Qt::TargetMoveAction)
        return false;
    // The selection is cleared only once the request is certain to go to the copier.
    mView->clearSelection();
    if (action == Qt::CopyAction)
        mCopier->copyFiles(files, dstPath);
    else
        mCopier->moveFiles(files, dstPath);
    // True means that the request was handed over, not that the files have arrived; results come
    // through the signals.
    return true;
}

// ---------------------------------------------------------------- pasting

void FileDragDropHandler::pasteFilesFromClipboard(const QString &dstPath)
{
    // Stored before the call, because the callback receives only the handler as its context and
    // has no argument for the folder.
    mPasteDstPath = dstPath;
    CoSys::pasteFilesFromClipboard(&FileDragDropHandler::_pasteCallback, this);
}

bool FileDragDropHandler::_pasteCallback(Qt::DropAction action, const QMimeData *data, void *context)
{
    auto *handler = static_cast<FileDragDropHandler *>(context);
    return handler->_runFileOperation(action, plainFiles(data), handler->mPasteDstPath);
}
