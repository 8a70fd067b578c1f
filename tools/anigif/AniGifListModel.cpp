/*
 * Turns files and pictures into frames and serves and edits them by role. Loading has two halves:
 * readFrames reads and shrinks without touching the model, then rowsFromFile builds the items,
 * where a still picture may raise the transparency dialog. The options map travels along with a
 * load, so a threshold stored for one picture is applied to the next without asking. A false
 * result means the user cancelled, while a file that gives no picture simply adds no rows. GIF
 * frames do not go through the transparency step.
 */
#include "AniGifListModel.h"

#include "AniGifAlphaDialog.h"
#include "IMGImage.h"

#include <QFileInfo>
#include <QWidget>

AniGifListModel::AniGifListModel(QObject *parent)
    : PictureListModel<AniGifListItem>(parent)
{
    setAnnounceEmptyLoads(false);
    setFileReader(&AniGifListModel::readFrames);
}

QVariant AniGifListModel::data(const QModelIndex &index, int role) const
{
    const AniGifListItem *item = itemAt(index);
    if (!item)
        return QVariant();
    switch (role) {
    case DragRole: {
        // A frame drags as its file, else as its source picture.
        if (!item->filePath.isNull())
            return item->filePath;
        const QImage source = item->sourceImage();
        if (!source.isNull())
            return source;
        return QVariant();
    }
    case ImageRole:
        return item->sourceImage();
    case EditedImageRole:
        return item->editedImage;
    case CurrentImageRole:
        return item->qImage();
    case TimeRole:
        return item->time;
    case EffectRole:
        return item->effect;
    default:
        return stripData(*item, role);
    }
}

bool AniGifListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    AniGifListItem *item = itemAt(index);
    if (!item)
        return false;
    switch (role) {
    case DragRole:
    // Both roles are computed from other fields, so there is nothing to write to.
    case CurrentImageRole:
        return false;
    case ImageRole:
        setPicture(index, *item, value.value<QImage>(), false);
        return true;
    case EditedImageRole:
        setPicture(index, *item, value.value<QImage>(), true);
        return true;
    case TimeRole:
    case EffectRole: {
        // The reference lets time and effect share one path. Writing an equal value succeeds too,
        // but sends no dataChanged.
        int &field = role == TimeRole ? item->time : item->effect;
        if (field != value.toInt()) {
            field = value.toInt();
            Q_EMIT dataChanged(index, index, {role});
        }
        return true;
    }
    default:
        return setStripData(*item, value, role);
    }
}

void AniGifListModel::setDefaultTime(int milliseconds)
{
    mDefaultTime = qBound(kMinTime, milliseconds, kMaxTime);
}

int AniGifListModel::totalFrames() const
{
    int total = 0;
    // The last row counts like the others: three frames, one of them with an effect, make 1 + 1 +
    // 10 = 12.
    for (int row = 0; row < rowCount(); ++row)
        total += item(row)->hasEffect() ? transitionFrameCount() : 1;
    return total;
}

QSize AniGifListModel::limitedSize(const QSize &size)
{
    // One side within the limit is enough to keep the picture: 4000 x 1500 stays as it is, while
    // 4096 x 3000 becomes 2048 x 1500.
    if (size.width() <= kMaxSide || size.height() <= kMaxSide)
        return size;
    const QSize limited = size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
    // Integer scaling can bring a side to 0 in an extreme shape: 5000000 x 2049 gives 2048 x 0,
    // and scaling to an empty size would yield a null image.
    return QSize(qMax(1, limited.width()), qMax(1, limited.height()));
}

QImage AniGifListModel::limitSize(const QImage &image)
{
    const QSize size = limitedSize(image.size());
    if (size == image.size())
        return image;
    // The target already has the picture's shape; ignoring the aspect here hits it exactly,
    // including a side raised to 1.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool AniGifListModel::loadPicture(const QImage &image, const QString &name, QList<AniGifListItem> &items,
                                  QVariantMap &options)
{
    return loadFromImage(image, name, items, options);
}

bool AniGifListModel::loadFromPath(const QString &path, QList<AniGifListItem> &items, QVariantMap &options)
{
    return rowsFromFile(path, readFrames(path, CoSys::scaleFactor(nullptr)), items, options);
}

PictureFileReader::FilePictures AniGifListModel::readFrames(const QString &path, qreal scaleFactor)
{
    // Frames are held to a limit in pixels, whatever the screen's scale.
    Q_UNUSED(scaleFactor);
    PictureFileReader::FilePictures file;
    if (!PictureFileReader::isGifPath(path)) {
        // Read at the size the tab holds it to, while it decodes.
        const IMG::Image read = PictureFileReader::readStill(path, &file.report, &limitedSize);
        // A failed read leaves the list empty, which rowsFromFile takes as no rows and not as a
        // cancel.
        if (!read.isNull())
            file.pictures << limitSize(read.qImage());
        return file;
    }
    // A GIF is held as its animation, its frames composed (and held to the size
    // limit) when they are shown; a file of another kind under a GIF name is read as
    // the picture it is.
    file.gif = true;
    file.animation =
        PictureFileReader::openGif(path, &file.report, PictureFileReader::kMaxFrames, 0, &limitedSize);
    if (!file.animation.isNull()) {
        // The preview shows the first frame as soon as the rows are in.
        file.animation.frame(0);
        return file;
    }
    // file.gif stays true on this path, so these frames skip the transparency question as well.
    const PictureFileReader::GifFrames gif =
        PictureFileReader::readGif(path, PictureFileReader::kMaxFrames, PictureFileReader::frameBudget(),
                                   [](const QImage &frame) { return limitSize(frame); });
    PictureFileReader::reportGif(path, gif, &file.report);
    file.pictures = gif.frames;
    file.delays = gif.delays;
    file.announced = gif.announced;
    return file;
}

