/*
 * Checks the functions that build and recolour gradient stops, and the lookup of gradient styles
 * by id and index. Gradients and handle lists are written as text, converted, passed to the
 * function under test and compared as text again, so a failing row shows whole stop lists. Handles
 * place their stops in percent with a midpoint, gradients in fractions of 1.
 */
#include "LvTest.h"

#include "GradientFixture.h"

namespace {

using GradientEngine::pvtSliderHandle;
using GradientFixture::gradientOf;
using GradientFixture::textOf;

// "location/midpoint r,g,b,a; ..."
QVector<pvtSliderHandle> handlesOf(const QString &text)
{
    // Each stop needs both the midpoint and the four colour numbers, since the parts are read by
    // fixed index. simplified() drops the space after a semicolon, which would otherwise make the
    // first part empty.
    QVector<pvtSliderHandle> handles;
    for (const QString &stop : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = stop.simplified().split(QLatin1Char(' '));
        const QStringList place = parts.at(0).split(QLatin1Char('/'));
        const QStringList c = parts.at(1).split(QLatin1Char(','));
        pvtSliderHandle h;
        h.location = place.at(0).toFloat();
        h.midpoint = place.at(1).toInt();
        h.color = QColor(c.at(0).toInt(), c.at(1).toInt(), c.at(2).toInt(), c.at(3).toInt());
        handles << h;
    }
    return handles;
}

} // namespace

