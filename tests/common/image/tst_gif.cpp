/*
 * Tests the writing of a single image as a GIF and the lossless turning of whole animations.
 * Fixtures are built with giflib in memory, passed through IMG::Gif, and read back with giflib, so
 * palettes, control blocks and raw colour indices can be compared and not just rendered colours.
 * Qt's own GIF reader serves as a second opinion in some cases. Both giflib directions work on a
 * QBuffer reached through UserData, which must stay alive for as long as giflib reads or writes.
 */
#include "LvTest.h"

#include "IMGGif.h"
#include "ImageFixture.h"

#include <QBuffer>
#include <QProcess>

#include <gif_lib.h>

#include <memory>

namespace {

// ---- reading GIFs back through giflib

struct GifCloser
{
    // Closing also frees the slurped frames and colour maps, so pointers taken from a GifPtr end
    // with it. The error code is not wanted, hence the null.
    void operator()(GifFileType *gif) const { DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// giflib's read callback: a count below the length asked for tells giflib that the data ran out.
int readBuffer(GifFileType *gif, GifByteType *data, int length)
{
    return int(static_cast<QBuffer *>(gif->UserData)->read(reinterpret_cast<char *>(data), length));
}

// The whole file in memory (frames de-interlaced), or null.
GifPtr slurp(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifPtr gif(DGifOpen(&buffer, readBuffer, &error));
    // On failure the local GifPtr closes whatever was opened; truncated data end up here as well.
    if (!gif || DGifSlurp(gif.get()) != GIF_OK)
        return nullptr;
    // The buffer dies on return, so the pointer to it is cleared. The frames remain usable because
    // slurping has already copied everything into the GifFileType.
    gif->UserData = nullptr;
    return gif;
}

// Gives the bytes of the first block with this function code, or an empty array if the frame has
// none.
QByteArray extensionBytes(const SavedImage &image, int function)
{
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock &b = image.ExtensionBlocks[i];
        if (b.Function == function)
            return QByteArray(reinterpret_cast<const char *>(b.Bytes), b.ByteCount);
    }
    return QByteArray();
}

// All extension blocks before a frame, in order, as (function, bytes).
QList<QPair<int, QByteArray>> extensions(const SavedImage &image)
{
    QList<QPair<int, QByteArray>> out;
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock &b = image.ExtensionBlocks[i];
        out << qMakePair(b.Function, QByteArray(reinterpret_cast<const char *>(b.Bytes), b.ByteCount));
    }
    return out;
}

QRect frameRect(const SavedImage &image)
{
    const GifImageDesc &d = image.ImageDesc;
    return QRect(d.Left, d.Top, d.Width, d.Height);
}

// A frame's indices as an 8-bit grey image, so that Qt can turn it independently.
QImage frameIndices(const SavedImage &image)
{
    // Rows are copied one at a time because QImage pads each to a multiple of four bytes while
    // RasterBits is packed: a frame 11 wide takes 12 bytes a row here and 11 there.
    const GifImageDesc &d = image.ImageDesc;
    QImage out(d.Width, d.Height, QImage::Format_Grayscale8);
    for (int y = 0; y < d.Height; ++y)
        memcpy(out.scanLine(y), image.RasterBits + y * d.Width, size_t(d.Width));
    return out;
}

// ---- writing fixtures through giflib

int writeBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    return int(static_cast<QBuffer *>(gif->UserData)->write(reinterpret_cast<const char *>(data), length));
}

// One frame of a fixture: its place on the screen, its delay in hundredths of a second, and
// whether it is interlaced or has its own palette. makeAnimation writes only the low byte of the
// delay, so it must stay below 256.
struct Frame
{
    QRect rect;
    int delay = 0;
    bool interlace = false;
    bool localMap = false;
};

