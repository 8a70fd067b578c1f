#include "IMGGifAnimation.h"

#include "IMGBoxReducer.h"
#include "IMGGifHolder.h"
#include "IMGHeldBuffer.h"
#include "IMGPng.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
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

// Packs codes into picture data of a size known before: the code size byte, the
// codes in sub-blocks of 255 bytes and the terminator.
class CodeWriter
{
public:
    // The bytes of the data for codes of bits bits in all.
    static qint64 size(qint64 bits)
    {
        const qint64 packed = (bits + 7) / 8;
        return 1 + packed + (packed + 254) / 255 + 1;
    }

    CodeWriter(char *out, qint64 bits, int codeSize)
        : mOut(out)
        , mPacked((bits + 7) / 8)
    {
        mOut[0] = char(codeSize);
    }
    void write(int code, int bits)
    {
        mBits |= quint64(code) << mCount;
        mCount += bits;
        while (mCount >= 8) {
            put(char(mBits & 0xff));
            mBits >>= 8;
            mCount -= 8;
        }
    }
    void finish()
    {
        if (mCount > 0)
            put(char(mBits & 0xff));
        mOut[size(mPacked * 8) - 1] = '\0';
    }

private:
    // Packed byte k lies in sub-block k / 255, after its length byte.
    void put(char byte)
    {
        const qint64 block = mWritten / 255;
        const qint64 at = 1 + block * 256;
        if (mWritten % 255 == 0)
            mOut[at] = char(qMin<qint64>(255, mPacked - block * 255));
        mOut[at + 1 + mWritten % 255] = byte;
        ++mWritten;
    }

