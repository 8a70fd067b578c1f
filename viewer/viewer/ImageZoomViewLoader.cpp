#include "ImageZoomViewLoader.h"

#include "FSWatcher.h"
#include "IMGDecoded.h"
#include "IMGLoader.h"
#include "ThumbnailBacklog.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>

#include <algorithm>

namespace {

// Video frames and audio covers are shown full screen: the budget admits an 8K frame.
constexpr unsigned int kPreviewPixels = 1u << 26;

IMG::ThumbnailHandler *defaultHandler()
{
    return new IMG::ThumbnailHandler(kPreviewPixels);
}

ImageZoomViewLoader::HandlerFactory gFactory = &defaultHandler;

} // namespace

ImageZoomViewLoader::ImageZoomViewLoader(QObject *parent) : QObject(parent), mHandler(gFactory())
{
    qRegisterMetaType<ImageZoomViewImageData>("ImageZoomViewImageData");
    for (int i = 0; i < kThreadCount; ++i) {
        auto *thread = new IMG::Loader(this);
        thread->setThumbnailHandler(mHandler.get());
        connect(thread, &IMG::Loader::loaded, this, &ImageZoomViewLoader::onImageLoaded, Qt::QueuedConnection);
        mThreads.append(thread);
    }
    // Queued: the backlog ends on a scan thread, or inside a call that holds a lock.
    connect(ThumbnailBacklog::instance(), &ThumbnailBacklog::drained, this, &ImageZoomViewLoader::onBacklogDrained,
            Qt::QueuedConnection);
}

ImageZoomViewLoader::~ImageZoomViewLoader()
{
    // The threads use the provider until they end: they go first.
    qDeleteAll(mThreads);
    mThreads.clear();
}

void ImageZoomViewLoader::setThumbnailHandlerFactory(HandlerFactory factory)
{
    gFactory = factory ? factory : &defaultHandler;
}

QSize ImageZoomViewLoader::fittedBox()
{
    int side = 0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QSize pixels = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
            side = std::max({side, pixels.width(), pixels.height()});
        }
    }
    side = side > 0 ? side : 1920;
    return QSize(side, side);
}

void ImageZoomViewLoader::_request(const QString &path)
{
    // Taken before the decode opens the file: a change under way counts as one
    // more, never as none.
    mRead.insert(path, _identityOf(path));
    mThreads.at(mNext)->requestImage(path, fittedBox(), QImage::Format_Invalid,
                                     kRequestFlags | IMG::Image::LoaderFitLarge);
    mNext = (mNext + 1) % kThreadCount;
}

void ImageZoomViewLoader::loadFullSize(const QString &path)
{
    // One whole decode at a time of what no view shows (asked for without a view).
    for (ImageZoomViewImageData &entry : mEntries) {
        if (entry.path != path && !_isShown(entry.path))
            _giveBack(entry);
    }
    for (ImageZoomViewImageData &entry : mEntries) {
        if (entry.path != path)
            continue;
        if (entry.fullSizeOnly && !entry.loading) {
            // Nothing is shown of it yet: it loads, and comes as any decode does.
            entry.loading = true;
            entry.failed = false;
        } else if (entry.reduced && !entry.fullRequested && !entry.loading) {
            entry.fullRequested = true;
        } else {
            return;
        }
        // Every whole decode on one thread: one given back while it runs ends, and
        // lets go of its picture, before the next begins.
        mThreads.at(kWholeThread)->requestImage(path, QSize(-1, -1), QImage::Format_Invalid,
                                                kRequestFlags | IMG::Image::FitPixelBound);
        return;
    }
}

void ImageZoomViewLoader::_cancel(const QString &path)
{
    for (IMG::Loader *thread : qAsConst(mThreads))
        thread->cancelRequest(path);
}

void ImageZoomViewLoader::_reset(ImageZoomViewImageData &entry)
{
    entry.image.clear();
    entry.loading = false;
    entry.failed = false;
    entry.reduced = false;
    entry.fullRequested = false;
    entry.whole = false;
    entry.preview = IMG::Image();
    entry.fullSizeOnly = false;
    entry.content = QSize();
}

