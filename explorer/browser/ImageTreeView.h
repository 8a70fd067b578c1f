#pragma once

#include "FSPathInfo.h"

#include <QPointer>
#include <QString>
#include <QTreeView>

class FileDragDropHandler;
class ImageFileModel;

// The details list: the six columns of a folder file model (name, type,
// dimensions, size, modification and capture time) with sortable headers. The name
// column takes the width the others leave and follows the view's width. Drops and
// pastes go into the model's folder, and the last file a copy or move brought in
// becomes the current one. GUI thread only.
class ImageTreeView : public QTreeView
{
    Q_OBJECT

public:
    // Room added to a column's widest value.
    static constexpr int ColumnPadding = 11;

    explicit ImageTreeView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Attaches a model, or with null detaches the one attached.
    void setFileModel(ImageFileModel *model);
    ImageFileModel *fileModel() const { return mFileModel; }

    QModelIndex firstVisibleIndex() const;
    // Columns 1, 3, 4 and 5 as wide as their values, the name column the rest.
    void resizeColumns();
    void pasteFilesFromClipboard();

    FileDragDropHandler *dragDropHandler() const { return mDragDropHandler; }
    QString lastCopiedPath() const { return mLastCopiedPath; }

Q_SIGNALS:
    void folderDropped(FS::PathInfo pathInfo);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private Q_SLOTS:
    void onFileModelRowUpdated(const QModelIndex &index);
    void onFileModelFinished();
    void onFileCopyMoveStarted();
    void onFileCopyMoveFinished();
    void onFileCopyMoveProcessed(bool success, const QString &srcFilePath, const QString &dstFilePath);

private:
    QPointer<ImageFileModel> mFileModel;
    FileDragDropHandler *mDragDropHandler;
    QString mLastCopiedPath;
};
