/*
 * Answers a row's values by role and stores them, passing roles it doesn't know to the strip
 * functions of the base model. A write to a row's cell or to one of its pictures also drops the
 * copy scaled for that cell, so a stale copy can't outlive what it was made from. The picture
 * writes remake the thumbnail before they emit dataChanged, so a view that reads the row on that
 * signal gets the new one.
 */
#include "CombineListModel.h"

namespace {
// Its initialiser registers the type under this name while the program starts; the id itself isn't
// needed afterwards.
const int kCombineListItemType = qRegisterMetaType<CombineListItem>("CombineListItem");

void discardCache(CombineListItem &item)
{
    item.cacheImage = QImage();
    item.cacheSize = QSize();
}
} // namespace

CombineListModel::CombineListModel(QObject *parent)
    : PictureListModel<CombineListItem>(parent)
{
    Q_UNUSED(kCombineListItemType);
    setFileReader(&PictureFileReader::readFile);
}

QVariant CombineListModel::data(const QModelIndex &index, int role) const
{
    const CombineListItem *item = itemAt(index);
    if (!item)
        return QVariant();
    switch (role) {
    case RectRole:
        return item->rect;
    case ImageRole:
        return item->sourceImage();
    case EditedImageRole:
        return item->editedImage;
    case CurrentImageRole:
        return item->qImage();
    case CacheImageRole:
        return item->cacheImage;
    case CacheSizeRole:
        return item->cacheSize;
    case TitleRole:
        return item->title;
    default:
        return stripData(*item, role);
    }
}

bool CombineListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    CombineListItem *item = itemAt(index);
    if (!item)
        return false;
    switch (role) {
    case DragRole:
    case CurrentImageRole:
        return false;
    case RectRole:
        // A value that can't become a rectangle leaves the row with a null cell instead of
        // refusing the write.
        item->rect = value.canConvert<QRect>() ? value.toRect() : QRect();
        discardCache(*item);
        return true;
    case ImageRole:
        item->image = value.value<QImage>();
        // sourceImage falls back to the GIF frame when image is null, so a frame left here would
        // reappear after a null picture is written.
        item->gifFrame = IMG::GifFrame();
        item->editedImage = QImage();
        item->thumbnail = PictureFileReader::thumbnail(item->image);
        discardCache(*item);
        Q_EMIT dataChanged(index, index);
        return true;
    case EditedImageRole:
        item->editedImage = value.value<QImage>();
        // Must follow the assignment: qImage gives the new edit, or the source picture again when
        // the edit is null.
        item->thumbnail = PictureFileReader::thumbnail(item->qImage());
        discardCache(*item);
        Q_EMIT dataChanged(index, index);
        return true;
    case CacheImageRole:
        item->cacheImage = value.value<QImage>();
        return true;
    case CacheSizeRole:
        item->cacheSize = value.canConvert<QSize>() ? value.toSize() : QSize();
        return true;
    case TitleRole:
        item->title = value.toString();
        return true;
    default:
        return setStripData(*item, value, role);
    }
}