    char *mOut;
    const qint64 mPacked;
    qint64 mWritten = 0;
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
// cut (cut data ends inside a sub-block, or lacks its terminator), or when hold has
// too few bytes left for it. The codes kept are closed with an end code, so that
// data that ran out mid-code ends where it ended. Never more bytes than
// cleanedBound() of the data.
QByteArray withoutEmptyClears(const uchar *data, const uchar *end, bool cut, DecodeBudget::Hold *hold)
{
    // giflib takes no code size above 8.
    if (data >= end || *data > 8)
        return QByteArray();
    if (!cut && walkCodes(data, end, [](int, int) {}).emptyClears <= kMaxEmptyClears)
        return QByteArray();
    const int endCode = (1 << *data) + 1;
    // The bits of the codes kept, so that the data is made at its size at once.
    qint64 bits = 0;
    bool ended = false;
    const CodeWalk walk = walkCodes(data, end, [&](int code, int width) {
        bits += width;
        ended = code == endCode;
    });
    if (!ended)
        bits += walk.nextBits;
    const qint64 size = CodeWriter::size(bits);
    if (hold && !hold->take(size))
        return QByteArray();
    QByteArray out(int(size), Qt::Uninitialized);
    CodeWriter writer(out.data(), bits, *data);
    walkCodes(data, end, [&](int code, int width) { writer.write(code, width); });
    if (!ended)
        writer.write(endCode, walk.nextBits);
    writer.finish();
    return out;
}

// The most bytes withoutEmptyClears() makes of picture data of bytes bytes: its codes
// never more, an end code and the sub-blocks' lengths of the longest sub-blocks.
qint64 cleanedBound(qint64 bytes)
{
    return CodeWriter::size((bytes + 2) * 8);
}

// The pixels giflib decodes from a frame's picture data (code size byte first)
// before the data gives out: at the end code, the terminator, the end of the bytes
// or a code that names no string yet; at most wanted. Each code stands for a
// string of the table, whose length alone is followed.
constexpr int kCodes = 4096;
// The tables decodedPixels() works with.
struct CodeTables {
    HeldBuffer<int> length{kCodes};
    HeldBuffer<int> table{kCodes};
    qint64 bytes() const { return length.bytes() + table.bytes(); }
    bool take(DecodeBudget::Hold &hold) { return length.take(hold) && table.take(hold); }
};

qint64 decodedPixels(const uchar *data, const uchar *end, qint64 wanted, CodeTables &tables)
{
    if (data >= end || *data > 8)
        return 0;
    const int clear = 1 << *data;
    const int endCode = clear + 1;
    // The length of each code's string, valid where its table (counted by clear
    // codes) is the current one.
    HeldBuffer<int> &length = tables.length;
    HeldBuffer<int> &table = tables.table;
    std::fill(length.begin(), length.end(), 0);
    std::fill(table.begin(), table.end(), -1);
    int current = 0;
    auto defined = [&](int code) { return code < clear || (code < kCodes && table[code] == current); };
    auto lengthOf = [&](int code) { return code < clear ? 1 : length[code]; };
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
            table[entry] = current;
            length[entry] = lengthOf(last) + 1;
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
    // On a canvas smaller than the screen each canvas pixel stands for an area of
    // the screen, a screen pixel on the edge of two shared between them by its part
    // in each (BoxReducer::split()): the split of every screen column, and of every
    // screen row.
    std::vector<BoxReducer::Split> columnSplit;
    std::vector<BoxReducer::Split> rowSplit;
    // The hold of a read that composes one frame (readFirst()), which its buffers are
    // taken from; null for an animation kept.
    DecodeBudget::Hold *hold = nullptr;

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

    // What giflib reads of one frame: the screen descriptor with the global palette,
    // the frame's descriptor with its palette, its picture data (as stored, or
    // without its empty clear codes) and the trailer, each where it lies.
    struct FrameReader
    {
        struct Piece {
            const char *bytes = nullptr;
            qint64 size = 0;
        };
        std::array<Piece, 4> pieces;
        int piece = 0;
        qint64 at = 0;
        std::unique_ptr<Gif::Decoder> decoder;

        static int read(GifFileType *gif, GifByteType *out, int length)
        {
            auto *reader = static_cast<FrameReader *>(gif->UserData);
            int done = 0;
            while (done < length && reader->piece < int(reader->pieces.size())) {
                const Piece &p = reader->pieces[size_t(reader->piece)];
                const qint64 n = qMin<qint64>(length - done, p.size - reader->at);
                std::memcpy(out + done, p.bytes + reader->at, size_t(qMax<qint64>(0, n)));
                done += int(qMax<qint64>(0, n));
                reader->at += qMax<qint64>(0, n);
                if (reader->at >= p.size) {
                    ++reader->piece;
                    reader->at = 0;
                }
            }
            return done;
        }
    };

    bool reduced() const { return canvas != screen; }
    // Checks what the walk found in the data (the damage of the frames, the screen,
    // at most maxScreenPixels of it when above 0); false for no animation.
    bool settle(qint64 maxScreenPixels, CodeTables &tables);
    // Whether the first frame's rectangle reads and lies on the screen.
    bool firstFrameReads();
    // Counts bytes against the hold, when there is one.
    bool charge(qint64 bytes) { return !hold || hold->take(bytes); }

    // The bytes the splits of a canvas of that size take.
    static qint64 splitBytes(const QSize &screenSize, const QSize &canvasSize)
    {
        return canvasSize == screenSize
            ? 0
            : (qint64(screenSize.width()) + screenSize.height()) * qint64(sizeof(BoxReducer::Split));
    }

    // Frames composed at canvasSize and given at shownSize; the composed screens kept
    // within the budget at those sizes. False when the hold has too few bytes left.
    bool layOut(const QSize &canvasSize, const QSize &shownSize)
    {
        canvas = canvasSize;
        shown = shownSize;
        columnSplit.clear();
        rowSplit.clear();
        if (reduced()) {
            if (!charge(splitBytes(screen, canvas)))
                return false;
            columnSplit.resize(size_t(screen.width()));
            rowSplit.resize(size_t(screen.height()));
            for (int x = 0; x < screen.width(); ++x)
                columnSplit[size_t(x)] = BoxReducer::split(x, screen.width(), canvas.width());
            for (int y = 0; y < screen.height(); ++y)
                rowSplit[size_t(y)] = BoxReducer::split(y, screen.height(), canvas.height());
        }
        const qint64 canvasBytes = qint64(canvas.width()) * canvas.height() * 4;
        const qint64 checkpointBytes = kCheckpointBytes / share;
        checkpointEvery = int(qBound<qint64>(
            1, (blocks.size() * canvasBytes + checkpointBytes - 1) / checkpointBytes, blocks.size() + 1));
        recentCount =
            int(qBound<qint64>(1, kRecentBytes / share / (qint64(shown.width()) * shown.height() * 4), 4));
        codes.resize(size_t(blocks.size()));
        codesLooked.resize(size_t(blocks.size()), 0);
        return true;
    }

    QImage::Format canvasFormat() const
    {
        // A reduced canvas averages clear and drawn pixels into partly clear ones.
        return reduced() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    }

    QImage blank()
    {
        if (hold)
            return takeHeldImage(*hold, canvas, canvasFormat(), 0);
        QImage image(canvas, canvasFormat());
        if (!image.isNull())
            image.fill(0);
        return image;
    }

    // Where frame index's picture data begin (after its descriptor and palette).
    qint64 pictureStart(int index) const
    {
        const Block &block = blocks.at(index);
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        const uchar flags = bytes[block.descriptor + 9];
        return block.descriptor + 10 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0);
    }

