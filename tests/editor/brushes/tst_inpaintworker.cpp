// The inpaint worker: the work area around a stroke, requests it cannot serve,
// feathering of the filled area, the exemplar path's source-map requests and
// progress, the passes of a call without "iteration", and a cancelled run.
#include "FilterInpaintWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "LvTest.h"
#include "PatchKernelSpy.h"

#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace {

// Skin-like noise: no two neighbours alike, so a Lab round trip or a fill shows.
QImage inpaintPhoto(const QSize &size)
{
    // The fixed starting state makes each call with the same size return the same picture, so
    // results can be compared across runs and workers.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The shift keeps the top five bits, 0 to 31, because the low bits of a generator
            // modulo 2^32 repeat after short periods. The channels then reach at most 150 + 31 + 6
            // = 187, 141 and 102, so nothing wraps at 255.
            const int n = int(state >> 27);
            image.setPixel(x, y, qRgb(150 + n + (x % 7), 110 + n, 90 + (y % 5) * 3));
        }
    return image;
}

// Returns one byte per pixel: 255 in the hole, 0 elsewhere. QPainter does not antialias unless
// asked, so an ellipse has no grey rim either, and tests may treat any non-zero byte as masked.
QImage inpaintMask(const QSize &size, const QRect &hole, bool ellipse = false)
{
    QImage mask(size, QImage::Format_Alpha8);
    // A QImage made from a size holds uninitialised memory, so the pixels outside the hole must be
    // zeroed before painting.
    mask.fill(0);
    QPainter painter(&mask);
    // The default pen would add an outline reaching one pixel past the right and bottom sides;
    // without it the rectangle covers exactly the hole.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (ellipse)
        painter.drawEllipse(hole);
    else
        painter.drawRect(hole);
    return mask;
}

// Passes the address, not the pixels: the image must outlive the run that reads it. A null
// argument still gives a valid variant that holds a null pointer, which differs from an empty
// QVariant.
QVariant inpaintPointer(const QImage *image)
{
    return QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(image)));
}

// The rectangle of pixels where two images differ.
QRect inpaintChanged(const QImage &a, const QImage &b)
{
    // Starts null, and uniting with a null rectangle returns the other one, so equal images give a
    // null result. Differences at (3, 4) and (7, 5) give 3,4 5 x 2. Both images must have a's
    // size.
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// Ties a worker to a controller for the length of a test. The destructor detaches the worker while
// both objects still exist, also when a failed check leaves the test early.
struct InpaintRun
{
    // Declared before the worker, so it is destroyed after it.
    FilterWorkerController controller{3};
    FilterInpaintWorker worker;
    InpaintRun() { worker.setController(&controller); }
    ~InpaintRun() { worker.setController(nullptr); }
};

// Slanted stripes of two colours, 11 pixels a period: structure a fill must carry on.
QImage inpaintStripes(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The halved y is an integer division, so the pattern moves one pixel to the left every two
    // rows. In row 0 the first colour covers x = 0 to 4 and the second 5 to 10.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y / 2) % 11 < 5 ? qRgb(200, 170, 90) : qRgb(70, 110, 60));
    return image;
}

QString inpaintRect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// PSNR of b against a over the pixels the mask marks (dB, red, green and blue).
double inpaintPsnr(const QImage &a, const QImage &b, const QImage &mask)
{
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Reads the mask as one byte per pixel, so it must be Alpha8 and at least as large as
            // a.
            if (!mask.constScanLine(y)[x])
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
            count += 3;
        }
    // An empty mask or a perfect match would divide by zero or take the logarithm of infinity, so
    // both give 99. An error of 10 in every channel is a mean square of 100, hence 10 log10(65025
    // / 100), about 28.1 dB.
    return count && sum > 0 ? 10.0 * std::log10(255.0 * 255.0 * double(count) / sum) : 99.0;
}

} // namespace

