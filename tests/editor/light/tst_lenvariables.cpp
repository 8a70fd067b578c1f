// The layout of a light effect's two points and an element's variables: flare and
// reflect radii, hidden elements, keyframes read at the right radius, the seed
// array and the instance opacity.
#include "LvTest.h"

#include "LenFixture.h"
#include "LensflareEngine.h"

#include <QThread>

#include <cmath>

using namespace LensflareEngine;

namespace {

// Both points are fractions of the image, nested as the panel sends them: (0.5, 0.5) is the middle
// and values below 0 or above 1 lie outside the photo.
QVariantMap pointsOf(QPointF header, QPointF centre)
{
    return QVariantMap{{QStringLiteral("pointparameters"),
                        QVariantMap{{QStringLiteral("headerpos"), header}, {QStringLiteral("centerpos"), centre}}}};
}

// Returns the variables even when load() refuses the element, so a test can look at what a hidden
// element was left with; the verdict itself goes to shown.
LensflareObjVar elementLoaded(const char *element, const LensflareVar &layout, bool *shown = nullptr)
{
    LensflareObjVar var;
    const bool loaded = var.load(LenFixture::json(element), {}, layout);
    if (shown)
        *shown = loaded;
    return var;
}

} // namespace

class TstLenVariables : public QObject
{
    Q_OBJECT

private slots:
    void radii()
    {
        struct Row {
            QPointF header, centre;
            double flare, reflect;
        };
        // The flare radius is the distance between the points in pixels over half the diagonal,
        // 500 for 800 × 600: 0.8 of the width is 640 pixels, which gives 1.28. The reflect radius
        // is the header's distance to the nearest edge as a fraction, negative outside: x = 1.3
        // gives 1 − 1.3 = −0.3.
        const Row rows[] = {
            {{0.5, 0.5}, {0.5, 0.5}, 0, 0.5},
            {{0, 0}, {0.5, 0.5}, 1, 0},
            {{1, 1}, {0.5, 0.5}, 1, 0},
            {{0.1, 0.5}, {0.1, 0.5}, 0, 0.1},
            {{-0.2, 0.5}, {0.8, 0.5}, 1.0 * 800 / 500, -0.2},
            {{1.3, 0.45}, {0.5, 0.45}, 0.8 * 800 / 500, -0.3},
            {{0.5, 1.1}, {0.5, 0.5}, 0.6 * 600 / 500, -0.1},
        };
        for (const Row &row : rows) {
            LensflareVar layout;
            layout.load(QSize(800, 600), {}, pointsOf(row.header, row.centre));
            const QByteArray where = QStringLiteral("header %1,%2").arg(row.header.x()).arg(row.header.y()).toLatin1();
            QVERIFY2(std::abs(layout.flareRadius - row.flare) < 1e-12, where.constData());
            QVERIFY2(std::abs(layout.reflectRadius - row.reflect) < 1e-12, where.constData());
        }
        // No points at all: both at the origin.
        LensflareVar none;
        none.load(QSize(800, 600), {}, {});
        QCOMPARE(none.flareRadius, 0.0);
        QCOMPARE(none.reflectRadius, 0.0);
        // With an empty size the distance and the half diagonal are both 0; the result has to be
        // 0, not the NaN of 0 / 0.
        none.calcFlareRadius(QPointF(0, 0), QPointF(1, 1), QSize(0, 0));
        QCOMPARE(none.flareRadius, 0.0);
    }

