#pragma once

#include "CombineListItem.h"
#include "PictureListModel.h"

// The pictures of the Combine tab, in the order they are joined: the model of its
// thumbnail strip and the only store of the pictures, read by the canvas item and
// the control frame through the roles below (after the strip roles). Only the
// picture roles announce dataChanged; every other write is silent and the writer
// repaints what it needs. GUI thread only.
class CombineListModel : public PictureListModel<CombineListItem>
{
    Q_OBJECT

public:
    enum Roles {
        FolderRole = StripFolderRole,
        FileNameRole = StripNameRole,
        FilePathRole = StripPathRole,
        ThumbnailRole = StripThumbnailRole,
        ScrollThumbnailRole = StripCachedThumbnailRole,
        DragRole = StripDragRole,
        ItemRole = StripUserDataRole,
        // The row's cell in the combined picture (QRect); a write discards the cache.
        RectRole = Qt::UserRole + 8,
        // The source picture; a write makes the thumbnail anew and drops the edit.
        ImageRole,
        // The edited picture; a null one brings back the source's thumbnail.
        EditedImageRole,
        // The picture that is rendered (read only).
        CurrentImageRole,
        CacheImageRole,
        CacheSizeRole,
        TitleRole,
    };

    explicit CombineListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
};
