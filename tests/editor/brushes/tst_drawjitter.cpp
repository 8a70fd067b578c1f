// The brush's jitter and its repeatable random source: value lists, ranges,
// colours, position, pad, and how many numbers each draw takes.
#include "BrushDrawRandom.h"
#include "ColorUtil.h"
#include "JitterVariable.h"
#include "LvTest.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

struct DrawJitterFixture
{
    BrushDrawRandom random;
    JitterVariable jitter{&random};
    explicit DrawJitterFixture(const QVariantMap &params = {}) { jitter.setJitterParams(params); }
};

double drawJitterU(int index)
{
    return BrushDrawRandom::table()[index] / 2147483647.0;
}

} // namespace

class TstDrawJitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueForms()
    {
        DrawJitterFixture f({{"jitter-angle", "10, 20"}, {"jitter-hue", "10,20"}, {"jitter-scale", "0.5, x"}});
        QCOMPARE(f.jitter.list(JitterVariable::JitterAngle), QList<QVariant>({10, 20}));
        QCOMPARE(f.jitter.list(JitterVariable::JitterHue), QList<QVariant>({0}));
        QCOMPARE(f.jitter.list(JitterVariable::JitterScale), QList<QVariant>({0.5, 0.0}));
        // Values that size loops are bounded: counts, scales, offsets, list length.
        QString many;
        for (int i = 0; i < 100; ++i)
            many += (i ? ", " : "") + QString::number(i);
        DrawJitterFixture g({{"jitter-count", "99, -4"}, {"jitter-scale", "50"}, {"jitter-position-y", "-70"},
                         {"jitter-angle", many}});
        QCOMPARE(g.jitter.list(JitterVariable::JitterCount), QList<QVariant>({16, 0}));
        QCOMPARE(g.jitter.list(JitterVariable::JitterScale).first().toDouble(), 10.0);
        QCOMPARE(g.jitter.list(JitterVariable::JitterPositionY).first().toDouble(), -10.0);
        QCOMPARE(g.jitter.list(JitterVariable::JitterAngle).size(), JitterVariable::kMaxValues);
    }

    void colorLists()
    {
        DrawJitterFixture one({{"jitter-color", "255, 0, 0"}});
        QVERIFY(!one.jitter.containsValue(JitterVariable::JitterColor));
        QCOMPARE(one.jitter.getJitterColor(Qt::white), QColor(0, 0, 0, 0));
        QCOMPARE(one.random.position(), 1);
        DrawJitterFixture two({{"jitter-color", "255, 0, 0, 0, 0, 255, 7"}});
        QCOMPARE(two.jitter.list(JitterVariable::JitterColor), QList<QVariant>({QColor(255, 0, 0), QColor(0, 0, 255)}));
        // u from the table's first value: red weighted by t = u, blue by 1 - u.
        const QColor c = two.jitter.getJitterColor(Qt::white);
        const double u = drawJitterU(0);
        QCOMPARE(c.red(), int(255 * u));
        QCOMPARE(c.blue(), int(255 * (1 - u)));
        QCOMPARE(c.alpha(), 255);
        QCOMPARE(two.random.position(), 2); // r0 and the empty opacity list
    }

    void noSettings()
    {
        DrawJitterFixture f;
        QVERIFY(!f.jitter.useJitter());
        QCOMPARE(f.jitter.getScale(), 1.0);
        QCOMPARE(f.jitter.getAngle(30), 30.0);
        QCOMPARE(f.jitter.getPosition(QPointF(3, 4), QSize(10, 10)), QPointF(3, 4));
        for (int r : {0, 1, 7, 25, 100})
            QCOMPARE(f.jitter.calcPad(r), int(std::trunc(2.0 * r / 3 + 0.5)));
        const int before = f.random.position();
        QCOMPARE(f.jitter.getJitterValueInt(JitterVariable::JitterHue, 0), 0.0);
        QCOMPARE(f.random.position(), before + 1);
        DrawJitterFixture single({{"jitter-angle", "45"}});
        QCOMPARE(single.jitter.getJitterValueInt(JitterVariable::JitterAngle, 0), 45.0);
        QCOMPARE(single.random.position(), 0);
    }

    void segments()
    {
        DrawJitterFixture f({{"jitter-scale", "0.5, 1.5"}, {"jitter-opacity", "0, 100, 0"}});
        QCOMPARE(f.jitter.valueAt(JitterVariable::JitterScale, 0, 1, false), 1.5);
        QCOMPARE(f.jitter.valueAt(JitterVariable::JitterScale, 0.25, 1, false), 1.25);
        QCOMPARE(f.jitter.valueAt(JitterVariable::JitterScale, 1, 1, false), 0.5);
        QCOMPARE(f.jitter.valueAt(JitterVariable::JitterOpacity, 0.5, 255, true), 0.0);
        QCOMPARE(f.jitter.valueAt(JitterVariable::JitterOpacity, 0.25, 255, true), 50.0);
        // The draw itself uses the table's value at the cursor.
        QCOMPARE(f.jitter.getScale(), f.jitter.valueAt(JitterVariable::JitterScale, drawJitterU(0), 1, false));
    }

    void relativeHueWraps_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QString>("delta");
        QTest::addColumn<int>("hue");
        QTest::newRow("below 0") << QColor(255, 0, 0) << "-30" << 330;
        QTest::newRow("to 360") << QColor(255, 0, 0) << "360" << 0;
        QTest::newRow("above 360") << QColor(0, 0, 255) << "150" << 30;
    }

    void relativeHueWraps()
    {
        QFETCH(QColor, base);
        QFETCH(QString, delta);
        QFETCH(int, hue);
        DrawJitterFixture f({{"jitter-hue", delta}, {"jitter-saturation", "300"}, {"jitter-lightness", "-300"},
                         {"jitter-opacity", "255"}});
        // Saturation and lightness clamp: l 0 gives black whatever the hue.
        QCOMPARE(f.jitter.getJitterColor(base), QColor(0, 0, 0));
        DrawJitterFixture g({{"jitter-hue", delta}, {"jitter-opacity", "255"}});
        const QColor c = g.jitter.getJitterColor(base);
        int h, s, l;
        ColorUtil::RgbToHsl(c.red(), c.green(), c.blue(), h, s, l);
        QVERIFY2(std::abs(h - hue) <= 1, qPrintable(QString::number(h)));
        QCOMPARE(g.random.position(), 3); // r0, then the empty saturation and lightness lists
    }

    void padWithScaleAndOffsets()
    {
        DrawJitterFixture f({{"jitter-scale", "2"}, {"jitter-position-x", "-1, 0.5"}});
        QCOMPARE(f.jitter.calcPad(30), 70);
        DrawJitterFixture g({{"jitter-position", "0.5, -2"}, {"jitter-position-x", "5"}});
        QCOMPARE(g.jitter.calcPad(30), 20 + 60); // the shared list wins over x
    }

    void tableWraps()
    {
        BrushDrawRandom a;
        BrushDrawRandom b;
        const int first = a.getRandom();
        for (int i = 1; i < BrushDrawRandom::kTableSize; ++i)
            a.getRandom();
        QCOMPARE(a.getRandom(), first);
        QCOMPARE(b.getRandom(), first); // one table for every instance
        a.resetRandom();
        QCOMPARE(a.getRandom(), first);
        // Uniform enough to drive jitter: the mean of u is about one half.
        double sum = 0;
        for (int i = 0; i < BrushDrawRandom::kTableSize; ++i) {
            QVERIFY(BrushDrawRandom::table()[i] >= 0);
            sum += drawJitterU(i);
        }
        QVERIFY(std::fabs(sum / BrushDrawRandom::kTableSize - 0.5) < 0.02);
    }

    void numbersTakenInOrder()
    {
        // HSL mode: r0, hue (two values), lightness (two values), opacity (empty).
        DrawJitterFixture hsl({{"jitter-hue", "0, 40"}, {"jitter-saturation", "20"}, {"jitter-lightness", "0, 10"}});
        hsl.jitter.getJitterColor(QColor(200, 100, 50));
        QCOMPARE(hsl.random.position(), 4);
        // User hue: r0, the hue draw, then saturation (one value) and lightness (one value).
        DrawJitterFixture user({{"jitter-userhue", "1"}, {"jitter-saturation", "0"}, {"jitter-lightness", "0"},
                            {"jitter-opacity", "200"}});
        user.jitter.setHueRange(30);
        user.jitter.getJitterColor(QColor(200, 100, 50));
        QCOMPARE(user.random.position(), 2);
        // Position (two), angle, scale, in this order.
        DrawJitterFixture dab({{"jitter-position", "-1, 1"}, {"jitter-angle", "0, 90"}, {"jitter-scale", "1, 2"}});
        QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        const QPointF p = dab.jitter.applyJitter(&painter, QPointF(100, 100), QSize(20, 10), 0);
        QCOMPARE(dab.random.position(), 4);
        const double dx = dab.jitter.valueAt(JitterVariable::JitterPosition, drawJitterU(0), 0, false);
        const double dy = dab.jitter.valueAt(JitterVariable::JitterPosition, drawJitterU(1), 0, false);
        QCOMPARE(p, QPointF(100 + dx * 10, 100 + dy * 5));
        const double angle = dab.jitter.valueAt(JitterVariable::JitterAngle, drawJitterU(2), 0, true);
        const double scale = dab.jitter.valueAt(JitterVariable::JitterScale, drawJitterU(3), 1, false);
        // The tip's centre lands on the point; its corner turned and scaled about it.
        const QTransform t = painter.transform();
        QVERIFY(QLineF(t.map(QPointF(10, 5)), p).length() < 1e-9);
        const QPointF corner = t.map(QPointF(20, 5)) - p;
        QVERIFY(std::fabs(std::hypot(corner.x(), corner.y()) - 10 * scale) < 1e-9);
        QVERIFY(std::fabs(std::atan2(corner.y(), corner.x()) * 180 / M_PI - angle) < 1e-6);
        // Separate x and y lists: only the list of two values takes a number.
        DrawJitterFixture xy({{"jitter-position-x", "0.5"}, {"jitter-position-y", "0, 1"}});
        xy.jitter.positionJitter();
        QCOMPARE(xy.random.position(), 1);
    }
};

LV_TEST_CLASS(TstDrawJitter)
#include "tst_drawjitter.moc"
