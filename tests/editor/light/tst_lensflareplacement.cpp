// Where an instance of a light-effect element lands: the image scale, its spot on
// the flare line, its turn, the user's angle and scale, the order of the random
// draws, and the hard and soft clips.
#include "LvTest.h"

#include "LenFixture.h"
#include "LensflareEngine.h"

#include <QRegion>
#include <QTransform>

#include <cmath>

using namespace LensflareEngine;

namespace {

// Keys in "more" replace the defaults, because QVariantMap::insert overwrites a key that is
// already there. The defaults for "scale" and "aspectratio" are percentages, so 100 leaves the
// size of an instance unchanged.
QVariantMap placementParams(QPointF header, QPointF centre, const QVariantMap &more = {})
{
    QVariantMap p{{QStringLiteral("pointparameters"),
                   QVariantMap{{QStringLiteral("headerpos"), header}, {QStringLiteral("centerpos"), centre}}},
                  {QStringLiteral("scale"), 100},
                  {QStringLiteral("aspectratio"), 100}};
    for (auto it = more.begin(); it != more.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

// An element as a render reads it: through the preparation of its keys.
LensflareObjVar placedElement(const char *element, const QVariantMap &params, const QSize &photo)
{
    // An empty description: what the layout holds comes from the photo size and the parameters
    // alone. The layout has to be loaded before the element, whose load takes it as an argument.
    const QVariantMap description;
    LensflareVar layout;
    layout.load(photo, description, params);
    LensflareObjVar var;
    var.load(prepareElement(LenFixture::json(element), description, {}), {}, layout);
    return var;
}

// The tolerance is absolute and in pixels. A relative one would fail for coordinates that are zero
// or close to it.
bool placementNear(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// QTransform sends the x axis (1, 0) to (m11, m12), so the direction of that vector is the turn in
// degrees. It is clockwise on screen because y grows downwards, and it comes back between -180 and
// 180.
double placementAngle(const QTransform &m)
{
    return std::atan2(m.m12(), m.m11()) * 180 / M_PI;
}

// The length of the transformed x axis. A turn does not change it, so the scale can be checked
// apart from the angle.
double placementScaleX(const QTransform &m)
{
    return std::hypot(m.m11(), m.m12());
}

} // namespace

class TstLensflarePlacement : public QObject
{
    Q_OBJECT

private slots:
    // The "fix" factor is the shorter side over 960: 1080 / 960 = 1.125. The "own" rows show that
    // the scale type alone does not decide: "$star" gives 1, while a picture file falls back to
    // the "fix" factor.
    void imageScale()
    {
        struct Row {
            const char *element;
            const char *scaleType;
            double scale;
        };
        const Row rows[] = {
            {R"({"file": "glow.png"})", "fix", 1.125},
            {R"({"file": "$glow"})", "fix", 1.125},
            {R"({"file": "$ramp"})", "gradient", 1.875},
            {R"({"file": "$star"})", "own", 1.0},
            {R"({"file": "$star"})", "", 1.0},
            // Only resources are drawn at their own size.
            {R"({"file": "glow.png"})", "own", 1.125},
        };
        for (const Row &row : rows) {
            const LensflareObjVar var = placedElement(row.element, {}, QSize(1920, 1080));
            QCOMPARE(var.imageScale(QSize(1920, 1080), QString::fromLatin1(row.scaleType)), row.scale);
        }
    }

    void positionOnTheFlareLine()
    {
        struct Row {
            const char *element;
            QPointF header;
            QVariantMap more;
            QPointF at;
        };
        // On a photo of 1000 x 1000 the header is at (800, 200) and the centre at (500, 500), so
        // the arm from centre to header is (300, -300). A "pos" of -1 mirrors it to (200, 800). In
        // the "fixedpos" row the result is 500 - 0.2 * 500 and 500 - 0.4 * 500, so the header no
        // longer counts there.
        const QPointF h(0.8, 0.2);
        const Row rows[] = {
            {R"({})", h, {}, {800, 200}},
            {R"({"pos": "0"})", h, {}, {500, 500}},
            {R"({"pos": "-1,1,1"})", h, {}, {200, 800}},
            {R"({"pos": "-1,1,1", "fixedpos": "0.2,0.4"})", h, {}, {400, 300}},
            {R"({"pos": "1,0.5,2"})", h, {}, {500 + 0.5 * 300, 500 - 2 * 300}},
            // Offsets count in 960ths of the shorter side, times the image scale.
            {R"({"offset": "0.1,-0.05"})", h, {}, {900, 150}},
            // The anchor angle turns the line around the centre point.
            {R"({})", h, {{QStringLiteral("anchorAngle"), 90}}, {800, 800}},
            {R"({})", h, {{QStringLiteral("anchorAngle"), 0}}, {800, 200}},
        };
        for (const Row &row : rows) {
            const QVariantMap params = placementParams(row.header, {0.5, 0.5}, row.more);
            // The element is loaded with the same parameters that the translation gets below, so
            // both see the same header, centre and anchor angle.
            const LensflareObjVar var = placedElement(row.element, params, QSize(1000, 1000));
            const QPointF at = var.getTransformTranslate(QSize(1000, 1000), params, QStringLiteral("fix"));
            QVERIFY2(placementNear(at, row.at), row.element);
        }
    }

    // The line's angle is 0 when the header is straight above the centre and grows clockwise: 90
    // to the right, -90 to the left. Straight below has to be -180 and not 180, since a
    // "rotate-speed" of 0.5 would turn the two into opposite angles. The last row has no
    // "rotate-type", so its own 10 degrees stand although the line points down.
    void turnWithTheLine()
    {
        struct Row {
            const char *element;
            QPointF header;
            double angle;
        };
        const Row rows[] = {
            {R"({"rotate-type": "rotate"})", {0.5, 0.2}, 0},
            {R"({"rotate-type": "rotate"})", {0.5, 0.8}, -180},
            {R"({"rotate-type": "rotate"})", {0.2, 0.5}, -90},
            {R"({"rotate-type": "rotate"})", {0.8, 0.5}, 90},
            {R"({"rotate-type": "rotate", "rotate-speed": "0.5"})", {0.8, 0.5}, 45},
            {R"({"rotate": "10"})", {0.5, 0.8}, 10},
        };
        for (const Row &row : rows) {
            const QVariantMap params = placementParams(row.header, {0.5, 0.5});
            const LensflareObjVar var = placedElement(row.element, params, QSize(1000, 1000));
            QCOMPARE(var.getTransformAngle(QSize(1000, 1000), params), row.angle);
        }
    }

    void userAngleAndScale()
    {
        struct Row {
            const char *element;
            double angle;     // with the user's angle 30
            double enlarged;  // x scale at a user scale of 150 over that at 100
        };
        const Row rows[] = {
            {R"({})", 0, 1.5},
            {R"({"rotate-type": "fix"})", 0, 1.5},
            {R"({"rotate-type": "fixuser"})", 30, 1.5},
            {R"({"rotate-type": "rotate"})", 30, 1.5},
            {R"({"stretch": true})", 0, 1.0},
        };
        const QSize photo(1000, 1000);
        for (const Row &row : rows) {
            // The header is straight above the centre, where the line's own angle is 0. The 30
            // degrees in the "rotate" row can therefore come from the user's angle alone.
            const QVariantMap plain = placementParams({0.5, 0.2}, {0.5, 0.5});
            const QVariantMap user
                = placementParams({0.5, 0.2}, {0.5, 0.5}, {{QStringLiteral("angle"), 30}, {QStringLiteral("scale"), 150}});
            LensflareObjVar var = placedElement(row.element, plain, photo);
            // No image is loaded here, so the size is set by hand. The transform needs it to find
            // the middle of the image, (50, 25).
            var.imageSize = QSize(100, 50);
            const QTransform before = var.getTransform(photo, plain, QStringLiteral("fix"));
            const QTransform after = var.getTransform(photo, user, QStringLiteral("fix"));
            QVERIFY2(std::abs(placementAngle(after) - row.angle) < 1e-9, row.element);
            QVERIFY2(std::abs(placementScaleX(after) / placementScaleX(before) - row.enlarged) < 1e-9, row.element);
            // The image's middle lands on the instance's spot.
            QVERIFY2(placementNear(after.map(QPointF(50, 25)), QPointF(500, 200)), row.element);
        }
        // "center" moves the anchor inside the image; an aspect ratio widens x only.
        const QVariantMap params = placementParams({0.5, 0.2}, {0.5, 0.5}, {{QStringLiteral("aspectratio"), 200}});
        // The scale is 9.6 * 1000 / 960 = 10 photo pixels to an image pixel, and the aspect ratio
        // of 200 doubles it in x. The "center" moves the anchor by half the image's size from its
        // middle: (50 + 50, 25 - 25) = (100, 0). One image pixel further right and down is then 20
        // and 10 photo pixels away.
        LensflareObjVar var = placedElement(R"({"center": "0.5,-0.5", "scale": "9.6"})", params, photo);
        var.imageSize = QSize(100, 50);
        const QTransform m = var.getTransform(photo, params, QStringLiteral("fix"));
        QVERIFY(placementNear(m.map(QPointF(100, 0)), QPointF(500, 200)));
        QVERIFY(placementNear(m.map(QPointF(101, 1)), QPointF(520, 210)));
    }

    // Each range draws one value of the thread's generator, in a fixed order:
    // posangle, pos, posx, posy, offsetx, offsety, rotate, scale.
    void randomDrawOrder()
    {
        const QVariantMap params = placementParams({0.8, 0.8}, {0.5, 0.5});
        // With a side of 960 the image scale is 1, so an offset of 0.01 is 9.6 pixels and a scale
        // drawn from the range is the final scale.
        const QSize photo(960, 960);
        LensflareObjVar var = placedElement(R"({"posangle-range": "0,0", "pos-range": "0,1", "posx-range": "0,2",
                                                "posy-range": "0,4", "offsetx-range": "0,0.01",
                                                "offsety-range": "0,0.02", "rotate-range": "0,90",
                                                "scale-range": "1,2"})",
                                            params, photo);
        var.imageSize = QSize(10, 10);
        // The expected values are drawn first and the generator is then seeded again, so that
        // getTransform starts from the same sequence. Any other draw between the second seeding
        // and that call would shift all the values.
        seedRandom(99);
        double b[8];
        for (double &v : b)
            v = nextRandom() / 2147483647.0;
        seedRandom(99);
        const QTransform m = var.getTransform(photo, params, QStringLiteral("fix"));
        // The range of "posangle" is 0 to 0 and turns nothing, but it still uses up b[0]. That is
        // why "pos" starts at b[1].
        const double p = 1 + b[1];
        const double px = 1 + 2 * b[2];
        const double py = 1 + 4 * b[3];
        // Both "pos" and "posx" start from 1, so one of the two is taken off again in the sum. The
        // 0.3 is the arm from the centre 0.5 to the header 0.8.
        const QPointF spot(960 * (0.5 + (p + px - 1) * 0.3) + 9.6 * b[4], 960 * (0.5 + (p + py - 1) * 0.3) + 19.2 * b[5]);
        QVERIFY(placementNear(m.map(QPointF(5, 5)), spot));
        QVERIFY(std::abs(placementAngle(m) - 90 * b[6]) < 1e-9);
        QVERIFY(std::abs(placementScaleX(m) - (1 + b[7])) < 1e-9);
    }

    void hardClip()
    {
        const LensflareObjVar rect = placedElement(R"({"clip": "0.5,0.5"})", {}, QSize(1000, 600));
        QVERIFY(rect.useStrictClip());
        QCOMPARE(rect.clipPadding(), 0.0);
        const QRegion r = rect.clipRegion(QSize(1000, 600));
        QCOMPARE(r.boundingRect(), QRect(250, 150, 500, 300));
        // A single rectangle tells this region from an ellipse with the same bounding box, which
        // the next case checks.
        QCOMPARE(r.rectCount(), 1);

        const LensflareObjVar oval = placedElement(R"({"clip": "0.5,0.5,0,ellipse"})", {}, QSize(1000, 600));
        const QRegion e = oval.clipRegion(QSize(1000, 600));
        QCOMPARE(e.boundingRect(), QRect(250, 150, 500, 300));
        QVERIFY(e.contains(QPoint(500, 300)));
        // This point is inside the bounding box but near its corner: (245 / 250)² + (145 / 150)²
        // is about 1.9, well outside the ellipse.
        QVERIFY(!e.contains(QPoint(255, 155)));

        const LensflareObjVar none = placedElement(R"({})", {}, QSize(1000, 600));
        QVERIFY(!none.useStrictClip());
        // The empty region goes with useStrictClip() being false and means that there is no hard
        // clip, not that everything is clipped away.
        QVERIFY(none.clipRegion(QSize(1000, 600)).isEmpty());
    }

    void softClip()
    {
        const LensflareObjVar var = placedElement(R"({"clip": "1,1,0.2"})", {}, QSize(200, 100));
        QVERIFY(!var.useStrictClip());
        QCOMPARE(var.clipPadding(), 0.2);
        QImage layer(200, 100, QImage::Format_ARGB32);
        layer.fill(qRgba(200, 40, 10, 255));
        layer.setPixel(0, 99, qRgba(0, 0, 0, 255)); // black keeps its alpha
        // The copy shares its pixels with the layer until clipImage writes to it, so the layer
        // stays unclipped for the comparisons below.
        QImage clipped = layer;
        var.clipImage(clipped);

        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                const double dx = x - 100, dy = y - 50;
                // The ellipse radius toward the pixel, in units of the radii.
                const double rel = std::sqrt((dx / 100) * (dx / 100) + (dy / 50) * (dy / 50));
                const int a = qAlpha(clipped.pixel(x, y));
                // The fade starts at 1 - 0.2 = 0.8. The limits 0.79 and 1.0001 keep rounding at
                // its two ends out of the loop; the fade itself is checked at single pixels below.
                if (rel < 0.79)
                    QCOMPARE(a, 255);
                else if (rel >= 1.0001 && !(x == 0 && y == 99))
                    QCOMPARE(a, 0);
                // The clip lowers alpha alone. In this format, which is not premultiplied, the
                // colour bits have to stay as they were.
                QCOMPARE(clipped.pixel(x, y) & 0xffffff, layer.pixel(x, y) & 0xffffff);
            }
        }
        QCOMPARE(qAlpha(clipped.pixel(0, 99)), 255);
        // The fade runs linearly over the outer fifth: 255 (100 - 90) / 20 at 0.9.
        QCOMPARE(qAlpha(clipped.pixel(190, 50)), 127);
        QVERIFY(qAlpha(clipped.pixel(185, 50)) > qAlpha(clipped.pixel(195, 50)));

        // A part of the layer clips as that part of the whole does.
        QImage part = layer.copy(120, 10, 70, 60);
        // The ellipse follows from the size of the whole layer and the part's position in it, not
        // from the part's own 70 x 60 pixels. The part reaches from the full middle through the
        // fade to the outside.
        var.clipImagePart(part, QPoint(120, 10), layer.size());
        QCOMPARE(part, clipped.copy(120, 10, 70, 60));
    }
};

LV_TEST_CLASS(TstLensflarePlacement)
#include "tst_lensflareplacement.moc"