class TstGradientStops : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handlesToGradient_data()
    {
        QTest::addColumn<QString>("handles");
        QTest::addColumn<QString>("stops");
        QTest::newRow("one, its midpoint unused") << "40/30 10,20,30,255" << "0.4 10,20,30,255";
        // A midpoint is a percentage offset from the middle of the segment that ends at its
        // handle: 50 + 25% of 100 = 75. The added stop has the average colour, 127.5 cut to 127.
        QTest::newRow("midpoint 25 at three quarters")
            << "0/0 0,0,0,255; 100/25 255,255,255,255" << "0 0,0,0,255; 0.75 127,127,127,255; 1 255,255,255,255";
        // The segment from 20 to 60 has its middle at 40, and -45% of its width of 40 is -18, so
        // the stop lands at 22.
        QTest::newRow("midpoint -45 near the previous stop")
            << "20/0 0,0,0,0; 60/-45 100,50,9,255" << "0.2 0,0,0,0; 0.22 50,25,4,127; 0.6 100,50,9,255";
        QTest::newRow("midpoint 0 adds nothing") << "0/0 0,0,0,255; 100/0 255,0,0,255" << "0 0,0,0,255; 1 255,0,0,255";
        QTest::newRow("same location: the later colour")
            << "0/0 0,0,0,255; 50/0 255,0,0,255; 50/0 0,0,255,255" << "0 0,0,0,255; 0.5 0,0,255,255";
    }
    void handlesToGradient()
    {
        QFETCH(QString, handles);
        QFETCH(QString, stops);
        QCOMPARE(textOf(GradientEngine::handlesToGradient(handlesOf(handles)).stops()), stops);
    }

    void concatGradient_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("opacity");
        QTest::addColumn<QString>("joined");
        QTest::newRow("white to red, transparent to opaque")
            << "0 255,255,255,255; 1 255,0,0,255" << "0 255,255,255,0; 1 255,255,255,255"
            << "0 255,255,255,0; 1 255,0,0,255";
        // A lone opacity stop applies along the whole length, and its position still adds a stop
        // with the interpolated colour.
        QTest::newRow("one opacity stop in the middle")
            << "0 0,0,0,255; 1 255,255,255,255" << "0.5 255,255,255,128"
            << "0 0,0,0,128; 0.5 127,127,127,128; 1 255,255,255,128";
        QTest::newRow("inner colour stop takes the interpolated alpha")
            << "0 0,0,0,255; 0.5 90,90,90,255; 1 255,255,255,255" << "0 255,255,255,0; 1 255,255,255,200"
            << "0 0,0,0,0; 0.5 90,90,90,100; 1 255,255,255,200";
        // Opacity stops beyond the colour stops add stops at 0 and 1 in the end colours. The inner
        // alphas are interpolated: 0.2 * 255 = 51 and 0.8 * 255 = 204.
        QTest::newRow("opacity outside the colour stops holds the end colours")
            << "0.2 10,20,30,255; 0.8 40,50,60,255" << "0 255,255,255,0; 1 255,255,255,255"
            << "0 10,20,30,0; 0.2 10,20,30,51; 0.8 40,50,60,204; 1 40,50,60,255";
        QTest::newRow("opacity stops on every colour stop")
            << "0 0,0,0,10; 1 255,255,255,20" << "0 255,255,255,30; 1 255,255,255,40" << "0 0,0,0,30; 1 255,255,255,40";
        // With one colour stop the opacity gradient is not applied: even the alpha of 40 survives.
        QTest::newRow("a single colour stop is kept")
            << "0.3 1,2,3,40" << "0 255,255,255,0; 1 255,255,255,255" << "0.3 1,2,3,40";
    }
    void concatGradient()
    {
        QFETCH(QString, color);
        QFETCH(QString, opacity);
        QFETCH(QString, joined);
        QCOMPARE(textOf(GradientEngine::concatGradient(gradientOf(color), gradientOf(opacity)).stops()), joined);
    }

    void changeGradientColor_data()
    {
        QTest::addColumn<QString>("stops");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("recoloured");
        // Each stop keeps its lightness and takes the new hue, and its alpha becomes 255. The
        // lightness fits weights of 0.3, 0.59 and 0.11: 0.3 * 255 + 0.7 * 74 is about 128, the
        // grey it replaces.
        QTest::newRow("red keeps black and white, greys turn red")
            << "0 0,0,0,255; 0.5 128,128,128,100; 1 255,255,255,0" << QColor(255, 0, 0)
            << "0 0,0,0,255; 0.5 255,74,74,255; 1 255,255,255,255";
        // A grey has no hue to give, so just the lightness is left: 0.59 * 255 gives 150 for green
        // and 0.11 * 255 gives 28 for blue.
        QTest::newRow("grey takes the grey of each lightness")
            << "0 0,255,0,255; 1 0,0,255,255" << QColor(90, 90, 90) << "0 150,150,150,255; 1 28,28,28,255";
    }
    void changeGradientColor()
    {
        QFETCH(QString, stops);
        QFETCH(QColor, color);
        QFETCH(QString, recoloured);
        QCOMPARE(textOf(GradientEngine::changeGradientColor(gradientOf(stops), color).stops()), recoloured);

        // The stop lists take the same colours and keep their places.
        QVector<pvtSliderHandle> handles;
        for (const QGradientStop &s : gradientOf(stops).stops())
            handles << pvtSliderHandle{float(s.first * 100), 7, s.second};
        // Recolours the list in place. The midpoint of 7 given to each handle is there to show
        // that only colours change.
        GradientEngine::changeGradientColorHandles(handles, color);
        QGradientStops back;
        for (const pvtSliderHandle &h : qAsConst(handles)) {
            QCOMPARE(h.midpoint, 7);
            back << QGradientStop(double(h.location) / 100, h.color);
        }
        QCOMPARE(textOf(back), recoloured);
    }

    void styles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("index");
        QTest::newRow("linear") << "lineargradient" << true << 0;
        QTest::newRow("radial") << "radialgradient" << true << 1;
        QTest::newRow("angular") << "angulargradient" << true << 2;
        QTest::newRow("reflected") << "reflectedgradient" << true << 3;
        // Ids are case sensitive. An unknown id also gets index 0, the same as linear, so the
        // index alone cannot tell whether an id is valid.
        QTest::newRow("capitals") << "RadialGradient" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }
    void styles()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QFETCH(int, index);
        QCOMPARE(GradientUtil::isValidGradientStyle(id), valid);
        QCOMPARE(GradientUtil::indexOfGradientStyle(id), index);
        // Only valid ids survive the round trip; index 0 of an unknown one would lead back to the
        // linear id.
        if (valid) {
            QCOMPARE(QString::fromLatin1(GradientUtil::gradientStyleId(index)), id);
            QCOMPARE(QString::fromLatin1(GradientUtil::gradientStyleName(index)), QStringLiteral("filter/") + id);
        }
    }

    void styleIndexOutsideTakesTheFirst()
    {
        // Valid indexes run from 0 to 3, so these cover one below, the first one past the end and
        // one further out.
        for (int index : {-1, 4, 7}) {
            QCOMPARE(GradientUtil::gradientStyleId(index), "lineargradient");
            QCOMPARE(GradientUtil::gradientStyleName(index), "filter/lineargradient");
        }
    }
};

LV_TEST_CLASS(TstGradientStops)
#include "tst_gradientstops.moc"
