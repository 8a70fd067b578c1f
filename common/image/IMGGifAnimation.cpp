#include "IMGGifAnimation.h"

#include "IMGGifHolder.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace IMG {

namespace {

const int kGifAnimationType = qRegisterMetaType<GifAnimation>("IMG::GifAnimation");

// Composed screens kept for jumps (spaced frames) and for the frames last asked for.
constexpr qint64 kCheckpointBytes = qint64(128) << 20;
constexpr qint64 kRecentBytes = qint64(64) << 20;
static_assert(GifAnimation::kMaxCanvasPixels * 4 * 3 == kCheckpointBytes + kRecentBytes,
              "a composition holds the screen before a frame, the frame and one frame kept");
// Frames given at another size than an animation's own (GifAnimation::frame with
// a size) keep this share of the budget, each size.
constexpr int kSizedShare = 8;
// The sizes kept so.
constexpr int kMaxSizes = 2;
// Files above this are not kept whole.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// The sums an interlaced frame keeps on a reduced canvas at a time.
constexpr qint64 kInterlacedSumBytes = qint64(32) << 20;
// Clear codes that follow a clear code (or open the data) and that giflib is left to
// reset its code table for; a frame with more has them taken out before decoding.
constexpr int kMaxEmptyClears = 64;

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

// The codes of a frame's picture data (after its code size byte) one at a time,
// across its sub-blocks up to the terminator.
class CodeReader
{
public:
    CodeReader(const uchar *data, const uchar *end)
        : mAt(data)
        , mEnd(end)
    {
    }
    // False at the terminator or the end of the data.
    bool read(int bits, int *code)
    {
        while (mCount < bits) {
            if (mLeft == 0) {
                if (mAt >= mEnd || *mAt == 0)
                    return false;
                mLeft = *mAt++;
            }
            if (mAt >= mEnd)
                return false;
            mBits |= quint64(*mAt++) << mCount;
            mCount += 8;
            --mLeft;
        }
        *code = int(mBits & ((quint64(1) << bits) - 1));
        mBits >>= bits;
        mCount -= bits;
        return true;
    }

private:
    const uchar *mAt;
    const uchar *mEnd;
    int mLeft = 0;
    quint64 mBits = 0;
    int mCount = 0;
};

class CodeWriter
{
public:
    void write(int code, int bits)
    {
        mBits |= quint64(code) << mCount;
        mCount += bits;
        while (mCount >= 8) {
            mPacked += char(mBits & 0xff);
            mBits >>= 8;
            mCount -= 8;
        }
    }
    // The code size byte, the codes in sub-blocks and the terminator.
    QByteArray data(int codeSize)
    {
        if (mCount > 0)
            mPacked += char(mBits & 0xff);
        QByteArray out(1, char(codeSize));
        out.reserve(mPacked.size() + mPacked.size() / 255 + 3);
        for (int i = 0; i < mPacked.size(); i += 255) {
            const int n = qMin(255, mPacked.size() - i);
            out += char(n);
            out.append(mPacked.constData() + i, n);
        }
        out += '\0';
        return out;
    }

private:
    QByteArray mPacked;
    quint64 mBits = 0;
    int mCount = 0;
};

// Walks the codes of a frame's picture data (code size byte first) as giflib reads
// them, code widths included, calling kept(code, bits) for each code but the clear
// codes that find the table fresh (at the start, or after another clear code):
// giflib resets its whole table for each, and they give no pixel, so data of clear
// codes alone would keep it busy for a second a megabyte. The walk ends at the end
// code, the terminator, or a code size giflib refuses.
struct CodeWalk
{
    // The clear codes that found the table fresh.
    int emptyClears = 0;
    // The width the next code would be read at.
    int nextBits = 0;
};

template<typename Kept>
CodeWalk walkCodes(const uchar *data, const uchar *end, Kept kept)
{
    CodeWalk walk;
    if (data >= end || *data > 8)
        return walk;
    const int codeSize = *data;
    const int clear = 1 << codeSize;
    const int endCode = clear + 1;
    CodeReader reader(data + 1, end);
    int bits = codeSize + 1;
    int limit = 1 << bits;
    int running = endCode + 1;
    bool fresh = true;
    int code = 0;
    while (reader.read(bits, &code)) {
        const int width = bits;
        // giflib counts every code read, clear and end codes too, and widens the codes
        // once the count passes what the width holds.
        if (running < 4097 && ++running > limit && bits < 12) {
            limit <<= 1;
            ++bits;
        }
        if (code == clear) {
            if (fresh)
                ++walk.emptyClears;
            else
                kept(code, width);
            fresh = true;
            bits = codeSize + 1;
            limit = 1 << bits;
            running = endCode + 1;
            continue;
        }
        kept(code, width);
        if (code == endCode)
            break;
        fresh = false;
    }
    walk.nextBits = bits;
    return walk;
}

// The picture data (code size byte, sub-blocks, terminator) giflib decodes to the
// same pixels as the data given, without the clear codes that find the table fresh;
// null when there are few of those (the data serves as it is) and the data is not
// cut (cut data ends inside a sub-block, or lacks its terminator). The codes kept
// are closed with an end code, so that data that ran out mid-code ends where it
// ended.
QByteArray withoutEmptyClears(const uchar *data, const uchar *end, bool cut)
{
    // giflib takes no code size above 8.
    if (data >= end || *data > 8)
        return QByteArray();
    if (!cut && walkCodes(data, end, [](int, int) {}).emptyClears <= kMaxEmptyClears)
        return QByteArray();
    const int endCode = (1 << *data) + 1;
    CodeWriter writer;
    bool ended = false;
    const CodeWalk walk = walkCodes(data, end, [&](int code, int bits) {
        writer.write(code, bits);
        ended = code == endCode;
    });
    if (!ended)
        writer.write(endCode, walk.nextBits);
    return writer.data(*data);
}

// The pixels giflib decodes from a frame's picture data (code size byte first)
// before the data gives out: at the end code, the terminator, the end of the bytes
// or a code that names no string yet; at most wanted. Each code stands for a
// string of the table, whose length alone is followed.
qint64 decodedPixels(const uchar *data, const uchar *end, qint64 wanted)
{
    if (data >= end || *data > 8)
        return 0;
    const int clear = 1 << *data;
    const int endCode = clear + 1;
    constexpr int kCodes = 4096;
    // The length of each code's string, valid where its table (counted by clear
    // codes) is the current one.
    std::vector<int> length(kCodes, 0);
    std::vector<int> table(kCodes, -1);
    int current = 0;
    auto defined = [&](int code) { return code < clear || (code < kCodes && table[size_t(code)] == current); };
    auto lengthOf = [&](int code) { return code < clear ? 1 : length[size_t(code)]; };
    // As giflib counts: every code read, and the next entry two below the count.
    int running = endCode + 1;
    int last = -1;
    qint64 pixels = 0;
    bool stopped = false;
    walkCodes(data, end, [&](int code, int) {
        if (stopped || pixels >= wanted)
            return;
        if (running < kCodes + 1)
            ++running;
        if (code == clear) {
            ++current;
            running = endCode + 1;
            last = -1;
            return;
        }
        if (code == endCode) {
            stopped = true;
            return;
        }
        int produced = 0;
        if (defined(code))
            produced = lengthOf(code);
        else if (last >= 0 && code == running - 2)
            produced = lengthOf(last) + 1;
        else {
            stopped = true;
            return;
        }
        pixels += produced;
        const int entry = running - 2;
        if (last >= 0 && entry >= clear + 2 && entry < kCodes && !defined(entry)) {
            table[size_t(entry)] = current;
            length[size_t(entry)] = lengthOf(last) + 1;
        }
        last = code;
    });
    return qMin(pixels, wanted);
}

} // namespace

