#pragma once

#include "CoSys.h"
#include "HIconListModel.h"
#include "IMGGifAnimation.h"
#include "MimeUtils.h"
#include "PictureFileLoader.h"
#include "PictureFileReader.h"

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

namespace PictureListDetail {
// Items that carry a title get one; the others have none to set.
template<typename T> auto setTitle(T &item, const QString &title, int) -> decltype(item.title = title, void())
{
    item.title = title;
}
template<typename T> void setTitle(T &, const QString &, long) {}
// Items that can hold a frame of a GIF composed when asked for hold it; the others
// only hold pictures.
template<typename T>
auto setGifFrame(T &item, const IMG::GifFrame &frame, int) -> decltype(item.gifFrame = frame, void())
{
    item.gifFrame = frame;
}
template<typename T> void setGifFrame(T &, const IMG::GifFrame &, long) {}
template<typename T> auto hasGifFrame(const T &item, int) -> decltype(item.gifFrame.isNull())
{
    return !item.gifFrame.isNull();
}
template<typename T> bool hasGifFrame(const T &, long)
{
    return false;
}
template<typename T> auto gifFrame(const T &item, int) -> decltype(item.gifFrame)
{
    return item.gifFrame;
}
template<typename T> IMG::GifFrame gifFrame(const T &, long)
{
    return IMG::GifFrame();
}
template<typename T> auto sourceImage(const T &item, int) -> decltype(item.sourceImage())
{
    return item.sourceImage();
}
template<typename T> QImage sourceImage(const T &item, long)
{
    return item.image;
}
} // namespace PictureListDetail

