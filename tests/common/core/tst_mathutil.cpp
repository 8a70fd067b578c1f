/*
 * Checks the MathUtil helpers against values worked out by hand: rounding, angle units, the box
 * around a rotated shape and the bit order of a byte. Slots ending in _data fill a table whose
 * rows are run one by one through the slot of the same name.
 */
#include "LvTest.h"

#include "MathUtil.h"

class TstMathUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void neari_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("expected");
        // Halves go up, towards positive infinity, as floor(x + 0.5) does: 2.5 gives 3, but -2.5
        // gives -2 and not -3.
        QTest::newRow("2.5") << 2.5 << 3;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("-1.5") << -1.5 << -1;
        QTest::newRow("-2.6") << -2.6 << -3;
        QTest::newRow("2.49") << 2.49 << 2;
        QTest::newRow("0.5") << 0.5 << 1;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-0.51") << -0.51 << -1;
        QTest::newRow("3.0") << 3.0 << 3;
    }
    void neari()
    {
        QFETCH(double, x);
        QFETCH(int, expected);
        QCOMPARE(MathUtil::neari(x), expected);
    }

    void angles()
    {
        QCOMPARE(MathUtil::degree2radian(180.0f), float(3.141592653589793));
        QCOMPARE(MathUtil::radian2degree(float(3.141592653589793)), 180.0f);
    }

    void boundingSize_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSizeF>("expected");
        // Each side is one longer than the plain geometry: 100 x 50 unturned gives 101 x 51. At 45
        // degrees both sides are (100 + 50) * sqrt(0.5) + 1, about 107.07.
        QTest::newRow("0") << 0.0 << QSizeF(101, 51);
        QTest::newRow("90") << 90.0 << QSizeF(51, 101);
        QTest::newRow("180") << 180.0 << QSizeF(101, 51);
        QTest::newRow("45") << 45.0 << QSizeF(150 * std::sqrt(0.5) + 1, 150 * std::sqrt(0.5) + 1);
    }
    void boundingSize()
    {
        QFETCH(double, angle);
        QFETCH(QSizeF, expected);
        const QSizeF s = MathUtil::boundingSizeAfterRotation(100, 50, angle);
        QVERIFY2(qAbs(s.width() - expected.width()) < 1e-9 && qAbs(s.height() - expected.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height())));
    }

    void boundingRect()
    {
        const QPointF c(10, 20);
        // No points give an empty rectangle at the centre. With points a margin of 1 goes on each
        // side, so the lone point (10, 20) spans 9 to 11 and 19 to 21.
        QCOMPARE(MathUtil::boundingRectAfterRotation(30, {}, c), QRectF(10, 20, 0, 0));
        QCOMPARE(MathUtil::boundingRectAfterRotation(30, {c}, c), QRectF(9, 19, 2, 2));
        // A quarter turn clockwise (y down) maps (20, 20) about (10, 20) to (10, 30).
        const QRectF r = MathUtil::boundingRectAfterRotation(90, {QPointF(20, 20)}, c);
        QVERIFY(qAbs(r.left() - 9) < 1e-5 && qAbs(r.top() - 29) < 1e-5);
        QCOMPARE(r.size(), QSizeF(2, 2));
    }

    void reverseBits()
    {
        QCOMPARE(int(MathUtil::reverseBits(1)), 128);
        QCOMPARE(int(MathUtil::reverseBits(0x0F)), 0xF0);
        QCOMPARE(int(MathUtil::reverseBits(0)), 0);
        QCOMPARE(int(MathUtil::reverseBits(255)), 255);
        // The counter is an int because a uchar would wrap from 255 to 0 and never reach 256.
        for (int b = 0; b < 256; ++b)
            QCOMPARE(int(MathUtil::reverseBits(MathUtil::reverseBits(uchar(b)))), b);
    }
};

LV_TEST_CLASS(TstMathUtil)
#include "tst_mathutil.moc"
