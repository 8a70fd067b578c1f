#pragma once

#include "FSPathInfo.h"
#include "StyleResource.h"

#include <QListView>
#include <QPointer>
#include <QString>

class FileDragDropHandler;
class ImageFileModel;
class ImageListItemDelegate;
class QTimer;
class QVariantAnimation;

// The thumbnail grid: the rows of a folder file model as cells painted by the cell
// painter, in the user's icon and background styles, with a menu badge inside the
// cells, a short highlight ("flash") of one cell, and drags that start only from
// the middle of a cell. Thumbnails are asked for in device pixels at the size the
// cells are drawn. Left and Right run through the list in reading order. Drops and
// pastes go into the model's folder, and the last file a copy or move brought in
// becomes the current one. GUI thread only.
class ImageListView : public QListView
{
    Q_OBJECT
    Q_PROPERTY(double flash READ flash WRITE setFlash)

public:
    static constexpr int ScrollSettleMs = 100;
    static constexpr int FlashDurationMs = 500;
    // Side of the square the drag picture fits, in points.
    static constexpr int DragPictureSide = 80;

    explicit ImageListView(QWidget *parent = nullptr);
    ~ImageListView() override;

    void setModel(QAbstractItemModel *model) override;
    // Attaches a model, or with null detaches the one attached.
    void setFileModel(ImageFileModel *model);
    ImageFileModel *fileModel() const { return mFileModel; }

    QModelIndex firstVisibleIndex() const;

    int scale() const;
    StyleResource::IconStyle iconStyle() const;
    StyleResource::BackgroundStyle backgroundStyle() const;
    void setThumbnailSpacing(int spacing);
    bool extraInfoEnabled() const;
    void setExtraInfoEnabled(bool enabled);
    void setItemMenuEnabled(bool enabled);

    double flash() const { return mFlash; }
    void setFlash(double value);
    void flashIndex(const QModelIndex &index);

    // Whether the point (viewport coordinates) lies in a cell, away from its outer
    // tenth on every side.
    bool inDragArea(const QPoint &point) const;
    void pasteFilesFromClipboard();

    ImageListItemDelegate *delegate() const { return mDelegate; }
    FileDragDropHandler *dragDropHandler() const { return mDragDropHandler; }
    QString lastCopiedPath() const { return mLastCopiedPath; }

public Q_SLOTS:
    void setScale(int scale);
    void setIconStyle(const StyleResource::IconStyle &style);
    void setBackgroundStyle(const StyleResource::BackgroundStyle &style);

Q_SIGNALS:
    void itemMenuClicked(QModelIndex index, QString menuId, QRect menuRect);
    void folderDropped(FS::PathInfo pathInfo);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void startDrag(Qt::DropActions supportedActions) override;

private Q_SLOTS:
    void onCellSizeChanged(QSize cellSize, bool cellFill);
    void onFlashAnimationFinished();
    void onVerticalScrollChanged(int value);
    void onHorizontalScrollChanged(int value);
    void onScrollTimerTimeout();
    void onFileModelRowUpdated(const QModelIndex &index);
    void onFileCopyMoveStarted();
    void onFileCopyMoveFinished();
    void onFileCopyMoveProcessed(bool success, const QString &srcFilePath, const QString &dstFilePath);

private:
    void _scrolled();

    ImageListItemDelegate *mDelegate;
    QPointer<ImageFileModel> mFileModel;
    QPoint mPressPos;
    QTimer *mScrollTimer;
    int mLastVerticalValue = 0;
    int mLastHorizontalValue = 0;
    FileDragDropHandler *mDragDropHandler;
    QString mLastCopiedPath;
    double mFlash = 0.0;
    QVariantAnimation *mFlashAnimation;
    Qt::CursorShape mCursorShape = Qt::ArrowCursor;
};
