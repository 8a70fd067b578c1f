// The free-transform worker: shapes that cannot render, the three placements, the
// background, the shape carried from the working copy to the photo, the warp's
// margins, and maps from outside that describe no shape or no canvas.
#include "LvTest.h"

#include "CoBrush.h"
#include "FilterTransformWorker.h"
#include "FilterWorkerController.h"
#include "ImageUtil.h"

#include <QtMath>

#include <limits>

namespace TransformWorkerTest {

// Colour varies along both axes so that a shifted or scaled picture shows.
QImage gradient(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
    return image;
}

// The band's map for a working image of size, with corners given in the image's
// own pixels (as the band would publish them around its centred rectangle).
QVariantMap shapeOn(const QSize &size, const QVector<QPointF> &corners, bool canTransform = true)
{
    // Integer division, so an odd size gives a truncated centre: 121 x 83 gives (60, 41). The rect
    // and the corners subtract this same point, so they still agree with each other.
    const QPointF half(size.width() / 2, size.height() / 2);
    // "center" is in the image's pixels, while "rect" and the four corners are relative to that
    // centre. On a 64 x 48 image the corner (20, 5) becomes (-12, -19).
    QVariantMap band{{"rect", QRectF(-half, QSizeF(size))},
                     {"center", half},
                     {"topLeft", corners[0] - half},
                     {"topRight", corners[1] - half},
                     {"bottomRight", corners[2] - half},
                     {"bottomLeft", corners[3] - half},
                     {"canTransform", canTransform}};
    // Zero offsets leave the outline unbent. A test that wants a warp inserts its own value over
    // one of these keys.
    for (const char *key : {"warptopleft", "warptopright", "warpbottomright", "warpbottomleft", "warpleft1",
                            "warpleft2", "warpright1", "warpright2", "warptop1", "warptop2", "warpbottom1",
                            "warpbottom2"})
        band.insert(key, QPointF());
    return band;
}

// The order is the one shapeOn() indexes: clockwise from the top left. The far corners lie at the
// full width and height, not one less, so they meet the edges of the band's rect exactly.
QVector<QPointF> rectCorners(const QSize &size)
{
    return {{0, 0}, {double(size.width()), 0}, {double(size.width()), double(size.height())},
            {0, double(size.height())}};
}

QString fillText(const QColor &color, int opacity)
{
    return CoBrush(color, QString(), opacity).save();
}

// working is the size the shape was drawn on, which may differ from the image given to the worker.
// The default fill has opacity 0, so whatever the shape leaves free stays transparent.
QVariantMap action(const QSize &working, const QVariantMap &band, bool keepOriginal, bool fullSize,
                   const QString &fill = fillText(Qt::white, 0))
{
    return {{"orgRect", QRect(QPoint(), working)},
            {"transformParameters", band},
            {"keepOriginal", keepOriginal},
            {"fullSize", fullSize},
            {"backgroundBrush", fill}};
}

// Walks the size of a only, so b must be at least as large; callers compare sizes first or pass
// single-pixel copies. Alpha counts like a colour, so a transparent pixel never passes for an
// opaque one.
int maxChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = qMax(worst, qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))));
            worst = qMax(worst, qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
        }
    return worst;
}

// The worker keeps a pointer to the controller beside it. The controller is declared first so that
// it is destroyed last, and a copied Run would still point into the original.
struct Run
{
    Run() { worker.setController(&controller); }
    QImage operator()(const QImage &image, const QVariantMap &parameters)
    {
        return worker.processImage(image, parameters, 0, 100);
    }
    FilterWorkerController controller{3};
    FilterTransformWorker worker;
};

} // namespace TransformWorkerTest

using namespace TransformWorkerTest;

