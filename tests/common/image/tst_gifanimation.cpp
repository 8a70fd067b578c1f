// GIF animations held as their stored frames: each frame composed on the screen as
// the frames before it and their disposals leave it, whether reached walking on,
// jumping back or afresh; delays, clipped and cut frames; and a large screen of many
// tiny frames opened within a small memory cap.
#include "LvTest.h"

#include "AddressSpaceLimit.h"
#include "ClearCodeGif.h"
#include "IMGGifAnimation.h"

#include <QBuffer>

#include <gif_lib.h>

namespace {

// One frame to write: its rectangle filled with one index (or the given indices),
// what becomes of it, its delay (hundredths) and transparent index.
struct AnimationFrame
{
    QRect rect;
    int index = 0;
    int disposal = 1;
    int transparent = -1;
    int delay = 0;
    bool interlaced = false;
    QByteArray indices;
    bool localPalette = false;
};

// The palette: index k is the colour of kPalette[k]; a local palette swaps red and blue.
const QRgb kPalette[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

int writeAnimationBytes(GifFileType *gif, const GifByteType *data, int length)
{
    return int(static_cast<QBuffer *>(gif->UserData)->write(reinterpret_cast<const char *>(data), length));
}

QByteArray writeAnimation(const QSize &screen, const QList<AnimationFrame> &frames)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int error = 0;
    GifFileType *gif = EGifOpen(&buffer, writeAnimationBytes, &error);
    GifColorType colors[4];
    GifColorType swapped[4];
    for (int k = 0; k < 4; ++k) {
        colors[k] = {GifByteType(qRed(kPalette[k])), GifByteType(qGreen(kPalette[k])), GifByteType(qBlue(kPalette[k]))};
        swapped[k] = {colors[k].Blue, colors[k].Green, colors[k].Red};
    }
    ColorMapObject *map = GifMakeMapObject(4, colors);
    ColorMapObject *local = GifMakeMapObject(4, swapped);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screen.width(), screen.height(), 2, 0, map);
    for (const AnimationFrame &f : frames) {
        const GifByteType control[4] = {GifByteType((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)),
                                        GifByteType(f.delay & 0xff), GifByteType(f.delay >> 8),
                                        GifByteType(qMax(0, f.transparent))};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        EGifPutImageDesc(gif, f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height(), f.interlaced,
                         f.localPalette ? local : nullptr);
        QByteArray pixels = f.indices;
        if (pixels.isEmpty())
            pixels = QByteArray(f.rect.width() * f.rect.height(), char(f.index));
        // An interlaced frame stores its rows pass by pass.
        QList<int> rows;
        if (f.interlaced) {
            for (int pass = 0; pass < 4; ++pass)
                for (int y = QList<int>{0, 4, 2, 1}[pass]; y < f.rect.height(); y += QList<int>{8, 8, 4, 2}[pass])
                    rows << y;
        } else {
            for (int y = 0; y < f.rect.height(); ++y)
                rows << y;
        }
        for (int y : rows)
            EGifPutLine(gif, reinterpret_cast<GifPixelType *>(pixels.data() + y * f.rect.width()), f.rect.width());
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    GifFreeMapObject(local);
    return buffer.data();
}

// The screen as a row of letters, one a pixel: r g b y for the palette, . for clear.
QString screenLetters(const QImage &image)
{
    QString text;
    for (int y = 0; y < image.height(); ++y) {
        if (y)
            text += QLatin1Char('/');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                text += QLatin1Char('.');
            else if (p == kPalette[0])
                text += QLatin1Char('r');
            else if (p == kPalette[1])
                text += QLatin1Char('g');
            else if (p == kPalette[2])
                text += QLatin1Char('b');
            else if (p == kPalette[3])
                text += QLatin1Char('y');
            else
                text += QLatin1Char('?');
        }
    }
    return text;
}

