/*
 * Checks the in-memory forms that IMG::LVQ gives a picture and its information map. Pictures go
 * out through encodeImage, as a raw block or as a PNG, and come back through decodeImage, which is
 * not told the form and has to find it from the bytes. The block layout is pinned byte by byte,
 * and header() builds blocks by hand so that their fields can hold sizes no picture has. A refusal
 * shows as a null image or an invalid size. The tests share no state, so their order does not
 * matter.
 */
#include "LvTest.h"

#include "IMGLVQ.h"
#include "HostileProject.h"
#include "ImageFixture.h"

#include <QtEndian>

namespace {
// The 48 bytes before the rows: 16 of signature, 4 of format, 8 each of width and height, 12 of
// zeros.
QByteArray header(quint32 format, qint64 w, qint64 h)
{
    QByteArray b("LUMIVANDRA-IMAGE");
    uchar n[8];
    // qToBigEndian writes as many bytes as its argument's type has, so the parameter types must
    // stay in step with the lengths appended here.
    qToBigEndian(format, n);
    b.append(reinterpret_cast<char *>(n), 4);
    qToBigEndian(w, n);
    b.append(reinterpret_cast<char *>(n), 8);
    qToBigEndian(h, n);
    b.append(reinterpret_cast<char *>(n), 8);
    b.append(12, '\0');
    return b;
}
} // namespace

class TstLvqImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawBlockOfRgbImage()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgb(x * 80, y * 100, 7));
        const QByteArray block = IMG::LVQ::encodeImage(image, true);
        // 48 bytes of header and 3 x 2 pixels of 4 bytes each.
        QCOMPARE(block.size(), 72);
        QCOMPARE(block.left(16), QByteArray("LUMIVANDRA-IMAGE"));
        // The format stored is that of the converted rows, Format_ARGB32_Premultiplied, not the
        // RGB32 of the source.
        QCOMPARE(block.mid(16, 4), QByteArray::fromHex("00000006"));
        QCOMPARE(block.mid(20, 8), QByteArray::fromHex("0000000000000003"));
        QCOMPARE(block.mid(28, 8), QByteArray::fromHex("0000000000000002"));
        QCOMPARE(block.mid(36, 12), QByteArray(12, '\0'));
        // Rows of premultiplied words as they lie in memory: blue, green, red, alpha.
        QCOMPARE(block.mid(48), QByteArray::fromHex("070000ff070050ff0700a0ff076400ff076450ff0764a0ff"));

        const QImage back = IMG::LVQ::decodeImage(block);
        QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(back, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void alphaImageKeepsOneBytePerPixel()
    {
        // Three pixels a row: the image's own scan lines are padded to four bytes.
        QImage alpha(3, 2, QImage::Format_Alpha8);
        const uchar values[2][3] = {{1, 2, 3}, {250, 251, 252}};
        // Copied row by row: six bytes in one go would put 250 into the padding of the first row.
        for (int y = 0; y < 2; ++y)
            memcpy(alpha.scanLine(y), values[y], 3);
        const QByteArray block = IMG::LVQ::encodeImage(alpha, true);
        QCOMPARE(block.size(), 48 + 6);
        QCOMPARE(block.mid(16, 4), QByteArray::fromHex("00000017"));
        QCOMPARE(block.mid(48), QByteArray::fromHex("010203fafbfc"));
        const QImage back = IMG::LVQ::decodeImage(block);
        QCOMPARE(back.format(), QImage::Format_Alpha8);
        QCOMPARE(back, alpha);
    }

    void pngForm()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgba(10, 20, 30, 128));
        const QByteArray png = IMG::LVQ::encodeImage(image, false);
        QVERIFY(png.startsWith("\x89PNG"));
        QCOMPARE(IMG::LVQ::decodeImage(png).convertToFormat(QImage::Format_ARGB32), image);
        // A null image has no PNG form and gives no bytes, while the raw form still gives a
        // header.
        QVERIFY(IMG::LVQ::encodeImage(QImage(), false).isEmpty());
    }

    // Only what the writer writes decodes, and at the size its header tells: files of
    // other kinds are never handed to a reader that guesses from the content (an icon
    // whose directory says 16 x 16 would decode the PNG inside it at its own size).
    void onlyWhatTheWriterWritesDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QByteArray png = IMG::LVQ::encodeImage(image, false);
        QTest::newRow("icon holding a PNG") << LvTest::iconHolding(png);
        QTest::newRow("jpeg") << ImageFixture::encoded(image, "jpg");
        QTest::newRow("bmp") << ImageFixture::encoded(image, "bmp");
        // This one carries the PNG signature too, so the signature alone must not be enough to be
        // accepted.
        QTest::newRow("16-bit png") << ImageFixture::encoded(image.convertToFormat(QImage::Format_RGBA64), "png");
    }
    void onlyWhatTheWriterWritesDecodes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!IMG::LVQ::imageSize(bytes).isValid());
        QVERIFY(IMG::LVQ::decodeImage(bytes).isNull());
    }

    // A PNG decodes at the size its header gives, within a pixel budget.
    void pngWithinABudget()
    {
        const QByteArray png = LvTest::flatPng(300, 200);
        QCOMPARE(IMG::LVQ::imageSize(png), QSize(300, 200));
        // The budget is inclusive: 300 x 200 is exactly 60000 pixels, and one less refuses the
        // picture.
        QCOMPARE(IMG::LVQ::decodeImage(png, 60000).size(), QSize(300, 200));
        QVERIFY(IMG::LVQ::decodeImage(png, 59999).isNull());
    }

    void nullImageGivesBareHeader()
    {
        const QByteArray block = IMG::LVQ::encodeImage(QImage(), true);
        QCOMPARE(block, header(0, 0, 0));
        QVERIFY(IMG::LVQ::decodeImage(block).isNull());
    }

    void malformedBlocks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Four bytes are enough for one 32-bit pixel, so only the format can be the reason for
        // refusal.
        QTest::newRow("format 4") << header(4, 1, 1) + QByteArray(4, 'x');
        QTest::newRow("one byte short") << header(6, 2, 2) + QByteArray(15, 'x');
        // A zero width needs no bytes at all, so a check of the length alone would let it pass.
        QTest::newRow("width 0") << header(6, 0, 2) + QByteArray(16, 'x');
        // 2 x -2 x 4 is -16, which any payload exceeds; the sign has to be checked before the
        // length.
        QTest::newRow("negative height") << header(6, 2, -2) + QByteArray(16, 'x');
        // Without its top bit the width would read as 1, and the 16 bytes would then be plenty.
        QTest::newRow("top bit of width") << header(23, 0x80000001LL, 1) + QByteArray(16, 'x');
        // The rows would take nearly 2^64 bytes, more than a signed 64-bit product can hold.
        QTest::newRow("huge rows") << header(6, 0x7fffffff, 0x7fffffff) + QByteArray(16, 'x');
        QTest::newRow("only the header") << header(6, 1, 1);
        QTest::newRow("garbage") << QByteArray("not an image at all, not at all");
        QTest::newRow("empty") << QByteArray();
    }
    void malformedBlocks()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(IMG::LVQ::decodeImage(bytes).isNull());
    }

    void bytesBeyondTheRowsAreIgnored()
    {
        QImage alpha(1, 1, QImage::Format_Alpha8);
        alpha.fill(9);
        // One pixel needs one byte; the four after it must neither fail the decode nor change the
        // result.
        const QImage back = IMG::LVQ::decodeImage(IMG::LVQ::encodeImage(alpha, true) + "tail");
        QCOMPARE(back, alpha);
    }

    void info()
    {
        const QVariantMap info{{"version", 1}, {"image", "image.png"}, {"width", 30}};
        const QVariantMap back = IMG::LVQ::decodeInfo(IMG::LVQ::encodeInfo(info));
        QCOMPARE(back.value("image").toString(), QStringLiteral("image.png"));
        QCOMPARE(back.value("width").toInt(), 30);
        QVERIFY(IMG::LVQ::decodeInfo("not json").isEmpty());
        // Valid JSON, but an array: only an object makes a map.
        QVERIFY(IMG::LVQ::decodeInfo("[1,2]").isEmpty());
    }
};

LV_TEST_CLASS(TstLvqImage)
#include "tst_lvqimage.moc"
