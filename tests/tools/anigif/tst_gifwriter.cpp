/*
 * Writes GIFs through AniGifSaver and examines them in two ways: parseLayout walks the raw bytes
 * to check fields and block order, and decodeFrames gives back pixels and delays through giflib.
 * Most tests go through saveFrames, which opens, adds and closes in one go; the others drive a
 * saver themselves. Frames are encoded on worker threads, so output is read after close, or once a
 * progress report or a device shows how far the writing has come. Two devices stand in for the
 * output file to make writes fail or block at a known byte count.
 */
#include "LvTest.h"

#include "AniGifFixture.h"
#include "AniGifSaver.h"
#include "CoParallel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QWaitCondition>

#include <gif_lib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// ---- the written bytes, block by block

struct WrittenBlock
{
    int introducer = 0; // 0x21 extension, 0x2C image
    // For an extension, 0xf9 is a graphic control, 0xfe a comment and 0xff an application block.
    // It stays 0 for an image.
    int label = 0;
    QList<QByteArray> subBlocks; // of an extension
    int left = 0, top = 0, width = 0, height = 0, packed = 0;
    // The image's own colour table, 3 bytes an entry; empty when the descriptor announces none.
    QByteArray table;
    int codeSize = 0;
};

// What parseLayout found. When ok is false the fields and blocks hold what was read before the
// walk stopped, so a test should check ok first.
struct WrittenLayout
{
    bool ok = false;
    QByteArray header;
    int width = 0, height = 0, packed = 0, background = 0, aspect = 0;
    QList<WrittenBlock> blocks;

    // Keeps the order of the file. The introducer is checked as well, because an image's label is
    // 0 and says nothing.
    QList<WrittenBlock> withLabel(int label) const
    {
        QList<WrittenBlock> out;
        for (const WrittenBlock &b : blocks)
            if (b.introducer == 0x21 && b.label == label)
                out << b;
        return out;
    }
    QList<WrittenBlock> images() const
    {
        QList<WrittenBlock> out;
        for (const WrittenBlock &b : blocks)
            if (b.introducer == 0x2c)
                out << b;
        return out;
    }
};

// Reads a 16-bit number stored low byte first: the bytes 2c 01 give 44 + 256 = 300. The casts keep
// bytes from 0x80 up from turning negative where char is signed. The caller makes sure that at + 1
// is inside the array.
int le16(const QByteArray &b, int at)
{
    return uchar(b.at(at)) | (uchar(b.at(at + 1)) << 8);
}

// Walks the file; ok only when every block is whole and the trailer ends it.
WrittenLayout parseLayout(const QByteArray &b)
{
    WrittenLayout out;
    // 6 bytes of signature and 7 of screen come before anything else.
    if (b.size() < 13)
        return out;
    out.header = b.left(6);
    out.width = le16(b, 6);
    out.height = le16(b, 8);
    out.packed = uchar(b.at(10));
    out.background = uchar(b.at(11));
    out.aspect = uchar(b.at(12));
    int at = 13;
    // The low three bits n stand for 2^(n+1) entries of 3 bytes, so 7 gives 3 << 8 = 768 bytes.
    // Without the flag in the top bit those bits are set but no table follows.
    if (out.packed & 0x80)
        at += 3 << ((out.packed & 7) + 1);
    // Moves past a chain of sub-blocks, each a length byte and its data, up to the zero length
    // that ends it. False means that the file ran out first. With a null list the data is skipped
    // without being kept.
    const auto subBlocks = [&](QList<QByteArray> *into) {
        while (at < b.size()) {
            const int n = uchar(b.at(at++));
            if (n == 0)
                return true;
            if (at + n > b.size())
                return false;
            if (into)
                *into << b.mid(at, n);
            at += n;
        }
        return false;
    };
    while (at < b.size()) {
        const int introducer = uchar(b.at(at++));
        if (introducer == 0x3b) {
            // Bytes after the trailer make the file wrong too, which is how a trailer written
            // twice would be noticed.
            out.ok = at == b.size();
            return out;
        }
        WrittenBlock block;
        block.introducer = introducer;
        if (introducer == 0x21) {
            if (at >= b.size())
                return out;
            block.label = uchar(b.at(at++));
            if (!subBlocks(&block.subBlocks))
                return out;
        } else if (introducer == 0x2c) {
            // The descriptor is four 16-bit numbers and a packed byte.
            if (at + 9 > b.size())
                return out;
            block.left = le16(b, at);
            block.top = le16(b, at + 2);
            block.width = le16(b, at + 4);
            block.height = le16(b, at + 6);
            block.packed = uchar(b.at(at + 8));
            at += 9;
            if (block.packed & 0x80) {
                const int size = 3 << ((block.packed & 7) + 1);
                // If the file is too short, mid returns fewer bytes, but at still moves by the
                // full size, so the check that follows ends the walk.
                block.table = b.mid(at, size);
                at += size;
            }
            if (at >= b.size())
                return out;
            block.codeSize = uchar(b.at(at++));
            // The compressed pixels are only stepped over here; their content is judged by the
            // giflib decoder.
            if (!subBlocks(nullptr))
                return out;
        } else {
            return out;
        }
        out.blocks << block;
    }
    // The bytes ended without a trailer, so ok is still false.
    return out;
}

