#pragma once

#include "FSPathInfo.h"

#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QString>

#include <functional>

class FileCopier;
class QAbstractItemView;
class QDrag;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QItemSelectionModel;
class QMimeData;
class QPixmap;
class QWidget;

// The file side of drag and drop and of pasting for an item view of files or
// folders: drags of the selected rows, the test whether a drag may enter, the
// question whether a drop moves or copies, and the copy or move itself through a
// FileCopier. Files travel as local-file URLs; other URLs and folders are left out.
// In the one-folder drop mode a single folder dropped from elsewhere is not copied
// but handed on to be opened (folderDropped). A paste always copies, even files
// another program cut. GUI thread only.
class FileDragDropHandler : public QObject
{
    Q_OBJECT

public:
    explicit FileDragDropHandler(QAbstractItemView *view);

    void setOneFolderDropModeEnabled(bool enabled) { mOneFolderDropMode = enabled; }
    bool isOneFolderDropModeEnabled() const { return mOneFolderDropMode; }
    FileCopier *copier() const { return mCopier; }

    // Called from the view's own handlers of the same names.
    void startDrag(Qt::DropActions supportedActions, const QPixmap &pixmap);
    void dragEnterEvent(QDragEnterEvent *event);
    void dragMoveEvent(QDragMoveEvent *event);
    void dragLeaveEvent(QDragLeaveEvent *event);
    // dstPath: the folder the view chose (its own, or the folder row under the drop).
    void dropEvent(QDropEvent *event, const QString &dstPath);
    void pasteFilesFromClipboard(const QString &dstPath);

    // Whether a drag of these data with these possible actions may enter.
    bool isAcceptable(const QMimeData *data, Qt::DropActions actions) const;
    // The rows with a selected cell as column 0 indexes, in row order: how every
    // view of files asks which files are selected (a grid selects column 0 only, a
    // details list every column).
    static QModelIndexList selectedRows(const QItemSelectionModel *selection);
    // The existing plain files among the local-file URLs of the data, in order.
    static QList<QString> plainFiles(const QMimeData *data);

    // Seams for tests: the move-or-copy question (an answer other than move or copy
    // cancels) and the running of a drag, in place of the message box and the
    // system's drag loop. An empty function restores the real one.
    using DropQuestion = std::function<Qt::DropAction(QWidget *view, const QString &text)>;
    static void setDropQuestionForTesting(DropQuestion question);
    using DragRunner = std::function<Qt::DropAction(QDrag *drag, Qt::DropActions supported, Qt::DropAction preferred)>;
    static void setDragRunnerForTesting(DragRunner runner);

Q_SIGNALS:
    void started();
    void finished();
    void processed(bool success, QString srcFilePath, QString dstFilePath);
    void folderDropped(FS::PathInfo pathInfo);

private:
    // Whether the files go into dstPath by a move or a copy; the question names the folder.
    Qt::DropAction _askDropAction(const QString &dstPath);
    // Starts the copy or move of the files into dstPath; false when nothing started.
    bool _runFileOperation(Qt::DropAction action, const QList<QString> &files, const QString &dstPath);
    static bool _pasteCallback(Qt::DropAction action, const QMimeData *data, void *context);

    QAbstractItemView *mView;
    FileCopier *mCopier;
    bool mOneFolderDropMode = false;
    QString mPasteDstPath;
    // True while a drag of this view runs: every drag that enters the view then is
    // that drag.
    bool mOwnDragRunning = false;
};