    // giflib's record of frame index alone on the screen, read up to its pixels, or
    // null when its descriptor does not read. Nothing of the data is copied.
    GifFileType *openFrame(int index, FrameReader &reader)
    {
        static const char kTrailer = ';';
        const Block &block = blocks.at(index);
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        const qint64 picture = pictureStart(index);
        if (!codesLooked[size_t(index)]) {
            codes[size_t(index)] = withoutEmptyClears(bytes + picture, bytes + block.end, block.cut, hold);
            codesLooked[size_t(index)] = 1;
        }
        const QByteArray &cleaned = codes[size_t(index)];
        reader.pieces[0] = {data.constData(), screenEnd};
        reader.pieces[1] = {data.constData() + block.descriptor, picture - block.descriptor};
        reader.pieces[2] = cleaned.isNull() ? FrameReader::Piece{data.constData() + picture, block.end - picture}
                                            : FrameReader::Piece{cleaned.constData(), cleaned.size()};
        reader.pieces[3] = {&kTrailer, 1};
        reader.decoder = std::make_unique<Gif::Decoder>(&reader, FrameReader::read);
        GifFileType *gif = reader.decoder->get();
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (!gif || DGifGetRecordType(gif, &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
            DGifGetImageDesc(gif) == GIF_ERROR || gif->Image.Width <= 0 || gif->Image.Height <= 0)
            return nullptr;
        return gif;
    }

    // The area of a canvas pixel, in the units of the splits.
    quint64 cellArea() const { return quint64(screen.width()) * quint64(screen.height()); }

    // Averages the drawn pixels of one canvas row into it: sums holds, for each of
    // columns canvas columns from first on, the colour sums of the opaque screen
    // pixels drawn in it and their area, each weighted by its share; the rest of the
    // pixel's area keeps what was there. The sums are emptied.
    void mergeRow(QImage &image, int row, int first, quint64 *sums, int columns) const
    {
        const quint64 box = cellArea();
        const quint64 half = box / 2;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int i = 0; i < columns; ++i) {
            quint64 *sum = sums + size_t(i) * 4;
            const quint64 drawn = sum[3];
            if (drawn == 0)
                continue;
            const int c = first + i;
            const quint64 kept = box - qMin(drawn, box);
            const QRgb old = out[c];
            out[c] = qRgba(int((sum[0] + kept * quint64(qRed(old)) + half) / box),
                           int((sum[1] + kept * quint64(qGreen(old)) + half) / box),
                           int((sum[2] + kept * quint64(qBlue(old)) + half) / box),
                           int((qMin(drawn, box) * 255 + kept * quint64(qAlpha(old)) + half) / box));
            std::fill(sum, sum + 4, quint64(0));
        }
    }

    // The first and the last canvas pixel of a side (of target pixels over source)
    // that the screen pixels from first to last touch.
    static int firstCell(qint64 first, qint64 source, qint64 target)
    {
        return int(BoxReducer::split(first, source, target).cell);
    }
    static int lastCell(qint64 last, qint64 source, qint64 target)
    {
        const BoxReducer::Split split = BoxReducer::split(last, source, target);
        return int(split.cell) + (split.second > 0 ? 1 : 0);
    }