QList<GifAnimation::Block> GifAnimation::walkBlocks(QIODevice *device, int maxFrames, qint64 *screenEnd,
                                                   int *found, bool *cut, int *loops)
{
    Q_UNUSED(kGifAnimationType);
    QList<Block> blocks;
    if (screenEnd)
        *screenEnd = -1;
    if (found)
        *found = 0;
    if (cut)
        *cut = false;
    if (loops)
        *loops = 0;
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
            } else if (uchar(label) == 0xff) {
                // The looping block: an application name of 11 bytes, then a
                // sub-block of 1 and the repeat count (0: without end).
                const QByteArray name = device->peek(12);
                if (name.size() == 12 && name.at(0) == 11
                    && (name.mid(1) == "NETSCAPE2.0" || name.mid(1) == "ANIMEXTS1.0")) {
                    device->read(12);
                    const QByteArray loop = device->peek(4);
                    if (loop.size() == 4 && loop.at(0) == 3 && loop.at(1) == 1 && loops) {
                        const int count = uchar(loop.at(2)) | (uchar(loop.at(3)) << 8);
                        *loops = count == 0 ? -1 : count;
                    }
                }
            }
            if (!skipSubBlocks(device))
                break;
        } else if (uchar(introducer) == 0x2c) {
            // An image the data ends in is cut, when it is one to be kept.
            const bool kept = images < maxFrames;
            const QByteArray descriptor = device->read(9);
            bool whole = descriptor.size() == 9;
            const uchar flags = whole ? uchar(descriptor.at(8)) : 0;
            if (whole && (flags & 0x80)) {
                const int size = 3 << ((flags & 7) + 1);
                whole = device->read(size).size() == size;
            }
            char codeSize = 0;
            const bool started = whole && device->getChar(&codeSize);
            whole = started && skipSubBlocks(device);
            if (!whole && cut && kept)
                *cut = true;
            // The first image, when the file ends in its picture data, is kept with what
            // it has: there is nothing else to show. A later one ends the frames before it.
            if (!started || (!whole && images > 0))
                break;
            pending.descriptor = at;
            pending.end = device->pos();
            pending.cut = !whole;
            if (images < maxFrames)
                blocks << pending;
            ++images;
            if (found)
                *found = images;
            pending = Block();
            if (!whole)
                break;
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
    // The size frames are composed at: the screen, or less in either direction.
    QSize canvas;
    // The size frames are given at.
    QSize shown;
    QList<Block> blocks;
    int found = 0;
    int loops = 0;
    // Frames whose picture data gives out before their pixels, or the data ending
    // inside one: the frames are drawn with what they have.
    bool damaged = false;
    int checkpointEvery = 1;
    int recentCount = 1;
    // What the screens kept may take: the whole budget, or a share for a size asked
    // beside the animation's own.
    int share = 1;
    // On a canvas smaller than the screen each canvas pixel stands for a box of
    // screen pixels: the canvas column of every screen column, and the first screen
    // column of every canvas column (with the end after the last); rows alike.
    std::vector<int> columnOf;
    std::vector<int> columnStart;
    std::vector<int> rowOf;
    std::vector<int> rowStart;

    QMutex mutex;
    // Each frame's picture data without the clear codes that give giflib nothing to
    // do (null: as stored), made when the frame is first decoded.
    std::vector<QByteArray> codes;
    std::vector<char> codesLooked;
    // The screen before frame k is drawn, for spaced k.
    QMap<int, QImage> checkpoints;
    // The screen before frame cursor is drawn.
    int cursor = -1;
    QImage state;
    QList<QPair<int, QImage>> recent;
    // The same frames at other sizes asked for, the last asked first.
    QList<std::shared_ptr<Private>> sized;

    struct FrameReader
    {
        QByteArray stream;
        QBuffer buffer;
        std::unique_ptr<Gif::Decoder> decoder;
    };

    bool reduced() const { return canvas != screen; }

    static void boxes(int from, int to, std::vector<int> &of, std::vector<int> &start)
    {
        of.resize(size_t(from));
        start.resize(size_t(to) + 1);
        for (int x = 0; x < from; ++x)
            of[size_t(x)] = int(qint64(x) * to / from);
        for (int c = 0; c <= to; ++c)
            start[size_t(c)] = int((qint64(c) * from + to - 1) / to);
    }

    // Frames composed at canvasSize and given at shownSize; the composed screens kept
    // within the budget at those sizes.
    void layOut(const QSize &canvasSize, const QSize &shownSize)
    {
        canvas = canvasSize;
        shown = shownSize;
        columnOf.clear();
        columnStart.clear();
        rowOf.clear();
        rowStart.clear();
        if (reduced()) {
            boxes(screen.width(), canvas.width(), columnOf, columnStart);
            boxes(screen.height(), canvas.height(), rowOf, rowStart);
        }
        const qint64 canvasBytes = qint64(canvas.width()) * canvas.height() * 4;
        const qint64 checkpointBytes = kCheckpointBytes / share;
        checkpointEvery = int(qBound<qint64>(
            1, (blocks.size() * canvasBytes + checkpointBytes - 1) / checkpointBytes, blocks.size() + 1));
        recentCount =
            int(qBound<qint64>(1, kRecentBytes / share / (qint64(shown.width()) * shown.height() * 4), 4));
        codes.resize(size_t(blocks.size()));
        codesLooked.resize(size_t(blocks.size()), 0);
    }

    QImage blank() const
    {
        // A reduced canvas averages clear and drawn pixels into partly clear ones.
        QImage image(canvas, reduced() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
        if (!image.isNull())
            image.fill(0);
        return image;
    }

    // giflib's record of frame index alone on the screen, read up to its pixels, or
    // null when its descriptor does not read.
    GifFileType *openFrame(int index, FrameReader &reader)
    {
        const Block &block = blocks.at(index);
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        const uchar flags = bytes[block.descriptor + 9];
        const qint64 picture = block.descriptor + 10 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0);
        if (!codesLooked[size_t(index)]) {
            codes[size_t(index)] = withoutEmptyClears(bytes + picture, bytes + block.end, block.cut);
            codesLooked[size_t(index)] = 1;
        }
        const QByteArray &cleaned = codes[size_t(index)];
        const qint64 pictureBytes = cleaned.isNull() ? block.end - picture : cleaned.size();
        reader.stream.reserve(int(screenEnd + (picture - block.descriptor) + pictureBytes + 1));
        reader.stream.append(data.constData(), int(screenEnd));
        reader.stream.append(data.constData() + block.descriptor, int(picture - block.descriptor));
        if (cleaned.isNull())
            reader.stream.append(data.constData() + picture, int(pictureBytes));
        else
            reader.stream.append(cleaned);
        reader.stream.append(';');
        reader.buffer.setBuffer(&reader.stream);
        if (!reader.buffer.open(QIODevice::ReadOnly))
            return nullptr;
        reader.decoder = std::make_unique<Gif::Decoder>(&reader.buffer);
        GifFileType *gif = reader.decoder->get();
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (!gif || DGifGetRecordType(gif, &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
            DGifGetImageDesc(gif) == GIF_ERROR || gif->Image.Width <= 0 || gif->Image.Height <= 0)
            return nullptr;
        return gif;
    }

    // Averages the drawn pixels of one canvas row into it: sums holds, for each of
    // columns canvas columns from first on, the colour sums and count of the opaque
    // screen pixels drawn in its box; the rest of the box keeps what was there. The
    // sums are emptied.
    void mergeRow(QImage &image, int row, int first, quint64 *sums, int columns) const
    {
        const quint64 boxRows = quint64(rowStart[size_t(row) + 1] - rowStart[size_t(row)]);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int i = 0; i < columns; ++i) {
            quint64 *sum = sums + size_t(i) * 4;
            const quint64 count = sum[3];
            if (count == 0)
                continue;
            const int c = first + i;
            const quint64 box = boxRows * quint64(columnStart[size_t(c) + 1] - columnStart[size_t(c)]);
            const quint64 kept = box - count;
            const quint64 half = box / 2;
            const QRgb old = out[c];
            out[c] = qRgba(int((sum[0] + kept * quint64(qRed(old)) + half) / box),
                           int((sum[1] + kept * quint64(qGreen(old)) + half) / box),
                           int((sum[2] + kept * quint64(qBlue(old)) + half) / box),
                           int((count * 255 + kept * quint64(qAlpha(old)) + half) / box));
            std::fill(sum, sum + 4, quint64(0));
        }
    }

    // Draws frame index over image (in place when the caller hands over the only
    // reference); drawn receives the rectangle of the screen the frame covers. Rows
    // the data does not reach stay as they were. On a reduced canvas each canvas
    // pixel takes the average of its box, the frame's opaque pixels over what the box
    // showed. The rows of an interlaced frame come pass by pass: its sums are kept for
    // a band of canvas rows at a time, as many as kInterlacedSumBytes hold, the frame
    // decoded once for each band.
    QImage draw(QImage image, int index, QRect *drawn)
    {
        *drawn = QRect();
        if (image.isNull())
            return image;
        FrameReader reader;
        GifFileType *gif = openFrame(index, reader);
        if (!gif)
            return image;
        const GifImageDesc &desc = gif->Image;
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        const int w = desc.Width;
        const int h = desc.Height;
        // The screen becomes the caller's own here; null when there is no memory for it.
        if (!image.bits())
            return QImage();
        const QRect onScreen = QRect(desc.Left, desc.Top, w, h) & QRect(QPoint(0, 0), screen);
        *drawn = onScreen;
        if (onScreen.isEmpty())
            return image;
        QVector<QRgb> colors(256, 0);
        for (int i = 0; map && i < map->ColorCount && i < 256; ++i) {
            const GifColorType &c = map->Colors[i];
            colors[i] = qRgb(c.Red, c.Green, c.Blue);
        }
        if (blocks.at(index).transparent >= 0)
            colors[blocks.at(index).transparent] = 0;
        std::vector<GifByteType> line(static_cast<size_t>(w));
        const int left = desc.Left;
        const int top = desc.Top;
        const int from = onScreen.left() - left;
        const int to = onScreen.right() + 1 - left;
        const bool interlaced = desc.Interlace;

        // Each row is placed once the next is asked for, the last after a whole read:
        // a row the data ends in holds what the row before it left beyond its pixels.
        auto readPlaced = [&](GifFileType *frame, const std::function<void(int)> &place) {
            int pending = -1;
            const bool whole = Gif::readRows(frame, w, h, interlaced, [&](int y) {
                if (pending >= 0)
                    place(pending);
                pending = y;
                return line.data();
            });
            if (pending >= 0 && whole)
                place(pending);
        };

        if (!reduced()) {
            readPlaced(gif, [&](int y) {
                const int sy = top + y;
                if (sy < onScreen.top() || sy > onScreen.bottom())
                    return;
                auto *out = reinterpret_cast<QRgb *>(image.scanLine(sy)) + left;
                for (int x = from; x < to; ++x) {
                    const QRgb color = colors[line[size_t(x)]];
                    if (qAlpha(color) != 0)
                        out[x] = color;
                }
            });
            return image;
        }

        const int firstColumn = columnOf[size_t(onScreen.left())];
        const int columns = columnOf[size_t(onScreen.right())] - firstColumn + 1;
        const int firstRow = rowOf[size_t(onScreen.top())];
        const int rows = rowOf[size_t(onScreen.bottom())] - firstRow + 1;
        const int bandRows =
            interlaced ? int(qBound<qint64>(1, kInterlacedSumBytes / (qint64(columns) * 4 * 8), rows)) : 1;
        std::vector<quint64> sums;
        try {
            sums.assign(size_t(bandRows) * size_t(columns) * 4, 0);
        } catch (const std::bad_alloc &) {
            return QImage();
        }
        auto add = [&](quint64 *rowSums) {
            for (int x = from; x < to; ++x) {
                const QRgb color = colors[line[size_t(x)]];
                if (qAlpha(color) == 0)
                    continue;
                quint64 *sum = rowSums + size_t(columnOf[size_t(left + x)] - firstColumn) * 4;
                sum[0] += quint64(qRed(color));
                sum[1] += quint64(qGreen(color));
                sum[2] += quint64(qBlue(color));
                sum[3] += 1;
            }
        };

        if (!interlaced) {
            // The rows come in order: one canvas row of sums, merged once its box's last
            // row is in (or the data gives out).
            int summed = -1;
            readPlaced(gif, [&](int y) {
                const int sy = top + y;
                if (sy < onScreen.top() || sy > onScreen.bottom())
                    return;
                const int row = rowOf[size_t(sy)];
                if (summed != row && summed >= 0)
                    mergeRow(image, summed, firstColumn, sums.data(), columns);
                summed = row;
                add(sums.data());
                if (sy == qMin(onScreen.bottom() + 1, rowStart[size_t(row) + 1]) - 1) {
                    mergeRow(image, row, firstColumn, sums.data(), columns);
                    summed = -1;
                }
            });
            if (summed >= 0)
                mergeRow(image, summed, firstColumn, sums.data(), columns);
            return image;
        }

        for (int band = firstRow; band < firstRow + rows; band += bandRows) {
            FrameReader again;
            GifFileType *frame = band == firstRow ? gif : openFrame(index, again);
            if (!frame)
                break;
            const int bandEnd = qMin(band + bandRows, firstRow + rows);
            readPlaced(frame, [&](int y) {
                const int sy = top + y;
                if (sy < onScreen.top() || sy > onScreen.bottom())
                    return;
                const int row = rowOf[size_t(sy)];
                if (row >= band && row < bandEnd)
                    add(sums.data() + size_t(row - band) * size_t(columns) * 4);
            });
            for (int row = band; row < bandEnd; ++row)
                mergeRow(image, row, firstColumn, sums.data() + size_t(row - band) * size_t(columns) * 4, columns);
        }
        return image;
    }

    // Clears the rectangle of the screen a frame covered; on a reduced canvas each
    // box keeps what lies outside the rectangle.
    void clear(QImage &image, const QRect &rect) const
    {
        if (rect.isEmpty())
            return;
        if (!reduced()) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
                std::fill(row + rect.left(), row + rect.right() + 1, QRgb(0));
            }
            return;
        }
        for (int r = rowOf[size_t(rect.top())]; r <= rowOf[size_t(rect.bottom())]; ++r) {
            const quint64 boxRows = quint64(rowStart[size_t(r) + 1] - rowStart[size_t(r)]);
            const quint64 rows = quint64(qMin(rect.bottom() + 1, rowStart[size_t(r) + 1]) -
                                         qMax(rect.top(), rowStart[size_t(r)]));
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(r));
            for (int c = columnOf[size_t(rect.left())]; c <= columnOf[size_t(rect.right())]; ++c) {
                const quint64 box = boxRows * quint64(columnStart[size_t(c) + 1] - columnStart[size_t(c)]);
                const quint64 columns = quint64(qMin(rect.right() + 1, columnStart[size_t(c) + 1]) -
                                                qMax(rect.left(), columnStart[size_t(c)]));
                const quint64 kept = box - rows * columns;
                const QRgb old = out[c];
                const quint64 half = box / 2;
                out[c] = qRgba(int((kept * quint64(qRed(old)) + half) / box),
                               int((kept * quint64(qGreen(old)) + half) / box),
                               int((kept * quint64(qBlue(old)) + half) / box),
                               int((kept * quint64(qAlpha(old)) + half) / box));
            }
        }
    }

    // The screen before frame index + 1 from the screen before frame index, taken
    // over: a frame taken back after it is not drawn at all.
    QImage advance(QImage screenBefore, int index)
    {
        const int disposal = blocks.at(index).disposal;
        if (disposal == 3)
            return screenBefore;
        QRect drawn;
        QImage image = draw(std::move(screenBefore), index, &drawn);
        if (disposal == 2 && !image.isNull())
            clear(image, drawn);
        return image;
    }

    // The same stored frames given at size, composed apart (on a canvas of size where
    // it is smaller than the screen), their screens kept within the budget's share.
    // Under the mutex.
    std::shared_ptr<Private> sizedCopy(const QSize &size, int budgetShare) const
    {
        auto copy = std::make_shared<Private>();
        copy->data = data;
        copy->screenEnd = screenEnd;
        copy->screen = screen;
        copy->blocks = blocks;
        copy->found = found;
        copy->loops = loops;
        copy->damaged = damaged;
        copy->codes = codes;
        copy->codesLooked = codesLooked;
        copy->share = budgetShare;
        const QSize onCanvas(qMin(size.width(), screen.width()), qMin(size.height(), screen.height()));
        copy->layOut(fitted(onCanvas), size);
        return copy;
    }

    // The state has taken the frame at the cursor: on to the next, kept there when it
    // is a spaced one.
    void stepped()
    {
        ++cursor;
        if (cursor % checkpointEvery == 0 && !checkpoints.contains(cursor))
            checkpoints.insert(cursor, state);
    }

    QImage frame(int index)
    {
        for (const auto &kept : qAsConst(recent)) {
            if (kept.first == index)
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
            stepped();
        }
        if (state.isNull()) {
            cursor = -1;
            return QImage();
        }
        QRect drawn;
        // The frame drawn is the screen before the next one, unless the frame is
        // cleared or taken back after it: a walk onwards decodes each frame once, and
        // a frame that stays is drawn on the state itself.
        const int disposal = blocks.at(index).disposal;
        const bool stays = disposal != 2 && disposal != 3;
        QImage image = stays ? draw(std::move(state), index, &drawn) : draw(state, index, &drawn);
        if (image.isNull()) {
            if (stays)
                cursor = -1;
            return image;
        }
        if (disposal != 2) {
            if (stays)
                state = image;
            stepped();
        }
        if (shown != canvas)
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return image;
        recent.prepend(qMakePair(index, image));
        while (recent.size() > recentCount)
            recent.removeLast();
        return image;
    }
};