// ---- the frames, decoded by giflib

using AniGifFixture::DecodedFrame;
using AniGifFixture::decodeFrames;

// ---- writing through the saver

struct SavedGif
{
    bool opened = false;
    bool added = true;
    bool closed = false;
    QByteArray bytes;
};

// Runs a whole save into memory and notes each step's result instead of checking it, so that the
// test can. The delay is in hundredths of a second, the unit of the file. With threads at 0 the
// saver keeps its own worker count, and a null comment is not set at all.
SavedGif saveFrames(const QSize &canvas, const QList<QImage> &frames, int loopCount = 0, int delay = 10,
                    const QString &comment = QString(), int threads = 0)
{
    SavedGif out;
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    AniGifSaver saver(canvas.width(), canvas.height());
    if (threads > 0)
        saver.setThreadCount(threads);
    if (!comment.isNull())
        saver.setComment(comment);
    out.opened = saver.open(&buffer, loopCount, frames.size());
    // addFrame stands before the && so that it still runs after a refusal; added ends true only if
    // no frame was refused.
    for (const QImage &frame : frames)
        out.added = saver.addFrame(frame, delay) && out.added;
    out.closed = saver.close();
    return out;
}

QImage filled(const QSize &size, QImage::Format format, QRgb colour)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// Distinct colours, one per pixel of a row.
QImage colourRow(int count, QImage::Format format, bool withBlack)
{
    QImage image(count, 2, format);
    for (int x = 0; x < count; ++x) {
        // The blue part 255 - x alone keeps the colours apart for up to 256 of them. With black
        // asked for, it takes the place of the first.
        const QRgb c = withBlack && x == 0 ? qRgb(0, 0, 0) : qRgb((x * 37) % 256, (x * 11 + 60) % 256, 255 - x);
        image.setPixel(x, 0, c);
        image.setPixel(x, 1, c);
    }
    return image;
}

// Refuses every write past limit bytes, counting the refused calls.
class GifWriterLimitedDevice : public QIODevice
{
public:
    explicit GifWriterLimitedDevice(qint64 limit)
        : mLimit(limit)
    {
    }
    bool isSequential() const override { return true; }
    // Atomic because the saver's workers write while the test's thread reads the counts.
    std::atomic<int> refused{0};
    std::atomic<qint64> accepted{0};

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 n) override
    {
        // A write that would cross the limit is refused whole and doesn't count. With 1100 of 1200
        // bytes taken, a write of 150 fails, yet a later single byte is still accepted.
        if (accepted + n > mLimit) {
            ++refused;
            return -1;
        }
        accepted += n;
        return n;
    }

private:
    const qint64 mLimit;
};

// Holds every write past the first held bytes until released.
class GifWriterHoldingDevice : public QIODevice
{
public:
    explicit GifWriterHoldingDevice(qint64 free)
        : mFree(free)
    {
    }
    bool isSequential() const override { return true; }
    // Lets the waiting write go on and ends the holding for good; later writes pass at once.
    void release()
    {
        QMutexLocker lock(&mMutex);
        mHeld = false;
        mCondition.wakeAll();
    }
    // True while a write is stuck in the device, which tells the test that a worker has reached
    // that point.
    bool holding()
    {
        QMutexLocker lock(&mMutex);
        return mWaiting;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 n) override
    {
        QMutexLocker lock(&mMutex);
        // The condition is tested again after each wake-up, since a wait may end without a
        // release. While waiting, the mutex is free, so holding and release can be called from the
        // test's thread.
        while (mHeld && mWritten + n > mFree) {
            mWaiting = true;
            mCondition.wait(&mMutex);
        }
        mWaiting = false;
        mWritten += n;
        return n;
    }

private:
    QMutex mMutex;
    QWaitCondition mCondition;
    const qint64 mFree;
    qint64 mWritten = 0;
    bool mHeld = true;
    bool mWaiting = false;
};

} // namespace

class TstGifWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenAndLoopBlock_data()
    {
        QTest::addColumn<int>("loopCount");
        QTest::addColumn<int>("repeat"); // -1: no loop block
        // The block stores the repeats after the first play, so 3 plays become 2, and one play
        // needs no block. The field has 16 bits, which is why 70000 is held to 65535.
        QTest::newRow("0 forever") << 0 << 0;
        QTest::newRow("1 once") << 1 << -1;
        QTest::newRow("-1 once") << -1 << -1;
        QTest::newRow("3 plays") << 3 << 2;
        QTest::newRow("70000 plays, held") << 70000 << 65535;
    }
    void screenAndLoopBlock()
    {
        QFETCH(int, loopCount);
        QFETCH(int, repeat);
        const SavedGif gif = saveFrames(QSize(300, 7), {filled(QSize(3, 2), QImage::Format_RGB32, 0xff102030)},
                                        loopCount);
        QVERIFY(gif.opened && gif.added && gif.closed);
        const WrittenLayout layout = parseLayout(gif.bytes);
        QVERIFY(layout.ok);
        QCOMPARE(layout.header, QByteArray("GIF89a"));
        QCOMPARE(layout.width, 300);
        QCOMPARE(layout.height, 7);
        // The top bit of 0x77 is clear, so the screen has no global table and the first block
        // starts at byte 13.
        QCOMPARE(layout.packed, 0x77);
        QCOMPARE(layout.background, 0);
        QCOMPARE(layout.aspect, 0);
        const QList<WrittenBlock> loops = layout.withLabel(0xff);
        if (repeat < 0) {
            QVERIFY(loops.isEmpty());
            // Without a loop block the first frame's graphic control follows the screen directly.
            QCOMPARE(gif.bytes.at(13), '\x21');
            QCOMPARE(uchar(gif.bytes.at(14)), uchar(0xf9));
            return;
        }
        QCOMPARE(loops.size(), 1);
        // Right after the screen: 19 bytes.
        QCOMPARE(gif.bytes.mid(13, 19).left(16), QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16));
        // The screen ends at byte 13 and the count comes 16 bytes into the block, so it is at 29
        // and 30, with the terminator at 31.
        QCOMPARE(le16(gif.bytes, 29), repeat);
        QCOMPARE(gif.bytes.at(31), '\0');
    }

    void delays_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("written");
        // Delays below 2 hundredths, negative ones included, are written as 2, and those past the
        // 16-bit field as 65535.
        QTest::newRow("0") << 0 << 2;
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("-5") << -5 << 2;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("300") << 300 << 300;
        QTest::newRow("70000 held to 65535") << 70000 << 65535;
    }
    void delays()
    {
        QFETCH(int, delay);
        QFETCH(int, written);
        const SavedGif gif = saveFrames(QSize(4, 4), {filled(QSize(4, 4), QImage::Format_RGB32, 0xff00ff00)}, 0,
                                        delay);
        QVERIFY(gif.closed);
        const QList<WrittenBlock> controls = parseLayout(gif.bytes).withLabel(0xf9);
        QCOMPARE(controls.size(), 1);
        QCOMPARE(controls[0].subBlocks.size(), 1);
        // Byte 0 of the control data is the packed flags; the delay takes bytes 1 and 2.
        QCOMPARE(le16(controls[0].subBlocks[0], 1), written);
        const QList<DecodedFrame> frames = decodeFrames(gif.bytes);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].delay, written);
    }

    void colourTable_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("descriptor");
        QTest::addColumn<int>("codeSize");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("transparent");

        QImage three(5, 3, QImage::Format_RGB32);
        three.fill(qRgb(200, 10, 10));
        three.setPixel(1, 1, qRgb(0, 200, 0));
        three.setPixel(4, 2, qRgb(0, 0, 90));
        // The table is rounded up to a power of two: 3 colours need 4 entries, written as size
        // bits 1 with the table flag, 0x81. Control 0x04 keeps the frame in place for the next one
        // and has no transparent index, which is then 0xff.
        QTest::newRow("RGB32, 3 colours") << three << 4 << 0x81 << 2 << 0x04 << 0xff;
        // One colour still needs a table of 2 entries, the smallest there is, and the LZW code
        // size doesn't go below 2.
        QTest::newRow("RGB32, 1 colour") << filled(QSize(6, 2), QImage::Format_RGB32, qRgb(9, 99, 199)) << 2
                                         << 0x80 << 2 << 0x04 << 0xff;
        // 255 colours and the transparent entry fill the table exactly. Control 0x09 combines the
        // transparency flag with clearing the frame's area before the next one.
        QTest::newRow("ARGB32, 255 opaque colours")
            << colourRow(255, QImage::Format_ARGB32, false) << 256 << 0x87 << 8 << 0x09 << 255;
        // The same opaque pixels in a format with alpha: the format alone, not the pixels, brings
        // in the transparent entry, here index 3 after three colours.
        QImage threeAlpha = three.convertToFormat(QImage::Format_ARGB32);
        QTest::newRow("ARGB32, 3 opaque colours") << threeAlpha << 4 << 0x81 << 2 << 0x09 << 3;
        QTest::newRow("premultiplied, 3 opaque colours")
            << three.convertToFormat(QImage::Format_ARGB32_Premultiplied) << 4 << 0x81 << 2 << 0x09 << 3;
        QTest::newRow("RGB32, 5 colours") << colourRow(5, QImage::Format_RGB32, true) << 8 << 0x82 << 3 << 0x04
                                          << 0xff;
    }
    void colourTable()
    {
        QFETCH(QImage, image);
        QFETCH(int, entries);
        QFETCH(int, descriptor);
        QFETCH(int, codeSize);
        QFETCH(int, control);
        QFETCH(int, transparent);
        const SavedGif gif = saveFrames(image.size(), {image});
        QVERIFY(gif.closed);
        const WrittenLayout layout = parseLayout(gif.bytes);
        QVERIFY(layout.ok);
        const QList<WrittenBlock> images = layout.images();
        QCOMPARE(images.size(), 1);
        QCOMPARE(images[0].packed, descriptor);
        QCOMPARE(images[0].table.size(), 3 * entries);
        QCOMPARE(images[0].codeSize, codeSize);
        QCOMPARE(QRect(images[0].left, images[0].top, images[0].width, images[0].height), image.rect());
        const QList<WrittenBlock> controls = layout.withLabel(0xf9);
        QCOMPARE(controls.size(), 1);
        QCOMPARE(int(uchar(controls[0].subBlocks[0].at(0))), control);
        // In the control data the transparent index comes after the flags and the two delay bytes.
        QCOMPARE(int(uchar(controls[0].subBlocks[0].at(3))), transparent);
        // So few colours fit the table as they are.
        const QList<DecodedFrame> frames = decodeFrames(gif.bytes);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].image, image.convertToFormat(QImage::Format_ARGB32));
    }

    // Pixels of alpha below 128 are transparent whatever their colour and pass
    // no error on: bright hidden colours beside a dark area would otherwise push
    // the dark pixels over to the light grey of the far side.
    void transparentPixelsPassNoError()
    {
        // Three vertical areas: white that counts as transparent up to x 5, dark grey up to 17,
        // lighter grey from 18. The pixel at x 20 has alpha 128, the lowest value that counts as
        // opaque, and must come out fully opaque.
        QImage image(24, 8, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb c;
                if (x < 6)
                    c = qRgba(255, 255, 255, x % 2 ? 127 : 0);
                else if (x < 18)
                    c = qRgba(40, 40, 40, 255);
                else
                    c = qRgba(150, 150, 150, x == 20 ? 128 : 255);
                image.setPixel(x, y, c);
            }
        }
        const SavedGif gif = saveFrames(image.size(), {image});
        QVERIFY(gif.closed);
        const QList<DecodedFrame> frames = decodeFrames(gif.bytes);
        QCOMPARE(frames.size(), 1);
        // Two opaque colours would leave index 2 for transparency, but the last entry of a table
        // of four is expected.
        QCOMPARE(frames[0].transparentIndex, 3);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb expected = x < 6 ? 0u : (x < 18 ? qRgb(40, 40, 40) : qRgb(150, 150, 150));
                // Without error passed on from the hidden white, the flat greys come back exactly.
                // A single dark pixel turned to 150 fails here.
                QCOMPARE(frames[0].image.pixel(x, y), expected);
            }
        }
    }

    // A colour whose octree path ends takes the nearest of the quantised colours,
    // never the transparent entry or an unused black one.
    void fallbackNeverTransparent()
    {
        QImage image(64, 48, QImage::Format_ARGB32);
        QImage palette = colourRow(254, QImage::Format_ARGB32, true);
        // A near black beside the pure black at index 0 gives two very close dark colours. The
        // picture reads only row 0 of this strip.
        palette.setPixel(1, 0, qRgb(3, 3, 3));
        palette.setPixel(1, 1, qRgb(3, 3, 3));
        // Steps of 7 across and 13 down scatter the 254 colours, so neighbours differ strongly and
        // dithering has errors to pass on.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, palette.pixel((x * 7 + y * 13) % 254, 0));
        // A black area beside dark ones: dithering walks its pixels off the paths.
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 40; ++x)
                image.setPixel(x, y, (x + y) % 3 ? qRgb(0, 0, 0) : qRgb(3, 3, 3));
        const SavedGif gif = saveFrames(image.size(), {image});
        QVERIFY(gif.closed);
        const QList<DecodedFrame> frames = decodeFrames(gif.bytes);
        QCOMPARE(frames.size(), 1);
        // Only the alpha is checked: the source is opaque throughout, so a pixel given the
        // transparent entry shows at once. The colours themselves may differ through dithering.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(qAlpha(frames[0].image.pixel(x, y)) == 255, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void otherFormatsConverted_data()
    {
        QTest::addColumn<QImage>("image");
        QImage indexed(7, 3, QImage::Format_Indexed8);
        // Three colours fit a table unchanged, so the decoded frame can be compared exactly.
        indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(10, 20, 30)});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                indexed.setPixel(x, y, uint((x + y) % 3));
        QTest::newRow("Indexed8") << indexed;
        QTest::newRow("RGB888") << indexed.convertToFormat(QImage::Format_RGB888);
        QImage grey(9, 2, QImage::Format_Grayscale8);
        // The first row cycles through 0, 100 and 200, the second is 255: four greys, again few
        // enough to be kept as they are.
        for (int x = 0; x < 9; ++x) {
            grey.scanLine(0)[x] = uchar(x % 3 * 100);
            grey.scanLine(1)[x] = uchar(255);
        }
        QTest::newRow("Grayscale8") << grey;
        // The 16-bit format has already lost some colour bits, so the frame is compared with this
        // image converted, not with the indexed one.
        QTest::newRow("RGB16") << indexed.convertToFormat(QImage::Format_RGB16);
    }
    void otherFormatsConverted()
    {
        QFETCH(QImage, image);
        const SavedGif gif = saveFrames(image.size(), {image});
        QVERIFY(gif.added && gif.closed);
        const QList<DecodedFrame> frames = decodeFrames(gif.bytes);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].image, image.convertToFormat(QImage::Format_ARGB32));
    }

    void refusedFrames()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        AniGifSaver saver(8, 8);
        // Before open there is nothing to write to, so the frame is refused.
        QVERIFY(!saver.addFrame(filled(QSize(8, 8), QImage::Format_RGB32, 0xff000000), 5)); // not open
        QVERIFY(saver.open(&buffer, 0, 3));
        QVERIFY(!saver.addFrame(QImage(), 5));
        // Width and height are 16-bit numbers in the file, so 70000 can't be stored.
        QVERIFY(!saver.addFrame(filled(QSize(70000, 1), QImage::Format_RGB32, 0xff336699), 5));
        QVERIFY(saver.addFrame(filled(QSize(8, 8), QImage::Format_RGB32, 0xff336699), 5)); // no error left
        // Three frames were announced and one was taken. Close succeeds all the same, so the
        // announced count is no obligation.
        QVERIFY(saver.close());
        QCOMPARE(decodeFrames(bytes).size(), 1);

        AniGifSaver wide(70000, 2);
        QByteArray none;
        QBuffer other(&none);
        other.open(QIODevice::WriteOnly);
        // The canvas has the same 16-bit bound, checked by open; after its failure addFrame
        // refuses even a frame of a valid size.
        QVERIFY(!wide.open(&other, 0, 1));
        QVERIFY(!wide.addFrame(filled(QSize(8, 8), QImage::Format_RGB32, 0xff336699), 5));
    }

    void unwritablePath()
    {
        QTemporaryDir dir;
        const QString root = LvTest::newTempDir(dir);
        AniGifSaver saver(8, 8);
        const QString missing = root + "/missing/out.gif";
        QVERIFY(!saver.open(missing, 0, 1));
        QVERIFY(!saver.addFrame(filled(QSize(8, 8), QImage::Format_RGB32, 0xff336699), 5));
        // Nothing was opened, so there is nothing to finish and close reports success.
        QVERIFY(saver.close());
        QVERIFY(!QFile::exists(missing));
        // The same saver is tried again after the failed open, now with a path that exists but is
        // a folder.
        QVERIFY(!saver.open(root, 0, 1)); // a folder
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void writesToPath()
    {
        QTemporaryDir dir;
        const QString path = LvTest::newTempDir(dir) + "/out.gif";
        AniGifSaver saver(8, 6);
        QVERIFY(saver.open(path, 0, 2));
        QVERIFY(saver.addFrame(filled(QSize(8, 6), QImage::Format_RGB32, 0xffff0000), 5));
        QVERIFY(saver.addFrame(filled(QSize(8, 6), QImage::Format_RGB32, 0xff0000ff), 7));
        QVERIFY(saver.close());
        // The file is read only after close, when the queued frames and the trailer have been
        // written.
        const QList<DecodedFrame> frames = decodeFrames(LvTest::readFile(path));
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[1].image.pixel(3, 3), qRgb(0, 0, 255));
        QCOMPARE(frames[1].delay, 7);
    }

    void comment_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QList<int>>("subBlocks");
        QTest::newRow("none") << QString() << QList<int>();
        QTest::newRow("short") << QStringLiteral("Lumivandra") << QList<int>{10};
        // A sub-block holds up to 255 bytes, so 300 are split into 255 and 45. Exactly 255 must
        // give one sub-block with no empty one counted after it.
        QTest::newRow("300 bytes") << QString(300, QLatin1Char('c')) << QList<int>{255, 45};
        QTest::newRow("255 bytes") << QString(255, QLatin1Char('c')) << QList<int>{255};
        // The text is not null but ends before its first character, so no comment block may
        // appear.
        QTest::newRow("nothing before a NUL") << QString(QChar(0)) + QStringLiteral("abc") << QList<int>();
        QTest::newRow("cut at a NUL") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << QList<int>{2};
        // 300 bytes in UTF-8. The first sub-block ends after 127 characters and one byte, in the
        // middle of the 128th.
        QTest::newRow("UTF-8, 150 characters of 2 bytes") << QString(150, QChar(0xe9)) << QList<int>{255, 45};
    }
    void comment()
    {
        QFETCH(QString, comment);
        QFETCH(QList<int>, subBlocks);
        const SavedGif gif = saveFrames(QSize(4, 4), {filled(QSize(4, 4), QImage::Format_RGB32, 0xff00ff00)}, 0,
                                        10, comment);
        QVERIFY(gif.closed);
        const WrittenLayout layout = parseLayout(gif.bytes);
        QVERIFY(layout.ok);
        QCOMPARE(decodeFrames(gif.bytes).size(), 1);
        const QList<WrittenBlock> comments = layout.withLabel(0xfe);
        if (subBlocks.isEmpty()) {
            QVERIFY(comments.isEmpty());
            return;
        }
        QCOMPARE(comments.size(), 1);
        QCOMPARE(layout.blocks.last().label, 0xfe); // after the frames
        QList<int> sizes;
        QByteArray text;
        for (const QByteArray &b : comments[0].subBlocks) {
            sizes << b.size();
            // The pieces are joined before decoding, because a sub-block may end inside a
            // character.
            text += b;
        }
        QCOMPARE(sizes, subBlocks);
        const int nul = comment.indexOf(QChar(0));
        QCOMPARE(QString::fromUtf8(text), nul >= 0 ? comment.left(nul) : comment);
    }

    void smallerFramesKeepTheirSize()
    {
        QImage small = filled(QSize(5, 3), QImage::Format_RGB32, qRgb(1, 2, 3));
        QImage canvas = filled(QSize(10, 10), QImage::Format_RGB32, qRgb(200, 100, 0));
        const SavedGif gif = saveFrames(QSize(10, 10), {canvas, small});
        QVERIFY(gif.closed);
        const QList<WrittenBlock> images = parseLayout(gif.bytes).images();
        QCOMPARE(images.size(), 2);
        // The smaller frame is stored as 5 x 3 at the top left corner and is not enlarged or
        // filled up to the canvas.
        QCOMPARE(QRect(images[1].left, images[1].top, images[1].width, images[1].height), QRect(0, 0, 5, 3));
        const QList<DecodedFrame> frames = decodeFrames(gif.bytes);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[1].image, small.convertToFormat(QImage::Format_ARGB32));
    }

    // A large first frame takes far longer than the small ones after it, which
    // are done first on the other workers; the file still holds the order added.
    void framesInOrderAdded()
    {
        QList<QImage> frames;
        QImage big(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < big.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(big.scanLine(y));
            // Two gradients and a small pattern in blue give far more than 256 colours, so this
            // frame has to be quantised and dithered.
            for (int x = 0; x < big.width(); ++x)
                line[x] = qRgb(x * 255 / 3999, y * 255 / 2999, 96 + ((x ^ y) & 15));
        }
        frames << big;
        for (int i = 0; i < 20; ++i) {
            // Both formats take turns, so frames with and without a transparent entry are mixed.
            // The colour depends on i and the white corner is a second colour.
            QImage f(64, 64, i % 2 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            f.fill(qRgb(i * 12, 255 - i * 12, 77));
            f.setPixel(0, 0, qRgb(255, 255, 255));
            frames << f;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        AniGifSaver saver(4000, 3000);
        saver.setThreadCount(4);
        // A request for more workers than the usable cores is cut down, so the expected number
        // depends on the machine; on a single core it is 1.
        QCOMPARE(saver.threadCount(), qMin(4, qBound(1, CoParallel::usableCores(), 16)));
        QVERIFY(saver.open(&buffer, 0, frames.size()));
        for (int i = 0; i < frames.size(); ++i)
            QVERIFY(saver.addFrame(frames[i], i + 2));
        QVERIFY(saver.close());
        const QList<DecodedFrame> decoded = decodeFrames(bytes);
        QCOMPARE(decoded.size(), 21);
        QCOMPARE(decoded[0].image.size(), QSize(4000, 3000));
        QCOMPARE(decoded[0].delay, 2);
        for (int i = 1; i <= 20; ++i) {
            QCOMPARE(decoded[i].delay, i + 2);
            // decoded[0] is the big frame, so small frame i - 1 is found at i: decoded[1] has the
            // colour for 0, which is (0, 255, 77).
            QCOMPARE(decoded[i].image.pixel(10, 10), qRgb((i - 1) * 12, 255 - (i - 1) * 12, 77));
            QCOMPARE(decoded[i].image.pixel(0, 0), qRgb(255, 255, 255));
        }
        // The big frame within the dithering error of its gradient, taken over
        // blocks of 16 x 16 pixels.
        for (int y = 0; y + 16 <= 3000; y += 499) {
            for (int x = 0; x + 16 <= 4000; x += 733) {
                int d[3] = {0, 0, 0};
                for (int j = 0; j < 16; ++j)
                    for (int i = 0; i < 16; ++i) {
                        const QRgb a = big.pixel(x + i, y + j);
                        const QRgb b = decoded[0].image.pixel(x + i, y + j);
                        d[0] += qRed(a) - qRed(b);
                        d[1] += qGreen(a) - qGreen(b);
                        d[2] += qBlue(a) - qBlue(b);
                    }
                // The differences keep their signs, so dithering cancels out within a block. Over
                // 256 pixels the bound allows a mean error of less than 10 in each channel.
                QVERIFY2(qAbs(d[0]) < 256 * 10 && qAbs(d[1]) < 256 * 10 && qAbs(d[2]) < 256 * 10,
                         qPrintable(QStringLiteral("%1,%2: %3 %4 %5").arg(x).arg(y).arg(d[0]).arg(d[1]).arg(d[2])));
            }
        }
    }

    // With one worker holding a frame (its write held by the device), the next
    // addFrame waits until that frame is written.
    void addFrameWaitsForAFreeWorker()
    {
        // 13 bytes of screen and 19 of loop block make 32, so open gets through and the first byte
        // of a frame blocks. With less room open itself would hang, as nothing would release it.
        GifWriterHoldingDevice device(32);
        device.open(QIODevice::WriteOnly);
        AniGifSaver saver(16, 16);
        saver.setThreadCount(1);
        QCOMPARE(saver.threadCount(), 1);
        QVERIFY(saver.open(&device, 0, 2));
        QVERIFY(saver.addFrame(filled(QSize(16, 16), QImage::Format_RGB32, 0xff112233), 5));
        // The worker must really be stuck in its write before the pool's counts mean anything.
        QTRY_VERIFY(device.holding());
        QCOMPARE(saver.pool()->freeCount(), 0);
        QCOMPARE(saver.pool()->busyCount(), 1);
        std::atomic<bool> returned{false};
        std::atomic<bool> result{false};
        // The second addFrame blocks its caller, so it needs a thread of its own; this one has to
        // stay free to release the device.
        std::thread caller([&] {
            result = saver.addFrame(filled(QSize(16, 16), QImage::Format_RGB32, 0xff445566), 5);
            // Set after the result, so once returned is seen the result is there too.
            returned = true;
        });
        QTest::qWait(150);
        QVERIFY(!returned);
        // Must come before join, which would otherwise wait for a call that can't finish.
        device.release();
        QTRY_VERIFY(returned.load());
        caller.join();
        QVERIFY(result);
        QVERIFY(saver.close());
    }

    void failedWriteSkipsTheRest_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("limit");
        QTest::newRow("1 worker, in the second frame") << 1 << 1200;
        QTest::newRow("4 workers, in the second frame") << 4 << 1200;
        // 200 bytes are enough for the 32 of screen and loop block, so open succeeds, but not for
        // a frame of noise.
        QTest::newRow("4 workers, in the first frame") << 4 << 200;
    }
    void failedWriteSkipsTheRest()
    {
        QFETCH(int, threads);
        QFETCH(int, limit);
        GifWriterLimitedDevice device(limit);
        device.open(QIODevice::WriteOnly);
        AniGifSaver saver(40, 40);
        saver.setThreadCount(threads);
        QVERIFY(saver.open(&device, 0, 12));
        // Noise, so that each frame takes about a kilobyte.
        quint32 seed = 1;
        const auto noise = [&seed] {
            QImage f(40, 40, QImage::Format_RGB32);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    // A plain number sequence from a fixed start, so runs get the same pictures.
                    // Unsigned overflow wraps by definition, and the shift takes the upper 24
                    // bits, which vary better than the low ones.
                    seed = seed * 1664525u + 1013904223u;
                    f.setPixel(x, y, 0xff000000u | (seed >> 8));
                }
            return f;
        };
        int accepted = 0;
        bool refused = false;
        for (int i = 0; i < 12; ++i) {
            // How many frames get in before the failure is noticed depends on the workers' timing,
            // so the loop takes either outcome.
            if (!saver.addFrame(noise(), 5)) {
                refused = true;
                break;
            }
            ++accepted;
        }
        // The write fails on a worker, some time after addFrame has returned; only from here on is
        // a refusal certain.
        QTRY_VERIFY(saver.pool()->hasError());
        QVERIFY(!saver.addFrame(noise(), 5));
        Q_UNUSED(refused);
        QVERIFY(!saver.close()); // the file is incomplete
        QCOMPARE(saver.pool()->busyCount(), 0);
        // The failed write and the trailer; the frames queued after it wrote nothing.
        QVERIFY2(device.refused <= 3, qPrintable(QString::number(device.refused.load())));
        // The first frame is added before a frame has been written, so it can't meet an error.
        QVERIFY(accepted >= 1);
    }

    void closeTwiceAndNeverOpened()
    {
        {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            AniGifSaver saver(4, 4);
            QVERIFY(saver.open(&buffer, 1, 1));
            QVERIFY(saver.addFrame(filled(QSize(4, 4), QImage::Format_RGB32, 0xff00ff00), 5));
            QVERIFY(saver.close());
            const QByteArray first = bytes;
            // A second close must succeed without adding another trailer, hence the comparison
            // with the bytes kept from the first.
            QVERIFY(saver.close());
            QCOMPARE(bytes, first);
            QVERIFY(parseLayout(bytes).ok);
        }
        // Savers created and destroyed without being opened: the destructor has to end idle
        // workers without hanging, twenty times over.
        for (int i = 0; i < 20; ++i) {
            AniGifSaver saver(4, 4);
            QVERIFY(saver.threadCount() >= 1);
        }
        AniGifSaver closed(4, 4);
        QVERIFY(closed.close());
    }

    void progress_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("firstFrameValue");
        // One frame of 20 is 5 percent. With no count announced a frame adds 100, so the value
        // goes past 100 with the second.
        QTest::newRow("20 expected") << 20 << 5;
        QTest::newRow("none expected") << 0 << 100;
    }
    void progress()
    {
        QFETCH(int, expected);
        QFETCH(int, firstFrameValue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        AniGifSaver saver(32, 32);
        saver.setThreadCount(1);
        struct Report
        {
            int progress, frames;
            qint64 bytes;
        };
        QMutex mutex;
        QList<Report> reports;
        // The direct connection runs this on the thread that sends the signal, so the list needs
        // the mutex and the byte count belongs to that very moment.
        connect(&saver, &AniGifSaver::progressChanged, this,
                [&](int progress, int frames, qlonglong written) {
                    QMutexLocker lock(&mutex);
                    reports << Report{progress, frames, written};
                },
                Qt::DirectConnection);
        QVERIFY(saver.open(&buffer, 0, expected));
        const qint64 header = bytes.size();
        QImage frame(32, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                frame.setPixel(x, y, qRgb(x * 8, y * 8, (x * y) % 256));
        QVERIFY(saver.addFrame(frame, 5));
        // Gives the index of the first report that counts one frame, or -1 while there is none.
        // Reports with no frame finished may come before it.
        const auto firstFrameReport = [&]() -> int {
            QMutexLocker lock(&mutex);
            for (int i = 0; i < reports.size(); ++i)
                if (reports[i].frames == 1)
                    return i;
            return -1;
        };
        QTRY_VERIFY(firstFrameReport() >= 0);
        const int first = firstFrameReport();
        if (expected == 0)
            QCOMPARE(first, 0);
        {
            QMutexLocker lock(&mutex);
            const Report r = reports[first];
            QCOMPARE(r.progress, firstFrameValue);
            // The only worker has nothing left to write, so the reported bytes must equal what the
            // buffer holds.
            QCOMPARE(r.bytes, qint64(bytes.size()));
            QVERIFY(r.bytes > header);
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(saver.addFrame(frame, 5));
        QVERIFY(saver.close());
        QMutexLocker lock(&mutex);
        // Reports may repeat a value but must not go back.
        for (int i = 1; i < reports.size(); ++i) {
            QVERIFY(reports[i].progress >= reports[i - 1].progress);
            QVERIFY(reports[i].frames >= reports[i - 1].frames);
            QVERIFY(reports[i].bytes >= reports[i - 1].bytes);
        }
        QCOMPARE(reports.last().frames, 4);
        // Four frames: 400 / 20 is 20 percent, and 400 without an announced count, as the value is
        // not held to 100.
        QCOMPARE(reports.last().progress, expected > 0 ? 400 / expected : 400);
    }
};

LV_TEST_CLASS(TstGifWriter)
#include "tst_gifwriter.moc"
