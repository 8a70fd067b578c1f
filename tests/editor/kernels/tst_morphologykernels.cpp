#include "LvTest.h"

#include "KernelHarness.h"

#include <cmath>

using namespace KernelHarness;

namespace {

quint32 pixel(const QImage &image, int x, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
}

void setPixel(QImage &image, int x, int y, quint32 p)
{
    reinterpret_cast<quint32 *>(image.scanLine(y))[x] = p;
}

int morphologyChannel(quint32 p, int c)
{
    return int((p >> (8 * c)) & 255);
}

// The extreme of channel c over the square of offsets from..to on both axes around
// (x, y), positions outside the image skipped; start when the square is empty.
int squareExtreme(const QImage &src, int x, int y, int from, int to, int c, bool maximum)
{
    int e = maximum ? 0 : 255;
    for (int j = y + from; j <= y + to; ++j) {
        for (int i = x + from; i <= x + to; ++i) {
            if (i < 0 || j < 0 || i >= src.width() || j >= src.height())
                continue;
            const int v = morphologyChannel(pixel(src, i, j), c);
            e = maximum ? std::max(e, v) : std::min(e, v);
        }
    }
    return e;
}

quint32 packMorphologykernels(int a, int r, int g, int b)
{
    return quint32(a) << 24 | quint32(std::min(r, a)) << 16 | quint32(std::min(g, a)) << 8
        | quint32(std::min(b, a));
}

// "Dilate" and "Erode" as a direct loop over every window position.
QImage integerReference(const QImage &src, int s, bool maximum)
{
    QImage out(src.size(), src.format());
    const int h = s / 2;
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const int a = int(pixel(src, x, y) >> 24);
            int c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = s <= 0 ? (maximum ? 0 : 255) : squareExtreme(src, x, y, -h, s - h - 1, k, maximum);
            setPixel(out, x, y, packMorphologykernels(a, c[2], c[1], c[0]));
        }
    }
    return out;
}

// The fractional and grey windows, the inner square and the outer one each by a
// direct loop.
QImage fractionalReference(const QImage &src, float k, bool maximum, bool grey)
{
    if (!(k > 1.0f))
        return src;
    const int n = int(std::ceil(k));
    const int Z = n % 2 == 0 ? n + 1 : n;
    const int d = Z / 2;
    const float v = (float(Z) - k) * 0.5f;
    const float w = 1.0f - v;
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const int a = int(pixel(src, x, y) >> 24);
            int c[3];
            for (int ch = 0; ch < 3; ++ch) {
                const float outer = float(squareExtreme(src, x, y, -d, d, grey ? 2 : ch, maximum));
                const float inner = float(squareExtreme(src, x, y, -(d - 1), d - 1, grey ? 2 : ch, maximum));
                const float mixed = outer * w + inner * v;
                c[ch] = int(mixed);
            }
            setPixel(out, x, y, packMorphologykernels(a, c[2], grey ? c[2] : c[1], grey ? c[2] : c[0]));
        }
    }
    return out;
}

QImage opaqueMorphologykernels(int w, int h, quint32 colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

const QStringList kAllSix = { "Dilate", "Erode", "DilateFloat", "ErodeFloat", "DilateGray", "ErodeGray" };

} // namespace

class TstMorphologyKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController { 3 };

    QImage run(const QString &kernel, const QImage &src, const QVariant &size)
    {
        return KernelHarness::run(
            mController, kernel, FilterParamSpec::Bands::Rows, src, { { "kernelSize", size } });
    }