QSize GifAnimation::fitted(const QSize &size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isEmpty() || pixels <= kMaxCanvasPixels)
        return size;
    const double scale = std::sqrt(double(kMaxCanvasPixels) / double(pixels));
    return QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
}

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
        d->blocks = walkBlocks(&buffer, maxFrames, &d->screenEnd, &d->found, &d->damaged, &d->loops);
    }
    if (d->blocks.isEmpty() || d->screenEnd < 13)
        return GifAnimation();
    const auto *stored = reinterpret_cast<const uchar *>(d->data.constData());
    for (int i = 0; i < d->blocks.size() && !d->damaged; ++i) {
        const Block &block = d->blocks.at(i);
        const uchar *desc = stored + block.descriptor;
        const qint64 pixels = qint64(desc[5] | (desc[6] << 8)) * (desc[7] | (desc[8] << 8));
        const qint64 picture = block.descriptor + 10 + ((desc[9] & 0x80) ? 3 << ((desc[9] & 7) + 1) : 0);
        d->damaged = decodedPixels(stored + picture, stored + block.end, pixels) < pixels;
    }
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
    d->layOut(fitted(screen), fitted(screen));
    // The first frame must read: data whose first rectangle does not is no animation.
    Private::FrameReader reader;
    const GifFileType *gif = d->openFrame(0, reader);
    if (!gif || !QRect(gif->Image.Left, gif->Image.Top, gif->Image.Width, gif->Image.Height)
                     .intersects(QRect(QPoint(0, 0), screen)))
        return GifAnimation();
    GifAnimation animation;
    animation.d = d;
    return animation;
}