// The two flags choose the canvas: keepOriginal alone keeps the image's size, fullSize alone grows
// from the image's centre up to twice the image, and with neither the result is cut to the shape's
// bounds.
class TstTransformWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapeThatCannotTransformGivesTheImage()
    {
        Run run;
        const QImage image = gradient(QSize(64, 48));
        // A real distortion with fullSize set, so canTransform being false is the only reason for
        // the image to come back unchanged.
        QVector<QPointF> corners{{20, 5}, {60, 0}, {64, 48}, {0, 40}};
        const QImage out = run(image, action(image.size(), shapeOn(image.size(), corners, false), false, true));
        QCOMPARE(out, image);
    }

    void untouchedRectKeepsSizeAndPixels()
    {
        Run run;
        const QImage image = gradient(QSize(64, 48));
        const QImage out =
            run(image, action(image.size(), shapeOn(image.size(), rectCorners(image.size())), true, false));
        QCOMPARE(out.size(), image.size());
        // Neighbouring columns of this gradient differ by at least 3 levels and rows by at least
        // 5, so a limit of 1 admits rounding but no shift by a whole pixel.
        QVERIFY(maxChannelDifference(out, image) <= 1);
    }

    void fullSizeIsCappedAtTwiceTheImage()
    {
        Run run;
        const QImage image = gradient(QSize(64, 48));
        // A shape three times the image around its centre.
        const QVector<QPointF> big{{-64, -48}, {128, -48}, {128, 96}, {-64, 96}};
        QImage out = run(image, action(image.size(), shapeOn(image.size(), big), false, true));
        // The shape measures 192 x 144, but the canvas stops at 2 x 64 by 2 x 48.
        QCOMPARE(out.size(), QSize(128, 96));
        // The image's centre stays at the canvas's centre.
        QVERIFY(maxChannelDifference(out.copy(64, 48, 1, 1), image.copy(32, 24, 1, 1)) <= 3);

        // A shape pulled right: the canvas grows both ways from the centre.
        const QVector<QPointF> right{{10, 0}, {74, 0}, {74, 48}, {10, 48}};
        out = run(image, action(image.size(), shapeOn(image.size(), right), false, true));
        // The shape spans x from 10 to 74 and the centre is 32, so it reaches 42 to the right;
        // twice that is 84. The canvas therefore starts at x = -10 and the shape at canvas column
        // 20, which leaves column 5 empty and puts the image's column 0 at column 20.
        QCOMPARE(out.size(), QSize(84, 48));
        QCOMPARE(qAlpha(out.pixel(5, 20)), 0);
        QVERIFY(maxChannelDifference(out.copy(20, 10, 1, 1), image.copy(0, 10, 1, 1)) <= 3);
    }

    void withoutFlagsTheResultIsCutToTheShape()
    {
        Run run;
        const QImage image = gradient(QSize(64, 48));
        // The bounds run from 6 to 54 across and from 6 to 40 down, hence 48 x 34. Their top-left
        // point (6, 6) lies outside the slanted left edge from (10, 6) to (6, 36), so pixel (0, 0)
        // of the cut is free of the shape.
        const QVector<QPointF> inner{{10, 6}, {50, 9}, {54, 40}, {6, 36}};
        const QImage out = run(image, action(image.size(), shapeOn(image.size(), inner), false, false));
        QVERIFY(qAbs(out.width() - 48) <= 1 && qAbs(out.height() - 34) <= 1);
        QCOMPARE(ImageUtil::trimRect(out), out.rect());
        // Transparent outside the shape, opaque inside.
        QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(out.pixel(out.width() / 2, out.height() / 2)), 255);

        // With a fill the corners show it.
        const QImage filled =
            run(image, action(image.size(), shapeOn(image.size(), inner), false, false, fillText(Qt::red, 255)));
        // An opaque fill leaves no transparent margin to trim, so equal sizes show that the cut
        // follows the shape and not the filled pixels.
        QCOMPARE(filled.size(), out.size());
        QCOMPARE(filled.pixel(0, 0), qRgb(255, 0, 0));
    }

    void backgroundFillsWhatTheShapeLeavesFree()
    {
        Run run;
        const QImage image = gradient(QSize(64, 48));
        const QVector<QPointF> inner{{10, 6}, {50, 9}, {54, 40}, {6, 36}};
        QImage out = run(image, action(image.size(), shapeOn(image.size(), inner), true, false));
        QCOMPARE(out.size(), image.size());
        // All four channels must be zero: the fill's white may not leak through at opacity 0.
        QCOMPARE(out.pixel(1, 1), 0u);
        QCOMPARE(out.pixel(62, 46), 0u);
        QCOMPARE(qAlpha(out.pixel(30, 24)), 255);

        out = run(image, action(image.size(), shapeOn(image.size(), inner), true, false, fillText(Qt::blue, 255)));
        QCOMPARE(out.pixel(1, 1), qRgb(0, 0, 255));
        // Half opacity: a premultiplied half-transparent blue.
        out = run(image, action(image.size(), shapeOn(image.size(), inner), true, true, fillText(Qt::blue, 128)));
        // pixel() returns the stored premultiplied value, so blue is 255 * 128 / 255 = 128 and not
        // 255.
        QVERIFY(qAbs(qAlpha(out.pixel(1, 1)) - 128) <= 1 && qAbs(qBlue(out.pixel(1, 1)) - 128) <= 1);
    }

    void shapeDrawnOnTheCopyIsScaledToThePhoto()
    {
        Run run;
        const QImage photo = gradient(QSize(4000, 3000));
        // Photo and copy differ by a factor of 4. The bounds 50 to 950 and 75 to 675 become 200 to
        // 3800 and 300 to 2700, which is 3600 x 2400. The cut starts at (200, 300), so the photo's
        // corner lies at (200, 0) in the result.
        const QVector<QPointF> onCopy{{100, 75}, {900, 75}, {950, 675}, {50, 675}};
        const QImage out = run(photo, action(QSize(1000, 750), shapeOn(QSize(1000, 750), onCopy), false, false));
        QVERIFY2(qAbs(out.width() - 3600) <= 1 && qAbs(out.height() - 2400) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(out.width()).arg(out.height())));
        // The photo's top-left corner lands on the shape's, at (400, 300) less the cut.
        QVERIFY(maxChannelDifference(out.copy(202, 2, 1, 1), photo.copy(2, 2, 1, 1)) <= 3);
    }

    void warpMarginsKeepTheLowerHalfInPlace()
    {
        Run run;
        const QImage image = gradient(QSize(120, 90));
        QVariantMap band = shapeOn(image.size(), rectCorners(image.size()));
        // The top edge lifted by 20: only the upper part moves, and out of the image.
        for (const char *key : {"warptopleft", "warptopright", "warptop1", "warptop2"})
            band.insert(key, QPointF(0, -20));
        // keepOriginal holds the canvas at the image's size and place, so the same coordinates can
        // be compared in both pictures.
        const QImage out = run(image, action(image.size(), band, true, false));
        QCOMPARE(out.size(), image.size());
        // The lift fades toward the bottom edge but is not quite zero in these rows. One row is
        // about 2.8 levels, so 6 allows a displacement of roughly two rows.
        for (const QPoint &at : {QPoint(60, 86), QPoint(20, 84), QPoint(100, 85)})
            QVERIFY2(maxChannelDifference(out.copy(QRect(at, QSize(1, 1))), image.copy(QRect(at, QSize(1, 1)))) <= 6,
                     qPrintable(QStringLiteral("%1, %2").arg(at.x()).arg(at.y())));
        // The upper part did move up.
        QVERIFY(maxChannelDifference(out.copy(60, 20, 1, 1), image.copy(60, 20, 1, 1)) > 10);
    }

    // A worker that keeps its warp engine renders every shape of a session as a
    // fresh worker does: edge lists and offsets of an earlier warp (bent further,
    // other edges, another size) leave nothing behind. One filter thread, so that
    // the splats add up in one order in both.
    void keptEngineRendersAsAFreshOne()
    {
        FilterWorkerController one(1);
        FilterTransformWorker kept;
        kept.setController(&one);
        kept.setKeepsWarpEngine(true);
        QVERIFY(kept.keepsWarpEngine());
        const QImage image = gradient(QSize(121, 83));
        const QImage other = gradient(QSize(64, 47));
        auto bent = [](const QImage &on, const QVector<std::pair<const char *, QPointF>> &moves) {
            // Each step starts again from the unbent rectangle, so moves do not add up over the
            // session.
            QVariantMap band = shapeOn(on.size(), rectCorners(on.size()));
            for (const auto &move : moves)
                band.insert(move.first, move.second);
            return action(on.size(), band, false, true);
        };
        // The order matters: a strong bend on several edges, then a single other edge, then no
        // bend, then a smaller image, then the first size again. State kept from one step would
        // show in the next.
        const struct
        {
            const QImage &image;
            QVariantMap parameters;
        } session[] = {
            {image, bent(image, {{"warptopleft", {-25, -20}}, {"warpbottomright", {30, 18}}, {"warpleft1", {-15, 0}}})},
            {image, bent(image, {{"warptop1", {0, 12}}})},
            {image, bent(image, {})},
            {other, bent(other, {{"warpright2", {9, -4}}})},
            {image, bent(image, {{"warpbottom2", {0, -10}}, {"warpright1", {6, 0}}})},
        };
        for (const auto &step : session) {
            FilterTransformWorker fresh;
            fresh.setController(&one);
            const QImage want = fresh.processImage(step.image, step.parameters, 0, 100);
            // Two null images compare equal, so without this check a failure in both workers would
            // pass.
            QVERIFY(!want.isNull());
            QCOMPARE(kept.processImage(step.image, step.parameters, 0, 100), want);
        }
        kept.setKeepsWarpEngine(false);
        QVERIFY(!kept.keepsWarpEngine());
    }

    void mapsThatDescribeNoShape_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("failure"); // null image, else the image unchanged
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("corner not a number") << "topLeft" << QVariant(QPointF(nan, 0)) << false;
        QTest::newRow("infinite centre") << "center" << QVariant(QPointF(0, inf)) << false;
        QTest::newRow("infinite warp offset") << "warpleft1" << QVariant(QPointF(inf, 0)) << false;
        // With no width there is no scale from the working copy to the image.
        QTest::newRow("empty orgRect") << "orgRect" << QVariant(QRect(0, 0, 0, 750)) << false;
        // Finite, but the bounds would be about 400,000 x 300,000 pixels, some 480 GB at four
        // bytes each, so this is a failure and not a shape to ignore.
        QTest::newRow("huge corner") << "bottomRight" << QVariant(QPointF(4e5, 3e5)) << true;
        QTest::newRow("far corners") << "topLeft" << QVariant(QPointF(-1e12, -1e12)) << true;
    }
    void mapsThatDescribeNoShape()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, failure);
        Run run;
        const QImage image = gradient(QSize(64, 48));
        // A valid shape smaller than the image: left intact it would be cut to about 61 x 44, so
        // an unchanged image can only come from the bad value.
        QVariantMap band = shapeOn(image.size(), {{2, 2}, {60, 3}, {62, 44}, {1, 46}});
        QVariantMap parameters = action(image.size(), band, false, false);
        // orgRect sits in the outer map and the other keys in the nested one. The outer map holds
        // its own copy of the band, so the changed band has to be inserted again.
        if (key == QLatin1String("orgRect")) {
            parameters.insert(key, value);
        } else {
            band.insert(key, value);
            parameters.insert("transformParameters", band);
        }
        // The outcome may not depend on the placement: even where the canvas would be just 64 x
        // 48, an oversized shape must give a null image.
        for (const bool keep : {false, true}) {
            parameters.insert("keepOriginal", keep);
            const QImage out = run(image, parameters);
            if (failure)
                QVERIFY(out.isNull());
            else
                QCOMPARE(out, image);
        }
    }
};

LV_TEST_CLASS(TstTransformWorker)
#include "tst_transformworker.moc"
