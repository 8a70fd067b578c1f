// The colour and opacity stop strips of the gradient editor, driven with the mouse:
// each case is a table row of gestures with the stops, the selection and the signals
// they must leave.
#include "LvTest.h"

#include "GradientFixture.h"
#include "Gradient_SliderHandle.h"

#include <QImage>

using namespace GradientButtonPrivate;
using GradientFixture::stopsOf;
using GradientFixture::textOf;

namespace {

// The strip's signals in the order they came: "V" value, "H<index>" handle, "C" commit.
QStringList *stripSignalLog(Gradient_SliderHandle *strip)
{
    // The list belongs to the strip and is deleted on its destroyed signal, so the returned
    // pointer is good only while the strip lives and the caller must not delete it.
    auto *log = new QStringList;
    QObject::connect(strip, &QObject::destroyed, [log] { delete log; });
    QObject::connect(strip, &Gradient_SliderHandle::valueChanged, [log] { log->append(QStringLiteral("V")); });
    QObject::connect(strip, &Gradient_SliderHandle::commit, [log] { log->append(QStringLiteral("C")); });
    QObject::connect(strip, &Gradient_SliderHandle::handleChanged,
                     [log](int i) { log->append(QStringLiteral("H%1").arg(i)); });
    return log;
}

// Columns of the strip's image that hold the markers' black fill.
QList<int> blackColumns(QWidget *strip)
{
    const QImage image = strip->grab().toImage();
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The test gradients mix pure red, green and blue, which keeps at least one channel
            // bright, as in 127,0,127, so the colour band itself adds no columns.
            if (c.red() < 30 && c.green() < 30 && c.blue() < 30) {
                columns << x;
                // One dark pixel is enough. Leaving here keeps each x in the list once and in
                // rising order, which the run search in markers() needs.
                break;
            }
        }
    }
    return columns;
}

} // namespace

