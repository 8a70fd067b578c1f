#include "IMGGifAnimation.h"

#include "IMGGifHolder.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRect>

#include <vector>

namespace IMG {

namespace {

const int kGifAnimationType = qRegisterMetaType<GifAnimation>("IMG::GifAnimation");

// Composed screens kept for jumps (spaced frames) and for the frames last asked for.
constexpr qint64 kCheckpointBytes = qint64(128) << 20;
constexpr qint64 kRecentBytes = qint64(64) << 20;
// Files above this are not kept whole.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Skips a run of data sub-blocks up to its zero terminator; false at the end of
// the data.
bool skipSubBlocks(QIODevice *device)
{
    for (;;) {
        char size = 0;
        if (!device->getChar(&size))
            return false;
        if (size == 0)
            return true;
        const QByteArray skipped = device->read(uchar(size));
        if (skipped.size() != uchar(size))
            return false;
    }
}

} // namespace

QList<GifAnimation::Block> GifAnimation::walkBlocks(QIODevice *device, int maxFrames, qint64 *screenEnd,
                                                   int *found)
{
    Q_UNUSED(kGifAnimationType);
    QList<Block> blocks;
    if (screenEnd)
        *screenEnd = -1;
    if (found)
        *found = 0;
    const QByteArray head = device->read(13);
    if (head.size() != 13 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return blocks;
    const uchar packed = uchar(head.at(10));
    if (packed & 0x80) {
        const int size = 3 << ((packed & 7) + 1);
        if (device->read(size).size() != size)
            return blocks;
    }
    if (screenEnd)
        *screenEnd = device->pos();
    Block pending;
    // Past maxFrames the images are only counted, when a count is asked for.
    int images = 0;
    while (images < maxFrames || found) {
        const qint64 at = device->pos();
        char introducer = 0;
        if (!device->getChar(&introducer))
            break;
        if (uchar(introducer) == 0x21) {
            char label = 0;
            if (!device->getChar(&label))
                break;
            if (uchar(label) == 0xf9) {
                const QByteArray control = device->read(5);
                if (control.size() != 5 || control.at(0) != 4)
                    break;
                const uchar flags = uchar(control.at(1));
                pending.delay = (uchar(control.at(2)) | (uchar(control.at(3)) << 8)) * 10;
                pending.disposal = (flags >> 2) & 7;
                pending.transparent = (flags & 1) ? uchar(control.at(4)) : -1;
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
            char codeSize = 0;
            if (!device->getChar(&codeSize) || !skipSubBlocks(device))
                break;
            pending.descriptor = at;
            pending.end = device->pos();
            if (images < maxFrames)
                blocks << pending;
            ++images;
            if (found)
                *found = images;
            pending = Block();
        } else {
            // The trailer, or data that is not a block.
            break;
        }
    }
    return blocks;
}

class GifAnimation::Private
{
public:
    QByteArray data;
    qint64 screenEnd = 0;
    QSize screen;
    // The size frames are given at.
    QSize shown;
    QList<Block> blocks;
    int found = 0;
    int checkpointEvery = 1;
    int recentCount = 1;

    QMutex mutex;
    // The screen before frame k is drawn, for spaced k.
    QMap<int, QImage> checkpoints;
    // The screen before frame cursor is drawn.
    int cursor = -1;
    QImage state;
    QList<QPair<int, QImage>> recent;

    // As many of the frames last given as the recent budget holds at their size.
    void keepRecent()
    {
        recentCount = int(qBound<qint64>(1, kRecentBytes / (qint64(shown.width()) * shown.height() * 4), 4));
    }

    QImage blank() const
    {
        QImage image(screen, QImage::Format_ARGB32);
        if (!image.isNull())
            image.fill(0);
        return image;
    }

    // Draws frame index over image (in place when the caller hands over the only
    // reference); drawn receives the rectangle the frame covers on the screen. Rows
    // the data does not reach stay as they were.
    QImage draw(QImage image, int index, QRect *drawn) const
    {
        *drawn = QRect();
        if (image.isNull())
            return image;
        const Block &block = blocks.at(index);
        QByteArray stream;
        stream.reserve(int(screenEnd + (block.end - block.descriptor) + 1));
        stream.append(data.constData(), int(screenEnd));
        stream.append(data.constData() + block.descriptor, int(block.end - block.descriptor));
        stream.append(';');
        QBuffer buffer(&stream);
        if (!buffer.open(QIODevice::ReadOnly))
            return image;
        Gif::Decoder decoder(&buffer);
        GifFileType *gif = decoder.get();
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (!gif || DGifGetRecordType(gif, &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
            DGifGetImageDesc(gif) == GIF_ERROR)
            return image;
        const GifImageDesc &desc = gif->Image;
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        const int w = desc.Width;
        const int h = desc.Height;
        if (w <= 0 || h <= 0)
            return image;
        // The screen becomes the caller's own here; null when there is no memory for it.
        if (!image.bits())
            return QImage();
        *drawn = QRect(desc.Left, desc.Top, w, h) & image.rect();
        QVector<QRgb> colors(256, 0);
        for (int i = 0; map && i < map->ColorCount && i < 256; ++i) {
            const GifColorType &c = map->Colors[i];
            colors[i] = qRgb(c.Red, c.Green, c.Blue);
        }
        if (block.transparent >= 0)
            colors[block.transparent] = 0;
        std::vector<GifByteType> line(static_cast<size_t>(w));
        const int left = desc.Left;
        const int top = desc.Top;
        const int from = qMax(0, -left);
        const int to = qMin(w, image.width() - left);
        int pending = -1;
        // Each row is placed once the next is asked for, the last after the read.
        auto place = [&](int y) {
            const int sy = top + y;
            if (sy < 0 || sy >= image.height() || from >= to)
                return;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(sy)) + left;
            for (int x = from; x < to; ++x) {
                const QRgb color = colors[line[size_t(x)]];
                if (qAlpha(color) != 0)
                    out[x] = color;
            }
        };
        Gif::readRows(gif, w, h, desc.Interlace, [&](int y) {
            if (pending >= 0)
                place(pending);
            pending = y;
            return line.data();
        });
        if (pending >= 0)
            place(pending);
        return image;
    }

    // The screen before frame index + 1 from the screen before frame index, taken
    // over: a frame taken back after it is not drawn at all.
    QImage advance(QImage screen, int index) const
    {
        const int disposal = blocks.at(index).disposal;
        if (disposal == 3)
            return screen;
        QRect drawn;
        QImage image = draw(std::move(screen), index, &drawn);
        if (disposal == 2) {
            for (int y = drawn.top(); y <= drawn.bottom() && !drawn.isEmpty(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
                std::fill(row + drawn.left(), row + drawn.right() + 1, QRgb(0));
            }
        }
        return image;
    }

    // covered, when given, receives the rectangle the frame covers (empty when its
    // descriptor cannot be read).
    QImage frame(int index, QRect *covered = nullptr)
    {
        for (const auto &kept : qAsConst(recent)) {
            if (kept.first == index && !covered)
                return kept.second;
        }
        if (cursor < 0 || cursor > index) {
            auto start = checkpoints.upperBound(index);
            if (start == checkpoints.begin()) {
                cursor = 0;
                state = blank();
            } else {
                --start;
                cursor = start.key();
                state = start.value();
            }
        }
        while (cursor < index) {
            state = advance(std::move(state), cursor);
            if (state.isNull()) {
                // Out of memory: the next frame asked for starts afresh.
                cursor = -1;
                return QImage();
            }
            ++cursor;
            if (cursor % checkpointEvery == 0 && !checkpoints.contains(cursor))
                checkpoints.insert(cursor, state);
        }
        if (state.isNull()) {
            cursor = -1;
            return QImage();
        }
        QRect drawn;
        QImage image = draw(state, index, &drawn);
        if (covered)
            *covered = drawn;
        if (shown != screen && !image.isNull())
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return image;
        recent.prepend(qMakePair(index, image));
        while (recent.size() > recentCount)
            recent.removeLast();
        return image;
    }
};

GifAnimation GifAnimation::open(const QString &path, int maxFrames, qint64 maxScreenPixels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return GifAnimation();
    return fromData(file.readAll(), maxFrames, maxScreenPixels);
}

GifAnimation GifAnimation::fromData(const QByteArray &bytes, int maxFrames, qint64 maxScreenPixels)
{
    auto d = std::make_shared<Private>();
    d->data = bytes;
    {
        QBuffer buffer(&d->data);
        if (!buffer.open(QIODevice::ReadOnly))
            return GifAnimation();
        d->blocks = walkBlocks(&buffer, maxFrames, &d->screenEnd, &d->found);
    }
    if (d->blocks.isEmpty() || d->screenEnd < 13)
        return GifAnimation();
    const auto *head = reinterpret_cast<const uchar *>(d->data.constData());
    QSize screen(head[6] | (head[7] << 8), head[8] | (head[9] << 8));
    if (screen.isEmpty()) {
        // A screen of no size takes the first frame's extent.
        const auto *desc = head + d->blocks.first().descriptor;
        screen = QSize((desc[1] | (desc[2] << 8)) + (desc[5] | (desc[6] << 8)),
                       (desc[3] | (desc[4] << 8)) + (desc[7] | (desc[8] << 8)));
    }
    const qint64 pixels = qint64(screen.width()) * screen.height();
    if (screen.isEmpty() || (maxScreenPixels > 0 && pixels > maxScreenPixels))
        return GifAnimation();
    d->screen = screen;
    d->shown = screen;
    const qint64 canvas = pixels * 4;
    d->checkpointEvery = int(qBound<qint64>(1, (d->blocks.size() * canvas + kCheckpointBytes - 1) / kCheckpointBytes,
                                            d->blocks.size() + 1));
    d->keepRecent();
    // The first frame must decode: a file whose first rectangle does not is unreadable.
    QRect drawn;
    if (d->frame(0, &drawn).isNull() || drawn.isEmpty())
        return GifAnimation();
    GifAnimation animation;
    animation.d = d;
    return animation;
}

GifAnimation GifAnimation::scaled(const QSize &size) const
{
    if (!d || size.isEmpty())
        return GifAnimation();
    auto scaled = std::make_shared<Private>();
    scaled->data = d->data;
    scaled->screenEnd = d->screenEnd;
    scaled->screen = d->screen;
    scaled->shown = size;
    scaled->blocks = d->blocks;
    scaled->found = d->found;
    scaled->checkpointEvery = d->checkpointEvery;
    scaled->keepRecent();
    GifAnimation animation;
    animation.d = scaled;
    return animation;
}

int GifAnimation::count() const
{
    return d ? d->blocks.size() : 0;
}

int GifAnimation::fileFrameCount() const
{
    return d ? d->found : 0;
}

QSize GifAnimation::size() const
{
    return d ? d->shown : QSize();
}

int GifAnimation::delay(int index) const
{
    return d && index >= 0 && index < d->blocks.size() ? d->blocks.at(index).delay : 0;
}

QImage GifAnimation::frame(int index) const
{
    if (!d || index < 0 || index >= d->blocks.size())
        return QImage();
    QMutexLocker lock(&d->mutex);
    return d->frame(index);
}

} // namespace IMG