// An animation with a loop block, a control block per frame and a trailing
// comment; frame k's pixel (x, y) has index (x + 3y + k) % 8.
QByteArray makeAnimation(const QSize &screen, const QList<Frame> &frames)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int error = 0;
    GifFileType *gif = EGifOpen(&buffer, writeBuffer, &error);
    // Has to come before the screen descriptor, since that call writes the header with the version
    // in it.
    EGifSetGifVersion(gif, true);
    // giflib makes colour maps only for sizes that are a power of two. The two palettes differ, so
    // a frame given the wrong one can be told apart.
    GifColorType global[8], local[8];
    for (int i = 0; i < 8; ++i) {
        global[i] = GifColorType{GifByteType(i * 30), GifByteType(255 - i * 30), 7};
        local[i] = GifColorType{9, GifByteType(i * 31), GifByteType(i * 17)};
    }
    ColorMapObject *globalMap = GifMakeMapObject(8, global);
    ColorMapObject *localMap = GifMakeMapObject(8, local);
    EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 2, globalMap);
    // The loop extension has two sub-blocks, an 11-byte identifier and three bytes of data, so it
    // is written in pieces. The data are a 1 and then the loop count, low byte first; 0 means
    // looping forever.
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    const GifByteType loop[3] = {1, 0, 0};
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    for (int k = 0; k < frames.size(); ++k) {
        const Frame &f = frames[k];
        // Even frames get 0x04, disposal 1 (leave in place) without transparency. Odd frames get
        // 0x09, disposal 2 (clear to background) with the transparency flag set and index 5
        // transparent. The variation shows whether each frame keeps its own block.
        const GifByteType control[4] = {GifByteType(k % 2 ? 0x09 : 0x04), GifByteType(f.delay), 0,
                                        GifByteType(k % 2 ? 5 : 0)};
        // A control block applies to the image that follows it, so it must precede the descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        const int w = f.rect.width();
        const int h = f.rect.height();
        EGifPutImageDesc(gif, f.rect.x(), f.rect.y(), w, h, f.interlace, f.localMap ? localMap : nullptr);
        // giflib stores rows in the order they are handed over and does not interlace by itself.
        // For an interlaced frame 4 rows high the four passes give 0, 2, 1, 3.
        QList<int> order;
        if (f.interlace) {
            const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = starts[p]; y < h; y += steps[p])
                    order << y;
        } else {
            for (int y = 0; y < h; ++y)
                order << y;
        }
        for (int y : order) {
            // A step right adds 1 to the index and a step down adds 3, so flips and turns change
            // the pattern. In frame 1, pixel (2, 1) has index (2 + 3 + 1) % 8 = 6.
            QByteArray row(w, '\0');
            for (int x = 0; x < w; ++x)
                row[x] = char((x + 3 * y + k) % 8);
            EGifPutLine(gif, reinterpret_cast<GifPixelType *>(row.data()), w);
        }
    }
    // Written after the last frame, it belongs to no image, and giflib reports it on the file
    // rather than on a SavedImage.
    EGifPutComment(gif, "made for a test");
    // Closing writes the trailer byte, so the bytes are complete only after this. giflib made its
    // own copies of the maps, which is why both are freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(globalMap);
    GifFreeMapObject(localMap);
    return bytes;
}

// For an 11 x 7 screen: a frame covering it, an interlaced one with a local palette, and one that
// touches the right and bottom edges (6 + 5 = 11, 3 + 4 = 7).
QList<Frame> threeFrames()
{
    QList<Frame> frames;
    frames << Frame{QRect(0, 0, 11, 7), 10, false, false};
    frames << Frame{QRect(2, 1, 5, 4), 20, true, true};
    frames << Frame{QRect(6, 3, 5, 4), 30, false, false};
    return frames;
}

// A refused write gives an empty array, on which slurp returns null, so callers notice it there.
QByteArray written(const QImage &image, bool transparent)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!IMG::Gif::write(image, transparent, &buffer))
        return QByteArray();
    return bytes;
}

// Where a rectangle of a W x H screen lands under the transform code.
QRect turnedRect(const QRect &r, const QSize &screen, int code)
{
    // Each matrix turns the screen and shifts it back to start at 0, 0. Code 4 maps (x, y) to (H -
    // y, x): with H = 7 the rectangle at (2, 1) of 5 x 4 lands at (2, 2) as 4 x 5. Codes without a
    // case leave the rectangle where it is.
    const int W = screen.width(), H = screen.height();
    QTransform t;
    switch (code) {
    case 2:
        t = QTransform(-1, 0, 0, 1, W, 0);
        break;
    case 3:
        t = QTransform(1, 0, 0, -1, 0, H);
        break;
    case 4:
        t = QTransform(0, 1, -1, 0, H, 0);
        break;
    case 5:
        t = QTransform(-1, 0, 0, -1, W, H);
        break;
    case 6:
        t = QTransform(0, -1, 1, 0, 0, W);
        break;
    default:
        break;
    }
    return t.mapRect(QRectF(r)).toRect();
}

} // namespace