// Drives a strip with the mouse and with the calls a host makes, then compares its stops as text.
// A midpoint is an offset from the middle of a segment, stored on the stop that ends the segment:
// 100/-25 after a stop at 0 puts the middle at 25 %.
class TstGradientStrips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // On the colour strip y 15 hits the stops and y 23 the midpoint markers. A press on a stop or
    // marker logs H, each move of a drag V, and the release H and C. A press that adds a stop logs
    // V first, and a click that deselects logs just H-1 and C.
    void gestures_data()
    {
        QTest::addColumn<bool>("opacity");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("gestures");
        QTest::addColumn<QString>("stops");
        QTest::addColumn<int>("selected");
        // What getPosition() gives for the thing last edited: the location of a stop, or 50 plus
        // the midpoint for a marker.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("signalLog");

        const QString blackWhite = QStringLiteral("0 0,0,0,255; 100 255,255,255,255");
        // Colour strip: stops sit on x = location / 100 * 414 + 8.
        QTest::newRow("click on the empty strip adds a red stop at 50 %")
            << false << "" << "p215,15 r215,15" << "50/0 255,0,0,255" << 0 << 50 << "V H0 H0 C";
        QTest::newRow("a new stop takes the colour of the last selected one")
            << false << "0 0,0,255,255; 100 0,128,0,255" << "p422,15 r422,15 p215,15 r215,15"
            << "0/0 0,0,255,255; 50/0 0,128,0,255; 100/0 0,128,0,255" << 1 << 50 << "H1 H1 C V H1 H1 C";
        // The new stop goes in at index 1 and pushes the old selection from 1 to 2, so the 1
        // expected here means the new stop.
        QTest::newRow("a click before the selected stop selects the new stop, which stays selected")
            << false << "0 0,0,255,255; 50 0,128,0,255; 100 255,0,0,255" << "p215,15 r215,15 p112,15 r112,15"
            << "0/0 0,0,255,255; 25/0 0,128,0,255; 50/0 0,128,0,255; 100/0 255,0,0,255" << 1 << 25
            << "H1 H1 C V H1 H1 C";
        // x 421 is 99.76 % and x 422 is 100 %, a tie with the last stop. On a tie the dragged stop
        // goes behind, so the press reports H1 and the release H2.
        QTest::newRow("a stop dragged onto its right neighbour goes after it and stays selected")
            << false << "0 0,0,0,255; 50 0,0,255,255; 100 255,255,255,255" << "p215,15 m300,15 m421,15 m422,15 r422,15"
            << "0/0 0,0,0,255; 100/0 255,255,255,255; 100/0 0,0,255,255" << 2 << 100 << "H1 V V V H2 C";
        // x 200 is 46.4 %, already past the stop at 50. At x 8 the stop ties with the one at 0 and
        // goes behind it, which gives index 1 and not 0.
        QTest::newRow("dragged left past its neighbour it goes before it")
            << false << "0 0,0,0,255; 50 0,0,255,255; 100 255,255,255,255" << "p422,15 m200,15 m8,15 r8,15"
            << "0/0 0,0,0,255; 0/0 255,255,255,255; 50/0 0,0,255,255" << 1 << 0 << "H2 V V H1 C";
        // x 1 lies left of location 0 at x 8 and is held at 0. The red shows that no stop was
        // selected to copy a colour from.
        QTest::newRow("a new stop at a shared location goes after the stops there")
            << false << "0 0,0,0,255; 0 0,0,255,255; 100 255,255,255,255" << "p1,15 r1,15"
            << "0/0 0,0,0,255; 0/0 0,0,255,255; 0/0 255,0,0,255; 100/0 255,255,255,255" << 2 << 0
            << "V H2 H2 C";
        QTest::newRow("a click beyond the end clamps the new stop to 100 %")
            << false << "0 0,0,0,255" << "p431,15 r431,15" << "0/0 0,0,0,255; 100/0 255,0,0,255" << 1 << 100
            << "V H1 H1 C";
        // The release of the first click must not undo its own selection: only a stop that was
        // selected before the press is toggled off.
        QTest::newRow("clicking the selected stop again deselects it; the next press selects it")
            << false << blackWhite << "p8,15 r8,15 p8,15 r8,15 p8,15 r8,15"
            << "0/0 0,0,0,255; 100/0 255,255,255,255" << 0 << 0 << "H0 H0 C H-1 C H0 H0 C";
        // The marker belongs to the segment between the two stops, so the drag writes to stop 1
        // while stop 0 stays selected. x 112 is 25.1 % along, and 25 less 50 is -25.
        QTest::newRow("right marker of the first stop dragged to x 112 gives midpoint -25, shown 25")
            << false << blackWhite << "p8,15 r8,15 p215,23 m112,23 r112,23"
            << "0/0 0,0,0,255; 100/-25 255,255,255,255" << 0 << 25 << "H0 H0 C H0 V H0 C";
        QTest::newRow("the midpoint stops at -45")
            << false << blackWhite << "p8,15 r8,15 p215,23 m8,23 r8,23"
            << "0/0 0,0,0,255; 100/-45 255,255,255,255" << 0 << 5 << "H0 H0 C H0 V H0 C";
        QTest::newRow("and at +45")
            << false << blackWhite << "p8,15 r8,15 p215,23 m430,23 r430,23"
            << "0/0 0,0,0,255; 100/45 255,255,255,255" << 0 << 95 << "H0 H0 C H0 V H0 C";
        QTest::newRow("left marker of the last stop moves the last stop's midpoint")
            << false << blackWhite << "p422,15 r422,15 p215,23 m319,23 r319,23"
            << "0/0 0,0,0,255; 100/25 255,255,255,255" << 1 << 75 << "H1 H1 C H1 V H1 C";
        // Position 0 is the location of the stop; a strip still on the marker would give 25. The
        // stop is not toggled off either, although it was selected before this press.
        QTest::newRow("a press on the stop after a marker drag edits the stop again")
            << false << blackWhite << "p8,15 r8,15 p215,23 m112,23 r112,23 p8,15 r8,15"
            << "0/0 0,0,0,255; 100/-25 255,255,255,255" << 0 << 0 << "H0 H0 C H0 V H0 C H0 H0 C";
        // Opacity graph: opaque at y 20, transparent at y 100.
        QTest::newRow("opacity click at y 20 is opaque")
            << true << "" << "p215,20 r215,20" << "50/0 255,255,255,255" << 0 << 50 << "V H0 H0 C";
        // Alpha falls by 255 over the 80 pixels from y 20 to y 100, so y 60 is 127.5. A click
        // takes that up to 128, the drag two rows further on takes it down to 127.
        QTest::newRow("opacity click at y 60 gives 128")
            << true << "" << "p215,60 r215,60" << "50/0 255,255,255,128" << 0 << 50 << "V H0 H0 C";
        QTest::newRow("opacity click below y 100 is transparent")
            << true << "" << "p215,105 r215,105" << "50/0 255,255,255,0" << 0 << 50 << "V H0 H0 C";
        QTest::newRow("an opacity stop dragged to y 60 gives 127")
            << true << "0 255,255,255,255; 100 255,255,255,255" << "p8,20 m8,60 r8,60"
            << "0/0 255,255,255,127; 100/0 255,255,255,255" << 0 << 0 << "H0 V H0 C";
        // y 5 is held at the opaque line, and the same move carries x 112, so the location follows
        // to 25.
        QTest::newRow("an opacity stop dragged above the graph stays opaque and moves along")
            << true << "0 255,255,255,0; 100 255,255,255,255" << "p8,100 m112,5 r112,5"
            << "25/0 255,255,255,255; 100/0 255,255,255,255" << 0 << 25 << "H0 V H0 C";
        QTest::newRow("opacity marker drag")
            << true << "0 255,255,255,255; 100 255,255,255,0" << "p8,20 r8,20 p215,100 m319,100 r319,100"
            << "0/0 255,255,255,255; 100/25 255,255,255,0" << 0 << 75 << "H0 H0 C H0 V H0 C";
    }
    void gestures()
    {
        QFETCH(bool, opacity);
        QFETCH(QString, initial);
        QFETCH(QString, gestures);
        QFETCH(QString, stops);
        QFETCH(int, selected);
        QFETCH(int, position);
        QFETCH(QString, signalLog);

        QScopedPointer<Gradient_SliderHandle> strip;
        if (opacity) {
            strip.reset(new GradientOpacity_SliderHandle);
            // Draw type 4 makes new stops white, as the opacity rows expect.
            strip->setDrawType(4);
        } else {
            strip.reset(new GradientPS_SliderHandle(1));
        }
        // The stops go in before the log is attached, so the log holds only what the gestures
        // cause.
        strip->setHandle(stopsOf(initial));
        QStringList *log = stripSignalLog(strip.data());
        GradientFixture::drive(strip.data(), gestures);

        QCOMPARE(textOf(strip->handles), stops);
        QCOMPARE(strip->selectedIndex, selected);
        QCOMPARE(strip->getPosition(), position);
        QCOMPARE(log->join(QLatin1Char(' ')), signalLog);
        QCOMPARE(strip->dragIndex, -1);
    }

    // After deselecting, mode is -1 and nothing is selected; nothing moves without a drag.
    void deselectedStripIgnoresMoves()
    {
        GradientPS_SliderHandle strip(1);
        strip.setHandle(stopsOf(QStringLiteral("0 0,0,0,255; 100 255,255,255,255")));
        GradientFixture::drive(&strip, QStringLiteral("p8,15 r8,15 p8,15 r8,15"));
        QCOMPARE(strip.mode, -1);
        QVERIFY(!strip.selectedHandle());
        // Attached after the two clicks, so that their signals stay out of the emptiness check.
        QStringList *log = stripSignalLog(&strip);
        GradientFixture::drive(&strip, QStringLiteral("h300,15 h100,15"));
        QVERIFY(log->isEmpty());
        QCOMPARE(textOf(strip.handles), QStringLiteral("0/0 0,0,0,255; 100/0 255,255,255,255"));
    }

    // The midpoint markers drawn in black beside the selected stop: none left of the
    // first stop, none right of the last.
    void markers_data()
    {
        QTest::addColumn<QString>("stops");
        QTest::addColumn<int>("select");
        QTest::addColumn<QList<int>>("markerCentres");
        const QString two = QStringLiteral("0 255,0,0,255; 100 0,0,255,255");
        const QString three = QStringLiteral("0 255,0,0,255; 50 0,255,0,255; 100/-25 0,0,255,255");
        QTest::newRow("first stop: only the right marker") << two << 8 << QList<int>{215};
        QTest::newRow("last stop: only the left marker") << two << 422 << QList<int>{215};
        // The first segment has its middle at 25 %, x 111.5. In the second, -25 puts it a quarter
        // of the way from 50 to 100, at 62.5 %, x 266.75.
        QTest::newRow("middle stop: both, the right one at its midpoint")
            << three << 215 << QList<int>{111, 267};
        QTest::newRow("nothing selected: none") << two << -1 << QList<int>{};
    }
    void markers()
    {
        QFETCH(QString, stops);
        QFETCH(int, select);
        QFETCH(QList<int>, markerCentres);
        GradientPS_SliderHandle strip(1);
        strip.setHandle(stopsOf(stops));
        if (select >= 0)
            GradientFixture::drive(&strip, QStringLiteral("p%1,15 r%1,15").arg(select));
        const QList<int> columns = blackColumns(&strip);
        QList<int> centres;
        // Joins neighbouring columns into runs and takes the middle of each: columns 212 to 218
        // would be one marker at 215. Setting i to the end of the run makes the loop go on with
        // the next one.
        for (int i = 0; i < columns.size(); ++i) {
            int j = i;
            while (j + 1 < columns.size() && columns.at(j + 1) == columns.at(j) + 1)
                ++j;
            centres << (columns.at(i) + columns.at(j)) / 2;
            i = j;
        }
        QCOMPARE(centres.size(), markerCentres.size());
        for (int i = 0; i < centres.size(); ++i)
            QVERIFY2(qAbs(centres.at(i) - markerCentres.at(i)) <= 1,
                     qPrintable(QStringLiteral("marker at %1, expected %2").arg(centres.at(i)).arg(markerCentres.at(i))));
    }

    // A gradient with midpoint stops comes back as one stop more per midpoint, each
    // an ordinary stop.
    void setHandleFromGradient()
    {
        GradientPS_SliderHandle strip(1);
        const QGradient g = GradientEngine::handlesToGradient(
            stopsOf(QStringLiteral("0 0,0,0,255; 50 255,0,0,255; 100/-25 255,255,255,255")));
        // Leaves a stop selected, so the -1 checked below shows that setHandle() drops the
        // selection.
        GradientFixture::drive(&strip, QStringLiteral("p215,15 r215,15"));
        strip.setHandle(g);
        QCOMPARE(textOf(strip.handles),
                 QStringLiteral("0/0 0,0,0,255; 50/0 255,0,0,255; 62.5/0 255,127,127,255; 100/0 255,255,255,255"));
        QCOMPARE(strip.selectedIndex, -1);
        // The extra stop at 62.5 % lies where the midpoint of -25 had put the mix of red and
        // white, so the painted gradient is unchanged though the stop list has grown from three to
        // four.
        QCOMPARE(strip.getGradient().stops(), g.stops());
    }

    // The host's operations on the selected stop: position by mode, colour, deletion.
    void hostOperations()
    {
        GradientPS_SliderHandle strip(1);
        strip.setHandle(stopsOf(QStringLiteral("0 0,0,0,255; 50 0,255,0,255; 100 255,255,255,255")));
        QStringList *log = stripSignalLog(&strip);
        // Nothing is selected yet, so these three calls must change no stop.
        strip.setPosition(30);
        strip.changeColor(Qt::red);
        strip.deleteHandle();
        QCOMPARE(textOf(strip.handles), QStringLiteral("0/0 0,0,0,255; 50/0 0,255,0,255; 100/0 255,255,255,255"));

        GradientFixture::drive(&strip, QStringLiteral("p215,15 r215,15"));
        log->clear();
        strip.setPosition(80);
        QCOMPARE(textOf(strip.handles), QStringLiteral("0/0 0,0,0,255; 80/0 0,255,0,255; 100/0 255,255,255,255"));
        // 100 ties with the last stop and moves the selected one behind it; 40 brings it back.
        // selectedIndex has to follow, because the calls after this act on the stop it names.
        strip.setPosition(100);
        QCOMPARE(strip.selectedIndex, 2);
        strip.setPosition(40);
        QCOMPARE(strip.selectedIndex, 1);
        strip.changeColor(QColor(1, 2, 3, 4));
        QCOMPARE(strip.currentColor, QColor(1, 2, 3, 4));
        // mode 1: the midpoint of the segment ending at the selected stop.
        strip.mode = 1;
        strip.setPosition(70);
        QCOMPARE(strip.getPosition(), 70);
        QCOMPARE(strip.handles.at(1).midpoint, 20);
        strip.mode = 2;
        // mode 2 takes the segment that starts at the selected stop, and its midpoint sits on stop
        // 2: 10 less 50 is -40.
        strip.setPosition(10);
        QCOMPARE(strip.handles.at(2).midpoint, -40);
        // Deletes the stop even though a marker mode is set. The stop after it keeps its -40,
        // which now applies to the whole span from 0 to 100.
        strip.deleteHandle();
        QCOMPARE(textOf(strip.handles), QStringLiteral("0/0 0,0,0,255; 100/-40 255,255,255,255"));
        QCOMPARE(strip.selectedIndex, -1);
        QVERIFY(log->isEmpty());
        // The midpoint comes from the argument and not from the stored -40: 0.25 * 414 + 8 =
        // 111.5.
        QCOMPARE(strip.centerHandleX(0, -25), 111.5);
    }

    void drawTypeSetsTheNewStopsColour()
    {
        GradientOpacity_SliderHandle strip;
        strip.setDrawType(4);
        QCOMPARE(strip.currentColor, QColor(255, 255, 255));
        strip.setDrawType(3);
        QCOMPARE(strip.currentColor, QColor(255, 0, 0));
    }
};

LV_TEST_CLASS(TstGradientStrips)
#include "tst_gradientstrips.moc"