// The screen averaged over boxes of side x side pixels, premultiplied, rounded to
// the nearest.
QImage boxAverage(const QImage &screen, int side)
{
    const QImage source = screen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage averaged(screen.width() / side, screen.height() / side, QImage::Format_ARGB32_Premultiplied);
    const int box = side * side;
    for (int y = 0; y < averaged.height(); ++y) {
        for (int x = 0; x < averaged.width(); ++x) {
            int sums[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < side; ++dy)
                for (int dx = 0; dx < side; ++dx) {
                    const QRgb p = reinterpret_cast<const QRgb *>(source.constScanLine(y * side + dy))[x * side + dx];
                    sums[0] += qRed(p);
                    sums[1] += qGreen(p);
                    sums[2] += qBlue(p);
                    sums[3] += qAlpha(p);
                }
            reinterpret_cast<QRgb *>(averaged.scanLine(y))[x] =
                qRgba((sums[0] + box / 2) / box, (sums[1] + box / 2) / box, (sums[2] + box / 2) / box,
                      (sums[3] + box / 2) / box);
        }
    }
    return averaged;
}

AnimationFrame spec(const QRect &rect, int index, int disposal = 1, int transparent = -1)
{
    AnimationFrame f;
    f.rect = rect;
    f.index = index;
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}

} // namespace

Q_DECLARE_METATYPE(AnimationFrame)

