#pragma once

#include "FS.h"
#include "ImageZoomViewImageData.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace FS {
class PathInfo;
class Watcher;
} // namespace FS

namespace IMG {
class Loader;
class ThumbnailHandler;
} // namespace IMG

// Decodes images for the zoom views in the background and keeps those of a small
// set of paths (the image on screen and its neighbours), so that stepping through a
// folder shows the next image without waiting. Five decoder threads are fed in
// turn; videos and audio files are read as their preview frame or cover picture
// through one preview provider that all five share. A still whose whole read holds
// more than IMG::Loader::kLargeBytes (a picture of 64 megapixels, or a HEIF of fewer
// whose decode stays beside it) comes as a copy fitted to the screens (fittedBox()),
// decoded reduced; its full size, bounded by the image layer's pixel bound, is
// decoded only when a view asks (loadFullSize(), when zoomed in beyond the copy)
// and replaces the copy in the entry. A still refused for the preview (no reduced
// read of it fits the budget of previews) is read whole, within the pixel bound,
// only when a view asks for its full size. Such a whole decode lasts as long as a
// view shows its path (setShown()): once none does, it is given back (or, still on
// its way, cancelled), and the entry holds its preview again, so that stepping at
// 100 % holds one whole picture at a time.
//
// What is kept is the picture of a file as it was when its decode was asked for
// (its FS::FileIdentity then): a kept file that has changed on disk since (written
// in place, or another file renamed over it, by the editor, a batch run or another
// program) is read again, the next time a list keeps it, when a view comes on
// screen (reloadChanged), and at once when the folder watcher tells of the change.
// Files that have not changed are never read again. GUI thread only.
class ImageZoomViewLoader : public QObject
{
    Q_OBJECT

public:
    // Makes the preview provider of a new loader; the loader owns what it returns.
    using HandlerFactory = IMG::ThumbnailHandler *(*)();

    static constexpr int kThreadCount = 5;
    // The thread that decodes every whole picture asked for (loadFullSize).
    static constexpr int kWholeThread = 0;
    // Requests that take video frames and audio covers from the provider.
    static constexpr int kRequestFlags = 24;

    // The box a large still is fitted to: a square of the longest side of any
    // screen in device pixels, so that the copy fills a screen in every fit mode of
    // pictures of common shapes.
    static QSize fittedBox();

    explicit ImageZoomViewLoader(QObject *parent = nullptr);
    ~ImageZoomViewLoader() override;

    // The provider of the loaders made from now on; null restores the image layer's
    // own, which reads stills and stored previews without a database.
    static void setThumbnailHandlerFactory(HandlerFactory factory);

    // Keeps exactly these paths (in this order, empty paths and repeats left out):
    // kept entries stay as they are, new ones are requested, dropped ones are
    // cancelled on every thread and forgotten.
    // Drops a list that loadImagesCurrentFirst still holds back.
    void loadImages(const QList<QString> &paths);
    // As loadImages, but when the first path (the file on screen) still has to be
    // decoded, the other paths that are not decoded either wait until it has arrived,
    // so that the decoders work for the file the user waits for. The paths ahead
    // (those the user may step to next, kept after the others) are decoded in
    // advance only while no folder scan has files waiting for its workers
    // (ThumbnailBacklog): until then they have no entry, and they are asked for when
    // the backlog ends. The whole list is kept from then on; a later loadImages or
    // loadImagesCurrentFirst replaces it.
    void loadImagesCurrentFirst(const QList<QString> &paths, const QList<QString> &ahead = QList<QString>());
    // Decodes one path again (after it changed on disk); an empty path only gets an
    // entry.
    void loadImage(const QString &path);
    // Forgets one path's image; its entry stays until the next loadImages drops it.
    // A list held back for this path is asked for at once.
    void unloadImage(const QString &path);
    // Decodes the full size of a path whose entry holds a fitted copy, once; the
    // entry keeps the copy until the full size has come (fullSizeLoaded). An entry
    // refused for the preview (fullSizeOnly) loads again and its full size comes as
    // any decode does (loaded). Nothing for other entries.
    void loadFullSize(const QString &path);
    // The entry of the path, or an empty one that is not loading.
    ImageZoomViewImageData imageData(const QString &path) const;
    // The path the view shows now (empty: none). A whole decode of a path that no
    // view shows any more is given back.
    void setShown(const QObject *view, const QString &path);
    // Decodes again every kept path whose file changed on disk since its decode was
    // asked for; a view showing it gets the new picture through loaded(). A file
    // that is gone keeps its picture: the list it left drops it.
    void reloadChanged();

Q_SIGNALS:
    void loaded(ImageZoomViewImageData imageData);
    // The full size of an entry that held a fitted copy; same path, same content size.
    void fullSizeLoaded(ImageZoomViewImageData imageData);

private Q_SLOTS:
    void onImageLoaded(QString path, IMG::Image image, QSize size);
    void onBacklogDrained();

private:
    void _keep(const QList<QString> &paths);
    // Asks for the whole held-back list.
    void _release();
    // Keeps the paths and those ahead, holding back the paths ahead not yet asked
    // for while a scan has a backlog.
    void _keepWithAhead(const QList<QString> &paths, const QList<QString> &ahead);
    void _request(const QString &path);
    void _cancel(const QString &path);
    static void _reset(ImageZoomViewImageData &entry);
    // The entry holds image, as a decode gave it.
    static void _take(ImageZoomViewImageData &entry, const IMG::Image &image);
    // Back to the preview: a whole decode held or on its way goes.
    void _giveBack(ImageZoomViewImageData &entry);
    bool _isShown(const QString &path) const;
    bool _hasEntry(const QString &path) const;
    // The file at path as it is now: an empty identity where it cannot be read.
    static FS::FileIdentity _identityOf(const QString &path);
    // The entry's file is there and is not the one its decode was asked for.
    bool _changed(const QString &path) const;
    // Decodes the entry again, from the file as it is now.
    void _reread(ImageZoomViewImageData &entry);
    // The entries of paths whose files changed, waiting for no decode, are forgotten,
    // so that the list that follows asks for them as new.
    void _forgetChanged(const QList<QString> &paths);
    // A watcher on each folder that holds an entry, none on others.
    void _watchFolders();
    void _onWatchedFileChanged(int eventFlag, const FS::PathInfo &pathInfo);

    QList<ImageZoomViewImageData> mEntries;
    // The whole list (and the paths ahead) while its first path is decoded alone;
    // empty otherwise.
    QList<QString> mPending;
    QList<QString> mPendingAhead;
    // The paths ahead that wait for the scans' backlog to end.
    QList<QString> mAhead;
    std::unique_ptr<IMG::ThumbnailHandler> mHandler;
    QList<IMG::Loader *> mThreads;
    int mNext = 0;
    // What each view shows (setShown).
    QHash<const QObject *, QString> mShown;
    // The identity of each entry's file when its decode was last asked for; an
    // entry forgotten by unloadImage has none and is not read again.
    QHash<QString, FS::FileIdentity> mRead;
    // By folder.
    QHash<QString, FS::Watcher *> mWatchers;
};
