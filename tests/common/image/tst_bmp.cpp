// The BMP reader: each kind of row (depths, bit fields, run-length) whole against the
// pixels it was written from and reduced against the whole picture averaged; cut
// files; what a reduced read of a run-length file of a large picture holds; and a
// row whose runs never end.
#include "LvTest.h"

#include "HostileProject.h"
#include "IMGImage.h"
#include "ImageFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

using IMG::Image;

namespace {

struct BmpShape
{
    QSize size;
    int bits = 24;
    bool topDown = false;
    int compression = 0; // 0 rows, 1 RLE8, 2 RLE4, 3 bit fields
    quint32 masks[4] = {0, 0, 0, 0};
};

// A palette index of the depth at (x, y), in runs of a few pixels so that run-length
// data has runs as well as literal stretches.
int bmpIndex(int x, int y, int bits)
{
    const int v = (x / 5) % 3 == 0 ? (y * 3 + 1) : (x * 7 + y * 3 + (x * y) % 11);
    return v % (1 << bits);
}

QRgb bmpPaletteColour(int i)
{
    return qRgb((i * 37) % 256, 255 - i, (i * 101) % 256);
}

QRgb bmpColour(int x, int y)
{
    return qRgba((x * 7 + y) & 255, (y * 3 + x / 3) & 255, (x ^ y) & 255, (x * 37 + y * 11) & 255);
}

void putLe16(QByteArray &b, quint16 v)
{
    uchar n[2];
    qToLittleEndian(v, n);
    b.append(reinterpret_cast<char *>(n), 2);
}

void putLe32(QByteArray &b, quint32 v)
{
    uchar n[4];
    qToLittleEndian(v, n);
    b.append(reinterpret_cast<char *>(n), 4);
}

// Run-length data of the rows from the bottom up: a repeat for each stretch of one
// index, literal runs otherwise, an end mark on each row and at the end.
QByteArray runs(const BmpShape &s)
{
    const bool four = s.compression == 2;
    QByteArray out;
    const int w = s.size.width();
    for (int y = s.size.height() - 1; y >= 0; --y) {
        int x = 0;
        while (x < w) {
            int n = 1;
            while (x + n < w && n < 255 && bmpIndex(x + n, y, s.bits) == bmpIndex(x, y, s.bits))
                ++n;
            if (n >= 3) {
                out.append(char(n));
                const int i = bmpIndex(x, y, s.bits);
                out.append(char(four ? (i << 4) | i : i));
                x += n;
                continue;
            }
            n = qMin(w - x, 40);
            if (n < 3) {
                for (int k = 0; k < n; ++k) {
                    const int i = bmpIndex(x + k, y, s.bits);
                    out.append(char(1));
                    out.append(char(four ? i << 4 : i));
                }
            } else {
                out.append('\0');
                out.append(char(n));
                QByteArray literal;
                for (int k = 0; k < n; ++k) {
                    const int i = bmpIndex(x + k, y, s.bits);
                    if (!four)
                        literal.append(char(i));
                    else if (k % 2 == 0)
                        literal.append(char(i << 4));
                    else
                        literal[literal.size() - 1] = char(literal.at(literal.size() - 1) | i);
                }
                if (literal.size() % 2)
                    literal.append('\0');
                out += literal;
            }
            x += n;
        }
        out.append('\0');
        out.append('\0');
    }
    out.append('\0');
    out.append('\1');
    return out;
}

QByteArray bmpFile(const BmpShape &s)
{
    const int w = s.size.width();
    const int h = s.size.height();
    const bool fields = s.compression == 3;
    const int infoSize = fields ? 124 : 40;
    const int colours = s.bits <= 8 ? 1 << s.bits : 0;
    QByteArray data;
    if (s.compression == 1 || s.compression == 2) {
        data = runs(s);
    } else {
        const int stride = ((w * s.bits + 31) / 32) * 4;
        for (int r = 0; r < h; ++r) {
            const int y = s.topDown ? r : h - 1 - r;
            QByteArray row(stride, '\0');
            for (int x = 0; x < w; ++x) {
                if (s.bits <= 8) {
                    const int bit = x * s.bits;
                    row[bit / 8] = char(uchar(row.at(bit / 8)) | (bmpIndex(x, y, s.bits) << (8 - s.bits - bit % 8)));
                    continue;
                }
                const QRgb c = bmpColour(x, y);
                quint32 v = 0;
                if (fields) {
                    // Each channel cut to its mask's width.
                    const int channel[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
                    for (int k = 0; k < 4; ++k) {
                        const quint32 m = s.masks[k];
                        if (!m)
                            continue;
                        int shift = 0;
                        while (!((m >> shift) & 1))
                            ++shift;
                        const quint32 top = m >> shift;
                        v |= (quint32(channel[k]) * top / 255) << shift;
                    }
                } else if (s.bits == 16) {
                    v = quint32(qRed(c) * 31 / 255) << 10 | quint32(qGreen(c) * 31 / 255) << 5
                        | quint32(qBlue(c) * 31 / 255);
                } else {
                    // The fourth byte of a plain 32-bit row is not alpha.
                    v = quint32(qBlue(c)) | quint32(qGreen(c)) << 8 | quint32(qRed(c)) << 16 | 0x5a000000u;
                }
                for (int b = 0; b < s.bits / 8; ++b)
                    row[x * s.bits / 8 + b] = char((v >> (8 * b)) & 255);
            }
            data += row;
        }
    }
    QByteArray info;
    putLe32(info, quint32(infoSize));
    putLe32(info, quint32(w));
    putLe32(info, quint32(s.topDown ? -h : h));
    putLe16(info, 1);
    putLe16(info, quint16(s.bits));
    putLe32(info, quint32(s.compression));
    putLe32(info, quint32(data.size()));
    putLe32(info, 2835);
    putLe32(info, 2835);
    putLe32(info, quint32(colours));
    putLe32(info, 0);
    if (fields) {
        for (quint32 m : s.masks)
            putLe32(info, m);
        info.append(infoSize - info.size(), '\0');
    }
    QByteArray table;
    for (int i = 0; i < colours; ++i) {
        const QRgb c = bmpPaletteColour(i);
        table.append(char(qBlue(c)));
        table.append(char(qGreen(c)));
        table.append(char(qRed(c)));
        table.append('\0');
    }
    QByteArray file("BM");
    const int offset = 14 + info.size() + table.size();
    putLe32(file, quint32(offset + data.size()));
    putLe32(file, 0);
    putLe32(file, quint32(offset));
    return file + info + table + data;
}

// The picture the file was written from, as the masks' widths leave it.
QImage bmpPicture(const BmpShape &s)
{
    const bool alpha = s.compression == 3 && s.masks[3] != 0;
    QImage image(s.size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < s.size.height(); ++y)
        for (int x = 0; x < s.size.width(); ++x) {
            if (s.bits <= 8) {
                image.setPixel(x, y, bmpPaletteColour(bmpIndex(x, y, s.bits)));
                continue;
            }
            const QRgb c = bmpColour(x, y);
            if (s.compression != 3) {
                const auto five = [](int v) { return qRound(v * 31 / 255 * 255.0 / 31); };
                image.setPixel(x, y, s.bits == 16 ? qRgb(five(qRed(c)), five(qGreen(c)), five(qBlue(c)))
                                                  : (c | 0xff000000u));
                continue;
            }
            int channel[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
            for (int k = 0; k < 4; ++k) {
                quint32 m = s.masks[k];
                if (!m) {
                    channel[k] = 255;
                    continue;
                }
                while (!(m & 1))
                    m >>= 1;
                const int v = int(quint32(channel[k]) * m / 255);
                channel[k] = qRound(v * 255.0 / m);
            }
            image.setPixel(x, y, qRgba(channel[0], channel[1], channel[2], channel[3]));
        }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(BmpShape)

class TstBmp : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private slots:
    void fullAndReducedReadsAgree_data()
    {
        QTest::addColumn<BmpShape>("shape");
        BmpShape s;
        s.size = QSize(101, 67);
        for (const int bits : {1, 2, 4, 8, 24}) {
            s.bits = bits;
            s.topDown = false;
            QTest::addRow("%d-bit, bottom-up", bits) << s;
            s.topDown = true;
            QTest::addRow("%d-bit, top-down", bits) << s;
        }
        s.topDown = false;
        s.bits = 16;
        QTest::newRow("16-bit, 5-5-5") << s;
        s.bits = 32;
        QTest::newRow("32-bit, fourth byte unused") << s;
        s.compression = 3;
        s.masks[0] = 0x00ff0000;
        s.masks[1] = 0x0000ff00;
        s.masks[2] = 0x000000ff;
        s.masks[3] = 0xff000000;
        QTest::newRow("32-bit fields with alpha") << s;
        s.bits = 16;
        s.masks[0] = 0xf800;
        s.masks[1] = 0x07e0;
        s.masks[2] = 0x001f;
        s.masks[3] = 0;
        s.topDown = true;
        QTest::newRow("16-bit fields 5-6-5, top-down") << s;
        s = BmpShape();
        s.size = QSize(101, 67);
        s.bits = 8;
        s.compression = 1;
        QTest::newRow("RLE8") << s;
        s.bits = 4;
        s.compression = 2;
        QTest::newRow("RLE4") << s;
    }
    void fullAndReducedReadsAgree()
    {
        QFETCH(BmpShape, shape);
        const QString path = ImageFixture::writeFile(mDir.path(), "a.bmp", bmpFile(shape));
        const Image whole(path);
        QCOMPARE(whole.format(), QStringLiteral("bmp"));
        QVERIFY(!whole.isDamaged());
        QCOMPARE(whole.size(), shape.size);
        const QImage truth = bmpPicture(shape);
        QCOMPARE(whole.qImage().hasAlphaChannel(), truth.hasAlphaChannel());
        const int off = ImageFixture::maxDifference(whole.qImage(), truth);
        QVERIFY2(off == 0, qPrintable(QString::number(off)));

        bool damaged = true;
        const QImage grid = ImageFixture::gridRead(path, 33 * 22, nullptr, &damaged);
        QVERIFY(!damaged);
        QVERIFY(!grid.isNull());
        const double gridOff = ImageFixture::meanDifference(grid, ImageFixture::areaAverage(truth, grid.size()));
        QVERIFY2(gridOff <= 1.0, qPrintable(QString::number(gridOff)));
        Image fitted;
        fitted.readFile(path, QSize(50, 50), 0);
        QCOMPARE(fitted.originalSize(), shape.size);
        const double fittedOff
            = ImageFixture::meanDifference(fitted.qImage(), ImageFixture::areaAverage(truth, fitted.size()));
        QVERIFY2(fittedOff <= 1.0, qPrintable(QString::number(fittedOff)));
    }

    // Runs that jump leave the pixels they pass over in the palette's first colour;
    // a file cut short shows the rows it holds, marked damaged, in both reads.
    void jumpsAndCutFiles_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("bits");
        QTest::newRow("rows") << 0 << 24;
        QTest::newRow("RLE8") << 1 << 8;
        QTest::newRow("RLE4") << 2 << 4;
    }
    void jumpsAndCutFiles()
    {
        QFETCH(int, compression);
        QFETCH(int, bits);
        BmpShape s;
        s.size = QSize(40, 30);
        s.bits = bits;
        s.compression = compression;
        const QByteArray bytes = bmpFile(s);
        // About half the data: the bottom rows of a bottom-up file.
        const int offset = qFromLittleEndian<quint32>(bytes.constData() + 10);
        const QByteArray cut = bytes.left(offset + (bytes.size() - offset) / 2);
        const QString path = ImageFixture::writeFile(mDir.path(), "cut.bmp", cut);
        const Image whole(path);
        QVERIFY(!whole.isNull());
        QVERIFY(whole.isDamaged());
        const QImage truth = bmpPicture(s);
        QCOMPARE(whole.qImage().pixel(3, 29), truth.pixel(3, 29));
        QCOMPARE(whole.qImage().pixel(3, 0), qRgb(0, 0, 0));
        bool damaged = false;
        QVERIFY(!ImageFixture::gridRead(path, 20 * 15, nullptr, &damaged).isNull());
        QVERIFY(damaged);

        if (compression == 0)
            return;
        // A jump of 5 right and 2 up after the first two pixels of the bottom row.
        QByteArray jumping = bytes.left(offset);
        jumping += QByteArray("\x02\x01\x00\x02\x05\x02\x03\x11\x00\x00\x00\x01", 12);
        const Image jumped(ImageFixture::writeFile(mDir.path(), "jump.bmp", jumping));
        QVERIFY(!jumped.isDamaged());
        const QRgb first = bmpPaletteColour(0);
        const QRgb one = bmpPaletteColour(compression == 1 ? 1 : 0x0);
        QCOMPARE(jumped.qImage().pixel(0, 29), one);
        QCOMPARE(jumped.qImage().pixel(4, 29), first);
        QCOMPARE(jumped.qImage().pixel(5, 28), first);
        QCOMPARE(jumped.qImage().pixel(7, 27), bmpPaletteColour(compression == 1 ? 0x11 : 1));
        QCOMPARE(jumped.qImage().pixel(10, 27), first);
    }

    // A run-length file of 1 KB stating 8192 x 8192 is reduced row by row.
    void reducedRunsHoldTheirBudget()
    {
        BmpShape s;
        s.size = QSize(8192, 8192);
        s.bits = 8;
        s.compression = 1;
        QByteArray bytes = bmpFile(BmpShape{QSize(1, 1), 8, false, 1, {}});
        // One repeat of 255 pixels a row, then the end of the row; the rest of the
        // picture is the palette's first colour.
        const int offset = qFromLittleEndian<quint32>(bytes.constData() + 10);
        bytes = bytes.left(offset);
        qToLittleEndian(quint32(8192), reinterpret_cast<uchar *>(bytes.data() + 18));
        qToLittleEndian(quint32(8192), reinterpret_cast<uchar *>(bytes.data() + 22));
        for (int r = 0; r < 256; ++r)
            bytes += QByteArray("\xff\x07\x00\x00", 4);
        bytes += QByteArray("\x00\x01", 2);
        const QString path = ImageFixture::writeFile(mDir.path(), "large.bmp", bytes);
        QVERIFY(bytes.size() < 4096);
        const LvTest::PeakMemory peak;
        Image fitted;
        fitted.readFile(path, QSize(256, 256), 0);
        bool damaged = true;
        const QImage grid = ImageFixture::gridRead(path, 256 * 256, nullptr, &damaged);
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 24, qPrintable(QString::number(peak.aboveMb())));
        QCOMPARE(fitted.size(), QSize(256, 256));
        QCOMPARE(fitted.originalSize(), QSize(8192, 8192));
        QVERIFY(!damaged);
        // The bottom 256 rows hold 255 pixels of colour 7 on the left.
        QCOMPARE(grid.pixel(0, 255), bmpPaletteColour(7));
        QCOMPARE(grid.pixel(0, 0), bmpPaletteColour(0));
    }

    // A file of 17 MB stating 16 x 16 whose bottom row never ends: its runs and jumps
    // carry the column past 2^31. The row keeps its first 16 pixels, the next row and
    // the end come as they stand, and the picture is damaged, whole and fitted alike,
    // the reads holding no more than a small picture's.
    void aRowThatNeverEndsIsDamage()
    {
        const QString path = ImageFixture::writeFile(
            mDir.path(), "endless.bmp", LvTest::rleBmp(QSize(16, 16), LvTest::endlessRowRuns(qint64(1) << 31)));
        QVERIFY(QFileInfo(path).size() > 16 << 20);
        QImage truth(16, 16, QImage::Format_RGB32);
        truth.fill(qRgb(0, 0, 0));
        for (int x = 0; x < 16; ++x)
            truth.setPixel(x, 15, qRgb(200, 200, 200));
        for (int x = 0; x < 5; ++x)
            truth.setPixel(x, 14, qRgb(100, 100, 100));

        const LvTest::PeakMemory peak;
        const Image whole(path);
        QCOMPARE(whole.size(), QSize(16, 16));
        QVERIFY(whole.isDamaged());
        QCOMPARE(ImageFixture::maxDifference(whole.qImage(), truth), 0);

        bool damaged = false;
        const QImage grid = ImageFixture::gridRead(path, 8 * 8, nullptr, &damaged);
        QVERIFY(damaged);
        QCOMPARE(grid.size(), QSize(8, 8));
        const double gridOff = ImageFixture::meanDifference(grid, ImageFixture::areaAverage(truth, grid.size()));
        QVERIFY2(gridOff <= 1.0, qPrintable(QString::number(gridOff)));
        Image fitted;
        fitted.readFile(path, QSize(4, 4), 0);
        QVERIFY(fitted.isDamaged());
        QCOMPARE(fitted.size(), QSize(4, 4));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 24, qPrintable(QString::number(peak.aboveMb())));
    }
};

LV_TEST_CLASS(TstBmp)
#include "tst_bmp.moc"
