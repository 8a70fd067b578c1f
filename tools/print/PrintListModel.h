#pragma once

#include "PictureListModel.h"
#include "PrintListItem.h"

// The photos of the Print tab in print order: the model of its strip and the only
// store of the photos, each decoded whole when added, the frames of a GIF composed
// when they are drawn. The page layout reads whole items (ItemRole); the strip's
// quick filters write FilteredImageRole from CurrentImageRole. GUI thread only.
class PrintListModel : public PictureListModel<PrintListItem>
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
        // The photo as loaded; a write makes the thumbnail anew from it.
        ImageRole = Qt::UserRole + 9,
        // The filtered photo; a null one brings back the photo's own thumbnail.
        FilteredImageRole,
        // The photo that is printed (read only).
        CurrentImageRole,
        CaptionRole,
    };

    // A GIF gives at most this many photos.
    static constexpr int kMaxGifFrames = 1000;

    explicit PrintListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

protected:
    bool loadPath(const QString &path, QList<PrintListItem> &items, QVariantMap &options) override;
};