    // The bytes of the sums draw() holds for a frame of that rectangle on the screen.
    qint64 drawSumBytes(const QRect &onScreen, bool interlaced) const
    {
        if (!reduced() || onScreen.isEmpty())
            return 0;
        const qint64 sw = screen.width();
        const qint64 sh = screen.height();
        const qint64 columns =
            lastCell(onScreen.right(), sw, canvas.width()) - firstCell(onScreen.left(), sw, canvas.width()) + 1;
        const qint64 rows =
            lastCell(onScreen.bottom(), sh, canvas.height()) - firstCell(onScreen.top(), sh, canvas.height()) + 1;
        return bandRows(columns, rows, interlaced) * columns * 4 * qint64(sizeof(quint64));
    }
    // The canvas rows of sums kept at a time: two for rows in order (a screen row may
    // lie in two), as many as kInterlacedSumBytes hold for an interlaced frame.
    static qint64 bandRows(qint64 columns, qint64 rows, bool interlaced)
    {
        return interlaced ? qBound<qint64>(1, kInterlacedSumBytes / (columns * 4 * 8), rows) : qMin<qint64>(2, rows);
    }

    // Draws frame index over image (in place when the caller hands over the only
    // reference); drawn receives the rectangle of the screen the frame covers. Rows
    // the data does not reach stay as they were. On a reduced canvas each canvas
    // pixel takes the average of its area, the frame's opaque pixels over what the
    // area showed. The rows of an interlaced frame come pass by pass: its sums are
    // kept for a band of canvas rows at a time, as many as kInterlacedSumBytes hold,
    // the frame decoded once for each band.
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
        std::array<QRgb, 256> colors{};
        for (int i = 0; map && i < map->ColorCount && i < 256; ++i) {
            const GifColorType &c = map->Colors[i];
            colors[size_t(i)] = qRgb(c.Red, c.Green, c.Blue);
        }
        if (blocks.at(index).transparent >= 0)
            colors[size_t(blocks.at(index).transparent)] = 0;
        const bool interlaced = desc.Interlace;
        // The hold of a read has room for the line and sums of its frame.
        DecodeBudget::Hold unbounded;
        HeldBuffer<GifByteType> line(w);
        HeldBuffer<quint64> sums(drawSumBytes(onScreen, interlaced) / qint64(sizeof(quint64)));
        if (!line.take(hold ? *hold : unbounded) || !sums.take(hold ? *hold : unbounded))
            return QImage();
        const int left = desc.Left;
        const int top = desc.Top;
        const int from = onScreen.left() - left;
        const int to = onScreen.right() + 1 - left;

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
                    const QRgb color = colors[line[x]];
                    if (qAlpha(color) != 0)
                        out[x] = color;
                }
            });
            return image;
        }

        const int firstColumn = firstCell(onScreen.left(), screen.width(), canvas.width());
        const int columns = lastCell(onScreen.right(), screen.width(), canvas.width()) - firstColumn + 1;
        const int firstRow = firstCell(onScreen.top(), screen.height(), canvas.height());
        const int rows = lastCell(onScreen.bottom(), screen.height(), canvas.height()) - firstRow + 1;
        const int band = int(bandRows(columns, rows, interlaced));
        // Adds the row in the line to the sums of a canvas row, which it takes weight
        // of the height of.
        auto add = [&](quint64 *rowSums, quint64 weight) {
            for (int x = from; x < to; ++x) {
                const QRgb color = colors[line[x]];
                if (qAlpha(color) == 0)
                    continue;
                const BoxReducer::Split &split = columnSplit[size_t(left + x)];
                quint64 *sum = rowSums + size_t(split.cell - firstColumn) * 4;
                for (int part = 0; part < 2; ++part, sum += 4) {
                    const quint64 share = quint64(part == 0 ? split.first : split.second) * weight;
                    if (share == 0)
                        break;
                    sum[0] += quint64(qRed(color)) * share;
                    sum[1] += quint64(qGreen(color)) * share;
                    sum[2] += quint64(qBlue(color)) * share;
                    sum[3] += share;
                }
            }
        };
        const auto rowSums = [&](int slot) { return sums.data() + size_t(slot) * size_t(columns) * 4; };

        if (!interlaced) {
            // The rows come in order: two canvas rows of sums, one merged once a screen
            // row lies past it (or the data gives out).
            int inFlight[2] = {-1, -1};
            const auto settle = [&](int below) {
                for (int slot = 0; slot < 2; ++slot) {
                    if (inFlight[slot] >= 0 && inFlight[slot] < below) {
                        mergeRow(image, inFlight[slot], firstColumn, rowSums(slot), columns);
                        inFlight[slot] = -1;
                    }
                }
            };
            readPlaced(gif, [&](int y) {
                const int sy = top + y;
                if (sy < onScreen.top() || sy > onScreen.bottom())
                    return;
                const BoxReducer::Split &split = rowSplit[size_t(sy)];
                const int row = int(split.cell);
                settle(row);
                for (int part = 0; part < 2; ++part) {
                    const qint64 weight = part == 0 ? split.first : split.second;
                    if (weight == 0)
                        break;
                    const int slot = (row + part - firstRow) % 2;
                    inFlight[slot] = row + part;
                    add(rowSums(slot), quint64(weight));
                }
            });
            settle(std::numeric_limits<int>::max());
            return image;
        }

        for (int first = firstRow; first < firstRow + rows; first += band) {
            FrameReader again;
            GifFileType *frame = first == firstRow ? gif : openFrame(index, again);
            if (!frame)
                break;
            const int bandEnd = qMin(first + band, firstRow + rows);
            readPlaced(frame, [&](int y) {
                const int sy = top + y;
                if (sy < onScreen.top() || sy > onScreen.bottom())
                    return;
                const BoxReducer::Split &split = rowSplit[size_t(sy)];
                for (int part = 0; part < 2; ++part) {
                    const qint64 weight = part == 0 ? split.first : split.second;
                    const int row = int(split.cell) + part;
                    if (weight > 0 && row >= first && row < bandEnd)
                        add(rowSums(row - first), quint64(weight));
                }
            });
            for (int row = first; row < bandEnd; ++row)
                mergeRow(image, row, firstColumn, rowSums(row - first), columns);
        }
        return image;
    }

    // The part of canvas pixel cell (of a side of target pixels over source) that
    // the screen pixels from first to last cover, in the units of the splits.
    static quint64 covered(qint64 cell, qint64 first, qint64 last, qint64 source, qint64 target)
    {
        const qint64 from = qMax(cell * source, first * target);
        const qint64 to = qMin((cell + 1) * source, (last + 1) * target);
        return to > from ? quint64(to - from) : 0;
    }

    // Clears the rectangle of the screen a frame covered; on a reduced canvas each
    // pixel keeps what of its area lies outside the rectangle.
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
        const quint64 box = cellArea();
        const quint64 half = box / 2;
        const qint64 sw = screen.width();
        const qint64 sh = screen.height();
        const int lastRow = lastCell(rect.bottom(), sh, canvas.height());
        for (int r = firstCell(rect.top(), sh, canvas.height()); r <= lastRow; ++r) {
            const quint64 rows = covered(r, rect.top(), rect.bottom(), sh, canvas.height());
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(r));
            const int lastColumn = lastCell(rect.right(), sw, canvas.width());
            for (int c = firstCell(rect.left(), sw, canvas.width()); c <= lastColumn; ++c) {
                const quint64 columns = covered(c, rect.left(), rect.right(), sw, canvas.width());
                const quint64 kept = box - qMin(box, rows * columns);
                const QRgb old = out[c];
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

bool GifAnimation::Private::settle(qint64 maxScreenPixels, CodeTables &tables)
{
    if (blocks.isEmpty() || screenEnd < 13)
        return false;
    const auto *stored = reinterpret_cast<const uchar *>(data.constData());
    for (int i = 0; i < blocks.size() && !damaged; ++i) {
        const Block &block = blocks.at(i);
        const uchar *desc = stored + block.descriptor;
        const qint64 pixels = qint64(desc[5] | (desc[6] << 8)) * (desc[7] | (desc[8] << 8));
        damaged = decodedPixels(stored + pictureStart(i), stored + block.end, pixels, tables) < pixels;
    }
    QSize size(stored[6] | (stored[7] << 8), stored[8] | (stored[9] << 8));
    if (size.isEmpty()) {
        // A screen of no size takes the first frame's extent.
        const auto *desc = stored + blocks.first().descriptor;
        size = QSize((desc[1] | (desc[2] << 8)) + (desc[5] | (desc[6] << 8)),
                     (desc[3] | (desc[4] << 8)) + (desc[7] | (desc[8] << 8)));
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isEmpty() || (maxScreenPixels > 0 && pixels > maxScreenPixels))
        return false;
    screen = size;
    return true;
}

bool GifAnimation::Private::firstFrameReads()
{
    // Data whose first rectangle does not read, or lies off the screen, is no animation.
    Private::FrameReader reader;
    const GifFileType *gif = openFrame(0, reader);
    return gif && QRect(gif->Image.Left, gif->Image.Top, gif->Image.Width, gif->Image.Height)
                      .intersects(QRect(QPoint(0, 0), screen));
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
    DecodeBudget::Hold unbounded;
    CodeTables tables;
    if (!tables.take(unbounded) || !d->settle(maxScreenPixels, tables))
        return GifAnimation();
    d->layOut(fitted(d->screen), fitted(d->screen));
    if (!d->firstFrameReads())
        return GifAnimation();
    GifAnimation animation;
    animation.d = d;
    return animation;
}

Decoded GifAnimation::readFirst(QIODevice *device, const ReadRequest &request)
{
    Decoded decoded;
    if (!device || device->isSequential())
        return decoded;
    const qint64 start = device->pos();
    const QByteArray head = device->peek(13);
    if (head.size() < 13 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return decoded;
    decoded.format = QStringLiteral("gif");
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const QSize stated(h[6] | (h[7] << 8), h[8] | (h[9] << 8));
    if (!stated.isEmpty())
        decoded.size = stated;
    // The walk passes over the whole file to count its images; what is kept of it is
    // the screen descriptor with the global palette and the first image, one after
    // the other.
    qint64 screenEnd = -1;
    int found = 0;
    bool cut = false;
    int loops = 0;
    QList<Block> blocks = walkBlocks(device, 1, &screenEnd, &found, &cut, &loops);
    if (blocks.isEmpty() || screenEnd - start < 13)
        return decoded;
    Block first = blocks.first();
    QByteArray descriptor;
    if (device->seek(first.descriptor))
        descriptor = device->read(10);
    if (descriptor.size() < 10)
        return decoded;
    const auto *desc = reinterpret_cast<const uchar *>(descriptor.constData());
    const QRect rect(desc[1] | (desc[2] << 8), desc[3] | (desc[4] << 8), desc[5] | (desc[6] << 8),
                     desc[7] | (desc[8] << 8));
    const QSize screen = stated.isEmpty() ? QSize(rect.right() + 1, rect.bottom() + 1) : stated;
    if (screen.isEmpty())
        return decoded;
    decoded.size = screen;
    const QSize target = fitted(request.size(screen));
    if (!target.isValid() || target.width() > screen.width() || target.height() > screen.height())
        return decoded;

    // The hold outlives every buffer taken from it, and the animation that takes them.
    DecodeBudget::Hold hold;
    CodeTables tables;
    HeldBuffer<char> data(screenEnd - start + first.end - first.descriptor);
    auto d = std::make_shared<Private>();
    const qint64 headBytes = screenEnd - start;
    const qint64 frameBytes = first.end - first.descriptor;
    first.descriptor = headBytes;
    first.end = headBytes + frameBytes;
    d->blocks = {first};
    d->screenEnd = headBytes;
    d->found = found;
    d->loops = loops;
    d->damaged = cut;
    d->screen = screen;
    d->canvas = target;
    const qint64 frameSums = d->drawSumBytes(rect & QRect(QPoint(0, 0), screen), (desc[9] & 0x40) != 0);
    // The frame's cleaned picture data are at most cleanedBound() of it; the rest is
    // what it takes.
    hold = request.hold(screen, target,
        data.bytes() + tables.bytes() + cleanedBound(frameBytes) + Private::splitBytes(screen, target)
            + heldImageBytes(target, d->canvasFormat()) + qint64(rect.width()) + frameSums);
    if (!hold.isGranted()) {
        decoded.refused = true;
        return decoded;
    }
    d->hold = &hold;
    if (!data.take(hold) || !tables.take(hold) || !device->seek(start)
        || device->read(data.data(), headBytes) != headBytes || !device->seek(blocks.first().descriptor)
        || device->read(data.data() + headBytes, frameBytes) != frameBytes)
        return decoded;
    d->data = QByteArray::fromRawData(data.data(), int(data.size()));
    if (!d->settle(0, tables) || !d->layOut(target, target) || !d->firstFrameReads())
        return decoded;
    QImage frame = d->frame(0);
    decoded.damaged = d->damaged;
    d.reset();
    // A screen its first frame covers in opaque pixels is as opaque as a photo.
    if (frame.format() == QImage::Format_ARGB32 && Png::isOpaque(frame, 1))
        frame.reinterpretAsFormat(QImage::Format_RGB32);
    decoded.image = frame;
    decoded.frames = qMax(1, found);
    return decoded;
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