void ImageZoomViewLoader::_take(ImageZoomViewImageData &entry, const IMG::Image &image)
{
    entry.image = image;
    entry.loading = false;
    entry.failed = !entry.path.isEmpty() && (image.isNull() || image.isDamaged());
    // Fewer pixels than the picture has: laid out at the picture's size.
    const QSize original = image.originalSize();
    const bool fewer =
        !image.isNull() && original.width() > image.size().width() && original.height() > image.size().height();
    entry.reduced = fewer && !entry.failed && !IMG::Image::isVideoFormat(entry.path)
                    && !IMG::Image::isAudioFormat(entry.path);
    // Refused for the preview: laid out at its size, read whole when asked for if
    // the pixel bound admits it and a whole read of it fits, an eighth of its sides
    // at least. A picture within the fitted box was asked for whole already, so a
    // zoom could not open it either.
    const QSize box = fittedBox();
    entry.fullSizeOnly = entry.failed && image.isTooLargeToPreview() && !original.isEmpty()
                         && qint64(original.width()) * original.height() <= IMG::Image::pixelBound()
                         && (original.width() > box.width() || original.height() > box.height())
                         && IMG::Image::wholeReadBytes(entry.path, 8) <= IMG::ReadRequest::kWholeBytes;
    entry.content = fewer || entry.fullSizeOnly ? original : image.size();
    // Its made-up part is never shown, and it may be a whole picture's worth.
    if (image.isDamaged())
        entry.image.setQImage(QImage());
}

void ImageZoomViewLoader::_giveBack(ImageZoomViewImageData &entry)
{
    if (entry.fullRequested) {
        _cancel(entry.path);
        entry.fullRequested = false;
    } else if (entry.fullSizeOnly && entry.loading) {
        _cancel(entry.path);
        entry.loading = false;
        entry.failed = true;
    } else if (entry.whole) {
        const IMG::Image preview = entry.preview;
        entry.whole = false;
        entry.preview = IMG::Image();
        _take(entry, preview);
    }
}

void ImageZoomViewLoader::setShown(const QObject *view, const QString &path)
{
    const QString left = mShown.value(view);
    if (path.isEmpty())
        mShown.remove(view);
    else
        mShown.insert(view, path);
    if (left.isEmpty() || left == path || _isShown(left))
        return;
    for (ImageZoomViewImageData &entry : mEntries) {
        if (entry.path == left)
            _giveBack(entry);
    }
}

bool ImageZoomViewLoader::_isShown(const QString &path) const
{
    for (auto it = mShown.cbegin(); it != mShown.cend(); ++it) {
        if (it.value() == path)
            return true;
    }
    return false;
}

void ImageZoomViewLoader::loadImages(const QList<QString> &paths)
{
    _forgetChanged(paths);
    mPending.clear();
    mPendingAhead.clear();
    mAhead.clear();
    _keep(paths);
}

void ImageZoomViewLoader::loadImagesCurrentFirst(const QList<QString> &paths, const QList<QString> &ahead)
{
    _forgetChanged(paths + ahead);
    mPending.clear();
    mPendingAhead.clear();
    mAhead.clear();
    if (!paths.isEmpty() && !paths.first().isEmpty() && imageData(paths.first()).image.isNull()) {
        const QList<QString> all = paths + ahead;
        QList<QString> first{paths.first()};
        for (const QString &path : all)
            if (path != paths.first() && !imageData(path).image.isNull())
                first << path;
        if (first.size() < all.size()) {
            mPending = paths;
            mPendingAhead = ahead;
            _keep(first);
            // A kept entry that failed or was unloaded is not decoded again, so
            // nothing waits for it.
            if (!imageData(paths.first()).loading)
                _release();
            return;
        }
    }
    _keepWithAhead(paths, ahead);
}

void ImageZoomViewLoader::_release()
{
    const QList<QString> paths = mPending;
    const QList<QString> ahead = mPendingAhead;
    mPending.clear();
    mPendingAhead.clear();
    _keepWithAhead(paths, ahead);
}