// The class has no fields: each test builds its own pictures, mask and worker, so the tests can
// run alone or in any order. QtTest calls a slot once for each row of the slot with the same name
// and the suffix _data.
class TstInpaintWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workArea_data()
    {
        // The rows fit one rule: each axis grows on both sides by its own length, held between 20
        // and 200, and the result is cut to the picture. For the side 10 the margin is 20, so 495
        // becomes 475 and the length 50; for 300 it is 200, so 350 becomes 150 and the length 700.
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("area");
        QTest::newRow("10 x 10") << QRect(495, 495, 10, 10) << QRect(475, 475, 50, 50);
        QTest::newRow("300 x 300") << QRect(350, 350, 300, 300) << QRect(150, 150, 700, 700);
        QTest::newRow("100 x 100") << QRect(450, 450, 100, 100) << QRect(350, 350, 300, 300);
        // The margins are 30 and 40; those to the left and above fall outside the picture and are
        // cut, which leaves 60 x 80.
        QTest::newRow("top left corner") << QRect(0, 0, 30, 40) << QRect(0, 0, 60, 80);
        // The axes are independent: 600 wide takes the margin 200, from -100 cut to 0 up to 900,
        // while 5 high takes 20, from 480 to 525.
        QTest::newRow("wide and flat") << QRect(100, 500, 600, 5) << QRect(0, 480, 900, 45);
    }
    void workArea()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, area);
        QCOMPARE(FilterInpaintWorker::workArea(rect, QSize(1000, 1000)), area);
    }

    // Without feathering the engine's output replaces the work area, and nothing
    // beyond it changes.
    void fillStaysInTheWorkArea()
    {
        InpaintRun run;
        const QImage photo = inpaintPhoto(QSize(200, 160));
        const QRect stroke(90, 70, 12, 10);
        const QImage mask = inpaintMask(photo.size(), stroke);
        const QImage out = run.worker.processImage(
            photo, {{"type", 3}, {"srcRect", stroke}, {"maskImage", inpaintPointer(&mask)}}, 0, 100);
        QCOMPARE(out.size(), photo.size());
        const QRect changed = inpaintChanged(photo, out);
        // Also fails for an unchanged photo, since a null rectangle intersects nothing.
        QVERIFY(stroke.intersects(changed));
        // The stroke of 12 x 10 at (90, 70) grown by the smallest margin, 20, on each side: 52 x
        // 50 at (70, 50).
        QVERIFY2(QRect(70, 50, 52, 50).contains(changed), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                        .arg(changed.x())
                                                                        .arg(changed.y())
                                                                        .arg(changed.width())
                                                                        .arg(changed.height())));
    }

    void unservedRequestsGiveTheCopy_data()
    {
        // A row holds just the keys that differ from a request that could be served; the test lays
        // them over the full set.
        QTest::addColumn<QVariantMap>("change");
        QTest::newRow("type 5") << QVariantMap{{"type", 5}};
        QTest::newRow("type -1") << QVariantMap{{"type", -1}};
        // The key stays in the map with an invalid value, whereas the next row has a valid value
        // that holds a null pointer.
        QTest::newRow("no mask") << QVariantMap{{"maskImage", QVariant()}};
        QTest::newRow("null mask") << QVariantMap{{"maskImage", inpaintPointer(nullptr)}};
        QTest::newRow("rectangle outside") << QVariantMap{{"srcRect", QRect(300, 20, 10, 10)}};
        QTest::newRow("empty rectangle") << QVariantMap{{"srcRect", QRect(30, 20, 0, 10)}};
    }
    void unservedRequestsGiveTheCopy()
    {
        QFETCH(QVariantMap, change);
        InpaintRun run;
        const QImage photo = inpaintPhoto(QSize(120, 90));
        const QImage mask = inpaintMask(photo.size(), QRect(40, 30, 10, 10));
        // The two type rows replace this type as well, so they send the same request three times;
        // the other rows meet each of the three types.
        for (int type : {1, 2, 3}) {
            QVariantMap parameters{{"type", type}, {"srcRect", QRect(40, 30, 10, 10)},
                                   {"maskImage", inpaintPointer(&mask)}};
            // insert() replaces the value of a key already present, so the row wins over the
            // defaults above.
            for (auto it = change.cbegin(); it != change.cend(); ++it)
                parameters.insert(it.key(), it.value());
            const QImage out = run.worker.processImage(photo, parameters, 0, 100);
            QVERIFY(!out.isNull());
            QCOMPARE(out, photo);
        }
        // A mask of another size or kind is no mask either.
        const QImage small = inpaintMask(QSize(60, 45), QRect(20, 15, 5, 5));
        // Has the photo's size but four bytes per pixel, so the format alone makes it unusable;
        // the small mask has the right format and the wrong size.
        const QImage colour = mask.convertToFormat(QImage::Format_ARGB32);
        for (const QImage *wrong : {&small, &colour}) {
            // Type 0, the exemplar path, is not in the loop above, so its mask check is covered
            // here.
            for (int type : {0, 2})
                QCOMPARE(run.worker.processImage(photo, {{"type", type}, {"srcRect", QRect(40, 30, 10, 10)},
                                                          {"maskImage", inpaintPointer(wrong)}},
                                                 0, 100),
                         photo);
        }
    }

    // What the hole holds before it is healed steers nothing: a blemish that fills the
    // stroke, far from its surroundings' colour or of their colour, heals alike.
    void blemishColourSteersNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("hole");
        QTest::newRow("patch match") << 1 << QRect(80, 60, 40, 30);
        QTest::newRow("patch match (fast)") << 2 << QRect(80, 60, 40, 30);
        QTest::newRow("patch match (single)") << 3 << QRect(80, 60, 40, 30);
    }
    void blemishColourSteersNothing()
    {
        QFETCH(int, type);
        QFETCH(QRect, hole);
        InpaintRun run;
        const QImage truth = inpaintStripes(QSize(220, 180));
        const QImage mask = inpaintMask(truth.size(), hole);
        double psnr[2];
        // The first colour is far from both stripes. The second is exactly halfway between them:
        // (200 + 70) / 2 = 135, (170 + 110) / 2 = 140, (90 + 60) / 2 = 75.
        const QColor blemishes[2] = {QColor(10, 5, 40), QColor(135, 140, 75)};
        for (int i = 0; i < 2; ++i) {
            QImage photo = truth.copy();
            QPainter painter(&photo);
            painter.fillRect(hole, blemishes[i]);
            // Ends painting before the worker reads the photo; the painter must not stay active on
            // an image in use elsewhere.
            painter.end();
            const QImage out = run.worker.processImage(
                photo,
                {{"type", type}, {"srcRect", hole}, {"iteration", 3}, {"antialias", false}, {"maskImage", inpaintPointer(&mask)}},
                0, 100);
            // Scored against the stripes without the blemish, over the masked pixels alone.
            psnr[i] = inpaintPsnr(truth, out, mask);
        }
        // Compares the two fills with each other and says nothing about their quality: two equally
        // poor fills pass here, and the stripes row of fillAveragesOnlyWhereNothingFits sets the
        // lower limit for type 2.
        QVERIFY2(std::fabs(psnr[0] - psnr[1]) <= 1.0,
                 qPrintable(QStringLiteral("%1 dB dark, %2 dB of the surroundings' colour").arg(psnr[0]).arg(psnr[1])));
    }

    // The fill of the banded types does not follow the number of filter threads:
    // the same photo and stroke heal to the same pixels on one core or eight.
    void fillIsTheSameAtEveryThreadCount_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("patch match") << 1;
        QTest::newRow("patch match (fast)") << 2;
    }
    void fillIsTheSameAtEveryThreadCount()
    {
        QFETCH(int, type);
        const QImage photo = inpaintPhoto(QSize(260, 200));
        const QRect stroke(100, 80, 48, 36);
        const QImage mask = inpaintMask(photo.size(), stroke, true);
        QImage first;
        // One thread must come first, because its result is the reference for the others.
        for (int threads : {1, 2, 3, 8}) {
            // A new controller and worker for each count, so no state of an earlier run can make
            // the results agree.
            FilterWorkerController controller(threads);
            FilterInpaintWorker worker;
            worker.setController(&controller);
            const QImage out = worker.processImage(photo,
                                                   {{"type", type}, {"srcRect", stroke}, {"iteration", 3},
                                                    {"antialias", false}, {"maskImage", inpaintPointer(&mask)}},
                                                   0, 100);
            // Detached before the checks, since a failing QVERIFY returns from the function at
            // once.
            worker.setController(nullptr);
            // Without this, a worker that returned the photo untouched would pass at every thread
            // count.
            QVERIFY(!inpaintChanged(photo, out).isEmpty());
            if (first.isNull())
                first = out;
            else
                QVERIFY2(out == first, qPrintable(QStringLiteral("%1 threads differ from 1 thread in %2")
                                                      .arg(threads)
                                                      .arg(inpaintRect(inpaintChanged(first, out)))));
        }
    }

    // Where no patch of the surroundings fits better than another (grain of
    // independent noise around one colour), the default fill comes near the
    // grain's mean instead of pasting one copy of it, which errs by about twice
    // the grain's variance (a single search's rebuild, 1.5); where the structure
    // is plain (stripes), it is continued, not averaged away (the mean colour
    // scores about 16 dB).
    void fillAveragesOnlyWhereNothingFits_data()
    {
        // The flag also decides how the bound is read: for grain it is an upper limit on the error
        // in variances, for stripes a lower limit in dB.
        QTest::addColumn<bool>("grain");
        QTest::addColumn<double>("bound");
        QTest::newRow("grain: mean squared error below 1.35 variances") << true << 1.35;
        QTest::newRow("stripes: PSNR at least 23 dB") << false << 23.0;
    }
    void fillAveragesOnlyWhereNothingFits()
    {
        QFETCH(bool, grain);
        QFETCH(double, bound);
        InpaintRun run;
        const QSize size(240, 200);
        QImage truth = inpaintStripes(size);
        const int sigma = 12;
        if (grain) {
            quint32 state = 987654321u;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    int n = 0;
                    for (int k = 0; k < 12; ++k) {
                        state = state * 1664525u + 1013904223u;
                        // Adds the top byte, 0 to 255, of each of twelve steps; the sum of many
                        // uniform values comes close to a normal distribution.
                        n += int(state >> 24);
                    }
                    // A sum of 12 uniform bytes: mean 1530, standard deviation about 256.
                    const int g = 120 + (n - 1530) * sigma / 256;
                    // n runs from 0 to 3060, so g stays within 120 ± 71, that is 49 to 191. The
                    // bounds therefore never clip, which would lower the variance the limit is
                    // based on. A sum of 1786, one deviation above the mean, gives 132.
                    truth.setPixel(x, y, qRgb(qBound(0, g, 255), qBound(0, g, 255), qBound(0, g, 255)));
                }
        }
        const QRect hole(90, 80, 48, 36);
        const QImage mask = inpaintMask(size, hole);
        QImage photo = truth.copy();
        QPainter painter(&photo);
        // The dark patch replaces the truth in the hole, so handing back the photo fails clearly:
        // on grain around 120 its error is more than 70 variances.
        painter.fillRect(hole, QColor(10, 5, 40));
        painter.end();
        const QImage out = run.worker.processImage(photo,
                                                   {{"type", 2}, {"srcRect", hole}, {"iteration", 3},
                                                    {"antialias", false}, {"maskImage", inpaintPointer(&mask)}},
                                                   0, 100);
        const double psnr = inpaintPsnr(truth, out, mask);
        if (grain) {
            // Turns the PSNR back into the mean squared error. The limit of 1.35 × 144 = 194.4
            // corresponds to about 25.2 dB.
            const double mse = 255.0 * 255.0 / std::pow(10.0, psnr / 10.0);
            QVERIFY2(mse < bound * sigma * sigma,
                     qPrintable(QStringLiteral("%1 variances").arg(mse / (sigma * sigma))));
        } else {
            // The mean colour is off by 65, 30 and 15 on either stripe, a mean square of about
            // 1783 or 15.6 dB, so the limit of 23 dB tells a continued pattern from an averaged
            // one.
            QVERIFY2(psnr >= bound, qPrintable(QStringLiteral("%1 dB").arg(psnr)));
        }
    }

    // Feathering keeps every pixel outside the mask as it was.
    void antialiasKeepsTheSurroundings()
    {
        InpaintRun run;
        const QImage photo = inpaintPhoto(QSize(160, 120));
        const QRect stroke(60, 40, 30, 24);
        // An ellipse leaves the corners of the stroke rectangle unmasked, so the test shows that
        // the mask and not the rectangle decides what may change.
        const QImage mask = inpaintMask(photo.size(), stroke, true);
        const QImage out = run.worker.processImage(
            photo, {{"type", 2}, {"srcRect", stroke}, {"antialias", true}, {"maskImage", inpaintPointer(&mask)}}, 0,
            100);
        int inside = 0;
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                if (!mask.constScanLine(y)[x])
                    QCOMPARE(out.pixel(x, y), photo.pixel(x, y));
                else if (out.pixel(x, y) != photo.pixel(x, y))
                    ++inside;
            }
        // The ellipse covers about π × 15 × 12 = 565 pixels. Requiring 200 leaves room for pixels
        // the feather keeps near the rim, yet fails if no real fill took place.
        QVERIFY(inside > 200);
    }

    // 100 and 101, and 4000 and 4001, lie on the two sides of a step: the round number still takes
    // the smaller radius.
    void blurRadius_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("radius");
        QTest::newRow("100") << 100 << 1;
        QTest::newRow("101") << 101 << 2;
        QTest::newRow("500") << 500 << 3;
        QTest::newRow("4000") << 4000 << 8;
        QTest::newRow("4001") << 4001 << 10;
    }
    void blurRadius()
    {
        QFETCH(int, side);
        QFETCH(int, radius);
        FilterInpaintWorker worker;
        // The shorter side counts.
        QCOMPARE(worker.blurRadius(QSize(side + 300, side)), radius);
        // Here the width is the shorter side. At 100 the height of 101 would already give 2, so a
        // rule that looked at the height would fail.
        QCOMPARE(worker.blurRadius(QSize(side, side + 1)), radius);
    }

    // The feather fades inwards only, from 0 on the mask's outermost ring.
    void featherFadesInwards()
    {
        InpaintRun run;
        // The hole covers columns 20 to 59 and rows 15 to 44, the last ones being start + length -
        // 1; the positions checked below follow from this.
        const QImage mask = inpaintMask(QSize(80, 60), QRect(20, 15, 40, 30));
        const QImage feather = run.worker.blurMask(mask);
        QCOMPARE(feather.format(), QImage::Format_Alpha8);
        QCOMPARE(feather.size(), mask.size());
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                const int f = feather.constScanLine(y)[x];
                if (!mask.constScanLine(y)[x])
                    QCOMPARE(f, 0);
            }
        // The faintest blur, at the mask's corners, is eased to 0; the edge between
        // them stays faint, and towards the middle the feather rises to full.
        for (const QPoint &corner : {QPoint(20, 15), QPoint(59, 15), QPoint(20, 44), QPoint(59, 44)})
            QCOMPARE(int(feather.constScanLine(corner.y())[corner.x()]), 0);
        // Row 30 crosses the left edge at column 20, well away from the corners, so only the fade
        // across that edge counts.
        QVERIFY(feather.constScanLine(30)[20] > 0 && feather.constScanLine(30)[20] < 128);
        QVERIFY(feather.constScanLine(30)[20] < feather.constScanLine(30)[21]);
        QVERIFY(feather.constScanLine(30)[21] < feather.constScanLine(30)[22]);
        // Column 40 is 20 pixels from the nearest side column, beyond the reach of the fade.
        QCOMPARE(int(feather.constScanLine(30)[40]), 255);

        // Nothing to ease: a mask of 255 everywhere stays so.
        QImage full(QSize(50, 40), QImage::Format_Alpha8);
        // The mask touches every image border, so the blur must not treat the area beyond the
        // picture as unmasked and darken the rim.
        full.fill(255);
        QCOMPARE(run.worker.blurMask(full), full);
    }

    // Scale 1: one source-map request and no progress 3; scale 4 makes both.
    void exemplarRequests_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("three");
        QTest::newRow("1") << 1 << 1 << false;
        QTest::newRow("4") << 4 << 2 << true;
    }
    void exemplarRequests()
    {
        QFETCH(int, scale);
        QFETCH(int, requests);
        QFETCH(bool, three);
        // Counts only the band that starts at row 0, so a request split over several threads
        // counts once. It is declared before the spy, whose callback refers to it.
        int drawn = 0;
        BrushTest::KernelSpy spy(QStringLiteral("Inpaint"), [&](const QVariantMap &band) {
            if (band.value("func").toString() == QLatin1String("drawsource") && band.value("startY").toInt() == 0)
                ++drawn;
        });
        // This test goes through the processor instead of calling the worker directly, because the
        // progress and the result are read from the processor's signals.
        FilterWorkerControllerHolder holder(2);
        FilterProcessor processor(&holder);
        FilterInpaintWorker worker;
        worker.setController(holder.controller());
        const QImage photo = inpaintPhoto(QSize(240, 180));
        const QImage mask = inpaintMask(photo.size(), QRect(100, 70, 40, 32));
        // Both spies must exist before the run starts, or early signals would be lost.
        QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
        QSignalSpy finished(&processor, &FilterProcessor::processFinished);
        processor.processImage(&worker, photo,
                               ActionProperty(QStringLiteral("Inpaint"),
                                              {{"type", 0}, {"scale", scale}, {"maskImage", inpaintPointer(&mask)}}),
                               0, 0, 100);
        // wait() runs the event loop until the signal arrives, and it keeps the function from
        // returning while the run still reads the mask through its address.
        QVERIFY(finished.wait(60000));
        QCOMPARE(drawn, requests);
        QList<int> values;
        for (const QList<QVariant> &args : progress)
            values << args.first().toInt();
        QCOMPARE(values.contains(3), three);
        // Progress 2 is expected at both scales, which shows that a missing 3 is not just a lack
        // of any progress.
        QVERIFY(values.contains(2));
        const QImage out = finished.first().first().value<QImage>();
        // QImage treats different formats as unequal, so without the conversion this check could
        // pass on an unchanged photo.
        QVERIFY(out != photo.convertToFormat(out.format()));
        worker.setController(nullptr);
    }

    // The freckle filter sends no "iteration": three passes per search.
    void passesWithoutIteration()
    {
        // Stays at -1 if no matching kernel band is seen, and then the final comparison fails.
        int largest = -1;
        BrushTest::KernelSpy spy(QStringLiteral("InpaintPatch"), [&](const QVariantMap &band) {
            if (band.value("func").toString() == QLatin1String("iterationPatch"))
                largest = qMax(largest, band.value("iteration").toInt());
        });
        InpaintRun run;
        const QImage photo = inpaintPhoto(QSize(100, 80));
        const QImage mask = inpaintMask(photo.size(), QRect(40, 30, 8, 8));
        run.worker.processImage(photo,
                                {{"type", 2}, {"srcRect", QRect(40, 30, 8, 8)}, {"maskImage", inpaintPointer(&mask)},
                                 {"scale", 0}, {"antialias", false}},
                                0, 100);
        // Passes are numbered from 0, so three of them end at 2.
        QCOMPARE(largest, 2);
    }

    // Values from history or a project pass the declared bounds first: a number
    // from a file never acts as the mask's address.
    void storedParametersBounded()
    {
        FilterInpaintWorker worker;
        const QVariantMap bounded = worker.parameterSpec().bounded({{"type", 7},
                                                                    {"iteration", 99},
                                                                    {"scale", -3},
                                                                    {"brushRadius", 90000},
                                                                    {"marginRate", 12.5},
                                                                    {"maskImage", QStringLiteral("140737488355328")}});
        // Numbers out of range move to the nearest limit: 7 to 3, 99 to 50, -3 to 0, 90000 to 5000
        // and 12.5 to 4.0.
        QCOMPARE(bounded.value("type").toInt(), 3);
        QCOMPARE(bounded.value("iteration").toInt(), 50);
        QCOMPARE(bounded.value("scale").toInt(), 0);
        QCOMPARE(bounded.value("brushRadius").toInt(), 5000);
        QCOMPARE(bounded.value("marginRate").toDouble(), 4.0);
        // The key is removed and not limited, so a later lookup finds no mask at all.
        QVERIFY(!bounded.contains("maskImage"));
    }

    // A run on a cancelled controller must return the photo exactly, with no partly filled hole.
    void cancelledRunGivesThePhoto()
    {
        InpaintRun run;
        const QImage photo = inpaintPhoto(QSize(100, 80));
        const QImage mask = inpaintMask(photo.size(), QRect(40, 30, 8, 8));
        // Requested before the first run and not cleared in the loop, so it applies to both
        // passes.
        run.controller.abortRequest(QStringLiteral("cancelled by the test"));
        // Feathering blends the fill with the photo, so the cancelled case is checked with and
        // without that step.
        for (bool antialias : {false, true}) {
            const QImage out = run.worker.processImage(photo,
                                                       {{"type", 2}, {"srcRect", QRect(40, 30, 8, 8)},
                                                        {"antialias", antialias}, {"maskImage", inpaintPointer(&mask)}},
                                                       0, 100);
            QCOMPARE(out, photo);
        }
    }
};

// The Q_OBJECT class is declared in a .cpp, so its generated meta-object code has to be included
// after it; without the .moc the test would not link.
LV_TEST_CLASS(TstInpaintWorker)
#include "tst_inpaintworker.moc"
