/*
 * Turns files into lists of pictures, splitting a GIF into its frames and giving one picture for
 * other formats. readAll spreads whole files over several threads and makes the thumbnails there
 * as well, with results in the order of the paths. For a GIF, readGif combines two passes:
 * gifDelays walks the file's blocks for the stored delays, and QImageReader decodes the frames
 * under limits on count, bytes and pixels. A limit or a broken frame ends the reading but keeps
 * the frames gathered before it.
 */
#include "PictureFileReader.h"

#include "CoParallel.h"
#include "CoSys.h"
#include "IMGImage.h"

#include <QFile>
#include <QImageReader>
#include <QThread>
#include <QVector>

#include <atomic>

namespace {
// Skips a run of GIF data sub-blocks up to its zero terminator; false at the end
// of the data.
bool skipSubBlocks(QIODevice *device)
{
    for (;;) {
        char size = 0;
        if (!device->getChar(&size))
            return false;
        if (size == 0)
            return true;
        // The length byte is unsigned: as a plain char, 200 could come out as -56. For the bytes
        // 3, a, b, c, 0 the loop skips three bytes, meets the 0 and returns true.
        const QByteArray skipped = device->read(uchar(size));
        if (skipped.size() != uchar(size))
            return false;
    }
}
} // namespace

bool PictureFileReader::isGifPath(const QString &path)
{
    return !IMG::Image::isRawFormat(path) && IMG::Image::formatFromFilePath(path) == QLatin1String("gif");
}

QList<QImage> PictureFileReader::read(const QString &path, bool *isGif, IMG::LoadReport *report)
{
    const bool gif = isGifPath(path);
    if (isGif)
        *isGif = gif;
    if (gif) {
        const QList<QImage> frames = readGifFrames(path, kMaxFrames, kMaxFrameBytes);
        // A GIF without a single usable frame counts as refused; one cut short after some frames
        // isn't reported here.
        if (frames.isEmpty() && report)
            report->addRefused(path);
        return frames;
    }
    const IMG::Image image(path);
    if (report)
        report->add(path, image);
    if (image.isNull())
        return {};
    return {image.qImage()};
}

QList<PictureFileReader::FilePictures> PictureFileReader::readAll(const QList<QString> &paths)
{
    // Asked once before the jobs start; they use the thumbnail overload that takes the factor.
    const qreal scale = CoSys::scaleFactor(nullptr);
    // Sized up front, so each job writes only the element of the index it took and the results
    // need no lock.
    QVector<FilePictures> read(paths.size());
    // One file a job, taken in turn, so that a slow file does not hold up a band.
    std::atomic<int> next{0};
    // Never more bands than files: 8 cores and 3 paths give 3, and an empty list gives 0.
    const int threads = qMin(qMax(1, QThread::idealThreadCount()), paths.size());
    CoParallel::inBands(threads, threads, [&](int, int) {
        // The atomic increment hands each index to one thread only, whichever is free next.
        for (int i = next++; i < paths.size(); i = next++) {
            FilePictures &file = read[i];
            // The qualified name is needed because the local vector read hides the function.
            file.pictures = PictureFileReader::read(paths.at(i), &file.gif, &file.report);
            for (const QImage &picture : qAsConst(file.pictures))
                file.thumbnails << thumbnail(picture, scale);
        }
    });
    return read.toList();
}

QList<int> PictureFileReader::gifDelays(QIODevice *device, int maxFrames)
{
    QList<int> delays;
    // The 6 byte signature and the 7 byte screen descriptor; byte 10 holds the flags of the global
    // colour table.
    const QByteArray head = device->read(13);
    if (head.size() != 13 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return delays;
    const uchar packed = uchar(head.at(10));
    if (packed & 0x80) {
        // Three bytes a colour, 2 to the power n + 1 colours: for n = 7 that is 3 << 8 = 768
        // bytes.
        const int size = 3 << ((packed & 7) + 1);
        if (device->read(size).size() != size)
            return delays;
    }
    // A graphic control block stands before the image it applies to, so its delay waits here until
    // that image has been passed.
    int pending = 0;
    while (delays.size() < maxFrames) {
        char introducer = 0;
        if (!device->getChar(&introducer))
            break;
        if (uchar(introducer) == 0x21) {
            char label = 0;
            if (!device->getChar(&label))
                break;
            if (uchar(label) == 0xf9) {
                // Size byte, flags, two delay bytes and the transparent index; the zero terminator
                // is left for skipSubBlocks.
                const QByteArray control = device->read(5);
                if (control.size() != 5 || control.at(0) != 4)
                    break;
                // Little-endian hundredths of a second turned into milliseconds: the bytes 10, 0
                // give 100.
                pending = (uchar(control.at(2)) | (uchar(control.at(3)) << 8)) * 10;
            }
            if (!skipSubBlocks(device))
                break;
        } else if (uchar(introducer) == 0x2c) {
            const QByteArray descriptor = device->read(9);
            if (descriptor.size() != 9)
                break;
            const uchar flags = uchar(descriptor.at(8));
            if (flags & 0x80) {
                const int size = 3 << ((flags & 7) + 1);
                if (device->read(size).size() != size)
                    break;
            }
            // The LZW code size is a lone byte before the image's sub-blocks.
            char codeSize = 0;
            if (!device->getChar(&codeSize) || !skipSubBlocks(device))
                break;
            // Added only once the image's data was skipped whole, so a truncated last image gets
            // no entry. The reset keeps an image without a control block from inheriting this
            // delay.
            delays << pending;
            pending = 0;
        } else {
            // The trailer, or data that is not a block.
            break;
        }
    }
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
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setQuality(100);
    const int count = reader.imageCount();
    result.announced = count;
    QList<int> stored;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            stored = gifDelays(&file, maxFrames);
    }
    qint64 bytes = 0;
    for (int i = 0; i < count && result.frames.size() < maxFrames; ++i) {
        // The next frame is as large as the screen; one that would pass the budget is
        // not decoded at all.
        const QSize size = reader.size();
        if (size.isValid() && bytes + qint64(size.width()) * size.height() * 4 > maxBytes)
            break;
        if (maxFramePixels > 0 && size.isValid() && qint64(size.width()) * size.height() > maxFramePixels)
            break;
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        // Repeats the pixel limit on the decoded frame, as the size asked for beforehand may have
        // been invalid.
        if (maxFramePixels > 0 && qint64(frame.width()) * frame.height() > maxFramePixels)
            break;
        // The stored delay is preferred; the reader's own value serves frames beyond those
        // gifDelays got through.
        const int delay = i < stored.size() ? stored.at(i) : reader.nextImageDelay();
        if (filter)
            frame = filter(frame);
        // Counted after the filter, so a filter that shrinks frames lets more of them fit the
        // budget. The frame that passes it is dropped, not added.
        bytes += frame.sizeInBytes();
        if (bytes > maxBytes)
            break;
        result.frames << frame;
        result.delays << delay;
    }
    return result;
}

QImage PictureFileReader::thumbnail(const QImage &image)
{
    return thumbnail(image, CoSys::scaleFactor(nullptr));
}

QImage PictureFileReader::thumbnail(const QImage &image, qreal scaleFactor)
{
    if (image.isNull())
        return QImage();
    const qreal s = qMax<qreal>(1.0, scaleFactor);
    // At a factor of 1.5 the box is 180 x 135, so a 4000 x 2000 picture becomes 180 x 90. Pictures
    // smaller than the box are enlarged to it.
    return image.scaled(qRound(120 * s), qRound(90 * s), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
