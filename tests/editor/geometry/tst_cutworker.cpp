// The scissor-cut worker: the band's limits, straight cuts across either axis,
// shaped edges stretched or tiled, shapes that cannot be used (outside the bundle's
// folder, unreadable, too small, too tall), values from outside bounded, and the
// background fill.
#include "LvTest.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "FilterCutWorker.h"

#include <QTemporaryDir>

#include <limits>

namespace CutWorkerTest {

// Every pixel tells its position.
QImage positions(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

const QColor kCutBackground(0, 0, 255);

// A cut of the band a..b (in pixels of an image of size org) along the axis of type.
QVariantMap cutOf(int type, const QSize &org, double a, double b, const QString &path = QString(),
                  double distance = 0, int opacity = 255)
{
    const QPointF center(org.width() / 2.0, org.height() / 2.0);
    QVariantMap band{{"center", center}};
    if (type == 1) {
        band["bottomPoint"] = center.y() - a;
        band["topPoint"] = center.y() - b;
    } else {
        band["rightPoint"] = center.x() - a;
        band["leftPoint"] = center.x() - b;
    }
    return {{"type", type},
            {"path", path},
            {"baseline", 100},
            {"distance", distance},
            {"scale", 100},
            {"orgRect", QRect(QPoint(), org)},
            {"parameters", band},
            {"backgroundBrush", CoBrush(kCutBackground, QString(), opacity).save()}};
}

QImage cut(const QImage &image, const QVariantMap &parameters)
{
    FilterCutWorker worker;
    // As the filter controller hands maps over.
    return worker.processImage(image, worker.parameterSpec().bounded(parameters), 0, 100);
}

// Where a straight cut (first piece before a, second from b moved back by
// b - a - gap) puts each output row (type 1) or column: the source position, or -1
// for background.
int straightSource(int out, int a, int b, int gap)
{
    if (out < a)
        return out;
    if (out < a + gap)
        return -1;
    return out - a - gap + b;
}

QString straightMismatch(const QImage &source, const QImage &result, int type, int a, int b, int gap)
{
    const int L = type == 1 ? source.height() : source.width();
    const int across = L - (b - a) + gap;
    const QSize expected = type == 1 ? QSize(source.width(), across) : QSize(across, source.height());
    if (result.size() != expected)
        return QStringLiteral("size %1 x %2").arg(result.width()).arg(result.height());
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const int from = straightSource(type == 1 ? y : x, a, b, gap);
            const QRgb want = from < 0 ? kCutBackground.rgb()
                                       : (type == 1 ? source.pixel(x, from) : source.pixel(from, y));
            if (result.pixel(x, y) != want)
                return QStringLiteral("pixel %1, %2").arg(x).arg(y);
        }
    return QString();
}

// An edge shape of the bundle's form: white material above the first line (y1)
// and below the second (y2) in a w x h view box, with extra paths.
QByteArray shapeSvg(int w, int h, int y1, int y2, const QString &extra = QString())
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\">"
                          "<path fill=\"#ffffff\" d=\"M0 0 H%1 V%3 H0 Z M0 %4 H%1 V%2 H0 Z %5\"/></svg>")
        .arg(w)
        .arg(h)
        .arg(y1)
        .arg(y2)
        .arg(extra)
        .toUtf8();
}

} // namespace CutWorkerTest

using namespace CutWorkerTest;

class TstCutWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QTemporaryDir mOutside;

    QString shape(const QString &name) const { return QStringLiteral(":/res/filter/cut/free/") + name; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid() && mOutside.isValid());
        const QString free = mRoot.path() + "/res/filter/cut/free/";
        // Lines at 100 and 300 of a 400 x 400 box; a notch of 10 into the first
        // piece over the first tenth.
        QVERIFY(LvTest::writeFile(free + "notch-s.svg", shapeSvg(400, 400, 100, 300).replace(
                                                              "V100 H0 Z", "V100 H40 V90 H0 Z")));
        QVERIFY(LvTest::writeFile(free + "notch.svg", shapeSvg(400, 400, 100, 300).replace("V100 H0 Z",
                                                                                            "V100 H40 V90 H0 Z")));
        // White over the whole height at x 200..240: no cut pixel there.
        QVERIFY(LvTest::writeFile(free + "solid.svg", shapeSvg(400, 400, 100, 300, "M200 0 H240 V400 H200 Z")));
        QVERIFY(LvTest::writeFile(free + "flat.svg", shapeSvg(400, 400, 100, 300)));
        QVERIFY(LvTest::writeFile(free + "tiny.svg", shapeSvg(20, 400, 100, 300)));
        QVERIFY(LvTest::writeFile(free + "tall-s.svg", shapeSvg(10, 100000, 49900, 50100)));
        QVERIFY(LvTest::writeFile(free + "broken.svg", "<svg"));
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/filter/beside.svg", shapeSvg(400, 400, 50, 350)));
        QVERIFY(LvTest::writeFile(mOutside.path() + "/outside.svg", shapeSvg(400, 400, 50, 350)));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void bandLimits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("wantA");
        QTest::addColumn<double>("wantB");
        // The band is given on a 400 x 300 preview.
        QTest::newRow("rows as marked") << 1 << QSize(400, 300) << 100.0 << 160.0 << 100.0 << 160.0;
        QTest::newRow("rows on a photo twice as large") << 1 << QSize(800, 600) << 100.0 << 160.0 << 200.0 << 320.0;
        QTest::newRow("columns on a photo twice as large") << 2 << QSize(800, 600) << 50.0 << 80.5 << 100.0 << 161.0;
        QTest::newRow("both below 0") << 1 << QSize(400, 300) << -40.0 << -10.0 << 0.0 << 0.0;
        QTest::newRow("both beyond the height") << 1 << QSize(400, 300) << 320.0 << 400.0 << 300.0 << 300.0;
        QTest::newRow("both beyond the width") << 2 << QSize(400, 300) << 500.0 << 410.0 << 400.0 << 400.0;
        QTest::newRow("lines crossed") << 1 << QSize(400, 300) << 160.0 << 100.0 << 160.0 << 160.0;
    }
    void bandLimits()
    {
        QFETCH(int, type);
        QFETCH(QSize, image);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, wantA);
        QFETCH(double, wantB);
        const FilterCutWorker::Band band =
            FilterCutWorker::getParameters(positions(image), cutOf(type, QSize(400, 300), a, b));
        QVERIFY(band.valid);
        QCOMPARE(band.a, wantA);
        QCOMPARE(band.b, wantB);
    }

    void unusableBandLeavesThePhoto()
    {
        const QImage source = positions(QSize(40, 30));
        QVariantMap noRect = cutOf(1, QSize(40, 30), 10, 20);
        noRect["orgRect"] = QRect();
        QVariantMap nan = cutOf(1, QSize(40, 30), 10, 20);
        QVariantMap band = nan["parameters"].toMap();
        band["topPoint"] = std::numeric_limits<double>::quiet_NaN();
        nan["parameters"] = band;
        for (const QVariantMap &map : {noRect, nan}) {
            QVERIFY(!FilterCutWorker::getParameters(source, map).valid);
            QCOMPARE(cut(source, map), source);
        }
    }

    void wholeBandLeavesALineOfBackground_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::newRow("rows") << 1 << QSize(400, 1);
        QTest::newRow("columns") << 2 << QSize(1, 300);
    }
    void wholeBandLeavesALineOfBackground()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        const QImage result = cut(positions(QSize(400, 300)), cutOf(type, QSize(400, 300), 0, type == 1 ? 300 : 400));
        QCOMPARE(result.size(), size);
        for (int i = 0; i < size.width() * size.height(); ++i)
            QCOMPARE(result.pixel(i % size.width(), i / size.width()), kCutBackground.rgb());
    }

    // Cuts that end with straight edges, the usable shape "flat" among them.
    void straightCuts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("gap");
        QTest::newRow("rows, no shape") << 1 << QString() << 0.0 << 0;
        QTest::newRow("columns, no shape") << 2 << QString() << 0.0 << 0;
        QTest::newRow("rows, gap in pixels") << 1 << QString() << 20.0 << 20;
        QTest::newRow("columns, gap in pixels") << 2 << QString() << 7.0 << 7;
        QTest::newRow("gap bounded by the height") << 1 << QString() << 10000.0 << 300;
        QTest::newRow("negative gap") << 1 << QString() << -30.0 << 0;
        // With a shape path the gap is a share of half the shorter side (150).
        QTest::newRow("flat shape, gap in percent") << 1 << shape("flat.svg") << 20.0 << 30;
        QTest::newRow("gap bounded at 100 percent") << 1 << shape("flat.svg") << 400.0 << 150;
        // Shapes that cannot be used: straight edges, never the background alone.
        QTest::newRow("unreadable shape") << 1 << shape("broken.svg") << 0.0 << 0;
        QTest::newRow("missing shape") << 2 << shape("none.svg") << 0.0 << 0;
        QTest::newRow("shape outside the folder") << 1 << mOutside.path() + "/outside.svg" << 0.0 << 0;
        QTest::newRow("climbing out of the folder") << 1 << QStringLiteral(":/res/filter/cut/../beside.svg") << 0.0
                                                   << 0;
        QTest::newRow("shape rounding to nothing") << 1 << shape("tiny.svg") << 0.0 << 0;
        QTest::newRow("shape too tall to draw") << 1 << shape("tall-s.svg") << 0.0 << 0;
    }
    void straightCuts()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(double, distance);
        QFETCH(int, gap);
        // "tiny" on a photo whose shorter side is 10 pixels rounds to 0 pixels.
        const QSize size = path.endsWith("tiny.svg") ? QSize(40, 10) : QSize(400, 300);
        const int a = size.height() == 10 ? 3 : 100;
        const int b = size.height() == 10 ? 6 : 160;
        const QImage source = positions(size);
        QVariantMap map = cutOf(type, size, a, b, path, distance);
        if (path.endsWith("tiny.svg"))
            map["scale"] = 50;
        const QImage result = cut(source, map);
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        const QString mismatch = straightMismatch(source, result, type, a, b, gap);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void stretchedShapeSpansTheEdge_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("notch");
        // The stretched shape's notch covers the first tenth of the edge once; the
        // tiled one, drawn at 0.4167 times its size on this photo, repeats every
        // 167 columns over 16 of them.
        QTest::newRow("stretched") << "notch-s.svg" << 400 << 40;
        QTest::newRow("tiled") << "notch.svg" << 167 << 16;
    }
    void stretchedShapeSpansTheEdge()
    {
        QFETCH(QString, name);
        QFETCH(int, period);
        QFETCH(int, notch);
        const QImage source = positions(QSize(400, 300));
        const QImage result = cut(source, cutOf(1, QSize(400, 300), 100, 160, shape(name)));
        QCOMPARE(result.size(), QSize(400, 240));
        // Four rows before the band: background where the notch reaches, else the
        // photo.
        for (int x = 0; x < 400; ++x) {
            const bool photo = result.pixel(x, 96) == source.pixel(x, 96);
            QVERIFY2(photo == (x % period >= notch), qPrintable(QString::number(x)));
            QCOMPARE(result.pixel(x, 96) == kCutBackground.rgb(), !photo);
        }
        // Rows well before the band and after it are the photo's.
        QCOMPARE(result.pixel(20, 80), source.pixel(20, 80));
        QCOMPARE(result.pixel(20, 100), source.pixel(20, 160));
    }

    void onlyTheFileNameMarksAStretchedShape()
    {
        // A resource folder whose own name holds "-s" stretches nothing.
        const QString root = mRoot.path() + "/other-s";
        QVERIFY(LvTest::writeFile(root + "/res/filter/cut/free/notch.svg",
                                  shapeSvg(400, 400, 100, 300).replace("V100 H0 Z", "V100 H40 V90 H0 Z")));
        CoResource::setResourcePath(root);
        const QImage source = positions(QSize(400, 300));
        const QImage result = cut(source, cutOf(1, QSize(400, 300), 100, 160, shape("notch.svg")));
        CoResource::setResourcePath(mRoot.path());
        QVERIFY(FilterCutWorker::isStretchedShape("/a/b/torn-01-s.svg"));
        QVERIFY(!FilterCutWorker::isStretchedShape(root + "/res/filter/cut/free/notch.svg"));
        // Tiled: the notch again at 167 and 334.
        for (int x : {10, 170, 340})
            QCOMPARE(result.pixel(x, 96), kCutBackground.rgb());
    }

    void columnWithoutCutKeepsTheFirstPixelAndTheReach()
    {
        // A photo with a shorter side of 720 draws the shape at its own size: the
        // white column 200..240 repeats at 600..640.
        const QImage source = positions(QSize(720, 720));
        const QImage result = cut(source, cutOf(1, QSize(720, 720), 100, 160, shape("solid.svg")));
        QCOMPARE(result.size(), QSize(720, 660));
        for (int x : {220, 620}) {
            QCOMPARE(result.pixel(x, 0), source.pixel(x, 0));
            for (int y : {1, 50, 74})
                QCOMPARE(result.pixel(x, y), kCutBackground.rgb());
            // The second piece from b - 25 = 135 on, moved back by 60.
            QCOMPARE(result.pixel(x, 75), source.pixel(x, 135));
            QCOMPARE(result.pixel(x, 99), source.pixel(x, 159));
            QCOMPARE(result.pixel(x, 400), source.pixel(x, 460));
        }
        // Beside it the flat edges cut straight.
        QCOMPARE(result.pixel(100, 99), source.pixel(100, 99));
        QCOMPARE(result.pixel(100, 100), source.pixel(100, 160));
    }

    void translucentFillLeavesThePiecesExact()
    {
        const QImage source = positions(QSize(300, 200));
        const QImage result = cut(source, cutOf(2, QSize(300, 200), 100, 160, QString(), 20, 128));
        QCOMPARE(result.size(), QSize(260, 200));
        for (int y = 0; y < 200; y += 7) {
            QCOMPARE(qAlpha(result.pixel(110, y)), 128);
            QCOMPARE(result.pixel(99, y), source.pixel(99, y));
            QCOMPARE(result.pixel(120, y), source.pixel(160, y));
            QCOMPARE(result.pixel(259, y), source.pixel(299, y));
        }
    }

    void scaleIsBounded()
    {
        // A scale of 10 would draw the tiled notch at 4.2 times; bounded to 200 %
        // it repeats every 333 columns.
        const QImage source = positions(QSize(400, 300));
        QVariantMap map = cutOf(1, QSize(400, 300), 100, 160, shape("notch.svg"));
        map["scale"] = 1000;
        const QImage result = cut(source, map);
        QVERIFY(result.pixel(20, 96) != source.pixel(20, 96));
        QCOMPARE(result.pixel(100, 96), source.pixel(100, 96));
        QVERIFY(result.pixel(340, 96) != source.pixel(340, 96));
    }
};

LV_TEST_CLASS(TstCutWorker)
#include "tst_cutworker.moc"
