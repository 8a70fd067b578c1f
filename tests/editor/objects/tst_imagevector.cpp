// SVG content of image objects: recognising SVG and metafile data, loading plain
// and compressed documents, drawing them into a rectangle, and refusing data that
// is invalid or inflates past the bound.
#include "LvTest.h"

#include "EditorObjectImageVector.h"

#include <QPainter>

#include <zlib.h>

namespace {

// Left half red, right half blue, on a view box of 200 x 100.
const QByteArray kHalvesSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 200 100\">"
                              "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
                              "<rect x=\"100\" y=\"0\" width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>";

// Packs data into one gzip stream with a single deflate call. The size from deflateBound plus 64
// spare bytes leaves enough room for Z_FINISH to complete at once, so no loop is needed.
QByteArray gzipped(const QByteArray &data, int level = Z_BEST_COMPRESSION)
{
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own
    // wrapper, which gives the output the leading 1f 8b bytes that recognisesData looks for.
    deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The white ground makes undrawn pixels readable: a test that finds white at a point knows that
// render left it alone.
QImage rendered(const EditorObjectImageVector &vector, const QRectF &rect, QSize size = QSize(400, 400))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    vector.render(&painter, rect);
    return image;
}

} // namespace

class TstImageVector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognisesData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("svg");
        QTest::addColumn<bool>("wmf");
        QTest::addColumn<bool>("emf");
        QTest::newRow("bare svg element") << QByteArray("  <svg width='1'/>") << true << false << false;
        QTest::newRow("xml declaration") << QByteArray("<?xml version=\"1.0\"?><note/>") << true << false << false;
        // The length is passed explicitly because a zero byte sits inside the literal; without it
        // the array would end after two bytes.
        QTest::newRow("gzip magic, anything after") << QByteArray("\x1f\x8b\x00garbage", 10) << true << false << false;
        QTest::newRow("gzip magic alone") << QByteArray("\x1f\x8b", 2) << true << false << false;
        QTest::newRow("png header") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false << false << false;
        QTest::newRow("jpeg header") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) << false << false << false;
        QTest::newRow("placeable metafile") << QByteArray("\xd7\xcd\xc6\x9a\x00\x00", 6) << false << true << false;
        QTest::newRow("metafile key cut short") << QByteArray("\xd7\xcd\xc6", 3) << false << false << false;
        QTest::newRow("enhanced metafile") << QByteArray("\x01\x00\x00\x00\x6c\x00", 6) << false << false << true;
        QTest::newRow("enhanced header cut short") << QByteArray("\x01\x00\x00", 3) << false << false << false;
        QTest::newRow("empty") << QByteArray() << false << false << false;
    }

    void recognisesData()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, svg);
        QFETCH(bool, wmf);
        QFETCH(bool, emf);
        QCOMPARE(EditorObjectImageVector::isSvg(data), svg);
        QCOMPARE(EditorObjectImageVector::isWmf(data), wmf);
        QCOMPARE(EditorObjectImageVector::isEmf(data), emf);
    }

    void loadsAndRendersStretched_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("plain") << kHalvesSvg;
        QTest::newRow("compressed") << gzipped(kHalvesSvg);
    }

    void loadsAndRendersStretched()
    {
        QFETCH(QByteArray, data);
        EditorObjectImageVector vector(nullptr);
        QCOMPARE(vector.size(), QSizeF(0, 0));
        // The reported size is that of the view box, 200 x 100, not the width and height
        // attributes, 20 x 10.
        QCOMPARE(vector.loadSvg(data), QSizeF(200, 100));
        QCOMPARE(vector.size(), QSizeF(200, 100));

        // Stretched into the square: each half is 200 wide and the full 400 high.
        const QImage square = rendered(vector, QRectF(0, 0, 400, 400));
        // A fit that kept the 2:1 shape would cover just 400 x 200 of the square, so colour at
        // both y 10 and y 390 proves the stretch. The x values 190 and 210 sit on either side of
        // the colour edge at 200.
        QCOMPARE(square.pixelColor(10, 390), QColor(Qt::red));
        QCOMPARE(square.pixelColor(190, 10), QColor(Qt::red));
        QCOMPARE(square.pixelColor(210, 390), QColor(Qt::blue));
        QCOMPARE(square.pixelColor(390, 10), QColor(Qt::blue));

        // An empty rectangle draws at the view box size.
        const QImage natural = rendered(vector, QRectF());
        QCOMPARE(natural.pixelColor(190, 90), QColor(Qt::blue));
        QCOMPARE(natural.pixelColor(10, 110), QColor(Qt::white));
        QCOMPARE(natural.pixelColor(210, 10), QColor(Qt::white));

        vector.reset();
        QCOMPARE(vector.size(), QSizeF(0, 0));
        QCOMPARE(rendered(vector, QRectF(0, 0, 400, 400)).pixelColor(10, 10), QColor(Qt::white));
    }

    void invalidDataLeavesNoContent_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("garbage after the document") << kHalvesSvg + "<<garbage>>";
        QTest::newRow("not svg") << QByteArray("hello");
        // The first 40 bytes keep the gzip magic, so the data still passes as SVG and the failure
        // has to come from inflating a stream that has no end.
        QTest::newRow("damaged gzip") << gzipped(kHalvesSvg).left(40);
        // Unpacking once yields another gzip stream rather than markup, and that is expected to be
        // refused too.
        QTest::newRow("gzip of gzip") << gzipped(gzipped(kHalvesSvg));
    }

    void invalidDataLeavesNoContent()
    {
        QFETCH(QByteArray, data);
        EditorObjectImageVector vector(nullptr);
        // Valid content goes in first so that the checks below show a failed load clearing it; if
        // the old drawing survived, the pixel at 10, 10 would be red.
        QCOMPARE(vector.loadSvg(kHalvesSvg), QSizeF(200, 100));
        QCOMPARE(vector.loadSvg(data), QSizeF(0, 0));
        QCOMPARE(vector.size(), QSizeF(0, 0));
        QCOMPARE(rendered(vector, QRectF(0, 0, 400, 400)).pixelColor(10, 10), QColor(Qt::white));
    }

    void metafilesStayEmpty()
    {
        EditorObjectImageVector vector(nullptr);
        QCOMPARE(vector.loadSvg(kHalvesSvg), QSizeF(200, 100));
        // These bytes start like the enhanced metafile row of recognisesData, yet loading them
        // gives an empty size and also drops the SVG loaded before.
        QCOMPARE(vector.loadEmf(QByteArray("\x01\x00\x00\x00\x6c\x00\x00\x00", 8)), QSizeF(0, 0));
        QCOMPARE(vector.size(), QSizeF(0, 0));
        QVERIFY(EditorObjectImageVector::readWmf(QStringLiteral("/etc/hostname")).isEmpty());
        QVERIFY(EditorObjectImageVector::readEmf(QStringLiteral("/etc/hostname")).isEmpty());
    }

    void compressedDataBeyondTheBoundIsRefused()
    {
        // An SVG padded with a comment to just under and just over 64 MiB. Deflate
        // packs at most about 1032 bytes into one, so these are the smallest files
        // that reach the bound (some 65 KiB).
        const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\"><!--";
        const QByteArray tail = "--></svg>";
        const qint64 bound = qint64(64) * 1024 * 1024;
        // The padding makes the whole document exactly 67108864 bytes, which must still load; the
        // other one is a byte longer and must not, so the bound itself is allowed. The spaces
        // stand inside an XML comment, so both documents stay well formed.
        const QByteArray under = head + QByteArray(int(bound - head.size() - tail.size()), ' ') + tail;
        const QByteArray over = head + QByteArray(int(bound - head.size() - tail.size() + 1), ' ') + tail;
        const QByteArray smallOver = gzipped(over);
        // Confirms that the packed input is tiny beside the bound, so a refusal depends on the
        // inflated size and not on the size of the file.
        QVERIFY(smallOver.size() < 128 * 1024);

        EditorObjectImageVector vector(nullptr);
        QCOMPARE(vector.loadSvg(gzipped(under)), QSizeF(200, 100));
        QCOMPARE(vector.loadSvg(smallOver), QSizeF(0, 0));
    }
};

LV_TEST_CLASS(TstImageVector)
#include "tst_imagevector.moc"
