// The stretch worker: where the band's edges fall in the photo and in the result,
// the nine patches it draws, and maps from history or project files that describe
// no usable band.
#include "FilterScaleWorker.h"
#include "FilterStretchWorker.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"

#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>

namespace StretchWorkerTest {

// The band on a 1000 x 500 marked image: rows 100 to 399, columns 300 to 699.
QVariantMap band1000()
{
    // An edge is the centre minus its point, so larger values lie further up or left: 250 - 150 =
    // 100 is the first row, and 250 + 150 = 400 is the row after the last.
    return {
        {QStringLiteral("rect"), QRectF(-500, -250, 1000, 500)}, {QStringLiteral("center"), QPointF(500, 250)},
        {QStringLiteral("bottomPoint"), 150.0},                  {QStringLiteral("topPoint"), -150.0},
        {QStringLiteral("rightPoint"), 200.0},                   {QStringLiteral("leftPoint"), -200.0},
    };
}

// Scales are in percent, 100 leaving the band as it is. org is the size of the image the band was
// marked on; the default equals band1000, so positions on an image of 1000 x 500 are not scaled.
QVariantMap task(double horizontal, double vertical, const QVariantMap &band = band1000(),
                 const QRect &org = QRect(0, 0, 1000, 500))
{
    return {
        {QStringLiteral("mode"), QStringLiteral("Stretch")},
        {QStringLiteral("angle"), 0},
        {QStringLiteral("horizontalScale"), horizontal},
        {QStringLiteral("verticalScale"), vertical},
        {QStringLiteral("orgRect"), org},
        {QStringLiteral("stretchParameters"), band},
    };
}

// Outer strips in four colours, the band's rows and columns in their own.
QImage bandPicture(const QSize &size, const QRect &band)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 20, 20));
    QPainter painter(&image);
    painter.fillRect(QRect(0, band.top(), size.width(), band.height()), QColor(200, 0, 0));
    painter.fillRect(QRect(band.left(), 0, band.width(), size.height()), QColor(0, 0, 200));
    // Painted last, as both strips have already covered the crossing. The result is red left and
    // right of the band, blue above and below, green inside and dark grey in the corners.
    painter.fillRect(band, QColor(0, 200, 0));
    return image;
}

} // namespace StretchWorkerTest

using namespace StretchWorkerTest;

