/*
 * Builds one spec holding each kind of declared key, feeds it maps through apply() and checks what
 * is left in them. A data row gives a key, the value that goes in and the value expected out.
 * Numbers beyond the range end at the nearest bound, values that cannot be used fall back to the
 * declared default, and a bad buffer pointer is removed. Keys that are undeclared or absent are
 * left alone.
 */
#include "LvTest.h"

#include "ColorMatrix.h"
#include "FilterParamSpec.h"

#include <limits>

namespace {

// Makes a new spec on each call, so no test can change another's. The default of "i", 5, is
// neither of its bounds, -10 and 100, so a result shows whether the value was clamped or replaced.
// "r" works the same way, with 1.5 between 0 and 50.
FilterParamSpec spec()
{
    return FilterParamSpec()
        .addInt("i", 5, -10, 100)
        .addReal("r", 1.5, 0, 50)
        .addBool("b", true)
        .addText("t", "def")
        .addText("short", "", 4)
        .addValue("m", qMetaTypeId<ColorMatrix>(), QVariant::fromValue(ColorMatrix()))
        .addBuffer("buf", 4, 0, true);
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TstFilterParamSpec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("out"); // invalid: the key is gone
        QTest::newRow("int in range") << "i" << QVariant(7) << QVariant(7);
        QTest::newRow("int above") << "i" << QVariant(1000000000) << QVariant(100);
        QTest::newRow("int below as double") << "i" << QVariant(-1e9) << QVariant(-10);
        QTest::newRow("int from real") << "i" << QVariant(7.0) << QVariant(7);
        // NaN has no nearest bound, so the default 5 is expected here, where 1000000000 above ends
        // at 100.
        QTest::newRow("int kNaN") << "i" << QVariant(kNaN) << QVariant(5);
        QTest::newRow("int text number") << "i" << QVariant("12") << QVariant(12);
        QTest::newRow("int text") << "i" << QVariant("abc") << QVariant(5);
        QTest::newRow("int list") << "i" << QVariant(QVariantList{1}) << QVariant(5);
        QTest::newRow("real float kept") << "r" << QVariant(0.1f) << QVariant(0.1f);
        // Infinity counts as unusable rather than as too large: it gives the default 1.5, whereas
        // 1e9 two rows below is clamped to 50.
        QTest::newRow("real kInf") << "r" << QVariant(kInf) << QVariant(1.5);
        QTest::newRow("real -kInf") << "r" << QVariant(-kInf) << QVariant(1.5);
        QTest::newRow("real above") << "r" << QVariant(1e9) << QVariant(50.0);
        QTest::newRow("real negative") << "r" << QVariant(-3) << QVariant(0.0);
        // The default of "b" is true, so false in these two rows can only come from the input, and
        // true in the next two only from the default.
        QTest::newRow("bool kept") << "b" << QVariant(false) << QVariant(false);
        QTest::newRow("bool from int") << "b" << QVariant(0) << QVariant(false);
        QTest::newRow("bool kNaN") << "b" << QVariant(kNaN) << QVariant(true);
        QTest::newRow("bool map") << "b" << QVariant(QVariantMap()) << QVariant(true);
        QTest::newRow("text from number") << "t" << QVariant(3) << QVariant("3");
        QTest::newRow("text map") << "t" << QVariant(QVariantMap()) << QVariant("def");
        QTest::newRow("text at its longest") << "short" << QVariant("abcd") << QVariant("abcd");
        QTest::newRow("text too long") << "short" << QVariant("abcdef") << QVariant("abcd");
        QTest::newRow("long number text") << "short" << QVariant(123456) << QVariant("1234");
        QTest::newRow("value wrong") << "m" << QVariant(4) << QVariant::fromValue(ColorMatrix());
        // A plain number must never become an address that a kernel writes through, so the key
        // goes instead of getting a default.
        QTest::newRow("pointer from number") << "buf" << QVariant(qulonglong(0x1000)) << QVariant();
        QTest::newRow("pointer kept") << "buf" << QVariant::fromValue(static_cast<void *>(this))
                                      << QVariant::fromValue(static_cast<void *>(this));
        QTest::newRow("undeclared") << "zz" << QVariant(kNaN) << QVariant(kNaN);
    }
    void valuesAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, in);
        QFETCH(QVariant, out);
        // "other" is not declared in the spec; it rides along to show that apply() leaves its
        // neighbours alone, even when it removes the tested key.
        QVariantMap map{{key, in}, {"other", 1}};
        spec().apply(map);
        QCOMPARE(map.value("other"), QVariant(1));
        if (!out.isValid()) {
            QVERIFY(!map.contains(key));
            return;
        }
        const QVariant got = map.value(key);
        // QVariant compares an int 7 and a double 7.0 as equal, so the type needs a check of its
        // own.
        QCOMPARE(got.userType(), out.userType());
        // NaN differs from itself, so an expected NaN is tested with isnan instead of being
        // compared.
        if (out.userType() == QMetaType::Double && std::isnan(out.toDouble()))
            QVERIFY(std::isnan(got.toDouble()));
        else if (out.userType() == qMetaTypeId<ColorMatrix>())
            QVERIFY(got.value<ColorMatrix>().isIdentity());
        else
            QCOMPARE(got, out);
    }

    // apply() does not fill in defaults: an empty map stays empty. It returns false both there and
    // for a map whose values are already in range.
    void missingKeysStayMissing()
    {
        QVariantMap map;
        QVERIFY(!spec().apply(map));
        QVERIFY(map.isEmpty());
        QVariantMap fine{{"i", 3}, {"r", 2.0}};
        QVERIFY(!spec().apply(fine));
        QVERIFY(FilterParamSpec().isEmpty());
        QCOMPARE(spec().key("buf")->bytesPerPixel, 4);
        QCOMPARE(spec().key("nope"), nullptr);
    }
};

LV_TEST_CLASS(TstFilterParamSpec)
#include "tst_filterparamspec.moc"
