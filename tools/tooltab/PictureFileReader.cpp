/*
 * Turns a file path into pictures, choosing the GIF or the still path by the file's name. readAll
 * spreads files over threads and calls readFile for each unless given another reader; readFile
 * prefers an animation from openGif and falls back on read, which splits the GIF through readGif
 * or decodes one picture through readStill. Limits on pixels, frames and bytes are applied along
 * the way, and what they cut is told to the load report when one is given.
 */
#include "PictureFileReader.h"

#include "CoParallel.h"
#include "CoSys.h"
#include "IMGDecodeBudget.h"
#include "IMGGifAnimation.h"
#include "IMGImage.h"
#include "IMGSys.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QVector>

#include <atomic>

bool PictureFileReader::isGifPath(const QString &path)
{
    return !IMG::Image::isRawFormat(path) && IMG::Image::formatFromFilePath(path) == QLatin1String("gif");
}

QList<QImage> PictureFileReader::read(const QString &path, bool *isGif, IMG::LoadReport *report)
{
    const bool gif = isGifPath(path);
    // Set before anything is read, so the caller learns it even when the file gives no pictures.
    if (isGif)
        *isGif = gif;
    if (gif) {
        const GifFrames gifFrames = readGif(path, kMaxFrames, frameBudget());
        // readGif takes no report, so its result is reported here; readStill reports for itself.
        if (report)
            reportGif(path, gifFrames, report);
        return gifFrames.frames;
    }
    const IMG::Image image = readStill(path, report);
    if (image.isNull())
        return {};
    return {image.qImage()};
}

bool PictureFileReader::isFarLargerThanItsFile(const QSize &size, qint64 fileBytes)
{
    const qint64 pixels = qint64(qMax(0, size.width())) * qMax(0, size.height());
    // Both limits must be passed. By the second, 10,000 x 10,000 pixels (100,000,000) are too many
    // for a file of 1,000,000 bytes, which allows 64,000,000, but not for one of 2,000,000 bytes.
    // Negative sizes count as 0.
    return pixels > IMG::GifAnimation::kMaxCanvasPixels && pixels > kPixelsPerFileByte * qMax<qint64>(fileBytes, 0);
}

IMG::Image PictureFileReader::readStill(const QString &path, IMG::LoadReport *report, ShownSize shown)
{
    // The header says what the file holds; nothing is decoded to learn it.
    const QSize stated = IMG::Image::imageSizeFromPath(path);
    const qint64 fileBytes = QFileInfo(path).size();
    QSize kept = stated;
    bool reduced = false;
    // A size that is unknown or above the bound skips both reductions, so kept stays equal to
    // stated and the full-size read below is taken.
    if (stated.isValid() && qint64(stated.width()) * stated.height() <= IMG::Image::pixelBound()) {
        if (shown)
            kept = shown(stated);
        if (isFarLargerThanItsFile(stated, fileBytes)) {
            const QSize held = IMG::GifAnimation::fitted(stated);
            // Applies only where it makes the picture smaller than shown already did. With shown
            // asking for a width of 1000 and the fitted width at 4000, kept stays at 1000 and no
            // reduction is reported.
            if (held.width() < kept.width()) {
                kept = held;
                reduced = true;
            }
        }
    }
    IMG::Image image;
    // Kept smaller than the file's picture, it is a preview of it.
    if (kept.isValid() && kept != stated)
        image.readFile(path, kept, 0, &IMG::DecodeBudget::previews());
    else
        image.readFile(path, QSize(-1, -1), 0);
    if (report) {
        report->add(path, image);
        if (reduced && !image.isNull())
            report->addReducedPicture(path, image.originalSize(), fileBytes, image.size());
    }
    return image;
}