    void elementLoading()
    {
        LensflareVar layout;
        layout.load(QSize(800, 600), {}, pointsOf({1.3, 0.45}, {0.5, 0.45})); // reflect radius -0.3

        // Starts as true so that the false below can only come from load().
        bool shown = true;
        const LensflareObjVar hidden = elementLoaded(R"({"view": false, "number": 5, "hue": 30})", layout, &shown);
        QVERIFY(!shown);
        // The 5 and the 30 in the JSON are not taken over: a hidden element keeps the defaults.
        QCOMPARE(hidden.number, 1);
        QCOMPARE(hidden.hue, 0);

        // Keyframes read at the reflect radius for reflect elements; a first key at
        // or above 0 mirrors the negative radius.
        const LensflareObjVar reflected
            = elementLoaded(R"({"coordinate": "reflect", "edgeglare": true, "opacity-ani": "0,1,1,0"})", layout, &shown);
        QVERIFY(shown);
        QVERIFY(reflected.useEdgeGlare());
        // The keys are position and value pairs, 1 at 0 and 0 at 1. The radius −0.3 is read as
        // 0.3, where the line between them stands at 0.7.
        QVERIFY(std::abs(reflected.opacityAni - 0.7) < 1e-12);
        const LensflareObjVar notReflect = elementLoaded(R"({"edgeglare": true, "opacity-ani": "0,1,1,0"})", layout);
        // The edge glare flag counts only together with the reflect coordinate.
        QVERIFY(!notReflect.useEdgeGlare());
        QCOMPARE(notReflect.opacityAni, 0.0); // the flare radius, 1.28, lies after the last key

        // Stretch multiplies the scale by the flare radius; with coinciding points
        // the element shrinks to nothing.
        LensflareVar still;
        still.load(QSize(800, 600), {}, pointsOf({0.5, 0.5}, {0.5, 0.5}));
        const LensflareObjVar stretched = elementLoaded(R"({"stretch": true, "scale": "2"})", still);
        QVERIFY(stretched.stretch);
        QCOMPARE(stretched.scale[0], 0.0);
        const LensflareObjVar scaled
            = elementLoaded(R"({"scale": "2", "scalex": 3, "scaley-ani": "0,5", "scale-ani": "0,0.5"})", still);
        // The factors multiply, and a single key holds at any radius: 2 × 0.5 × 3 = 3 across and 2
        // × 0.5 × 5 = 5 down.
        QCOMPARE(scaled.scale[0], 3.0);
        QCOMPARE(scaled.scale[1], 5.0);

        const LensflareObjVar rotated = elementLoaded(R"({"rotate": 10, "rotate-ani": "0,5,1,15"})", layout);
        // Rotation adds where scale multiplies: the radius 1.28 is past the last key, so its 15 is
        // added to the fixed 10.
        QVERIFY(std::abs(rotated.rotate - (10 + 15)) < 1e-12);
    }

    void seeds()
    {
        LensflareVar layout;
        LensflareObjVar three = elementLoaded(R"({"number": 3})", layout);
        // Before initSeed() there is no array, and any index reads as 0.
        QCOMPARE(three.getSeed(0), 0u);
        // A count of 0 means the element's own number, here 3; the 2 further down replaces it.
        three.initSeed(7, 0);
        QCOMPARE(three.seedCount(), 3);
        // Restarting the generator with the same seed replays the draws that filled the array, in
        // order.
        seedRandom(7);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(three.getSeed(i), unsigned(nextRandom()));
        QCOMPARE(three.getSeed(3), 0u);

        // Copies share the array; a new initSeed on one leaves the other's.
        LensflareObjVar copy = three;
        three.initSeed(8, 2);
        QCOMPARE(copy.seedCount(), 3);
        QCOMPARE(three.seedCount(), 2);

        LensflareObjVar none = elementLoaded(R"({"number": 0})", layout);
        none.initSeed(7, 0);
        QCOMPARE(none.seedCount(), 0);

        // Two threads seeding alike draw alike.
        unsigned int onThread[3] = {};
        QThread *thread = QThread::create([&] {
            LensflareObjVar other = elementLoaded(R"({"number": 3})", LensflareVar());
            other.initSeed(7, 0);
            for (int i = 0; i < 3; ++i)
                onThread[i] = other.getSeed(i);
        });
        // The lambda writes to onThread by reference, so the thread must have finished before the
        // array is read or the thread deleted.
        thread->start();
        thread->wait();
        delete thread;
        copy.initSeed(7, 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(onThread[i], copy.getSeed(i));
    }

    void instanceOpacity()
    {
        LensflareVar layout;
        LensflareObjVar v = elementLoaded(R"({"number": 5, "opacity": 0.5, "opacity-range": "0,1,uniform"})", layout);
        QCOMPARE(v.seqRate(), 0.0);
        // Instance i gets the share i / (5 − 1) of the range, times the opacity 0.5: index 2 gives
        // 0.5 × 0.5 = 0.25.
        const double expected[] = {0, 0.125, 0.25, 0.375, 0.5};
        for (int i = 0; i < 5; ++i) {
            v.index = i;
            QCOMPARE(v.opacity(), expected[i]);
        }
        LensflareObjVar single = elementLoaded(R"({"opacity": 0.5})", layout);
        // The number defaults to 1, where index / (number − 1) would divide by zero; the rate is 1
        // instead.
        QCOMPARE(single.seqRate(), 1.0);
        QCOMPARE(single.opacity(), 0.5);
    }
};

LV_TEST_CLASS(TstLenVariables)
#include "tst_lenvariables.moc"
