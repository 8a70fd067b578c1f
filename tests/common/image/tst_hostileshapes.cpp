// Files whose counts, depths and lengths would carry a reader's columns, offsets or
// sizes past what it holds: each read through the program's reader whole, by the
// grid's stream read and fitted, giving the picture the file holds (or none, where
// the reader refuses it) and never reading or writing beside its rows.
#include "LvTest.h"

#include "HostileProject.h"
#include "IMGImage.h"
#include "ImageFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using IMG::Image;

namespace {

struct Shape
{
    QByteArray bytes;
    QString format;
    QSize size;
    bool damaged = false;
    // The whole picture the file holds; null where no reader takes the file.
    QImage truth;
    // The reduced reads would hold more than they may: too large to preview.
    bool reducedRefused = false;
};

// Palette index (x + 3 y) modulo 2^bits, entry i (17 i modulo 256, 255 - i, 64).
QImage paletteTruth(const QSize &size, int bits)
{
    QImage truth(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int i = (x + 3 * y) % (1 << bits);
            truth.setPixel(x, y, qRgb((17 * i) % 256, 255 - i, 64));
        }
    return truth;
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class TstHostileShapes : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private slots:
    void readsHoldToTheRows_data()
    {
        QTest::addColumn<Shape>("shape");
        // Samples that do not divide a byte: the rows hold 3 or 5 bits a pixel, the
        // last sample of an odd row ending in the middle of its row's last byte.
        for (const int bits : {3, 5, 7}) {
            const QSize size(101, 37);
            Shape s;
            s.bytes = LvTest::paletteTiff(size, bits);
            s.format = QStringLiteral("tiff");
            s.size = size;
            s.truth = paletteTruth(size, bits);
            QTest::addRow("TIFF palette of %d bits", bits) << s;
        }
        // A tile of 2^31 x 1 pixels for a picture of 16 x 16: what the tile holds
        // beyond the picture is neither unpacked nor given room. Its 256 MB tile is
        // more than a reduced read holds, and far more than a whole read of 16 x 16
        // pixels may: every read refuses it, its size told.
        Shape tile;
        tile.bytes = LvTest::cutTileTiff(QSize(16, 16), 0x80000000u, 1);
        tile.format = QStringLiteral("tiff");
        tile.size = QSize(16, 16);
        tile.reducedRefused = true;
        QTest::newRow("TIFF tile wider than 2^31") << tile;

        // Markers of no data before the frame, of the kind that carry ICC profiles: the
        // picture is the one without them. How long 300,000 of them take is
        // bench/common/image/bench_jpegmarkers's.
        const QSize jpegSize(240, 160);
        QImage smooth(jpegSize, QImage::Format_RGB32);
        for (int y = 0; y < jpegSize.height(); ++y)
            for (int x = 0; x < jpegSize.width(); ++x)
                smooth.setPixel(x, y, qRgb(x, y, 128));
        const QByteArray plain = ImageFixture::encode(smooth);
        Shape markers;
        markers.bytes = LvTest::withEmptyApp2Markers(plain, 3000);
        markers.format = QStringLiteral("jpeg");
        markers.size = jpegSize;
        Image plainRead;
        plainRead.readMem(plain, 0u, 0);
        markers.truth = plainRead.qImage();
        QTest::newRow("JPEG behind 3,000 empty markers") << markers;
    }
    void readsHoldToTheRows()
    {
        QFETCH(Shape, shape);
        const QString path = ImageFixture::writeFile(mDir.path(), "shape", shape.bytes);

        const Image whole(path);
        QCOMPARE(whole.format(), shape.format);
        QCOMPARE(whole.originalSize(), shape.size);
        QCOMPARE(whole.isNull(), shape.truth.isNull());
        if (!shape.truth.isNull()) {
            QCOMPARE(whole.isDamaged(), shape.damaged);
            QCOMPARE(whole.size(), shape.size);
            const int off = ImageFixture::maxDifference(whole.qImage(), shape.truth);
            QVERIFY2(off == 0, qPrintable(QString::number(off)));
        }

        // The grid's read, fitted to a tenth of the pixels or so.
        const unsigned int cells = unsigned(qMax<qint64>(1, qint64(shape.size.width()) * shape.size.height() / 10));
        bool damaged = !shape.damaged;
        QString format;
        bool tooLarge = !shape.reducedRefused;
        const QImage grid = ImageFixture::gridRead(path, cells, nullptr, &damaged, nullptr, &tooLarge, &format);
        QCOMPARE(format, shape.format);
        QCOMPARE(tooLarge, shape.reducedRefused);
        QCOMPARE(grid.isNull(), shape.truth.isNull() || shape.reducedRefused);
        if (!grid.isNull()) {
            QCOMPARE(damaged, shape.damaged);
            QVERIFY(qint64(grid.width()) * grid.height() <= cells);
            const double off = ImageFixture::meanDifference(grid, ImageFixture::areaAverage(shape.truth, grid.size()));
            QVERIFY2(off <= 1.0, qPrintable(QString::number(off)));
        }

        // The viewer's fitted read into a box a third of each side.
        const QSize box(qMax(1, shape.size.width() / 3), qMax(1, shape.size.height() / 3));
        Image fitted;
        fitted.readFile(path, box, 0);
        QCOMPARE(fitted.originalSize(), shape.size);
        QCOMPARE(fitted.isTooLargeToPreview(), shape.reducedRefused);
        QCOMPARE(fitted.isNull(), shape.truth.isNull() || shape.reducedRefused);
        if (!fitted.isNull()) {
            QCOMPARE(fitted.isDamaged(), shape.damaged);
            QVERIFY(fitted.size().width() <= box.width() && fitted.size().height() <= box.height());
            const double off
                = ImageFixture::meanDifference(fitted.qImage(), ImageFixture::areaAverage(shape.truth, fitted.size()));
            QVERIFY2(off <= 1.0, qPrintable(QString::number(off)));
        }
    }
};

LV_TEST_CLASS(TstHostileShapes)
#include "tst_hostileshapes.moc"