// The picture strips of the tool tabs: a flat list of heap-held Item rows, each a
// picture of its own (the full picture, an optional edited version, its strip
// thumbnail and title), with the strip's insertion, move, duplicate and remove
// rules. Item is a copyable value with the fields folder, fileName, filePath,
// image, editedImage, thumbnail and title, and qImage() (the edited picture when
// there is one); an Item with gifFrame and sourceImage() holds the frames of a GIF
// as frames of its animation, composed when asked for. Rows come from files (a GIF gives one row per frame; a still GIF
// is a file row), from pictures with a name, and from copies of rows. GUI thread
// only; files are decoded inside the load calls.
template<typename Item> class PictureListModel : public HIconListModel
{
public:
    using HIconListModel::HIconListModel;
    ~PictureListModel() override
    {
        delete mLoader;
        qDeleteAll(mItems);
    }

    // The row, or null outside the list.
    const Item *item(int row) const { return row >= 0 && row < mItems.size() ? mItems.at(row) : nullptr; }

    QModelIndex index(int row, int column, const QModelIndex & = QModelIndex()) const override
    {
        if (column != 0 || row < 0 || row >= mItems.size())
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : mItems.size();
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override { return !parent.isValid(); }

    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (row < 0 || parent.isValid() || count <= 0 || row >= mItems.size())
            return false;
        count = qMin(count, mItems.size() - row);
        beginRemoveRows(parent, row, row + count - 1);
        for (int i = 0; i < count; ++i)
            delete mItems.takeAt(row);
        endRemoveRows();
        Q_EMIT rowCountChanged(rowCount());
        return true;
    }

    // Loads still being read give no rows.
    void clear() override
    {
        mLoads.clear();
        beginResetModel();
        qDeleteAll(mItems);
        mItems.clear();
        endResetModel();
    }

    void moveRows(int first, int last, int to) override
    {
        if (to < 0 || to > mItems.size() || first < 0 || last < first || last >= mItems.size())
            return;
        if (to < first) {
            beginMoveRows(QModelIndex(), first, last, QModelIndex(), to);
            for (int k = 0; k <= last - first; ++k)
                mItems.move(first + k, to + k);
        } else {
            if (to <= last + 1)
                return;
            beginMoveRows(QModelIndex(), first, last, QModelIndex(), to);
            for (int k = 0; k <= last - first; ++k)
                mItems.move(first, to - 1);
        }
        endMoveRows();
        Q_EMIT orderChanged();
    }

    bool isDropAcceptable(const QMimeData &data) override { return data.hasUrls() || data.hasImage(); }

    int loadMimeData(const QMimeData &data, int row, int *first, int *last) override
    {
        _reset(first, last);
        QStringList files;
        QImage image;
        QString name;
        MimeUtils::getMimeData(&data, files, image, name);
        if (!files.isEmpty())
            return loadFiles(files, row, first, last);
        if (!image.isNull())
            return loadImages({qMakePair(image, name)}, row, first, last);
        return 0;
    }

    // Files read in the background insert nothing here: their rows come once they are
    // read (rowsLoaded), at row as the list is then.
    int loadFiles(const QList<QString> &paths, int row, int *first, int *last) override
    {
        _reset(first, last);
        if (paths.isEmpty())
            return 0;
        if (mLoader) {
            const bool first = mLoader->pending() == 0;
            mLoads << PendingLoad{mLoader->read(paths), row, paths, {}, false};
            if (first)
                Q_EMIT filesLoading(true);
            return 0;
        }
        QList<Item> items;
        mReport = IMG::LoadReport();
        if (mRead) {
            const QList<PictureFileReader::FilePictures> read =
                PictureFileReader::readAll(paths, CoSys::scaleFactor(nullptr), mRead);
            QVariantMap options;
            for (int i = 0; i < paths.size(); ++i) {
                if (!rowsFromFile(paths.at(i), read.at(i), items, options))
                    break;
            }
        } else {
            QVariantMap options;
            for (const QString &path : paths) {
                if (!loadPath(path, items, options))
                    break;
            }
        }
        return _insertLoaded(items, row, first, last);
    }

    // Whether the files of a load are read on a thread of the model's own (with the
    // model's file reader), so that the list and the window go on meanwhile.
    void setReadInBackground(bool background)
    {
        if (background == (mLoader != nullptr) || !mRead)
            return;
        if (!background) {
            delete mLoader;
            mLoader = nullptr;
            mLoads.clear();
            return;
        }
        mLoader = new PictureFileLoader(mRead, this);
        QObject::connect(mLoader, &PictureFileLoader::filesRead, this,
                         [this](int load, const QList<PictureFileReader::FilePictures> &files) {
                             _filesRead(load, files);
                         });
    }
    // Loads whose files are still being read or whose rows are being made.
    int pendingLoads() const { return mLoads.size(); }

    int loadImages(const QList<QPair<QImage, QString>> &images, int row, int *first, int *last)
    {
        _reset(first, last);
        if (images.isEmpty())
            return 0;
        QList<Item> items;
        QVariantMap options;
        for (const auto &pair : images) {
            if (!loadPicture(pair.first, pair.second, items, options))
                break;
        }
        return _insert(items, _loadRow(row), first, last);
    }

    int duplicateItems(const QList<QModelIndex> &indexes, int *first, int *last) override
    {
        _reset(first, last);
        if (indexes.isEmpty())
            return 0;
        QList<Item> items;
        int lastRow = -1;
        for (const QModelIndex &index : indexes) {
            if (index.row() < 0 || index.row() >= mItems.size() || index.model() != this)
                continue;
            items << *mItems.at(index.row());
            lastRow = index.row();
        }
        return _insert(items, lastRow < 0 ? mItems.size() : lastRow + 1, first, last);
    }

    // The rows one file gives, appended to items: one picture, or a GIF's frames,
    // which stand for pictures (no folder or path) unless the GIF has one frame.
    static void loadFromPath(const QString &path, QList<Item> &items, IMG::LoadReport *report = nullptr)
    {
        const PictureFileReader::FilePictures file = PictureFileReader::readFile(path, CoSys::scaleFactor(nullptr));
        if (report)
            report->merge(file.report);
        loadFromFile(path, file, items);
    }

    // The rows of a file as PictureFileReader::readFile gives it: a GIF opened as an
    // animation gives rows that hold its frames, composed and given their thumbnails
    // when they are asked for.
    static void loadFromFile(const QString &path, const PictureFileReader::FilePictures &file, QList<Item> &items)
    {
        if (file.animation.isNull()) {
            loadFromPictures(path, file.pictures, file.gif, items, file.thumbnails);
            return;
        }
        const QFileInfo info(path);
        const int count = file.animation.count();
        for (int i = 0; i < count; ++i) {
            Item item;
            item.fileName = info.fileName();
            PictureListDetail::setTitle(item, info.completeBaseName(), 0);
            if (count == 1) {
                item.folder = info.absolutePath();
                item.filePath = path;
            }
            PictureListDetail::setGifFrame(item, IMG::GifFrame(file.animation, i), 0);
            items << item;
        }
    }

    // The rows of the pictures read from one file (gif: split as a GIF), with the
    // thumbnails made for them when given.
    static void loadFromPictures(const QString &path, const QList<QImage> &pictures, bool gif, QList<Item> &items,
                                 const QList<QImage> &thumbnails = {})
    {
        const QFileInfo info(path);
        const bool fileRow = !gif || pictures.size() == 1;
        for (int i = 0; i < pictures.size(); ++i) {
            const QImage &picture = pictures.at(i);
            Item item;
            item.fileName = info.fileName();
            PictureListDetail::setTitle(item, info.completeBaseName(), 0);
            if (fileRow) {
                item.folder = info.absolutePath();
                item.filePath = path;
            }
            item.image = picture;
            item.thumbnail = i < thumbnails.size() ? thumbnails.at(i) : PictureFileReader::thumbnail(picture);
            items << item;
        }
    }

    // The row of a picture with a name ("noname.png" gives the title "noname").
    static void loadFromImage(const QImage &image, const QString &name, QList<Item> &items)
    {
        if (image.isNull())
            return;
        Item item;
        item.fileName = name;
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        PictureListDetail::setTitle(item, dot < 0 ? name : name.left(dot), 0);
        item.image = image;
        item.thumbnail = PictureFileReader::thumbnail(image);
        items << item;
    }

protected:
    // The rows of one file or one picture of a load, appended to items; options are
    // shared by the whole load call. False ends the load (the rows made so far are
    // inserted).
    virtual bool loadPath(const QString &path, QList<Item> &items, QVariantMap &options)
    {
        Q_UNUSED(options);
        loadFromPath(path, items, &mReport);
        return true;
    }
    virtual bool loadPicture(const QImage &image, const QString &name, QList<Item> &items, QVariantMap &options)
    {
        Q_UNUSED(options);
        loadFromImage(image, name, items);
        return true;
    }
    // The rows of a file as the model's file reader read it, appended to items
    // (false ends the load, as loadPath's); options are shared by the load.
    virtual bool rowsFromFile(const QString &path, const PictureFileReader::FilePictures &file,
                              QList<Item> &items, QVariantMap &options)
    {
        Q_UNUSED(options);
        loadFromFile(path, file, items);
        mReport.merge(file.report);
        return true;
    }
    // The problems of the files of the load in progress; loadPath records the files
    // it refuses or finds damaged here.
    IMG::LoadReport &loadReport() { return mReport; }
    // Whether a load that gives no row still announces rowCountChanged.
    void setAnnounceEmptyLoads(bool announce) { mAnnounceEmptyLoads = announce; }
    // The files of a load are read side by side with read (on another thread than
    // the model's; PictureFileReader::readFile for the rows loadFromPath makes) and
    // given to rowsFromFile in order, instead of through loadPath one at a time.
    void setFileReader(const PictureFileReader::Read &read) { mRead = read; }

    // Writes a row's picture (edited false; the thumbnail is made anew from it) or its
    // edited version (the thumbnail is made from the picture shown), and announces it.
    void setPicture(const QModelIndex &index, Item &item, const QImage &image, bool edited)
    {
        (edited ? item.editedImage : item.image) = image;
        if (!edited)
            PictureListDetail::setGifFrame(item, IMG::GifFrame(), 0);
        item.thumbnail = PictureFileReader::thumbnail(edited ? item.qImage() : item.image);
        Q_EMIT dataChanged(index, index);
    }

    Item *itemAt(const QModelIndex &index) const
    {
        if (!index.isValid() || index.model() != this || index.row() >= mItems.size() || index.column() != 0)
            return nullptr;
        return mItems.at(index.row());
    }

    // The strip roles every strip model answers; an invalid QVariant for others.
    static QVariant stripData(const Item &item, int role)
    {
        switch (role) {
        case StripFolderRole:
            return item.folder;
        case StripNameRole:
            return item.fileName;
        case StripPathRole:
            return item.filePath;
        case StripThumbnailRole:
        case StripCachedThumbnailRole:
            return thumbnailOf(item);
        case StripDragRole: {
            if (!item.editedImage.isNull())
                return item.editedImage;
            if (!item.filePath.isEmpty())
                return item.filePath;
            const QImage source = PictureListDetail::sourceImage(item, 0);
            if (!source.isNull())
                return source;
            return QVariant();
        }
        case StripUserDataRole:
            thumbnailOf(item);
            return QVariant::fromValue(item);
        default:
            return QVariant();
        }
    }

    // The strip thumbnail of a row, made when first asked for where the row was loaded
    // without one (a frame of a GIF, composed at the thumbnail's size). Rows live on
    // the heap as writable items.
    static const QImage &thumbnailOf(const Item &item)
    {
        if (item.thumbnail.isNull() && PictureListDetail::hasGifFrame(item, 0))
            const_cast<Item &>(item).thumbnail = PictureFileReader::thumbnail(PictureListDetail::gifFrame(item, 0));
        return item.thumbnail;
    }

    // Writes the strip roles; false for a role that is not one of them or is refused.
    static bool setStripData(Item &item, const QVariant &value, int role)
    {
        switch (role) {
        case StripFolderRole:
            item.folder = value.toString();
            return true;
        case StripNameRole:
            item.fileName = value.toString();
            return true;
        case StripPathRole:
            item.filePath = value.toString();
            return true;
        case StripThumbnailRole:
        case StripCachedThumbnailRole:
            item.thumbnail = value.value<QImage>();
            return true;
        case StripUserDataRole:
            item = value.canConvert<Item>() ? value.value<Item>() : Item();
            return true;
        default:
            return false;
        }
    }

private:
    static void _reset(int *first, int *last)
    {
        if (first)
            *first = -1;
        if (last)
            *last = -1;
    }

    int _loadRow(int row) const { return row >= 0 && row < mItems.size() ? row : mItems.size(); }

    // Inserts the rows of a load at row and says what its files met, once for the
    // whole batch, after its rows are in.
    int _insertLoaded(const QList<Item> &items, int row, int *first, int *last)
    {
        const int inserted = _insert(items, _loadRow(row), first, last);
        const IMG::LoadReport report = std::exchange(mReport, IMG::LoadReport());
        if (!report.isEmpty())
            Q_EMIT loadReported(report.text());
        return inserted;
    }

    // The files of a load read in the background, made into rows in the order the
    // loads were asked for; a load whose rows are being made (a question asked
    // meanwhile) holds up the ones after it.
    void _filesRead(int load, const QList<PictureFileReader::FilePictures> &files)
    {
        if (mLoader->pending() == 0)
            Q_EMIT filesLoading(false);
        for (PendingLoad &pending : mLoads) {
            if (pending.load == load) {
                pending.files = files;
                pending.read = true;
            }
        }
        if (mMakingRows)
            return;
        mMakingRows = true;
        while (!mLoads.isEmpty() && mLoads.first().read) {
            const PendingLoad pending = mLoads.first();
            QList<Item> items;
            mReport = IMG::LoadReport();
            QVariantMap options;
            for (int i = 0; i < pending.paths.size() && i < pending.files.size(); ++i) {
                if (!rowsFromFile(pending.paths.at(i), pending.files.at(i), items, options))
                    break;
            }
            // A list cleared meanwhile takes none of them.
            if (mLoads.isEmpty() || mLoads.first().load != pending.load) {
                mReport = IMG::LoadReport();
                continue;
            }
            mLoads.removeFirst();
            int first = -1;
            int last = -1;
            if (_insertLoaded(items, pending.row, &first, &last) > 0)
                Q_EMIT rowsLoaded(first, last);
        }
        mMakingRows = false;
    }

    int _insert(const QList<Item> &items, int at, int *first, int *last)
    {
        const int n = items.size();
        if (first)
            *first = at;
        if (last)
            *last = at + n - 1;
        if (n > 0) {
            beginInsertRows(QModelIndex(), at, at + n - 1);
            for (int i = 0; i < n; ++i)
                mItems.insert(at + i, new Item(items.at(i)));
            endInsertRows();
        } else if (!mAnnounceEmptyLoads) {
            _reset(first, last);
            return 0;
        }
        Q_EMIT rowCountChanged(rowCount());
        return n;
    }

    struct PendingLoad
    {
        int load;
        int row;
        QList<QString> paths;
        QList<PictureFileReader::FilePictures> files;
        bool read;
    };

    QList<Item *> mItems;
    IMG::LoadReport mReport;
    bool mAnnounceEmptyLoads = true;
    PictureFileReader::Read mRead;
    PictureFileLoader *mLoader = nullptr;
    QList<PendingLoad> mLoads;
    bool mMakingRows = false;
};
