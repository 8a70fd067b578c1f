#include "LvTest.h"

#include "KernelHarness.h"

using namespace KernelHarness;

// The opacity kernel: every channel of the pixel times opacity / 100 as a float
// product, truncated, each colour then lowered to the new alpha.
namespace {

// One channel at opacity (0 .. 100).
int scaledChannel(int c, int opacity)
{
    return int(float(c) * (float(opacity) / 100.0f));
}

quint32 opacityPixel(quint32 p, int opacity)
{
    const int a = scaledChannel(int(p >> 24), opacity);
    const int r = qMin(scaledChannel(int(p >> 16 & 255), opacity), a);
    const int g = qMin(scaledChannel(int(p >> 8 & 255), opacity), a);
    const int b = qMin(scaledChannel(int(p & 255), opacity), a);
    return quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

QImage opacityReference(const QImage &src, int opacity)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        const auto *s = reinterpret_cast<const quint32 *>(src.constScanLine(y));
        auto *d = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            d[x] = opacityPixel(s[x], opacity);
    }
    return out;
}

class TstOpacityKernel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Known pixels: truncation (not rounding) of each channel, colours above their
    // alpha lowered to the scaled alpha, 0 and 100 at the ends.
    void onePixel_data()
    {
        QTest::addColumn<quint32>("in");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<quint32>("out");
        QTest::newRow("half of opaque") << 0xffc86432u << 50 << 0x7f643219u;
        QTest::newRow("half of half") << 0x80643c14u << 50 << 0x40321e0au;
        QTest::newRow("truncated, not rounded") << 0xff030201u << 50 << 0x7f010100u;
        QTest::newRow("a third") << 0xfffefdfcu << 33 << 0x54535353u;
        QTest::newRow("colour above alpha") << 0x10ff8008u << 50 << 0x08080804u;
        QTest::newRow("nought") << 0xffc86432u << 0 << 0x00000000u;
        QTest::newRow("whole") << 0xffc86432u << 100 << 0xffc86432u;
        QTest::newRow("whole, colour above alpha") << 0x40ff2080u << 100 << 0x40402040u;
    }
    void onePixel()
    {
        QFETCH(quint32, in);
        QFETCH(int, opacity);
        QFETCH(quint32, out);
        // Eleven pixels: one group of eight and a part group behind it.
        QImage src(11, 1, QImage::Format_ARGB32_Premultiplied);
        src.fill(in);
        const QImage expected = [&] {
            QImage e(src.size(), src.format());
            e.fill(out);
            return e;
        }();
        const auto start = [&] { return QImage(src.size(), src.format()); };
        const QString difference =
            firstDifferentRun("Opacity", Bands::Rows, src, {{"opacity", opacity}}, start, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Every pixel of the rule on the AVX2 shortcut and the portable table, at 1, 3
    // and 8 threads, twice each: every colour over every alpha (a 64 MB result,
    // written around the caches), and odd widths whose rows start on and off
    // 32-byte boundaries, in a small image and in one of more than 32 MB.
    void everyPixelFollowsTheRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("opacity");
        const struct
        {
            const char *name;
            int width, height, opacity;
        } cases[] = {
            {"every colour, 50", 0, 0, 50},
            {"every colour, 7", 0, 0, 7},
            {"every colour, 99", 0, 0, 99},
            {"small, odd width, 33", 13, 37, 33},
            {"narrower than a group, 61", 5, 9, 61},
            {"large, odd width, 29", 4099, 2100, 29},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.width << c.height << c.opacity;
    }
    void everyPixelFollowsTheRule()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, opacity);
        const QImage src =
            width == 0 ? everyColour() : randomPremultiplied(width, height, quint32(width + opacity));
        // Colours above their alpha, which the rule never gives: a pixel left
        // unwritten shows.
        const auto start = [&] {
            QImage image(src.size(), src.format());
            image.fill(0x10ffffffu);
            return image;
        };
        const QImage expected = opacityReference(src, opacity);
        const QString difference =
            firstDifferentRun("Opacity", Bands::Rows, src, {{"opacity", opacity}}, start, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

} // namespace

LV_TEST_CLASS(TstOpacityKernel)
#include "tst_opacitykernel.moc"
