// The recolouring of a light-effect instance: hue, saturation and value shifts,
// the render's brightness, tints, shifts taken from the photo, and the cache of
// recoloured images with its bounds.
#include "LvTest.h"

#include "ColorUtil.h"
#include "LenFixture.h"
#include "LensflareEngine.h"

using namespace LensflareEngine;

namespace {

LensflareObjVar colouredElement(const char *element, int resourceId = 7)
{
    LensflareVar layout;
    LensflareObjVar var;
    var.load(LenFixture::json(element), {}, layout);
    var.resourceId = resourceId;
    return var;
}

// One opaque pixel per colour, in a row.
QImage colouringRow(const QList<QRgb> &colours)
{
    QImage image(colours.size(), 1, QImage::Format_ARGB32);
    for (int i = 0; i < colours.size(); ++i)
        image.setPixel(i, 0, colours.at(i));
    return image;
}

QRgb colouringHsv(int h, int s, int v)
{
    int r = 0, g = 0, b = 0;
    ColorUtil::HsvToRgb(h, s, v, r, g, b);
    return qRgb(r, g, b);
}

int colouringHue(QRgb c)
{
    int h = 0, s = 0, v = 0;
    ColorUtil::RgbToHsv(qRed(c), qGreen(c), qBlue(c), h, s, v);
    return h;
}

// The first colour of saturation 200 and some value whose hue reads as hue.
QRgb colouringOfHue(int hue)
{
    for (int v = 255; v > 100; --v) {
        const QRgb c = colouringHsv(hue, 200, v);
        if (colouringHue(c) == hue)
            return c;
    }
    return 0;
}

bool colouringGrey(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

} // namespace

class TstLensflareColouring : public QObject
{
    Q_OBJECT

private slots:
    void hueShifts()
    {
        const QRgb hue20 = colouringOfHue(20);
        const QRgb hue40 = colouringOfHue(40);
        const QRgb hue200 = colouringOfHue(200);
        QVERIFY(hue20 && hue40 && hue200);
        const QImage row = colouringRow({hue20, hue40, hue200});
        ColouredImageCache cache;

        LensflareObjVar down = colouredElement(R"({"hue": -30})");
        const QImage shifted = down.prepareImage(row, 0, false, 0, cache, false);
        // A hue pushed below 0 is grey; the others move by 30.
        QVERIFY(colouringGrey(shifted.pixel(0, 0)));
        QCOMPARE(qRed(shifted.pixel(0, 0)), qMax(qRed(hue20), qMax(qGreen(hue20), qBlue(hue20))));
        QVERIFY(qAbs(colouringHue(shifted.pixel(1, 0)) - 10) <= 1);
        QVERIFY(qAbs(colouringHue(shifted.pixel(2, 0)) - 170) <= 1);

        // Beyond a full turn the hue wraps.
        LensflareObjVar far = colouredElement(R"({"hue": 400})");
        LensflareObjVar near = colouredElement(R"({"hue": 40})");
        QCOMPARE(far.prepareImage(row, 0, false, 0, cache, false), near.prepareImage(row, 0, false, 0, cache, false));
        QVERIFY(qAbs(colouringHue(near.prepareImage(row, 0, false, 0, cache, false).pixel(2, 0)) - 240) <= 1);
    }

    void brightness()
    {
        const QImage row = colouringRow({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgba(0, 0, 0, 0)});
        ColouredImageCache cache;
        LensflareObjVar plain = colouredElement(R"({})");
        const QImage dark = plain.prepareImage(row, -100, false, 0, cache, false);
        for (int x = 0; x < 3; ++x)
            QCOMPARE(dark.pixel(x, 0), qRgb(0, 0, 0));
        QCOMPARE(qAlpha(dark.pixel(3, 0)), 0);

        LensflareObjVar reflect = colouredElement(R"({"coordinate": "reflect"})");
        QCOMPARE(reflect.prepareImage(row, -100, false, 0, cache, false), row);

        // The element's own brightness counts in hundreds on top of the render's.
        LensflareObjVar own = colouredElement(R"({"brightness": -0.5})");
        const QImage half = own.prepareImage(row, 0, false, 0, cache, false);
        QCOMPARE(half.pixel(0, 0), qRgb(127, 0, 0));
        // A reflect element of the same source does not take a plain one's image.
        LensflareObjVar reflectSame = colouredElement(R"({"coordinate": "reflect", "hue": 0})");
        QCOMPARE(reflectSame.prepareImage(row, -100, false, 0, cache, false).pixel(0, 0), qRgb(255, 0, 0));
    }

    void tints()
    {
        const QImage row = colouringRow({qRgb(200, 60, 60)});
        ColouredImageCache cache;
        LensflareObjVar own = colouredElement(R"({"tint": "0,0,255"})");
        const QRgb tinted = own.prepareImage(row, 0, false, 0, cache, false).pixel(0, 0);
        QVERIFY(qBlue(tinted) > 60);
        QVERIFY(qRed(tinted) < 200);
        QVERIFY(cache.contains(own.colourKey(0, 0, 0, 0, true, 0xff0000ffu)));

        // The render's tint wins over the element's own.
        LensflareObjVar plain = colouredElement(R"({})");
        const QRgb green = plain.prepareImage(row, 0, true, 0xff00ff00u, cache, false).pixel(0, 0);
        QVERIFY(qGreen(green) > 60);
        QVERIFY(qGreen(green) > qBlue(green));
    }