bool AniGifListModel::rowsFromFile(const QString &path, const PictureFileReader::FilePictures &file,
                                   QList<AniGifListItem> &items, QVariantMap &options)
{
    const QFileInfo info(path);
    // Merged before any return, so the report of a file that gives no rows is kept too.
    loadReport().merge(file.report);
    if (!file.gif) {
        if (file.pictures.isEmpty())
            return true;
        QImage converted;
        if (!convertImage(file.pictures.first(), converted, options))
            return false;
        AniGifListItem item = _newFrame(converted, info.fileName());
        item.folder = info.absolutePath();
        item.filePath = path;
        items << item;
        return true;
    }
    const IMG::GifAnimation &animation = file.animation;
    if (!animation.isNull()) {
        const int count = animation.count();
        for (int i = 0; i < count; ++i) {
            AniGifListItem item;
            item.fileName = info.fileName();
            // The row keeps the animation and a frame number; image and thumbnail stay null, and
            // sourceImage() asks the frame for its picture when needed.
            item.gifFrame = IMG::GifFrame(animation, i);
            // A GIF of one frame is treated as a still: it takes the default time and, below, its
            // file path. Otherwise the frame's own delay counts, raised to the minimum, so 0
            // becomes 10.
            item.time = count == 1 ? mDefaultTime : qMax(animation.delay(i), kMinTime);
            item.effect = mDefaultEffect;
            if (count == 1) {
                item.folder = info.absolutePath();
                item.filePath = path;
            }
            items << item;
        }
        return true;
    }
    const bool single = file.pictures.size() == 1;
    for (int i = 0; i < file.pictures.size(); ++i) {
        AniGifListItem item = _newFrame(file.pictures.at(i), info.fileName());
        if (single) {
            item.folder = info.absolutePath();
            item.filePath = path;
        }
        // The test is on announced and not on single: one picture read with announced at 3 gets
        // the file's path and also its delay. delays must then have an entry for each picture, as
        // at() needs a valid index.
        if (file.announced != 1)
            item.time = qMax(file.delays.at(i), kMinTime);
        items << item;
    }
    return true;
}

bool AniGifListModel::loadFromImage(const QImage &image, const QString &name, QList<AniGifListItem> &items,
                                    QVariantMap &options)
{
    if (image.isNull())
        return true;
    QImage converted;
    // Shrinking comes first because smooth scaling blends hard edges into new half-transparent
    // pixels, which the conversion still has to catch.
    if (!convertImage(limitSize(image), converted, options))
        return false;
    items << _newFrame(converted, name);
    return true;
}

AniGifListItem AniGifListModel::_newFrame(const QImage &image, const QString &fileName) const
{
    AniGifListItem item;
    item.fileName = fileName;
    item.image = image;
    item.thumbnail = PictureFileReader::thumbnail(image);
    item.time = mDefaultTime;
    item.effect = mDefaultEffect;
    return item;
}

bool AniGifListModel::convertImage(const QImage &source, QImage &result, QVariantMap &options)
{
    if (!source.hasAlphaChannel()) {
        result = source;
        return true;
    }
    const QImage premultiplied = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.height() < 1) {
        result = premultiplied;
        return true;
    }
    qint64 sum = 0;
    int count = 0;
    // Each row adds its first half-transparent pixel only, since the average is just the dialog's
    // starting value. Rows giving 100, 200 and none make sum 300, count 2 and a start of 150.
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a != 0 && a != 255) {
                sum += a;
                ++count;
                break;
            }
        }
    }
    // Pixels that are all fully clear or fully opaque need no threshold, so no question is asked.
    if (count == 0) {
        result = premultiplied;
        return true;
    }
    const QImage straight = source.convertToFormat(QImage::Format_ARGB32);
    const auto threshold = options.constFind(QStringLiteral("threshold"));
    if (threshold != options.constEnd()) {
        QImage converted(straight.size(), QImage::Format_ARGB32_Premultiplied);
        AniGifAlphaDialog::makeImage(straight, threshold->toInt(), converted);
        result = converted;
        return true;
    }

    // QObject::parent() is spelled out because the item model's parent(index) hides it. A parent
    // that is no widget gives null, and the dialog then opens without one.
    auto *dialog = new AniGifAlphaDialog(qobject_cast<QWidget *>(QObject::parent()));
    dialog->setAlpha(qBound<int>(1, int(sum / count), 254));
    const bool accepted = dialog->exec(straight) == QDialog::Accepted;
    if (accepted) {
        // A negative threshold is not stored, so the next picture with soft transparency asks
        // again. result is written on acceptance only.
        if (dialog->threshold() >= 0)
            options.insert(QStringLiteral("threshold"), dialog->threshold());
        result = dialog->resultImage();
    }
    dialog->deleteLater();
    return accepted;
}