void ImageZoomViewLoader::_keepWithAhead(const QList<QString> &paths, const QList<QString> &ahead)
{
    mAhead.clear();
    if (ahead.isEmpty() || !ThumbnailBacklog::instance()->isPending()) {
        _keep(paths + ahead);
        return;
    }
    // Paths ahead that are decoded or on their way stay; the others wait.
    QList<QString> kept = paths;
    for (const QString &path : ahead) {
        if (path.isEmpty() || paths.contains(path))
            continue;
        if (_hasEntry(path))
            kept << path;
        else if (!mAhead.contains(path))
            mAhead << path;
    }
    _keep(kept);
}

void ImageZoomViewLoader::onBacklogDrained()
{
    if (mAhead.isEmpty() || ThumbnailBacklog::instance()->isPending())
        return;
    QList<QString> paths;
    for (const ImageZoomViewImageData &entry : qAsConst(mEntries))
        paths << entry.path;
    paths += mAhead;
    mAhead.clear();
    _keep(paths);
}

void ImageZoomViewLoader::_keep(const QList<QString> &paths)
{
    QList<ImageZoomViewImageData> old;
    old.swap(mEntries);
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        bool present = false;
        for (const ImageZoomViewImageData &entry : qAsConst(mEntries)) {
            if (entry.path == path) {
                present = true;
                break;
            }
        }
        if (present)
            continue;
        int kept = -1;
        for (int i = 0; i < old.size(); ++i) {
            if (old.at(i).path == path) {
                kept = i;
                break;
            }
        }
        if (kept >= 0) {
            mEntries.append(old.takeAt(kept));
        } else {
            ImageZoomViewImageData entry;
            entry.path = path;
            entry.loading = true;
            mEntries.append(entry);
            _request(path);
        }
    }
    for (const ImageZoomViewImageData &entry : qAsConst(old)) {
        _cancel(entry.path);
        mRead.remove(entry.path);
    }
    _watchFolders();
}

void ImageZoomViewLoader::loadImage(const QString &path)
{
    _cancel(path);
    ImageZoomViewImageData *target = nullptr;
    for (ImageZoomViewImageData &entry : mEntries) {
        if (entry.path == path) {
            target = &entry;
            break;
        }
    }
    if (target) {
        _reset(*target);
    } else {
        ImageZoomViewImageData entry;
        entry.path = path;
        mEntries.append(entry);
        target = &mEntries.last();
    }
    if (path.isEmpty())
        return;
    target->loading = true;
    _request(path);
    _watchFolders();
}

void ImageZoomViewLoader::unloadImage(const QString &path)
{
    _cancel(path);
    mRead.remove(path);
    for (ImageZoomViewImageData &entry : mEntries) {
        if (entry.path == path) {
            _reset(entry);
            break;
        }
    }
    if (!mPending.isEmpty() && mPending.first() == path)
        _release();
}

bool ImageZoomViewLoader::_hasEntry(const QString &path) const
{
    for (const ImageZoomViewImageData &entry : mEntries) {
        if (entry.path == path)
            return true;
    }
    return false;
}

ImageZoomViewImageData ImageZoomViewLoader::imageData(const QString &path) const
{
    for (const ImageZoomViewImageData &entry : mEntries) {
        if (entry.path == path)
            return entry;
    }
    ImageZoomViewImageData empty;
    empty.path = path;
    return empty;
}

void ImageZoomViewLoader::onImageLoaded(QString path, IMG::Image image, QSize size)
{
    Q_UNUSED(size)
    // Entries are unique by path, but the signal is emitted after the entry is
    // stored, so a receiver that changes the list cannot disturb this walk.
    for (int i = 0; i < mEntries.size(); ++i) {
        if (mEntries.at(i).path != path)
            continue;
        ImageZoomViewImageData &entry = mEntries[i];
        // A whole decode given back before it came: the entry waits for nothing.
        if (!entry.loading && !entry.fullRequested && (entry.reduced || entry.fullSizeOnly))
            return;
        // The file changed while it was read: what came may be of either file.
        if (_changed(path)) {
            _reread(entry);
            return;
        }
        if (!entry.loading && entry.fullRequested) {
            // The full size of a fitted copy; one that brings no more pixels (a
            // picture the pixel bound holds to the copy's size), or none, leaves the
            // copy, and it is not asked for again.
            entry.fullRequested = false;
            entry.reduced = false;
            if (image.isNull() || image.isDamaged() || image.size().width() <= entry.image.size().width())
                return;
            entry.preview = entry.image;
            entry.image = image;
            entry.whole = true;
            const ImageZoomViewImageData copy = entry;
            Q_EMIT fullSizeLoaded(copy);
            return;
        }
        // The whole read of a picture too large to preview, asked for by a zoom.
        const bool whole = entry.fullSizeOnly && entry.loading;
        const IMG::Image refused = entry.image;
        _take(entry, image);
        if (whole && !entry.failed) {
            entry.whole = true;
            entry.preview = refused;
            // Read smaller than it is to fit, it is all there is to ask for.
            entry.reduced = false;
        }
        const ImageZoomViewImageData copy = entry;
        Q_EMIT loaded(copy);
        // The views have the file on screen; the rest of the list follows.
        if (!mPending.isEmpty() && mPending.first() == path)
            _release();
        return;
    }
}