class TstGifAnimation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each case: frames on a 4 x 2 screen and the screen after each frame.
    void composition_data()
    {
        QTest::addColumn<QList<AnimationFrame>>("frames");
        QTest::addColumn<QStringList>("screens");
        QTest::newRow("frames left in place")
            << QList<AnimationFrame>{spec({0, 0, 4, 2}, 0), spec({1, 0, 2, 1}, 1), spec({3, 1, 1, 1}, 2)}
            << QStringList{"rrrr/rrrr", "rggr/rrrr", "rggr/rrrb"};
        QTest::newRow("a frame cleared after it")
            << QList<AnimationFrame>{spec({0, 0, 2, 2}, 0, 2), spec({2, 0, 2, 2}, 1)}
            << QStringList{"rr../rr..", "..gg/..gg"};
        QTest::newRow("a frame taken back after it")
            << QList<AnimationFrame>{spec({0, 0, 4, 2}, 0), spec({0, 0, 2, 1}, 1, 3), spec({3, 0, 1, 1}, 2)}
            << QStringList{"rrrr/rrrr", "ggrr/rrrr", "rrrb/rrrr"};
        QTest::newRow("transparent pixels show what is under them")
            << QList<AnimationFrame>{spec({0, 0, 4, 2}, 0), spec({0, 0, 4, 2}, 3, 1, 3)}
            << QStringList{"rrrr/rrrr", "rrrr/rrrr"};
        AnimationFrame holes = spec({0, 0, 4, 1}, 0, 1, 3);
        holes.indices = QByteArray::fromHex("01030203");
        QTest::newRow("a frame with holes")
            << QList<AnimationFrame>{spec({0, 0, 4, 2}, 3), holes} << QStringList{"yyyy/yyyy", "gyby/yyyy"};
        AnimationFrame local = spec({0, 0, 4, 2}, 0);
        local.localPalette = true;
        QTest::newRow("a frame of its own palette")
            << QList<AnimationFrame>{spec({0, 0, 4, 2}, 1), local} << QStringList{"gggg/gggg", "bbbb/bbbb"};
        QTest::newRow("a frame reaching past the screen")
            << QList<AnimationFrame>{spec({2, 1, 5, 3}, 1)} << QStringList{"..../..gg"};
    }

    void composition()
    {
        QFETCH(QList<AnimationFrame>, frames);
        QFETCH(QStringList, screens);
        const QByteArray bytes = writeAnimation(QSize(4, 2), frames);
        const IMG::GifAnimation walked = IMG::GifAnimation::fromData(bytes, 100, 0);
        QVERIFY(!walked.isNull());
        QCOMPARE(walked.count(), frames.size());
        QCOMPARE(walked.size(), QSize(4, 2));
        // Walking on, then back from the last to the first.
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(screenLetters(walked.frame(i)), screens.at(i));
        for (int i = frames.size() - 1; i >= 0; --i)
            QCOMPARE(screenLetters(walked.frame(i)), screens.at(i));
        // Straight to each from a fresh opening.
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(screenLetters(IMG::GifAnimation::fromData(bytes, 100, 0).frame(i)), screens.at(i));
        QVERIFY(walked.frame(frames.size()).isNull());
        QVERIFY(walked.frame(-1).isNull());
    }

    // Interlaced rows land in their own places.
    void interlaced()
    {
        AnimationFrame f = spec({0, 0, 2, 9}, 0);
        f.interlaced = true;
        for (int y = 0; y < 9; ++y)
            f.indices += QByteArray(2, char(y % 4));
        const IMG::GifAnimation animation = IMG::GifAnimation::fromData(writeAnimation(QSize(2, 9), {f}), 10, 0);
        QCOMPARE(screenLetters(animation.frame(0)), QStringLiteral("rr/gg/bb/yy/rr/gg/bb/yy/rr"));
    }

    // Many frames with checkpoints between them: every frame, reached in any order,
    // is the frame a walk from the start gives. Each frame adds one pixel.
    void jumpsMatchTheWalk()
    {
        QList<AnimationFrame> frames{spec({0, 0, 64, 64}, 0)};
        for (int k = 1; k < 200; ++k)
            frames << spec({k % 64, (k * 7) % 64, 1, 1}, k % 4, k % 5 == 0 ? 3 : 1);
        const QByteArray bytes = writeAnimation(QSize(64, 64), frames);
        const IMG::GifAnimation walk = IMG::GifAnimation::fromData(bytes, 1000, 0);
        QList<QImage> walked;
        for (int i = 0; i < walk.count(); ++i)
            walked << walk.frame(i);
        const IMG::GifAnimation jumps = IMG::GifAnimation::fromData(bytes, 1000, 0);
        for (int i : {199, 3, 150, 149, 0, 77, 198, 64, 65, 5})
            QCOMPARE(jumps.frame(i), walked.at(i));
    }

    // Frames given at a smaller size are composed at that size, each pixel the
    // average of the box of screen pixels it stands for: where the frames draw and
    // clear whole boxes, each is the screen the full walk gives averaged box by box,
    // whatever order they are asked in. Delays, counts and the original stay.
    void scaledFrames()
    {
        // A 48 x 30 screen at 24 x 15: boxes of 2 x 2. Frames on even places and sizes;
        // every third one has holes of whole boxes, the others a pattern that changes
        // within each box.
        QList<AnimationFrame> frames;
        for (int k = 0; k < 40; ++k) {
            const QRect rect = k == 0 ? QRect(0, 0, 48, 30) : QRect((k * 6) % 40, (k * 4) % 24, 8, 6);
            const bool holes = k % 3 == 0 && k > 0;
            AnimationFrame f = spec(rect, 0, k % 7 == 0 && k > 0 ? 2 : 1, holes ? 1 : -1);
            for (int y = 0; y < rect.height(); ++y)
                for (int x = 0; x < rect.width(); ++x)
                    f.indices += char(holes ? (x / 2 + (y / 2) * 3 + k) % 4 : (x + 2 * y + k) % 4);
            f.delay = k;
            frames << f;
        }
        const QByteArray bytes = writeAnimation(QSize(48, 30), frames);
        const IMG::GifAnimation screens = IMG::GifAnimation::fromData(bytes, 100, 0);
        const QSize size(24, 15);
        const IMG::GifAnimation scaled = screens.scaled(size);
        QVERIFY(!scaled.isNull());
        QCOMPARE(scaled.size(), size);
        QCOMPARE(scaled.screenSize(), QSize(48, 30));
        QCOMPARE(scaled.count(), frames.size());
        QCOMPARE(scaled.fileFrameCount(), frames.size());
        for (int i : {39, 0, 17, 18, 5, 38, 21}) {
            QCOMPARE(scaled.frame(i), boxAverage(screens.frame(i), 2));
            QCOMPARE(scaled.delay(i), screens.delay(i));
        }
        // Asked of the animation itself at a size, three sizes in turn: the same.
        for (int i : {3, 30, 4, 29, 0}) {
            QCOMPARE(screens.frame(i, size), scaled.frame(i));
            QCOMPARE(screens.frame(i, QSize(16, 10)), screens.scaled(QSize(16, 10)).frame(i));
            QCOMPARE(screens.frame(i, QSize(48, 30)), screens.frame(i));
            QCOMPARE(screens.frame(i, QSize(12, 15)), screens.scaled(QSize(12, 15)).frame(i));
        }
        QVERIFY(screens.frame(40, size).isNull());
        QVERIFY(screens.frame(0, QSize()).isNull());
        QCOMPARE(screens.size(), QSize(48, 30));
        QCOMPARE(screens.frame(3).size(), QSize(48, 30));
        QVERIFY(screens.scaled(QSize()).isNull());
        QVERIFY(IMG::GifAnimation().scaled(size).isNull());
        // A size above the screen is the screen scaled smoothly.
        const QSize larger(96, 45);
        QCOMPARE(screens.scaled(larger).frame(7),
                 screens.frame(7).scaled(larger, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    // A box partly drawn takes the share of it drawn over what it showed, and a box
    // partly cleared keeps the share outside the frame: a 4 x 2 screen at 2 x 1.
    void partlyDrawnBoxes()
    {
        const QList<AnimationFrame> frames{spec({0, 0, 1, 1}, 0), spec({2, 0, 2, 2}, 1), spec({1, 0, 1, 2}, 2, 2),
                                           spec({3, 1, 1, 1}, 3)};
        const IMG::GifAnimation scaled =
            IMG::GifAnimation::fromData(writeAnimation(QSize(4, 2), frames), 10, 0).scaled(QSize(2, 1));
        const QList<QList<QRgb>> expected{
            {qRgba(64, 0, 0, 64), 0},                          // a quarter of the box red
            {qRgba(64, 0, 0, 64), qRgba(0, 255, 0, 255)},      // the other box all green
            {qRgba(32, 0, 128, 160), qRgba(0, 255, 0, 255)},   // half of it blue
            {qRgba(16, 0, 64, 80), qRgba(64, 255, 0, 255)},    // the blue cleared; a yellow pixel
        };
        for (int i = 0; i < frames.size(); ++i) {
            const QImage frame = scaled.frame(i);
            QCOMPARE(frame.format(), QImage::Format_ARGB32_Premultiplied);
            const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(0));
            QCOMPARE(QList<QRgb>({row[0], row[1]}), expected.at(i));
        }
    }

    // On a reduced canvas an interlaced frame, whose rows come pass by pass, gives
    // each canvas pixel the average of its box, as the same frame stored row by row
    // does: at even and uneven ratios, for a frame over part of the screen, and for
    // one whose sums are kept a band of canvas rows at a time (1500 x 1000 canvas
    // pixels of a 3000 x 2000 screen).
    void interlacedOnAReducedCanvas_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("size");
        QTest::newRow("2 x 9 at 1 x 3") << QSize(2, 9) << QRect(0, 0, 2, 9) << QSize(1, 3);
        QTest::newRow("uneven ratios") << QSize(97, 61) << QRect(0, 0, 97, 61) << QSize(29, 23);
        QTest::newRow("part of the screen") << QSize(90, 70) << QRect(13, 9, 51, 47) << QSize(31, 20);
        QTest::newRow("sums in bands") << QSize(3000, 2000) << QRect(0, 0, 3000, 2000) << QSize(1500, 1000);
    }
    void interlacedOnAReducedCanvas()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, rect);
        QFETCH(QSize, size);
        AnimationFrame f = spec(rect, 0);
        // Rows of one index for the narrow frame, a pattern across rows and columns else.
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x)
                f.indices += char((y + (rect.width() > 2 ? x / 3 + (x * y) % 5 : 0)) % 4);
        const QImage progressive = IMG::GifAnimation::fromData(writeAnimation(screen, {f}), 10, 0).scaled(size).frame(0);
        f.interlaced = true;
        const IMG::GifAnimation interlaced = IMG::GifAnimation::fromData(writeAnimation(screen, {f}), 10, 0);
        QVERIFY(!progressive.isNull());
        QCOMPARE(progressive.size(), size);
        QCOMPARE(interlaced.scaled(size).frame(0), progressive);
        QCOMPARE(interlaced.frame(0, size), progressive);
        if (screen == QSize(2, 9)) {
            // Rows r g b y r g b y r: each box of three rows their mean.
            QCOMPARE(progressive.pixel(0, 0), qRgb(85, 85, 85));
            QCOMPARE(progressive.pixel(0, 1), qRgb(170, 170, 0));
            QCOMPARE(progressive.pixel(0, 2), qRgb(170, 85, 85));
        }
    }

    // A screen above the budget of composed screens is composed at the size that
    // fits it: a 16384 x 16384 screen (a gigabyte a screen) of three dots opens and
    // shows every frame within a cap far below one such screen.
    void screenAboveTheBudgetIsComposedFitted()
    {
        QCOMPARE(IMG::GifAnimation::fitted(QSize(16384, 16384)), QSize(4096, 4096));
        QCOMPARE(IMG::GifAnimation::fitted(QSize(4000, 4000)), QSize(4000, 4000));
        const QSize wide = IMG::GifAnimation::fitted(QSize(65535, 1000));
        QVERIFY(qint64(wide.width()) * wide.height() <= IMG::GifAnimation::kMaxCanvasPixels);
        QVERIFY(qAbs(double(wide.width()) / wide.height() - 65.535) < 0.5);
        QCOMPARE(IMG::GifAnimation::fitted(QSize(65535, 1)), QSize(65535, 1));

        QList<AnimationFrame> frames;
        for (int k = 0; k < 3; ++k)
            frames << spec({8000 + 4 * k, 8000 + 4 * k, 1, 1}, k);
        const QByteArray bytes = writeAnimation(QSize(16384, 16384), frames);
        QVERIFY(bytes.size() < 1024);
        LvTest::AddressSpaceLimit cap(quint64(400) << 20);
        QVERIFY(cap.isSet());
        const IMG::GifAnimation animation = IMG::GifAnimation::fromData(bytes, 10, 0);
        QCOMPARE(animation.screenSize(), QSize(16384, 16384));
        QCOMPARE(animation.size(), QSize(4096, 4096));
        for (int i : {0, 2, 1}) {
            const QImage frame = animation.frame(i);
            QCOMPARE(frame.size(), QSize(4096, 4096));
            // Each dot is one pixel of a box of 4 x 4, the dots before it still there.
            const auto share = [](int channel) { return (channel + 8) / 16; };
            for (int k = 0; k < 3; ++k) {
                const QRgb dot = reinterpret_cast<const QRgb *>(frame.constScanLine(2000 + k))[2000 + k];
                const QRgb c = kPalette[k];
                QCOMPARE(dot, k <= i ? qRgba(share(qRed(c)), share(qGreen(c)), share(qBlue(c)), share(255)) : QRgb(0));
            }
        }
        QCOMPARE(animation.scaled(QSize(2048, 2048)).frame(2).size(), QSize(2048, 2048));
    }

    // Data that ends inside a row leave that row as it was, not half of it new and
    // the rest the row before's: a 4 x 2 frame of six pixels.
    void dataEndingInsideARow()
    {
        const QImage frame =
            IMG::GifAnimation::fromData(LvTest::gifWithCodes(QSize(4, 2), {256, 10, 20, 30, 40, 50, 60}), 10, 0)
                .frame(0);
        QCOMPARE(frame.size(), QSize(4, 2));
        for (int x = 0; x < 4; ++x) {
            QCOMPARE(frame.pixel(x, 0), qRgb(10 * (x + 1), 10 * (x + 1), 10 * (x + 1)));
            QCOMPARE(qAlpha(frame.pixel(x, 1)), 0);
        }
    }

    // An animation is damaged when a frame's picture data gives out before its pixels
    // do (at an end code, at the terminator, at a code that names no string yet) or
    // the file ends inside a frame; the frames still show what they have. Frames of
    // giflib's own encoder, their code table filled and cleared many times over, and
    // frames of codes chosen one by one that give every pixel are whole.
    void damagedFrameData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("damaged");
        AnimationFrame noisy = spec(QRect(0, 0, 300, 200), 0);
        quint32 seed = 7;
        for (int i = 0; i < 300 * 200; ++i) {
            seed = seed * 1103515245u + 12345u;
            noisy.indices += char((seed >> 16) % 4);
        }
        const QByteArray encoded = writeAnimation(QSize(300, 200), {spec(QRect(0, 0, 300, 200), 1), noisy,
                                                                   spec(QRect(10, 20, 64, 64), 3)});
        QTest::newRow("three frames of giflib's encoder") << encoded << 3 << false;
        QTest::newRow("the same without its trailer") << encoded.left(encoded.size() - 1) << 3 << false;
        // The descriptors of the first two frames, both over the whole screen.
        const QByteArray corner = QByteArray::fromHex("2c000000002c01");
        const int second = encoded.indexOf(corner, encoded.indexOf(corner) + 1);
        QVERIFY(second > 0 && second + 400 < encoded.indexOf(QByteArray::fromHex("2c0a001400")));
        QTest::newRow("cut inside the second frame") << encoded.left(second + 400) << 1 << true;
        // A file that ends inside its first frame still has that frame to show.
        const int first = encoded.indexOf(corner);
        QTest::newRow("cut inside the first frame") << encoded.left(first + (second - first) / 2) << 1 << true;
        const QByteArray one = writeAnimation(QSize(300, 200), {noisy});
        QTest::newRow("the picture data never ending") << one.left(one.size() - 2) << 1 << true;
        QTest::newRow("every pixel of codes one by one")
            << LvTest::gifWithCodes(QSize(4, 2), {256, 10, 20, 30, 40, 50, 60, 70, 80, 257}) << 1 << false;
        QTest::newRow("every pixel, strings of the table included")
            << LvTest::gifWithCodes(QSize(4, 2), {256, 10, 20, 258, 259, 258, 257}) << 1 << false;
        QTest::newRow("the data ending inside a row")
            << LvTest::gifWithCodes(QSize(4, 2), {256, 10, 20, 30, 40, 50, 60}) << 1 << true;
        QTest::newRow("an end code before the last pixel")
            << LvTest::gifWithCodes(QSize(4, 2), {256, 10, 20, 30, 40, 50, 60, 70, 257}) << 1 << true;
        QTest::newRow("a code that names no string yet")
            << LvTest::gifWithCodes(QSize(4, 2), {256, 10, 300, 30, 40, 50, 60, 70, 80, 257}) << 1 << true;
        QTest::newRow("clear codes alone") << LvTest::clearCodeGif(QSize(8, 8), 64) << 1 << true;
    }
    void damagedFrameData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, frames);
        QFETCH(bool, damaged);
        const IMG::GifAnimation animation = IMG::GifAnimation::fromData(bytes, 10, 0);
        QVERIFY(!animation.isNull());
        QCOMPARE(animation.count(), frames);
        QCOMPARE(animation.isDamaged(), damaged);
        QCOMPARE(animation.scaled(animation.size() / 2).isDamaged(), damaged);
        QVERIFY(!animation.frame(frames - 1).isNull());
        QVERIFY(!animation.frame(frames - 1, animation.size() / 3).isNull());
    }

    // Runs of clear codes, which giflib meets by resetting its whole code table each
    // time, leave the pixels between them as they are.
    void runsOfClearCodes()
    {
        QVector<int> codes = LvTest::clearCodes(3000);
        codes << 256;
        for (int i = 0; i < 10; ++i)
            codes << i * 20;
        codes += LvTest::clearCodes(3000);
        codes << 256;
        for (int i = 0; i < 10; ++i)
            codes << 200 + i * 5;
        const IMG::GifAnimation mixed = IMG::GifAnimation::fromData(LvTest::gifWithCodes(QSize(20, 1), codes), 10, 0);
        QVERIFY(!mixed.isNull());
        const QImage pixels = mixed.frame(0);
        for (int x = 0; x < 20; ++x) {
            const int grey = x < 10 ? x * 20 : 200 + (x - 10) * 5;
            QCOMPARE(pixels.pixel(x, 0), qRgb(grey, grey, grey));
        }
    }

    // A frame whose data are clear codes alone shows clear, and costs nothing once
    // looked at: 2 MB of them (8 million, seconds of resetting at each decoding)
    // before five dots, shown round and round 300 times as playing does.
    void clearCodesAlone()
    {
        QByteArray bytes = LvTest::gifScreen(QSize(64, 64), 1);
        bytes += LvTest::gifFrame(QRect(0, 0, 64, 64), LvTest::clearCodes(2 << 20, 1), 1);
        for (int k = 1; k <= 5; ++k)
            bytes += LvTest::gifFrame(QRect(k, k, 1, 1), {2, 1}, 1);
        bytes += ';';
        const IMG::GifAnimation animation = IMG::GifAnimation::fromData(bytes, 10, 0);
        QCOMPARE(animation.count(), 6);
        QImage blank(64, 64, QImage::Format_ARGB32);
        blank.fill(0);
        QCOMPARE(animation.frame(0), blank);
        for (int round = 0; round < 300; ++round) {
            for (int i = 0; i < 6; ++i) {
                const QImage frame = animation.frame(i);
                QCOMPARE(frame.size(), QSize(64, 64));
                QCOMPARE(frame.pixel(i, i), i == 0 ? 0u : 0xffffffffu);
            }
        }
    }

    void delaysAndBounds()
    {
        QList<AnimationFrame> frames;
        for (int delay : {5, 0, 250}) {
            frames << spec({0, 0, 2, 2}, 1);
            frames.last().delay = delay;
        }
        const QByteArray bytes = writeAnimation(QSize(2, 2), frames);
        const IMG::GifAnimation animation = IMG::GifAnimation::fromData(bytes, 100, 0);
        QCOMPARE(animation.count(), 3);
        QCOMPARE(QList<int>({animation.delay(0), animation.delay(1), animation.delay(2)}), QList<int>({50, 0, 2500}));
        QCOMPARE(IMG::GifAnimation::fromData(bytes, 2, 0).count(), 2);
        // The images past the frames opened are counted, not kept.
        QCOMPARE(IMG::GifAnimation::fromData(bytes, 2, 0).fileFrameCount(), 3);
        QCOMPARE(IMG::GifAnimation::fromData(bytes, 100, 0).fileFrameCount(), 3);
        // A screen above the bound, no GIF, a file that ends inside its first frame.
        QVERIFY(IMG::GifAnimation::fromData(bytes, 100, 3).isNull());
        QVERIFY(IMG::GifAnimation::fromData(QByteArray("GIF89a"), 100, 0).isNull());
        QVERIFY(IMG::GifAnimation::fromData(QByteArray(100, 'x'), 100, 0).isNull());
        const int firstEnd = int(bytes.indexOf(char(0x21), 13 + 12));
        QVERIFY(IMG::GifAnimation::fromData(bytes.left(firstEnd - 3), 100, 0).isNull());
        // Cut inside the last frame: the frames before it are kept.
        QCOMPARE(IMG::GifAnimation::fromData(bytes.left(bytes.size() - 4), 100, 0).count(), 2);
    }

    // A 1920 x 1080 screen of 600 one-pixel frames opens and shows its frames within
    // a cap far below one screen a frame (600 x 8 MB).
    void manyTinyFramesOnALargeScreen()
    {
        QList<AnimationFrame> frames;
        for (int k = 0; k < 600; ++k)
            frames << spec({k, k % 1080, 1, 1}, k % 4);
        const QByteArray bytes = writeAnimation(QSize(1920, 1080), frames);
        QVERIFY(bytes.size() < 64 * 1024);
        LvTest::AddressSpaceLimit cap(quint64(600) << 20);
        QVERIFY(cap.isSet());
        const IMG::GifAnimation animation = IMG::GifAnimation::fromData(bytes, 2000, 0);
        QCOMPARE(animation.count(), 600);
        for (int i = 0; i < 600; i += 37) {
            const QImage screen = animation.frame(i);
            QCOMPARE(screen.size(), QSize(1920, 1080));
            QCOMPARE(screen.pixel(i, i % 1080), kPalette[i % 4]);
            QCOMPARE(qAlpha(screen.pixel(i + 1, 0)), 0);
        }
        QCOMPARE(animation.frame(599).pixel(599, 599), kPalette[599 % 4]);
    }
};

LV_TEST_CLASS(TstGifAnimation)
#include "tst_gifanimation.moc"
