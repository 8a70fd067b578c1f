// A preview provider that stands in for the application's: every "clip" path
// ("/v/<name>.mp4") becomes a picture made here, so that the zoom view's loader
// runs its five real threads without files. A name "<w>x<h>" gives a picture of
// that size, "fail" gives none; names listed as held wait at a gate until the
// test opens it. Each decode records its path and the thread that decoded it.
#pragma once

#include "IMGLoader.h"
#include "ImageZoomViewLoader.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QThread>

class PreviewDouble : public IMG::ThumbnailHandler
{
public:
    PreviewDouble() : ThumbnailHandler(1u << 30) { sLast = this; }
    ~PreviewDouble() override
    {
        if (sLast == this)
            sLast = nullptr;
    }

    // The provider made last by a loader (through install()).
    static PreviewDouble *last() { return sLast; }
    // Makes new loaders use this double.
    static void install()
    {
        ImageZoomViewLoader::setThumbnailHandlerFactory([]() -> IMG::ThumbnailHandler * { return new PreviewDouble; });
    }
    static void uninstall() { ImageZoomViewLoader::setThumbnailHandlerFactory(nullptr); }

    // The colour of a named picture, so that a test can tell pictures apart.
    static QColor colorOf(const QString &name)
    {
        const uint h = qHash(name);
        return QColor(64 + int(h % 150), 64 + int((h / 150) % 150), 64 + int((h / 22500) % 150));
    }
    static QString clip(const QString &name) { return QStringLiteral("/v/%1.mp4").arg(name); }

    void hold(const QString &name) { holdFile(clip(name)); }
    // A clip of a file on disk (its name ending in .mp4).
    void holdFile(const QString &path)
    {
        QMutexLocker lock(&mMutex);
        mHeld.insert(path);
    }
    void open(int count = 1000) const { mGate.release(count); }

    QList<QPair<QString, QThread *>> decodes() const
    {
        QMutexLocker lock(&mMutex);
        return mDecodes;
    }
    int decodeCount(const QString &name) const { return fileDecodeCount(clip(name)); }
    int fileDecodeCount(const QString &path) const
    {
        int n = 0;
        for (const auto &d : decodes())
            n += d.first == path ? 1 : 0;
        return n;
    }
    // Decodes that have started (held ones included).
    int started() const
    {
        QMutexLocker lock(&mMutex);
        return mStarted;
    }

    QImage loadVideo(const QString &path, QSize *size, qint64 *duration) const override
    {
        bool held;
        {
            QMutexLocker lock(&mMutex);
            ++mStarted;
            held = mHeld.contains(path);
        }
        if (held)
            mGate.acquire();
        {
            QMutexLocker lock(&mMutex);
            mDecodes.append({path, QThread::currentThread()});
        }
        if (duration)
            *duration = 1000;
        const QString name = QFileInfo(path).completeBaseName();
        QSize pictureSize(8, 6);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)")).match(name);
        if (m.hasMatch())
            pictureSize = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        if (name == QLatin1String("fail"))
            return QImage();
        QImage picture(pictureSize, QImage::Format_RGB32);
        picture.fill(colorOf(name));
        if (size)
            *size = pictureSize;
        return picture;
    }

private:
    static inline PreviewDouble *sLast = nullptr;
    mutable QMutex mMutex;
    mutable QSemaphore mGate;
    QSet<QString> mHeld;
    mutable QList<QPair<QString, QThread *>> mDecodes;
    mutable int mStarted = 0;
};

#include "ImageZoomView.h"
#include "LvTest.h"

namespace ZoomViewFixture {

// Decodes the clip through the view's loader, then shows it (prefetched, as a
// neighbour would be).
inline bool showDecoded(ImageZoomView &view, const QString &name, int direction = 0)
{
    const QString path = PreviewDouble::clip(name);
    QList<QString> wanted{path};
    if (!view.imagePath().isEmpty() && view.imagePath() != path)
        wanted.prepend(view.imagePath()); // the image on screen stays decoded
    view.loadImages(wanted);
    if (!LvTest::waitFor([&] { return !view.loader()->imageData(path).loading; }))
        return false;
    view.setImagePath(path, direction);
    return true;
}

// A shown view of the size, with the double as its provider.
inline void prepare(ImageZoomView &view, int width, int height)
{
    view.resize(width, height);
    view.show();
}

} // namespace ZoomViewFixture