class TstGif : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected palette sizes are powers of two. The control bytes are the flags, two bytes of
    // delay and the transparent index.
    void colourMapAndControlBlock_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("mapSize");
        QTest::addColumn<QByteArray>("control");

        QImage three(3, 2, QImage::Format_RGB32);
        three.fill(Qt::red);
        three.setPixel(1, 0, qRgb(0, 200, 0));
        three.setPixel(2, 1, qRgb(0, 0, 90));
        QTest::newRow("opaque, 3 colours") << three << false << 4 << QByteArray::fromHex("040000ff");

        QImage many(300, 1, QImage::Format_ARGB32);
        // All 300 colours differ, because x / 2 separates the pixels whose x % 256 repeats. That
        // is more than a GIF palette holds, so the map must come out full at 256.
        for (int x = 0; x < 300; ++x)
            many.setPixel(x, 0, qRgba(x % 256, x / 2, 77, 255));
        many.setPixel(0, 0, 0);
        QTest::newRow("transparent, 300 colours") << many << true << 256 << QByteArray::fromHex("090000ff");

        QImage half(4, 1, QImage::Format_ARGB32);
        half.setPixel(0, 0, qRgba(255, 0, 0, 255));
        half.setPixel(1, 0, qRgba(0, 255, 0, 200));
        half.setPixel(2, 0, qRgba(0, 0, 255, 128));
        half.setPixel(3, 0, qRgba(9, 9, 9, 0));
        // Three visible pixels and a clear one need four entries, and the clear one takes the
        // last, index 3. Partial alpha counts as visible.
        QTest::newRow("transparent, 3 colours") << half << true << 4 << QByteArray::fromHex("09000003");

        QImage one(2, 2, QImage::Format_RGB32);
        one.fill(Qt::white);
        // A GIF colour map has at least two entries, so one colour still gives a map of 2.
        QTest::newRow("opaque, 1 colour") << one << false << 2 << QByteArray::fromHex("040000ff");
    }
    void colourMapAndControlBlock()
    {
        QFETCH(QImage, image);
        QFETCH(bool, transparent);
        QFETCH(int, mapSize);
        QFETCH(QByteArray, control);
        const QByteArray bytes = written(image, transparent);
        QVERIFY(bytes.startsWith("GIF89a"));
        GifPtr gif = slurp(bytes);
        QVERIFY(gif);
        // The palette is expected on the frame and not on the file.
        QVERIFY(!gif->SColorMap);
        QCOMPARE(gif->ImageCount, 1);
        const SavedImage &frame = gif->SavedImages[0];
        QCOMPARE(frameRect(frame), QRect(QPoint(0, 0), image.size()));
        QVERIFY(frame.ImageDesc.ColorMap);
        QCOMPARE(frame.ImageDesc.ColorMap->ColorCount, mapSize);
        QCOMPARE(extensionBytes(frame, GRAPHICS_EXT_FUNC_CODE), control);
        // The file ends in the comment block and the trailer.
        QVERIFY(bytes.endsWith(QByteArray::fromHex("21fe0a") + "Lumivandra" + QByteArray::fromHex("003b")));
    }

    void pixelsComeBack()
    {
        // Few colours come back exactly; alpha 0 is transparent, alpha 1 is not.
        QImage image(6, 5, QImage::Format_ARGB32);
        const QRgb colours[3] = {qRgb(200, 30, 30), qRgb(10, 160, 250), qRgb(250, 250, 0)};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                image.setPixel(x, y, colours[(x + y) % 3]);
        image.setPixel(0, 0, qRgba(50, 50, 50, 0));
        image.setPixel(5, 4, qRgba(255, 255, 255, 1));
        const QByteArray bytes = written(image, true);
        GifPtr gif = slurp(bytes);
        QVERIFY(gif);
        const SavedImage &frame = gif->SavedImages[0];
        // The transparent entry is the last one of the map. RasterBits[29] below is the final
        // pixel of 6 x 5, the one at (5, 4) with alpha 1.
        const int transparentIndex = frame.ImageDesc.ColorMap->ColorCount - 1;
        QCOMPARE(int(frame.RasterBits[0]), transparentIndex);
        QVERIFY(int(frame.RasterBits[29]) != transparentIndex);

        const QImage back = QImage::fromData(bytes, "GIF").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), image.size());
        QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(back.pixel(5, 4)), 255);
        // The two pixels with special alpha are left out, as only their opacity is fixed.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                if ((x || y) && (x != 5 || y != 4))
                    QCOMPARE(back.pixel(x, y), image.pixel(x, y));
    }

    void diffusionKeepsTheTone()
    {
        // The palette holds black and white only: pixels of alpha 100 are not fed
        // to it, yet count as opaque with their premultiplied grey of 100, which
        // the diffusion renders as a mix of about 100/255 white.
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(qRgba(255, 255, 255, 100));
        image.setPixel(0, 0, qRgb(0, 0, 0));
        image.setPixel(1, 0, qRgb(255, 255, 255));
        GifPtr gif = slurp(written(image, true));
        QVERIFY(gif);
        const SavedImage &frame = gif->SavedImages[0];
        const ColorMapObject *map = frame.ImageDesc.ColorMap;
        // Black, white and the transparent entry make three, rounded up to 4.
        QCOMPARE(map->ColorCount, 4);
        int white = 0;
        // Starts at the second row, because the first holds the two pixels set by hand. An index
        // of 2 or more would be transparent or padding.
        for (int i = 64; i < 64 * 64; ++i) {
            const int index = frame.RasterBits[i];
            QVERIFY(index < 2);
            white += map->Colors[index].Red == 255 ? 1 : 0;
        }
        // 63 rows of 64 pixels are counted. 100 / 255 is about 0.39, and the bounds leave room for
        // the error that diffusion carries along.
        const double share = double(white) / (64 * 63);
        QVERIFY2(share > 0.35 && share < 0.43, qPrintable(QString::number(share)));
    }

    // The first two writes get an open buffer, so the image itself must be the reason for refusal:
    // it is null, or its width of 65536 does not fit the 16-bit field. The last has a valid image
    // but a buffer that was never opened.
    void imagesAGifCannotHold()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!IMG::Gif::write(QImage(), false, &buffer));
        QVERIFY(!IMG::Gif::write(QImage(65536, 1, QImage::Format_RGB32), false, &buffer));
        QBuffer closed;
        QImage small(2, 2, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QVERIFY(!IMG::Gif::write(small, false, &closed));
    }

    void framesTurn_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 1; code <= 7; ++code)
            QTest::addRow("code %d", code) << code;
    }
    void framesTurn()
    {
        QFETCH(int, code);
        const QSize screen(11, 7);
        const QByteArray input = makeAnimation(screen, threeFrames());
        // Filled beforehand to show that the result replaces the contents; appended bytes would no
        // longer start with a GIF header.
        QByteArray output("old contents");
        int width = -1, height = -1;
        QVERIFY(IMG::Gif::losslessTransform(code, &input, &output, &width, &height));
        // Codes 4 and 6 are the quarter turns, which swap width and height.
        const QSize outScreen = (code == 4 || code == 6) ? screen.transposed() : screen;
        QCOMPARE(QSize(width, height), outScreen);

        GifPtr in = slurp(input);
        GifPtr out = slurp(output);
        QVERIFY(in && out);
        QCOMPARE(QSize(out->SWidth, out->SHeight), outScreen);
        QCOMPARE(out->SBackGroundColor, 2);
        QCOMPARE(out->SColorMap->ColorCount, 8);
        QCOMPARE(out->ImageCount, 3);
        for (int k = 0; k < 3; ++k) {
            const SavedImage &a = in->SavedImages[k];
            const SavedImage &b = out->SavedImages[k];
            QCOMPARE(extensions(b), extensions(a)); // loop block, delays, disposal, transparency
            QCOMPARE(bool(b.ImageDesc.ColorMap), bool(a.ImageDesc.ColorMap));
            // The second input frame is interlaced, yet the output must be progressive. slurp puts
            // interlaced rows in order, so the indices below can still be compared.
            QVERIFY(!b.ImageDesc.Interlace);
            QCOMPARE(frameRect(b), turnedRect(frameRect(a), screen, code));
            // Comparing indices rather than colours proves that no pixel was matched to a palette
            // anew.
            QCOMPARE(frameIndices(b), ImageFixture::turned(frameIndices(a), code));
        }
        QCOMPARE(out->ExtensionBlockCount, 1); // the trailing comment
        const ExtensionBlock &comment = out->ExtensionBlocks[0];
        QCOMPARE(QByteArray(reinterpret_cast<char *>(comment.Bytes), comment.ByteCount), QByteArray("made for a test"));
    }

    void turnedBackRestoresTheInput_data()
    {
        QTest::addColumn<int>("there");
        QTest::addColumn<int>("back");
        QTest::newRow("90 clockwise, then counter-clockwise") << 4 << 6;
        QTest::newRow("180 twice") << 5 << 5;
        QTest::newRow("flip twice") << 2 << 2;
    }
    void turnedBackRestoresTheInput()
    {
        QFETCH(int, there);
        QFETCH(int, back);
        QList<Frame> frames = threeFrames();
        // Output is never interlaced, so an interlaced input could not come back byte for byte.
        for (Frame &f : frames)
            f.interlace = false;
        const QByteArray input = makeAnimation(QSize(11, 7), frames);
        QByteArray turnedOnce, restored;
        // The width and height pointers may be null when the caller does not need them.
        QVERIFY(IMG::Gif::losslessTransform(there, &input, &turnedOnce, nullptr, nullptr));
        QVERIFY(turnedOnce != input);
        QVERIFY(IMG::Gif::losslessTransform(back, &turnedOnce, &restored, nullptr, nullptr));
        // Equality of the whole file covers palettes, extension blocks and compressed data
        // together.
        QCOMPARE(restored, input);
    }

    void interlacedInputComesOutProgressive()
    {
        // A file interlaced by another encoder.
        QTemporaryDir dir;
        const QString path = dir.path() + "/interlaced.gif";
        QProcess convert;
        // Needs ImageMagick's convert on the path; if it cannot be started, the wait below fails.
        // With 21 rows, each of the four interlace passes has rows to store.
        convert.start("convert", {"-size", "9x21", "gradient:red-blue", "-colors", "16", "-interlace", "GIF", path});
        QVERIFY(convert.waitForFinished(30000));
        QCOMPARE(convert.exitCode(), 0);
        const QByteArray input = LvTest::readFile(path);
        GifPtr in = slurp(input);
        QVERIFY(in);
        // Makes sure the fixture really is interlaced, as the rest would prove nothing otherwise.
        QVERIFY(in->SavedImages[0].ImageDesc.Interlace);

        QByteArray output;
        // Code 1 turns nothing, so any difference in the indices would come from reordering the
        // rows.
        QVERIFY(IMG::Gif::losslessTransform(1, &input, &output, nullptr, nullptr));
        GifPtr out = slurp(output);
        QVERIFY(out);
        QVERIFY(!out->SavedImages[0].ImageDesc.Interlace);
        QCOMPARE(frameIndices(out->SavedImages[0]), frameIndices(in->SavedImages[0]));
        QCOMPARE(QImage::fromData(output, "GIF"), QImage::fromData(input, "GIF"));
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QByteArray>("input");
        const QByteArray good = makeAnimation(QSize(11, 7), threeFrames());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a GIF") << QByteArray("PNG and more bytes than a header");
        QTest::newRow("truncated") << good.left(good.size() / 2);
        // Losing just the final trailer byte is enough for refusal, although every frame is
        // complete.
        QTest::newRow("no trailer") << good.left(good.size() - 1);
        // The frame ends at 8 + 4 = 12 on a screen 11 wide; the next case ends at 5 + 3 = 8 on one
        // 7 high.
        QTest::newRow("frame past the right edge")
            << makeAnimation(QSize(11, 7), {Frame{QRect(8, 0, 4, 7), 0, false, false}});
        QTest::newRow("frame past the bottom")
            << makeAnimation(QSize(11, 7), {Frame{QRect(0, 5, 11, 3), 0, false, false}});
        QByteArray zero = makeAnimation(QSize(11, 7), {Frame{QRect(0, 0, 1, 1), 0, false, false}});
        // Make the frame 0 pixels wide: the descriptor follows the control block.
        const int desc = zero.indexOf(QByteArray::fromHex("2c00000000010001"));
        QVERIFY(desc > 0);
        // After the 2c separator come two bytes each for left, top, width and height, so offset 5
        // is the low byte of the width.
        zero[desc + 5] = 0;
        QTest::newRow("frame 0 wide") << zero;
    }
    void badInputIsRefused()
    {
        QFETCH(QByteArray, input);
        QByteArray output;
        // Starting from -1 shows that a refused call sets both sizes to 0 and does not leave them
        // alone. They are checked once, after the last call, the one with a null input.
        int width = -1, height = -1;
        for (int code = 1; code <= 6; ++code)
            QVERIFY(!IMG::Gif::losslessTransform(code, &input, &output, &width, &height));
        QVERIFY(!IMG::Gif::losslessTransform(1, nullptr, &output, &width, &height));
        QCOMPARE(width, 0);
        QCOMPARE(height, 0);
    }
};

LV_TEST_CLASS(TstGif)
#include "tst_gif.moc"