// The first tests read the computed edges from getParameters without drawing; the later ones run
// processImage and look at the image.
class TstStretchWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bandEdgesInPhotoAndResult()
    {
        const QVariantMap map = FilterStretchWorker::getParameters(QImage(1000, 500, QImage::Format_ARGB32),
                                                                   task(150, 50));
        QCOMPARE(map.value("srcy1").toDouble(), 100.0);
        // The second edge is the last row of the band, not the one after it.
        QCOMPARE(map.value("srcy2").toDouble(), 399.0);
        QCOMPARE(map.value("srcx1").toDouble(), 300.0);
        QCOMPARE(map.value("srcx2").toDouble(), 699.0);
        QCOMPARE(map.value("srcSize").toSize(), QSize(1000, 500));
        QCOMPARE(map.value("dstSize").toSize(), QSize(1200, 350));
        // The outer strips keep their size: 300 columns, then 400 x 1.5 = 600, then 300 give 1200;
        // 100 rows, then 300 x 0.5 = 150, then 100 give 350.
        const double dstx[4] = {0, 300, 900, 1200};
        const double dsty[4] = {0, 100, 250, 350};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(map.value(QStringLiteral("dstx%1").arg(i)).toDouble(), dstx[i]);
            QCOMPARE(map.value(QStringLiteral("dsty%1").arg(i)).toDouble(), dsty[i]);
        }
    }

    void largerPhotoScalesTheMarkedPositions()
    {
        const QVariantMap map = FilterStretchWorker::getParameters(QImage(2000, 1000, QImage::Format_ARGB32),
                                                                   task(150, 50));
        QCOMPARE(map.value("srcy1").toDouble(), 200.0);
        // The index of the last row is doubled, 399 x 2 = 798, so the band has 599 rows and not
        // 600.
        QCOMPARE(map.value("srcy2").toDouble(), 798.0);
        QCOMPARE(map.value("srcx1").toDouble(), 600.0);
        QCOMPARE(map.value("srcx2").toDouble(), 1398.0);
        // Half of 599 rows is 299.5, and with the 401 rows outside that makes 700.5, rounded to
        // 701. The width is 799 x 1.5 + 1201 = 2399.5, rounded to 2400.
        QCOMPARE(map.value("dstSize").toSize(), QSize(2400, 701));
    }

    void edgesStayOnTheImage()
    {
        QVariantMap band = band1000();
        // The upper line above the image.
        band["bottomPoint"] = 400.0;
        QVariantMap map = FilterStretchWorker::getParameters(QImage(1000, 500, QImage::Format_ARGB32),
                                                             task(100, 150, band));
        // 250 - 400 would be row -150; the edge stops at the first row.
        QCOMPARE(map.value("srcy1").toDouble(), 0.0);
        // A band two pixels wide and high is widened to seven.
        band = band1000();
        band["bottomPoint"] = 1.0;
        band["topPoint"] = 0.0;
        band["rightPoint"] = 1.0;
        band["leftPoint"] = 0.0;
        map = FilterStretchWorker::getParameters(QImage(1000, 500, QImage::Format_ARGB32), task(150, 150, band));
        // Both edges belong to the band, so a difference of 6 means seven rows.
        QCOMPARE(map.value("srcy2").toDouble() - map.value("srcy1").toDouble(), 6.0);
        QCOMPARE(map.value("srcx2").toDouble() - map.value("srcx1").toDouble(), 6.0);
    }

    void lastDragIntoTheBandCountsAtItsScale()
    {
        QVariantMap band = band1000();
        band["lastHandle"] = 1;
        band["lastPoint"] = 150.0 + 20;
        // The vertical scale is 200, so a drag of 20 in the stretched preview covers 20 x 100 /
        // 200 = 10 source rows. Without that division the edge would land on row 80.
        const QVariantMap map = FilterStretchWorker::getParameters(QImage(1000, 500, QImage::Format_ARGB32),
                                                                   task(100, 200, band));
        // 250 - 150 - 10: of the 20 preview pixels only 10 photo rows.
        QCOMPARE(map.value("srcy1").toDouble(), 90.0);
    }

    void ninePatchesStretchTheBandOnly()
    {
        // The same band as in band1000, so the colours change exactly where the worker cuts.
        const QImage source = bandPicture(QSize(1000, 500), QRect(300, 100, 400, 300));
        FilterStretchWorker worker;
        const QImage result = worker.processImage(source, task(150, 50), 0, 100);
        QCOMPARE(result.size(), QSize(1200, 350));
        // Corners unchanged, the band at its new place.
        QCOMPARE(QColor(result.pixel(10, 10)), QColor(20, 20, 20));
        // In the result the band covers columns 300 to 899 and rows 100 to 249. The points near
        // its edges keep about five pixels away, where smoothing along a seam does not change the
        // colour.
        QCOMPARE(QColor(result.pixel(1190, 340)), QColor(20, 20, 20));
        QCOMPARE(QColor(result.pixel(600, 175)), QColor(0, 200, 0));
        QCOMPARE(QColor(result.pixel(305, 105)), QColor(0, 200, 0));
        QCOMPARE(QColor(result.pixel(894, 244)), QColor(0, 200, 0));
        QCOMPARE(QColor(result.pixel(905, 175)), QColor(200, 0, 0));
        QCOMPARE(QColor(result.pixel(600, 255)), QColor(0, 0, 200));
        QCOMPARE(QColor(result.pixel(295, 95)), QColor(20, 20, 20));
        // Both scales at 100: the image itself.
        const QImage same = worker.processImage(source, task(100, 100), 0, 100);
        // Compares the pixels, not just the size, so a redraw that altered any of them would fail.
        QCOMPARE(same, source);
    }

    // Maps come back from history and project files.
    void unusableMapsAreBounded_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QSize>("size");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVariantMap band = band1000();
        band["topPoint"] = nan;
        // Held at 200 percent: the band's 400 columns and 300 rows are doubled, which adds the
        // same numbers once more.
        QTest::newRow("scales far above") << task(1e9, 1e9) << QSize(1000 + 400, 500 + 300);
        // Held at 30 percent: 400 columns shrink to 120 and 300 rows to 90, a loss of 280 and 210.
        // A negative scale ends at the same limit as zero.
        QTest::newRow("scales far below") << task(-50, 0) << QSize(1000 - 280, 500 - 210);
        // One unusable edge is enough to leave the size alone in both directions, even with both
        // scales at 150.
        QTest::newRow("nan band value") << task(150, 150, band) << QSize(1000, 500);
        // There is no marked size to scale the positions from, so the image keeps its size.
        QTest::newRow("empty orgRect") << task(150, 150, band1000(), QRect()) << QSize(1000, 500);
        // Only the scale that is not a number counts as 100; the vertical one still applies and
        // adds half of 300 rows.
        QTest::newRow("nan scale") << task(nan, 150) << QSize(1000, 500 + 150);
    }
    void unusableMapsAreBounded()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QSize, size);
        const QImage source = bandPicture(QSize(1000, 500), QRect(300, 100, 400, 300));
        FilterStretchWorker worker;
        const QImage result = worker.processImage(source, parameters, 0, 100);
        QCOMPARE(result.size(), size);
    }

    void registeredForTheBasicMode()
    {
        std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterStretchWorker")));
        // The cast also yields null for a null pointer, so an unknown name fails here before the
        // worker is used.
        QVERIFY(dynamic_cast<FilterStretchWorker *>(worker.get()));
        // The history's maps are bounded by the declared range before a run.
        QVariantMap bounded = task(500, 5);
        // Changes the map in place: 500 comes down to 200 and 5 goes up to 30, the same limits
        // that the far-off scales above meet in processImage.
        worker->parameterSpec().apply(bounded);
        QCOMPARE(bounded.value("horizontalScale").toDouble(), 200.0);
        QCOMPARE(bounded.value("verticalScale").toDouble(), 30.0);
    }
};

LV_TEST_CLASS(TstStretchWorker)
#include "tst_stretchworker.moc"
