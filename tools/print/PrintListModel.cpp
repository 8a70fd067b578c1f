#include "PrintListModel.h"

#include "IMGImage.h"

namespace {
const int kPrintListItemType = qRegisterMetaType<PrintListItem>("PrintListItem");
} // namespace

PrintListModel::PrintListModel(QObject *parent)
    : PictureListModel<PrintListItem>(parent)
{
    Q_UNUSED(kPrintListItemType);
}

QVariant PrintListModel::data(const QModelIndex &index, int role) const
{
    const PrintListItem *item = itemAt(index);
    if (!item)
        return QVariant();
    switch (role) {
    case ImageRole:
        return item->image;
    case FilteredImageRole:
        return item->editedImage;
    case CurrentImageRole:
        return item->qImage();
    case CaptionRole:
        return item->title;
    default:
        return stripData(*item, role);
    }
}

bool PrintListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    PrintListItem *item = itemAt(index);
    if (!item)
        return false;
    switch (role) {
    case DragRole:
    case CurrentImageRole:
        return false;
    case ImageRole:
        setPicture(index, *item, value.value<QImage>(), false);
        return true;
    case FilteredImageRole:
        setPicture(index, *item, value.value<QImage>(), true);
        return true;
    case CaptionRole:
        item->title = value.toString();
        return true;
    default:
        return setStripData(*item, value, role);
    }
}

bool PrintListModel::loadPath(const QString &path, QList<PrintListItem> &items, QVariantMap &options)
{
    Q_UNUSED(options);
    if (!PictureFileReader::isGifPath(path)) {
        loadFromPath(path, items, &loadReport());
        return true;
    }
    // Qt's GIF reader is not held to the image layer's pixel bound: each frame is.
    const PictureFileReader::GifFrames gif =
        PictureFileReader::readGif(path, kMaxGifFrames, PictureFileReader::frameBudget(),
                                   PictureFileReader::FrameFilter(), IMG::Image::pixelBound());
    if (gif.frames.isEmpty())
        loadReport().addRefused(path);
    else if (gif.leftOut > 0)
        loadReport().addFramesLeftOut(path, gif.frames.size(), gif.announced);
    loadFromPictures(path, gif.frames, true, items);
    return true;
}