void PictureFileReader::reportGif(const QString &path, const GifFrames &frames, IMG::LoadReport *report)
{
    // No frames means the file was refused, and nothing more is said of it. Otherwise frames left
    // out and damage are separate findings, and one file can have both.
    if (frames.frames.isEmpty()) {
        report->addRefused(path, frames.damaged);
        return;
    }
    if (frames.leftOut > 0)
        report->addFramesLeftOut(path, frames.frames.size(), frames.announced);
    if (frames.damaged)
        report->addDamaged(path);
}

qint64 PictureFileReader::frameBudget()
{
    const qint64 memory = CoSys::physicalMemory();
    // With 8 GiB of memory the budget is 2 GiB; with 32 GiB a quarter would be 8 GiB, so the 4 GiB
    // cap holds. A memory size of 0 or less also gives the cap.
    return memory > 0 ? qMin(kMaxFrameBytes, memory / 4) : kMaxFrameBytes;
}

IMG::GifAnimation PictureFileReader::openGif(const QString &path, IMG::LoadReport *report, int maxFrames,
                                             qint64 maxScreenPixels, ShownSize shown)
{
    const IMG::GifAnimation opened = IMG::GifAnimation::open(path, maxFrames, maxScreenPixels);
    // Returns without touching the report, so that readFile can fall back on read, which then
    // reports the file once.
    if (opened.isNull())
        return opened;
    const QSize screen = opened.screenSize();
    const QSize wanted = shown ? shown(screen) : screen;
    const QSize size = IMG::GifAnimation::fitted(wanted);
    const IMG::GifAnimation animation = size == opened.size() ? opened : opened.scaled(size);
    if (report) {
        // Compared with wanted, not with screen: a size that shown itself asked for is no
        // reduction to report.
        if (size != wanted)
            report->addReducedAnimation(path, screen, IMG::GifAnimation::kMaxCanvasPixels, size);
        if (animation.fileFrameCount() > animation.count())
            report->addFramesLeftOut(path, animation.count(), animation.fileFrameCount());
        if (animation.isDamaged())
            report->addDamaged(path);
    }
    return animation;
}

PictureFileReader::FilePictures PictureFileReader::readFile(const QString &path, qreal scaleFactor)
{
    FilePictures file;
    if (isGifPath(path)) {
        file.animation = openGif(path, &file.report);
        if (!file.animation.isNull()) {
            file.gif = true;
            return file;
        }
    }
    // Reached by stills and by GIF names that did not open as an animation. For the latter gif
    // still becomes true, as read sets it from the name.
    file.pictures = read(path, &file.gif, &file.report);
    for (const QImage &picture : qAsConst(file.pictures))
        file.thumbnails << thumbnail(picture, scaleFactor);
    return file;
}

QList<PictureFileReader::FilePictures> PictureFileReader::readAll(const QList<QString> &paths, qreal scaleFactor,
                                                                  const Read &readOne)
{
    // Sized up front so that each job writes its own slot without a lock and the results keep the
    // order of paths. The vector must not be copied while the jobs run, since a shared one would
    // detach on writing.
    QVector<FilePictures> read(paths.size());
    // One file a job, taken in turn, so that a slow file does not hold up a band.
    std::atomic<int> next{0};
    const int threads = qMin(qMax(1, CoParallel::usableCores()), paths.size());
    CoParallel::inBands(threads, threads, [&](int, int) {
        // The atomic counter gives each index to one thread. With 3 files and 8 cores, 3 threads
        // run.
        for (int i = next++; i < paths.size(); i = next++) {
            read[i] = readOne ? readOne(paths.at(i), scaleFactor) : readFile(paths.at(i), scaleFactor);
        }
    });
    return read.toList();
}

QList<int> PictureFileReader::gifDelays(QIODevice *device, int maxFrames)
{
    QList<int> delays;
    for (const IMG::GifAnimation::Block &block : IMG::GifAnimation::walkBlocks(device, maxFrames))
        delays << block.delay;
    return delays;
}

QList<QImage> PictureFileReader::readGifFrames(const QString &path, int maxFrames, qint64 maxBytes)
{
    return readGif(path, maxFrames, maxBytes).frames;
}

