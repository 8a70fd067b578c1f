/*
 * Runs the flip, rotate and straighten workers on small generated pictures and checks the size of
 * the result, where marked pixels land, what fills uncovered areas and whether the band count
 * matters. A test typically builds a source with distinct corners, random pixels or a flat grey,
 * passes it with a parameter map to runWorker, and reads single pixels back or compares whole
 * images. The functions ending in _data supply the rows for the test of the same name. The test
 * class has no members, so its tests do not depend on their order.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "CoBrush.h"
#include "FilterFlipWorker.h"
#include "FilterRotateWorker.h"
#include "FilterStraightenWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"

#include <memory>

#include <limits>

using KernelHarness::at;
using KernelHarness::runWorker;
using KernelHarness::firstDifference;

namespace {

// These colours are opaque, so their premultiplied and plain values are the same and can be
// compared exactly with pixels of a premultiplied image.
constexpr QRgb kRed = 0xffff0000u;
constexpr QRgb kGreen = 0xff00ff00u;
constexpr QRgb kBlue = 0xff0000ffu;
constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kGrey = 0xff808080u;

// An opaque picture whose four corners differ from each other and from the rest.
QImage cornered(int w, int h)
{
    // Both sides must be at least 2. With a side of 1, corners would share a pixel and the later
    // colour would replace the earlier one.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(kGrey);
    KernelHarness::setAt(image, 0, 0, kRed);
    KernelHarness::setAt(image, w - 1, 0, kGreen);
    KernelHarness::setAt(image, 0, h - 1, kBlue);
    KernelHarness::setAt(image, w - 1, h - 1, kWhite);
    return image;
}


// Returns the brush in its saved text form, which is how the backgroundBrush parameter receives
// it.
QString redBrush()
{
    return CoBrush(QColor(255, 0, 0), QString(), 255).save();
}

// Pads to eight digits so that a failed comparison prints alpha, red, green and blue in fixed
// places: kBlue reads ff0000ff, and a transparent pixel reads 00000000.
QString hex(QRgb p)
{
    return QStringLiteral("%1").arg(p, 8, 16, QChar('0'));
}

} // namespace

class TstTransformWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The basic mode and the rotate and straighten panels make them by class name.
    void createdByClassName()
    {
        // The sides differ, so a quarter turn shows in the size: 40 x 30 becomes 30 x 40.
        const QImage src = cornered(40, 30);
        const struct
        {
            const char *name;
            QVariantMap parameters;
            QSize size;
        } cases[] = {
            {"FilterFlipWorker", {{"direction", "y"}}, QSize(40, 30)},
            {"FilterRotateWorker", {{"angle", 270}}, QSize(30, 40)},
            {"FilterStraightenWorker", {{"angle", 10.0}, {"keepOriginalSize", true}}, QSize(40, 30)},
        };
        for (const auto &c : cases) {
            std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QString::fromLatin1(c.name)));
            QVERIFY2(worker, c.name);
            const QImage out = runWorker(*worker, src, c.parameters);
            QCOMPARE(out.size(), c.size);
            // The flip and the keep-size straighten leave the size as it was, so only a pixel
            // difference proves that they did anything.
            QVERIFY2(firstDifference(out, src).size() > 0, c.name);
        }
    }

    void flip_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QPoint>("topLeftFrom"); // the source pixel that lands at (0, 0)
        // The test image is 7 x 5, so its last column is 6 and its last row 4. Direction x mirrors
        // left to right and fetches (6, 0); y mirrors top to bottom and fetches (0, 4).
        QTest::newRow("x") << "x" << QPoint(6, 0);
        QTest::newRow("y") << "y" << QPoint(0, 4);
        QTest::newRow("unknown direction") << "z" << QPoint(0, 0);
        // The key is still in the map here, with a null string as its value.
        QTest::newRow("no direction") << QString() << QPoint(0, 0);
    }
    // Mirroring twice gives the source back; an unknown direction gives a copy
    // rather than an image left unwritten.
    void flip()
    {
        QFETCH(QString, direction);
        QFETCH(QPoint, topLeftFrom);
        const QImage src = KernelHarness::randomPremultiplied(7, 5, 11);
        FilterFlipWorker worker;
        const QVariantMap parameters{{"direction", direction}};
        const QImage once = runWorker(worker, src, parameters);
        QCOMPARE(once.size(), src.size());
        QCOMPARE(hex(at(once, 0, 0)), hex(at(src, topLeftFrom.x(), topLeftFrom.y())));
        // The opposite corner must come from the mirrored place. For x, the pixel at (6, 4) comes
        // from (6 - 6, 4 - 0) = (0, 4).
        QCOMPARE(hex(at(once, 6, 4)), hex(at(src, 6 - topLeftFrom.x(), 4 - topLeftFrom.y())));
        const QImage twice = runWorker(worker, once, parameters);
        QVERIFY2(firstDifference(twice, src).isEmpty(), qPrintable(firstDifference(twice, src)));
    }

    void quarterTurns_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSize>("size");
        // Where the source's top-left and bottom-left corners land.
        QTest::addColumn<QRgb>("topLeft");
        QTest::addColumn<QRgb>("topRight");
        // The two colours are those expected at the upper corners of the result. A clockwise
        // quarter turn brings the source's blue bottom-left corner to the top left and its red
        // top-left corner to the top right.
        QTest::newRow("90") << 90.0 << QSize(300, 400) << kBlue << kRed;
        QTest::newRow("270") << 270.0 << QSize(300, 400) << kGreen << kWhite;
        // A negative angle counts the other way round, so -90 has to match the 270 row exactly.
        QTest::newRow("-90") << -90.0 << QSize(300, 400) << kGreen << kWhite;
        QTest::newRow("180") << 180.0 << QSize(400, 300) << kWhite << kBlue;
        QTest::newRow("0") << 0.0 << QSize(400, 300) << kRed << kGreen;
        QTest::newRow("360") << 360.0 << QSize(400, 300) << kRed << kGreen;
        QTest::newRow("-720") << -720.0 << QSize(400, 300) << kRed << kGreen;
        // Reduced before it becomes an integer, which it could not hold.
        QTest::newRow("10^10 turns and 90") << 3.6e12 + 90.0 << QSize(300, 400) << kBlue << kRed;
    }
    void quarterTurns()
    {
        QFETCH(double, angle);
        QFETCH(QSize, size);
        QFETCH(QRgb, topLeft);
        QFETCH(QRgb, topRight);
        const QImage src = cornered(400, 300);
        FilterRotateWorker worker;
        const QImage out = runWorker(worker, src, {{"angle", angle}});
        QCOMPARE(out.size(), size);
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(hex(at(out, 0, 0)), hex(topLeft));
        QCOMPARE(hex(at(out, out.width() - 1, 0)), hex(topRight));
        // The marks are single corner pixels, so the middle stays grey at every angle.
        QCOMPARE(hex(at(out, out.width() / 2, out.height() / 2)), hex(kGrey));
    }

    void keepSizeQuarterTurn_data()
    {
        QTest::addColumn<QString>("brush");
        QTest::addColumn<QRgb>("fill");
        QTest::newRow("no brush") << QString() << QRgb(0);
        QTest::newRow("red brush") << redBrush() << kRed;
    }
    // The middle 300 rows of the turned picture, with 50-pixel strips of fill.
    void keepSizeQuarterTurn()
    {
        QFETCH(QString, brush);
        QFETCH(QRgb, fill);
        // Turned by 90 degrees the picture is 300 x 400. Centred in the kept 400 x 300 frame, it
        // leaves (400 - 300) / 2 = 50 columns free on each side and loses 50 rows at the top and
        // at the bottom.
        const QImage src = cornered(400, 300);
        QVariantMap parameters{{"angle", 90}, {"keepOriginalSize", true}};
        if (!brush.isEmpty())
            parameters.insert("backgroundBrush", brush);
        FilterRotateWorker worker;
        const QImage out = runWorker(worker, src, parameters);
        QCOMPARE(out.size(), QSize(400, 300));
        // Columns 49 and 350 are the last ones of fill, 50 and 349 the outermost ones of picture,
        // so a shift by a single pixel is noticed.
        for (const int y : {0, 150, 299}) {
            for (const int x : {0, 49, 350, 399})
                QCOMPARE(hex(at(out, x, y)), hex(fill));
            QCOMPARE(qAlpha(at(out, 50, y)), 255);
            QCOMPARE(qAlpha(at(out, 349, y)), 255);
        }
        QCOMPARE(hex(at(out, 200, 150)), hex(kGrey));
    }

    void anyAngle_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QSize>("size");
        // The frame is the box around the turned picture, rounded to whole pixels: 100 cos 45 +
        // 100 sin 45 is 141.4, hence 141. By 30 degrees, 400 x 300 needs 496.4 x 459.8, hence 496
        // x 460.
        QTest::newRow("100 x 100 by 45") << QSize(100, 100) << 45.0 << false << QSize(141, 141);
        QTest::newRow("400 x 300 by 30") << QSize(400, 300) << 30.0 << false << QSize(496, 460);
        QTest::newRow("400 x 300 by 90.5") << QSize(400, 300) << 90.5 << false << QSize(303, 403);
        QTest::newRow("400 x 300 by -30 kept") << QSize(400, 300) << -30.0 << true << QSize(400, 300);
        // Even a small turn uncovers all four corners of a kept frame. Turned back by 10.25
        // degrees, two of them lie about 223 across from the centre, past the half width of 200,
        // and the other two about 183 down, past the half height of 150.
        QTest::newRow("400 x 300 by 10.25 kept") << QSize(400, 300) << 10.25 << true << QSize(400, 300);
    }
    // The turned picture sits in the middle; the corners it leaves uncovered show
    // the fill, transparent without a brush.
    void anyAngle()
    {
        QFETCH(QSize, source);
        QFETCH(double, angle);
        QFETCH(bool, keep);
        QFETCH(QSize, size);
        const QImage src = cornered(source.width(), source.height());
        FilterRotateWorker worker;
        // The same worker object serves both passes, so the run with a brush follows one without
        // it.
        for (const bool withBrush : {false, true}) {
            QVariantMap parameters{{"angle", angle}, {"keepOriginalSize", keep}};
            if (withBrush)
                parameters.insert("backgroundBrush", redBrush());
            const QImage out = runWorker(worker, src, parameters);
            QCOMPARE(out.size(), size);
            const QRgb fill = withBrush ? kRed : 0;
            for (const QPoint &corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                         QPoint(size.width() - 1, size.height() - 1)})
                QCOMPARE(hex(at(out, corner.x(), corner.y())), hex(fill));
            QCOMPARE(hex(at(out, size.width() / 2, size.height() / 2)), hex(kGrey));
        }
    }

    void bandCountDoesNotMatter_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("keep");
        QTest::newRow("90.5") << 90.5 << false;
        QTest::newRow("-30.3") << -30.3 << false;
        QTest::newRow("17 kept") << 17.0 << true;
        QTest::newRow("90 kept") << 90.0 << true;
    }
    void bandCountDoesNotMatter()
    {
        QFETCH(double, angle);
        QFETCH(bool, keep);
        // Seven bands cannot share the 47 rows of a kept frame evenly, so bands of different
        // heights are covered too.
        const QImage src = KernelHarness::randomPremultiplied(61, 47, 5);
        const QVariantMap parameters{{"angle", angle}, {"keepOriginalSize", keep}};
        FilterRotateWorker worker;
        const QImage one = runWorker(worker, src, parameters, 1);
        const QImage seven = runWorker(worker, src, parameters, 7);
        // Two failed runs might otherwise count as agreeing with each other.
        QVERIFY(!one.isNull());
        QVERIFY2(firstDifference(one, seven).isEmpty(), qPrintable(firstDifference(one, seven)));
    }

    void straighten_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QSize>("size"); // empty: the source itself
        // The frame keeps the 4:3 shape and has to fit inside the turned picture. At 10 degrees
        // the full frame would need 400 sin 10 + 300 cos 10 = 364.9 rows where 300 exist, so it
        // shrinks by 0.822 to 328.9 x 246.7, rounded to 329 x 247.
        QTest::newRow("10") << 10.0 << false << QSize(329, 247);
        QTest::newRow("-10") << -10.0 << false << QSize(321, 241);
        QTest::newRow("10 kept") << 10.0 << true << QSize(400, 300);
        QTest::newRow("-3 kept") << -3.0 << true << QSize(400, 300);
        QTest::newRow("0.5") << 0.5 << false << QSize(395, 297);
        QTest::newRow("370 as 10") << 370.0 << false << QSize(329, 247);
        // A default QSize counts as empty, which sends the test to the check for an untouched
        // source. Whole turns such as 720 belong here too, even with the size kept.
        QTest::newRow("0") << 0.0 << false << QSize();
        QTest::newRow("720") << 720.0 << true << QSize();
    }
    // No empty corner remains, whether the frame shrinks or the picture grows.
    void straighten()
    {
        QFETCH(double, angle);
        QFETCH(bool, keep);
        QFETCH(QSize, size);
        // A flat opaque grey leaves alpha as the telling value: anything below 255 near a corner
        // means that the frame reaches past the picture.
        QImage src(400, 300, QImage::Format_ARGB32_Premultiplied);
        src.fill(kGrey);
        FilterStraightenWorker worker;
        const QImage out = runWorker(worker, src, {{"angle", angle}, {"keepOriginalSize", keep}});
        if (size.isEmpty()) {
            QCOMPARE(out.cacheKey(), src.cacheKey());
            return;
        }
        QCOMPARE(out.size(), size);
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        // One pixel in from each corner: the turned edge is antialiased across the
        // corner pixel itself.
        for (const QPoint &corner : {QPoint(1, 1), QPoint(size.width() - 2, 1), QPoint(1, size.height() - 2),
                                     QPoint(size.width() - 2, size.height() - 2)})
            QVERIFY2(qAlpha(at(out, corner.x(), corner.y())) == 255,
                     qPrintable(hex(at(out, corner.x(), corner.y()))));
    }

    // Picture content turns clockwise with a positive angle: a marked top edge
    // moves to the right side under a keep-size straighten of 20 degrees.
    void straightenTurnsClockwise()
    {
        QImage src(400, 300, QImage::Format_ARGB32_Premultiplied);
        src.fill(kGrey);
        for (int y = 0; y < 300; ++y)
            for (int x = 200; x < 400; ++x)
                KernelHarness::setAt(src, x, y, kBlue); // right half blue
        FilterStraightenWorker worker;
        const QImage out = runWorker(worker, src, {{"angle", 20.0}, {"keepOriginalSize", true}});
        // Clockwise: the blue half's boundary leans so that the top reaches past the
        // centre column to the right and the bottom to the left.
        QCOMPARE(hex(at(out, 230, 5)), hex(kGrey));
        // Tan 20 is 0.364, so 145 rows above the centre the boundary has moved about 53 columns
        // right, to 253, and column 230 is grey. 144 rows below, it has moved as far left, to
        // about 148, and column 170 is blue. Without a turn, or with one the other way, both
        // colours would be swapped.
        QCOMPARE(hex(at(out, 170, 294)), hex(kBlue));
    }

    // Angles from outside: not finite gives the source; a very narrow picture keeps
    // at least one pixel.
    void outsideAngles()
    {
        const QImage src = cornered(40, 30);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        for (const double angle : {nan, inf, -inf}) {
            FilterRotateWorker rotate;
            // The same cache key shows that the source itself comes back, not a picture computed
            // from a meaningless angle.
            QCOMPARE(runWorker(rotate, src, {{"angle", angle}}).cacheKey(), src.cacheKey());
            FilterStraightenWorker straighten;
            QCOMPARE(runWorker(straighten, src, {{"angle", angle}}).cacheKey(), src.cacheKey());
        }
        // A frame one pixel wide would have to shrink by 1 / (cos 10 + 2000 sin 10), about 1 /
        // 348, and its width would round to 0 without a lower limit.
        QImage narrow(1, 2000, QImage::Format_ARGB32_Premultiplied);
        narrow.fill(kGrey);
        FilterStraightenWorker straighten;
        const QImage out = runWorker(straighten, narrow, {{"angle", 10.0}});
        QVERIFY(!out.isNull());
        QVERIFY(out.width() >= 1 && out.height() >= 1);
    }
};

LV_TEST_CLASS(TstTransformWorkers)
#include "tst_transformworkers.moc"
