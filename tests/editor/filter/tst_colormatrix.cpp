/*
 * Checks the arithmetic of a colour matrix with four rows of five values, the fifth column being
 * an offset on the 0 to 255 scale. The setters tested replace the whole matrix, so one object can
 * be reused from check to check. The concat methods instead combine two matrices, and there the
 * order of the operands decides the offsets.
 */
#include "LvTest.h"

#include "ColorMatrix.h"

#include <limits>

class TstColorMatrix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void neutralSettingsGiveTheIdentity()
    {
        ColorMatrix m;
        QVERIFY(m.isIdentity());
        QCOMPARE(m.toString(), QString("[1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0]"));
        m.setBrightness(0);
        QVERIFY(m.isIdentity());
        m.setContrast(0);
        QVERIFY(m.isIdentity());
        m.setSaturation(1);
        QVERIFY(m.isIdentity());
        m.setTint(0);
        QVERIFY(m.isIdentity());
        m.setExposure(0);
        QVERIFY(m.isIdentity());
        // Temperatures within 9 K of 6500 count as neutral; 6510 is the first above it that
        // changes the matrix.
        for (int k : {6491, 6500, 6509}) {
            m.setTemperature(k);
            QVERIFY2(m.isIdentity(), qPrintable(QString::number(k)));
        }
        m.setTemperature(6510);
        QVERIFY(!m.isIdentity());
        // The matrix still holds the 6510 K setting here, so the identity shows that a first
        // argument of 5 resets it instead of leaving it as it was.
        m.setRotate(5, 30);
        QVERIFY(m.isIdentity());
    }

    void temperatureIsClampedAndWarmsBelowDaylight()
    {
        ColorMatrix a, b;
        a.setTemperature(500);
        b.setTemperature(1000);
        QVERIFY(a.equals(b));
        a.setTemperature(90000);
        b.setTemperature(40000);
        QVERIFY(a.equals(b));
        // 3000 K: red 255, green 177, blue 109, luminance kept through the red ratio.
        a.setTemperature(3000);
        // One factor of about 1.2516 scales all three channels: green is 177 / 255 x 1.2516 =
        // 0.8687 and blue 109 / 255 x 1.2516 = 0.535.
        QVERIFY(qAbs(a.at(0, 0) - 1.25161f) < 1e-4f);
        QVERIFY(qAbs(a.at(1, 1) - 0.86871f) < 1e-4f);
        QVERIFY(qAbs(a.at(2, 2) - 0.53497f) < 1e-4f);
        QCOMPARE(a.at(3, 3), 1.0f);
    }

    void brightnessMovesTowardWhiteOrScales()
    {
        ColorMatrix m;
        // Half the setting is used: the scale is 1 - 0.2 = 0.8 and the offset 0.2 x 255 = 51, so
        // white stays at 255. The negative setting has the same scale but no offset, so black
        // stays at 0.
        m.setBrightness(0.4f);
        QCOMPARE(m.at(0, 0), 0.8f);
        QCOMPARE(m.at(2, 2), 0.8f);
        QCOMPARE(m.at(1, 4), 51.0f);
        m.setBrightness(-0.4f);
        QCOMPARE(m.at(0, 0), 0.8f);
        QCOMPARE(m.at(0, 4), 0.0f);
        // The offset is -128 x 0.5 = -64, which keeps level 128 in place: 1.5 x 128 - 64 = 128.
        m.setContrast(0.5f);
        QCOMPARE(m.at(1, 1), 1.5f);
        QCOMPARE(m.at(1, 4), -64.0f);
        m.setTint(400);
        QCOMPARE(m.at(0, 0), 0.0f);
        QCOMPARE(m.at(1, 1), float(1.39829240531462984));
    }

    void concatenationOrder()
    {
        ColorMatrix half, negative;
        half.setScale(0.5f, 0.5f, 0.5f, 1.0f);
        negative.setNegative();
        ColorMatrix after = half;
        // A level of 100 becomes 50 and then 205, that is 255 - 0.5 x 100.
        after.postConcat(negative); // halve, then invert
        QCOMPARE(after.at(0, 0), -0.5f);
        QCOMPARE(after.at(0, 4), 255.0f);
        ColorMatrix before = half;
        // The offset is halved too: 100 becomes 155 and then 77.5, that is 127.5 - 0.5 x 100.
        before.preConcat(negative); // invert, then halve
        QCOMPARE(before.at(0, 0), -0.5f);
        QCOMPARE(before.at(0, 4), 127.5f);
        QCOMPARE(before.at(3, 3), 1.0f);

        ColorMatrix id;
        id.postConcat(negative);
        QVERIFY(id.equals(negative));
        ColorMatrix self = negative;
        // Target and both operands are the same object, so the product must not read entries it
        // has already overwritten.
        self.setConcat(self, self); // inverting twice
        QVERIFY(self.isIdentity());
    }

    void hueAndSaturationKeepGrey()
    {
        for (float h : {30.0f, 90.0f, 200.0f}) {
            ColorMatrix m;
            m.setHue(h);
            for (int r = 0; r < 3; ++r)
                QVERIFY(qAbs(m.at(r, 0) + m.at(r, 1) + m.at(r, 2) - 1.0f) < 1e-5f);
        }
        ColorMatrix grey;
        grey.setSaturation(0);
        for (int r = 1; r < 3; ++r) {
            // Equal rows give red, green and blue the same result, whatever the input colour.
            for (int c = 0; c < 5; ++c)
                QCOMPARE(grey.at(r, c), grey.at(0, c));
        }
        ColorMatrix round;
        round.setRgb2Yuv();
        ColorMatrix back;
        back.setYuv2Rgb();
        round.postConcat(back);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                QVERIFY(qAbs(round.at(r, c) - (r == c ? 1.0f : 0.0f)) < 1e-4f);
        }
    }

    void nanNeverEquals()
    {
        float values[20] = {};
        // Index 7 is row 1, column 2, as each row takes five values.
        values[7] = std::numeric_limits<float>::quiet_NaN();
        ColorMatrix m;
        m.set(values);
        // NaN compares unequal even to itself, so the copy below has to be checked with isnan and
        // not with equals.
        QVERIFY(!m.equals(m));
        QVERIFY(!m.isIdentity());
        ColorMatrix copy;
        copy.set(m);
        QVERIFY(std::isnan(copy.at(1, 2)));
        const QVariant v = QVariant::fromValue(ColorMatrix());
        QCOMPARE(QMetaType::typeName(v.userType()), "ColorMatrix");
    }
};

LV_TEST_CLASS(TstColorMatrix)
#include "tst_colormatrix.moc"