PictureFileReader::GifFrames PictureFileReader::readGif(const QString &path, int maxFrames, qint64 maxBytes,
                                                        const FrameFilter &filter, qint64 maxFramePixels)
{
    GifFrames result;
    // Through the frames store, which composes each screen within its own budget:
    // the frames are those every other view of the file shows.
    const IMG::GifAnimation animation = IMG::GifAnimation::open(path, maxFrames, maxFramePixels);
    if (animation.isNull()) {
        // A file of another kind under a GIF name is the picture its reader gives.
        QFile file(path);
        // The first bytes decide: a real GIF that did not open gives an empty result, while
        // anything else is tried as a still.
        const bool gif = file.open(QIODevice::ReadOnly) && IMG::Sys::formatFromHeader(file.read(16)) == "gif";
        if (gif)
            return result;
        const IMG::Image still = readStill(path);
        if (still.isNull())
            return result;
        // The still passes through the filter as a frame would, and counts as one announced frame
        // without delay.
        result.frames << (filter ? filter(still.qImage()) : still.qImage());
        result.delays << 0;
        result.announced = 1;
        result.damaged = still.isDamaged();
        return result;
    }
    result.announced = animation.fileFrameCount();
    result.damaged = animation.isDamaged();
    // True when maxFrames already cut the file's frames, even if the loop below runs to its end.
    bool bounded = animation.fileFrameCount() > animation.count();
    // Each frame is as large as the screen; one that would pass the budget is not
    // composed at all.
    const qint64 frameBytes = qint64(animation.size().width()) * animation.size().height() * 4;
    qint64 bytes = 0;
    for (int i = 0; i < animation.count(); ++i) {
        // Needs room for a whole composed frame, even if filter would shrink it. At 1000 x 1000 a
        // frame takes 4,000,000 bytes, so a budget of 10,000,000 keeps two; with 50 announced,
        // leftOut is 48.
        if (bytes + frameBytes > maxBytes) {
            bounded = true;
            break;
        }
        QImage frame = animation.frame(i);
        // A frame that cannot be composed ends the reading but is no bound, so by itself it adds
        // nothing to leftOut.
        if (frame.isNull())
            break;
        if (filter)
            frame = filter(frame);
        bytes += frame.sizeInBytes();
        // Checked again with the real size, since filter may return a frame larger than the one it
        // was given.
        if (bytes > maxBytes) {
            bounded = true;
            break;
        }
        result.frames << frame;
        result.delays << animation.delay(i);
    }
    if (bounded)
        result.leftOut = qMax(0, result.announced - result.frames.size());
    return result;
}

QImage PictureFileReader::thumbnail(const QImage &image)
{
    return thumbnail(image, CoSys::scaleFactor(nullptr));
}

namespace {

QSize thumbnailBox(qreal scaleFactor)
{
    // A factor of 1.5 gives 180 x 135; anything below 1 gives 120 x 90.
    const qreal s = qMax<qreal>(1.0, scaleFactor);
    return QSize(qRound(120 * s), qRound(90 * s));
}

} // namespace

QImage PictureFileReader::thumbnail(const QImage &image, qreal scaleFactor)
{
    if (image.isNull())
        return QImage();
    // Small pictures are enlarged too: 40 x 30 becomes 120 x 90, and 400 x 100 becomes 120 x 30 at
    // factor 1.
    return image.scaled(thumbnailBox(scaleFactor), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage PictureFileReader::thumbnail(const IMG::GifFrame &frame)
{
    if (frame.isNull())
        return QImage();
    const QSize size = frame.size().scaled(thumbnailBox(CoSys::scaleFactor(nullptr)), Qt::KeepAspectRatio);
    // A very flat frame can round down to nothing: 5000 x 10 fits as 120 x 0, which is raised to
    // 120 x 1.
    return frame.image(QSize(qMax(1, size.width()), qMax(1, size.height())));
}