private Q_SLOTS:
    // The running extremes give what a loop over every window position gives, on
    // random images with transparency, in bands of rows, with images narrower or
    // shorter than the window; windows wider than 16 take the block scans along
    // the rows.
    void equalsDirectWindowLoop()
    {
        const QList<QImage> images = { randomPremultiplied(29, 23, 5), randomPremultiplied(1, 9, 6),
            randomPremultiplied(9, 1, 7), randomPremultiplied(4, 3, 8), randomPremultiplied(70, 11, 9),
            randomPremultiplied(40, 60, 10) };
        QList<int> sizes;
        for (int s = 0; s <= 12; ++s)
            sizes << s;
        sizes << 16 << 17 << 24 << 33;
        QList<float> fractions;
        for (float k = 1.0f; k <= 11.0f; k += 0.25f)
            fractions << k;
        fractions << 15.5f << 17.0f << 18.75f << 31.0f;
        for (const QImage &src : images) {
            for (int s : sizes) {
                for (bool maximum : { true, false }) {
                    const QImage got = run(maximum ? "Dilate" : "Erode", src, s);
                    const QImage want = integerReference(src, s, maximum);
                    QVERIFY2(got == want,
                        qPrintable(QStringLiteral("s = %1 on %2x%3: %4")
                                       .arg(s)
                                       .arg(src.width())
                                       .arg(src.height())
                                       .arg(firstDifference(got, want))));
                }
            }
            for (float k : fractions) {
                for (const QString kernel : { "DilateFloat", "ErodeFloat", "DilateGray", "ErodeGray" }) {
                    const bool maximum = kernel.startsWith("Dilate");
                    const QImage got = run(kernel, src, double(k));
                    const QImage want = fractionalReference(src, k, maximum, kernel.endsWith("Gray"));
                    QVERIFY2(got == want,
                        qPrintable(QStringLiteral("%1 k = %2 on %3x%4: %5")
                                       .arg(kernel)
                                       .arg(double(k))
                                       .arg(src.width())
                                       .arg(src.height())
                                       .arg(firstDifference(got, want))));
                }
            }
        }
    }

    // Results of images above 32 MiB go around the caches (on 16-byte boundaries,
    // so odd widths mix both stores); they equal the results of a strip of the
    // same image, which is written the ordinary way.
    void largeImagesGiveTheSameResult()
    {
        const QImage big = randomPremultiplied(3001, 2900, 11);
        const QImage strip = big.copy(0, 0, 3001, 40);
        for (const QString &kernel : kAllSix) {
            const QVariant size = kernel == "Dilate" || kernel == "Erode" ? QVariant(5) : QVariant(4.0);
            const QImage whole = run(kernel, big, size);
            const QImage top = run(kernel, strip, size);
            QCOMPARE(whole.copy(0, 0, 3001, 37), top.copy(0, 0, 3001, 37));
        }
    }

    // A bright dot on a dark opaque background becomes an s x s square: centred
    // for odd s, reaching one pixel left and up and two right and down for s = 4.
    void dotGrowsToSquare_data()
    {
        QTest::addColumn<int>("s");
        QTest::addColumn<QRect>("square");
        QTest::newRow("1") << 1 << QRect(6, 5, 1, 1);
        QTest::newRow("3") << 3 << QRect(5, 4, 3, 3);
        QTest::newRow("4") << 4 << QRect(5, 4, 4, 4);
        QTest::newRow("5") << 5 << QRect(4, 3, 5, 5);
    }
    void dotGrowsToSquare()
    {
        QFETCH(int, s);
        QFETCH(QRect, square);
        QImage src = opaqueMorphologykernels(13, 11, 0xff000000);
        setPixel(src, 6, 5, 0xffc08040);
        const QImage out = run("Dilate", src, s);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x)
                QCOMPARE(pixel(out, x, y), square.contains(x, y) ? 0xffc08040u : 0xff000000u);
        }
    }

    // At the corner the window keeps only its part inside the image: a dark pixel
    // one step inside the corner darkens the corner under a 3 x 3 erosion, one two
    // steps away does not; a white image stays white.
    void erodeCorner()
    {
        QImage src = opaqueMorphologykernels(8, 6, 0xffffffff);
        QCOMPARE(run("Erode", src, 3), src);
        setPixel(src, 1, 1, 0xff102030);
        setPixel(src, 7, 3, 0xff405060);
        const QImage out = run("Erode", src, 3);
        QCOMPARE(pixel(out, 0, 0), 0xff102030u);
        QCOMPARE(pixel(out, 7, 5), 0xffffffffu);
        QCOMPARE(pixel(out, 7, 4), 0xff405060u);
        QCOMPARE(pixel(out, 5, 3), 0xffffffffu);
    }

    // Whatever its neighbours hold, a transparent pixel is written as 0.
    void transparentPixelStaysZero()
    {
        QImage src = opaqueMorphologykernels(7, 7, 0xffa0b0c0);
        setPixel(src, 3, 3, 0);
        for (const QString &kernel : kAllSix) {
            for (const QVariant &size : { QVariant(0), QVariant(3), QVariant(2.5), QVariant(7.0) }) {
                const QImage out = run(kernel, src, size);
                QVERIFY2(pixel(out, 3, 3) == 0, qPrintable(kernel + " " + size.toString()));
            }
        }
    }

    // Size 1.0 (the panels' amount 0) copies; 2.0 gives the truncated mean of the
    // pixel and its 3 x 3 maximum; 3.0 the pure 3 x 3 maximum.
    void dilateFloatBlend()
    {
        QImage src = opaqueMorphologykernels(5, 5, 0xff101010);
        setPixel(src, 2, 2, 0xff406080);
        setPixel(src, 3, 2, 0xff7f0203);
        QCOMPARE(run("DilateFloat", src, 1.0), src);
        const QImage half = run("DilateFloat", src, 2.0);
        QCOMPARE(pixel(half, 2, 2), packMorphologykernels(255, (0x40 + 0x7f) / 2, (0x60 + 0x60) / 2, (0x80 + 0x80) / 2));
        QCOMPARE(pixel(half, 1, 1), packMorphologykernels(255, (0x10 + 0x40) / 2, (0x10 + 0x60) / 2, (0x10 + 0x80) / 2));
        QCOMPARE(pixel(half, 4, 3), packMorphologykernels(255, (0x10 + 0x7f) / 2, 0x10, 0x10));
        QCOMPARE(pixel(half, 0, 4), 0xff101010u);
        QCOMPARE(pixel(run("DilateFloat", src, 3.0), 1, 1), 0xff406080u);
    }

    // The grey variants look at red alone and write grey.
    void greyFromRed()
    {
        QImage src = opaqueMorphologykernels(3, 3, 0xffc0ff10);
        setPixel(src, 1, 1, 0xff50ffff);
        QCOMPARE(pixel(run("ErodeGray", src, 3.0), 0, 0), 0xff505050u);
        QCOMPARE(pixel(run("DilateGray", src, 3.0), 1, 1), 0xffc0c0c0u);
        // Below 1.0 the grey variants copy, colour included.
        QCOMPARE(run("ErodeGray", src, 0.5), src);
    }
};

LV_TEST_CLASS(TstMorphologyKernels)
#include "tst_morphologykernels.moc"