    void backgroundShifts()
    {
        const QRgb blue217 = colouringOfHue(217);
        QVERIFY(blue217);
        struct Row {
            const char *element;
            QRgb under;
            int hue, saturation, lightness;
        };
        const Row rows[] = {
            {R"({"hue": "background"})", blue217, 210, 0, 0},
            {R"({"hue": "background"})", qRgb(90, 90, 90), 0, 0, 0},
            {R"({"lightness": "background"})", qRgb(255, 255, 255), 0, 0, 50},
            {R"({"lightness": "background"})", qRgb(128, 128, 128), 0, 0, -70},
            {R"({"saturation": "background", "hue": 5})", colouringHsv(0, 255, 255), 5, 250, 0},
        };
        for (const Row &row : rows) {
            QImage photo(8, 8, QImage::Format_ARGB32_Premultiplied);
            photo.fill(row.under);
            LensflareObjVar var = colouredElement(row.element);
            var.prepareBackground(photo, QPointF(3.7, 2.2), QSize(16, 16));
            QCOMPARE(var.hue, row.hue);
            QCOMPARE(var.saturation, row.saturation);
            QCOMPARE(var.lightness, row.lightness);
        }

        // Points outside the photo read the pixel mirrored across the edge.
        QImage ramp(10, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 10; ++x)
            ramp.setPixel(x, 0, qRgb(200 + 5 * x, 200 + 5 * x, 200 + 5 * x));
        const struct {
            double x;
            int lightness;
        } points[] = {{-3, 10}, {12.5, 30}, {9.9, 40}, {25, 20}};
        for (const auto &p : points) {
            LensflareObjVar var = colouredElement(R"({"lightness": "background"})");
            var.prepareBackground(ramp, QPointF(p.x, 0), QSize());
            QCOMPARE(var.lightness, p.lightness);
        }
    }

    void cacheKeysAndEntries()
    {
        const QImage row = colouringRow({qRgb(200, 60, 60), qRgb(10, 200, 30)});
        ColouredImageCache cache;

        // Nothing to change: the image itself, nothing stored.
        LensflareObjVar untouched = colouredElement(R"({})");
        QCOMPARE(untouched.prepareImage(row, 0, false, 0, cache, false).cacheKey(), row.cacheKey());
        QCOMPARE(cache.count(), 0);

        // Random hues 12.3 and 12.9 both shift by 12: one entry.
        LensflareObjVar a = colouredElement(R"({"hue-range": "12.3,12.3"})", 26);
        LensflareObjVar b = colouredElement(R"({"hue-range": "12.9,12.9"})", 26);
        const QImage first = a.prepareImage(row, 0, false, 0, cache, false);
        const QImage second = b.prepareImage(row, 0, false, 0, cache, false);
        QCOMPARE(cache.keys(), QStringList{QStringLiteral("1a:c-0-0-0")});
        QCOMPARE(second.cacheKey(), first.cacheKey());

        // Negative shifts print as 32-bit values; a tint adds its colour.
        LensflareObjVar minus = colouredElement(R"({"hue": -10, "lightness": 5})", 26);
        minus.prepareImage(row, 0, true, 0xff102030u, cache, false);
        QCOMPARE(cache.keys().last(), QStringLiteral("1a:fffffff6-0-5-0-ff102030"));

        // redraw computes anew and stores under the same key, listed once.
        const QImage again = a.prepareImage(row, 0, false, 0, cache, true);
        QVERIFY(again.cacheKey() != first.cacheKey());
        QCOMPARE(cache.keys(), (QStringList{QStringLiteral("1a:fffffff6-0-5-0-ff102030"), QStringLiteral("1a:c-0-0-0")}));
    }

    void cacheBounds()
    {
        ColouredImageCache cache;
        const QImage pixel(1, 1, QImage::Format_ARGB32);
        for (int i = 0; i <= ColouredImageCache::kMaxEntries; ++i)
            cache.insert(QString::number(i), pixel);
        QCOMPARE(cache.count(), ColouredImageCache::kMaxEntries);
        QVERIFY(!cache.contains(QStringLiteral("0")));
        QVERIFY(cache.contains(QStringLiteral("1")));
        QVERIFY(cache.contains(QString::number(ColouredImageCache::kMaxEntries)));

        // Photo-sized images are bounded by bytes; one stored again is the newest.
        ColouredImageCache big;
        QImage large(1024, 1024, QImage::Format_ARGB32); // 4 MiB, shared between entries
        large.fill(0);
        big.insert(QStringLiteral("a"), large);
        big.insert(QStringLiteral("b"), large);
        big.insert(QStringLiteral("a"), large);
        QCOMPARE(big.keys(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        for (int i = 0; i < 63; ++i)
            big.insert(QStringLiteral("k%1").arg(i), large);
        QCOMPARE(big.count(), 64);
        QVERIFY(big.bytes() <= ColouredImageCache::kMaxBytes);
        QVERIFY(!big.contains(QStringLiteral("b")));
        QVERIFY(big.contains(QStringLiteral("a")));

        // An entry larger than the whole budget is still kept until the next one.
        QImage huge(9000, 8000, QImage::Format_ARGB32);
        QVERIFY(!huge.isNull());
        big.insert(QStringLiteral("huge"), huge);
        QCOMPARE(big.keys(), QStringList{QStringLiteral("huge")});

        big.removeStartingWith(QStringLiteral("x"), QStringLiteral("hu"));
        QCOMPARE(big.count(), 0);
        QCOMPARE(big.bytes(), 0);
    }
};

LV_TEST_CLASS(TstLensflareColouring)
#include "tst_lensflarecolouring.moc"