GifAnimation GifAnimation::scaled(const QSize &size) const
{
    if (!d || size.isEmpty())
        return GifAnimation();
    GifAnimation animation;
    QMutexLocker lock(&d->mutex);
    animation.d = d->sizedCopy(size, 1);
    return animation;
}

int GifAnimation::count() const
{
    return d ? d->blocks.size() : 0;
}

int GifAnimation::loopCount() const
{
    return d ? d->loops : 0;
}

int GifAnimation::fileFrameCount() const
{
    return d ? d->found : 0;
}

bool GifAnimation::isDamaged() const
{
    return d && d->damaged;
}

QSize GifAnimation::size() const
{
    return d ? d->shown : QSize();
}

QSize GifAnimation::screenSize() const
{
    return d ? d->screen : QSize();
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

QImage GifAnimation::frame(int index, const QSize &size) const
{
    if (!d || size == d->shown)
        return frame(index);
    if (index < 0 || index >= d->blocks.size() || size.isEmpty())
        return QImage();
    std::shared_ptr<Private> sized;
    {
        QMutexLocker lock(&d->mutex);
        for (int i = 0; i < d->sized.size() && !sized; ++i) {
            if (d->sized.at(i)->shown == size) {
                sized = d->sized.at(i);
                d->sized.move(i, 0);
            }
        }
        if (!sized) {
            sized = d->sizedCopy(size, kSizedShare);
            d->sized.prepend(sized);
            while (d->sized.size() > kMaxSizes)
                d->sized.removeLast();
        }
    }
    QMutexLocker lock(&sized->mutex);
    return sized->frame(index);
}

} // namespace IMG
