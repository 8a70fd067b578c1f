/*
 * Serves the print list's photos by role and turns added files into rows. Reads and writes first
 * resolve the index to its item, handle the picture and caption roles here and pass the rest to
 * the base class's strip functions. Loading hands the caller's list and the load report to the
 * base class's loaders.
 */
#include "PrintListModel.h"

#include "IMGImage.h"

namespace {
// Registered during static initialisation, so the meta-object system knows the type by name before
// a model is constructed.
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
        return item->sourceImage();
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
    // The current image is worked out from the filtered and source images, so it has no store of
    // its own to write.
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
    // A GIF is held as its animation, its frames composed when they are drawn or
    // printed; a file of another kind under a GIF name is read as the picture it is.
    // The screen is held to the image layer's pixel bound.
    PictureFileReader::FilePictures file;
    file.animation = PictureFileReader::openGif(path, &loadReport(), kMaxGifFrames, IMG::Image::pixelBound());
    if (!file.animation.isNull()) {
        file.gif = true;
        loadFromFile(path, file, items);
        return true;
    }
    // Reached when the file did not open as an animation: its frames are read here at once, held
    // to both the frame count and the frame budget.
    const PictureFileReader::GifFrames gif =
        PictureFileReader::readGif(path, kMaxGifFrames, PictureFileReader::frameBudget(),
                                   PictureFileReader::FrameFilter(), IMG::Image::pixelBound());
    PictureFileReader::reportGif(path, gif, &loadReport());
    loadFromPictures(path, gif.frames, true, items);
    return true;
}
