// GIF animations held as their stored frames: each frame composed on the screen as
// the frames before it and their disposals leave it, whether reached walking on,
// jumping back or afresh; delays, clipped and cut frames; and a large screen of many
// tiny frames opened within a small memory cap.
#include "LvTest.h"

#include "AddressSpaceLimit.h"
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

    // Frames given at another size are the screens scaled smoothly, whatever order
    // they are asked in; the stored frames, delays and the original stay as they are.
    void scaledFrames()
    {
        QList<AnimationFrame> frames{spec({0, 0, 48, 30}, 0)};
        for (int k = 1; k < 40; ++k) {
            frames << spec({(k * 5) % 40, (k * 3) % 24, 8, 6}, k % 4, k % 7 == 0 ? 2 : 1, k % 3 == 0 ? 1 : -1);
            frames.last().delay = k;
        }
        const QByteArray bytes = writeAnimation(QSize(48, 30), frames);
        const IMG::GifAnimation screens = IMG::GifAnimation::fromData(bytes, 100, 0);
        const QSize size(20, 13);
        const IMG::GifAnimation scaled = screens.scaled(size);
        QVERIFY(!scaled.isNull());
        QCOMPARE(scaled.size(), size);
        QCOMPARE(scaled.count(), frames.size());
        QCOMPARE(scaled.fileFrameCount(), frames.size());
        for (int i : {39, 0, 17, 18, 5, 38}) {
            const QImage expected = screens.frame(i).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QCOMPARE(scaled.frame(i), expected);
            QCOMPARE(scaled.delay(i), screens.delay(i));
        }
        QCOMPARE(screens.size(), QSize(48, 30));
        QCOMPARE(screens.frame(3).size(), QSize(48, 30));
        QVERIFY(screens.scaled(QSize()).isNull());
        QVERIFY(IMG::GifAnimation().scaled(size).isNull());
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