// ---------------------------------------------------------------- files changed on disk

FS::FileIdentity ImageZoomViewLoader::_identityOf(const QString &path)
{
    FS::FileIdentity identity;
    if (path.isEmpty() || !FS::fileIdentity(QFile::encodeName(path), &identity))
        return FS::FileIdentity();
    return identity;
}

bool ImageZoomViewLoader::_changed(const QString &path) const
{
    const auto read = mRead.constFind(path);
    if (read == mRead.cend())
        return false;
    FS::FileIdentity now;
    if (!FS::fileIdentity(QFile::encodeName(path), &now))
        return false;
    // Any change to the file moves its change time on, also where the editor puts
    // its modification time back; a rename over it brings another inode.
    return !(now == read.value());
}

void ImageZoomViewLoader::_reread(ImageZoomViewImageData &entry)
{
    _cancel(entry.path);
    _reset(entry);
    entry.loading = true;
    _request(entry.path);
}

void ImageZoomViewLoader::_forgetChanged(const QList<QString> &paths)
{
    for (int i = mEntries.size() - 1; i >= 0; --i) {
        const ImageZoomViewImageData &entry = mEntries.at(i);
        // One waiting for a decode is looked at when the decode comes.
        if (entry.loading || entry.fullRequested || !paths.contains(entry.path) || !_changed(entry.path))
            continue;
        _cancel(entry.path);
        mRead.remove(entry.path);
        mEntries.removeAt(i);
    }
}

void ImageZoomViewLoader::reloadChanged()
{
    for (ImageZoomViewImageData &entry : mEntries) {
        if (!entry.loading && !entry.fullRequested && _changed(entry.path))
            _reread(entry);
    }
}

void ImageZoomViewLoader::_onWatchedFileChanged(int eventFlag, const FS::PathInfo &pathInfo)
{
    // Written, or renamed into place; a file that went keeps its picture.
    if (!(eventFlag & 8))
        return;
    const QString path = pathInfo.path();
    for (ImageZoomViewImageData &entry : mEntries) {
        if (entry.path == path) {
            if (!entry.loading && !entry.fullRequested && _changed(path))
                _reread(entry);
            return;
        }
    }
}

void ImageZoomViewLoader::_watchFolders()
{
    QSet<QString> folders;
    for (const ImageZoomViewImageData &entry : qAsConst(mEntries)) {
        if (!entry.path.isEmpty())
            folders.insert(QFileInfo(entry.path).absolutePath());
    }
    for (auto it = mWatchers.begin(); it != mWatchers.end();) {
        if (folders.contains(it.key())) {
            ++it;
        } else {
            delete it.value();
            it = mWatchers.erase(it);
        }
    }
    for (const QString &folder : qAsConst(folders)) {
        if (mWatchers.contains(folder) || !QFileInfo(folder).isDir())
            continue;
        auto *watcher = new FS::Watcher(this);
        watcher->setPath(FS::PathInfo::fromPath(folder), QStringList(), 2);
        connect(watcher, &FS::Watcher::itemChanged, this, &ImageZoomViewLoader::_onWatchedFileChanged);
        // The system lost track of what changed.
        connect(watcher, &FS::Watcher::rescanRequired, this, &ImageZoomViewLoader::reloadChanged);
        watcher->setEnabled(true);
        mWatchers.insert(folder, watcher);
    }
}
