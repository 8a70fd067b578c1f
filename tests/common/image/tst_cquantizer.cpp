/*
 * Feeds small hand-made images and rows of ARGB words to IMG::CQuantizer and checks the palette
 * that comes out. Pixels enter through ProcessImage or ProcessLine and add up over calls until
 * reset. SetColorTable then writes the averaged colours into the caller's GIF table, and
 * GetPaletteIndex maps a colour to its entry; the tests build the table before they ask for an
 * index.
 */
#include "LvTest.h"

#include "IMGCQuantizer.h"

#include <gif_lib.h>

#include <vector>

namespace {
// A row of ARGB words, one per colour, each opaque.
std::vector<unsigned> opaque(const QVector<QRgb> &colors)
{
    std::vector<unsigned> words;
    for (QRgb c : colors)
        words.push_back(c | 0xff000000u);
    return words;
}

// Distinct for n up to 257. 37 is odd, so red alone differs for i = 0..255; at 256 red and green
// are back at 0, and only i / 7 = 36 in blue sets (0, 0, 36) apart from colour 0.
QVector<QRgb> distinctColors(int n)
{
    QVector<QRgb> colors;
    for (int i = 0; i < n; ++i)
        colors << qRgb((i * 37) & 0xff, (i * 101) & 0xff, (i * 13 + i / 7) & 0xff);
    return colors;
}

// The quantiser gets a bare pointer without a length, so entries must cover all it writes. The
// loop stops at entries because the colour count can be larger than the table.
QVector<QRgb> palette(IMG::CQuantizer &q, int entries = 256)
{
    std::vector<GifColorType> table(size_t(entries), GifColorType{0, 0, 0});
    q.SetColorTable(table.data());
    QVector<QRgb> out;
    for (int i = 0; i < int(q.GetColorCount()) && i < entries; ++i)
        out << qRgb(table[size_t(i)].Red, table[size_t(i)].Green, table[size_t(i)].Blue);
    return out;
}
} // namespace

class TstCQuantizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fewColoursAreKeptExactly_data()
    {
        QTest::addColumn<int>("maxColors");
        QTest::addColumn<int>("distinct");
        QTest::newRow("3 of 256") << 256 << 3;
        QTest::newRow("255 of 255") << 255 << 255;
    }
    void fewColoursAreKeptExactly()
    {
        QFETCH(int, maxColors);
        QFETCH(int, distinct);
        const QVector<QRgb> colors = distinctColors(distinct);
        QImage image(distinct, 2, QImage::Format_ARGB32);
        for (int x = 0; x < distinct; ++x) {
            image.setPixel(x, 0, colors[x]);
            // The second row holds the same colours reversed, so each is counted twice and its
            // average must still be exact.
            image.setPixel(x, 1, colors[distinct - 1 - x]);
        }
        IMG::CQuantizer q(unsigned(maxColors), 8);
        QVERIFY(q.ProcessImage(image));
        QCOMPARE(int(q.GetColorCount()), distinct);
        const QVector<QRgb> table = palette(q);
        for (QRgb c : colors) {
            const int index = q.GetPaletteIndex(uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)));
            QVERIFY(index >= 0 && index < distinct);
            QCOMPARE(table[index], c);
        }
    }

    void lowAlphaIsNotCounted()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgba(200, 10, 10, 127));
        IMG::CQuantizer q(256, 8);
        q.ProcessImage(image);
        QCOMPARE(q.GetColorCount(), 0u);
        QVERIFY(palette(q).isEmpty());
        QCOMPARE(q.GetPaletteIndex(200, 10, 10), -1);

        // Alpha 128 counts, with the colour as stored.
        image.setPixel(0, 0, qRgba(1, 2, 3, 128));
        // No reset before this call: the other 15 pixels still have alpha 127, so the count goes
        // from 0 to just 1.
        q.ProcessImage(image);
        QCOMPARE(q.GetColorCount(), 1u);
        QCOMPARE(palette(q).value(0), qRgb(1, 2, 3));
    }

    void reductionAbove256Colours()
    {
        const QVector<QRgb> colors = distinctColors(257);
        IMG::CQuantizer q(256, 8);
        const std::vector<unsigned> first = opaque(colors.mid(0, 256));
        q.ProcessLine(first.data(), int(first.size()));
        QCOMPARE(q.GetColorCount(), 256u);
        const std::vector<unsigned> last = opaque(colors.mid(256));
        q.ProcessLine(last.data(), 1);
        // One colour over the limit forces a merge, which may fold several leaves into one. The
        // count can thus drop below 256, while the floor of 200 catches a collapse of the palette.
        QVERIFY(q.GetColorCount() <= 256u);
        QVERIFY(q.GetColorCount() >= 200u);

        // Every colour is still found, at the leaf that absorbed its path.
        const QVector<QRgb> table = palette(q);
        for (QRgb c : colors) {
            const int index = q.GetPaletteIndex(uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)));
            QVERIFY(index >= 0 && index < table.size());
        }
        // A colour whose path was never fed has no leaf.
        IMG::CQuantizer small(256, 8);
        const std::vector<unsigned> two = opaque({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        small.ProcessLine(two.data(), 2);
        // Called only to build the table before the lookup; the returned colours are not needed.
        palette(small);
        QCOMPARE(small.GetPaletteIndex(0, 255, 0), -1);
    }

    void resetEqualsAFreshInstance()
    {
        QImage first(64, 64, QImage::Format_RGB32);
        QImage second(50, 40, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                first.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xff));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                second.setPixel(x, y, qRgba(255 - x * 5, y * 6, x * y % 256, (x + y) % 3 ? 255 : 0));

        IMG::CQuantizer reused(255, 8);
        reused.ProcessImage(first);
        // Builds a table before the reset, so that whatever this leaves behind must be cleared
        // too.
        palette(reused);
        reused.reset();
        QCOMPARE(reused.GetColorCount(), 0u);
        reused.ProcessImage(second);

        IMG::CQuantizer fresh(255, 8);
        fresh.ProcessImage(second);
        QCOMPARE(reused.GetColorCount(), fresh.GetColorCount());
        QCOMPARE(palette(reused), palette(fresh));
    }

    void manyPixelsAverageWithoutOverflow()
    {
        // 17 million white pixels in one leaf: their channel sums pass 2^32.
        std::vector<unsigned> row(65536, 0xffffffffu);
        IMG::CQuantizer q(256, 8);
        for (int i = 0; i < 260; ++i)
            q.ProcessLine(row.data(), int(row.size()));
        QCOMPARE(palette(q), QVector<QRgb>{qRgb(255, 255, 255)});
    }

    void fewerEntriesThanLeavesAreAveraged()
    {
        // A quantiser made for 4 colours keeps 16 leaves; each of its 4 entries
        // averages 4 consecutive leaves by pixel count.
        IMG::CQuantizer q(4, 8);
        QVector<QRgb> colors;
        std::vector<unsigned> words;
        for (int i = 0; i < 16; ++i) {
            colors << qRgb(i * 16, 0, 0);
            // Leaf i gets i + 1 pixels.
            for (int n = 0; n <= i; ++n)
                words.push_back(colors.last() | 0xff000000u);
        }
        q.ProcessLine(words.data(), int(words.size()));
        QCOMPARE(q.GetColorCount(), 16u);
        std::vector<GifColorType> table(16, GifColorType{0, 0, 0});
        q.SetColorTable(table.data());
        // Leaves 0..3 hold reds 0, 16, 32, 48 with 1..4 pixels: (0 + 32 + 96 + 192) / 10.
        QCOMPARE(int(table[0].Red), 32);
        QCOMPARE(int(table[4].Red), 0); // untouched past the 4 entries
        for (int i = 0; i < 16; ++i)
            QCOMPARE(q.GetPaletteIndex(uchar(i * 16), 0, 0), i / 4);
    }
};

LV_TEST_CLASS(TstCQuantizer)
#include "tst_cquantizer.moc"
