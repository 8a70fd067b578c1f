/*
 * Drives a slider through synthetic mouse events and direct calls, and checks how pixels,
 * positions and values map onto each other, how stops hold a drag, when signals are sent and what
 * is painted. Positions run evenly along the track while values follow the stops, so the two
 * differ as soon as segments cover unequal spans. Tests that depend on exact pixels size the
 * slider with makeTrack first and then send press, move and release in that order. A drag's result
 * depends on where it was pressed and on the moves before it, so the order of events matters.
 */
#include "LvTest.h"

#include "CoSlider.h"
#include "WidgetTestUtil.h"

#include <QPainter>

namespace {

// With handle width 8 and width 108 the track is 100 pixels starting at x = 4, so
// x = 4 + p puts the pointer on position p of a 0..100 slider.
void makeTrack(CoSlider &s)
{
    s.resize(108, 24);
}

// The fixed y of 12 is the middle of the 24-pixel height set by makeTrack, which keeps the pointer
// on the groove. In the normal look a press near the top edge is not taken.
void send(QWidget *w, QEvent::Type type, int x)
{
    WidgetTestUtil::sendMouse(w, type, x, 12);
}

// Counts the pixels of the area that satisfy the predicate. QRect's bottom and right are the last
// row and column inside it, hence the <= in both loops. The area has to lie within the image.
int inkPixels(const QImage &img, const QRect &area, const std::function<bool(QRgb)> &is)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += is(img.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

class TstSlider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new slider maps its whole track onto 0..100.
    void newSliderSpansItsTrack()
    {
        CoSlider s;
        makeTrack(s);
        // A new slider stands at 0, so starting with 100 makes each press land far from the handle
        // and jump. Beginning with 0 would only grab the handle where it already is.
        for (int p : {100, 37, 0}) {
            send(&s, QEvent::MouseButtonPress, 4 + p);
            send(&s, QEvent::MouseButtonRelease, 4 + p);
            QCOMPARE(s.value(), p);
        }
    }

    // Style sheets select on the look, and apply again when it changes.
    void styleSheetFollowsTheLook()
    {
        CoSlider s;
        // The bar rule has an attribute selector, so it is the more specific one and wins while
        // sliderType is bar.
        s.setStyleSheet(QStringLiteral("CoSlider { qproperty-handleWidth: 8; }"
                                       "CoSlider[sliderType=\"bar\"] { qproperty-handleWidth: 3; }"));
        // The slider is never shown here, so polishing has to be forced before the style sheet's
        // properties are set.
        s.ensurePolished();
        QCOMPARE(s.handleWidth(), 8);
        // A qproperty value is written only when the style polishes the widget, so the slider has
        // to be polished again on a change of look for the 3, and later the 8, to arrive.
        s.setSliderType(CoSlider::Bar);
        QCOMPARE(s.handleWidth(), 3);
        s.setSliderType(CoSlider::Normal);
        QCOMPARE(s.handleWidth(), 8);
    }

    void stopMapping_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("position");
        QTest::newRow("start") << 0 << 0;
        QTest::newRow("stop") << 10 << 50;
        QTest::newRow("inside low half") << 5 << 25;
        QTest::newRow("inside high half") << 55 << 75;
        QTest::newRow("end") << 100 << 100;
    }
    // Each segment gets an equal share of the positions whatever its span in values. With stops 0,
    // 10 and 100 each half has 50 positions, so the ratios are 10 / 50 = 0.2 and 90 / 50 = 1.8
    // values per position. Value 5 sits at 5 / 0.2 = 25, and value 55 at 50 + 45 / 1.8 = 75.
    void stopMapping()
    {
        QFETCH(int, value);
        QFETCH(int, position);
        CoSlider s;
        s.setRange(0, QVector<int>{10}, 100);
        QCOMPARE(s.ratios().size(), 2);
        QCOMPARE(s.ratios().at(0), 0.2);
        QCOMPARE(s.ratios().at(1), 1.8);
        QCOMPARE(s.posFromValue(value), position);
        QCOMPARE(s.valueFromPos(position), value);
        s.setValue(value);
        QCOMPARE(s.position(), position);
    }

    // Drag positions and the (position, value) the handle shows for each.
    void snapZone_data()
    {
        QTest::addColumn<QVector<int>>("drags");
        QTest::addColumn<QVector<int>>("shown");
        // The zone reaches 5 positions to either side of the stop at 50, so from 45 to 55. A drag
        // moves freely up to the stop and is held only on the far side of it: going right, 45 and
        // 49 show as they are, 53 and 55 show 50, and 56 is free again.
        QTest::newRow("to the right") << QVector<int>{30, 45, 49, 50, 53, 55, 56}
                                      << QVector<int>{30, 45, 49, 50, 50, 50, 56};
        // On the way back the held side is the left one, so 55 is free while 49 and 45 show 50.
        QTest::newRow("right then back") << QVector<int>{30, 49, 50, 56, 55, 50, 49, 45, 44}
                                         << QVector<int>{30, 49, 50, 56, 55, 50, 50, 50, 44};
        QTest::newRow("jump into the zone past the stop") << QVector<int>{40, 52} << QVector<int>{40, 50};
        QTest::newRow("jump back into the zone past the stop") << QVector<int>{70, 48} << QVector<int>{70, 50};
        QTest::newRow("jump over the whole zone") << QVector<int>{40, 60} << QVector<int>{40, 60};
    }
    void snapZone()
    {
        QFETCH(QVector<int>, drags);
        QFETCH(QVector<int>, shown);
        CoSlider s;
        makeTrack(s);
        // A stop in the middle gives both segments a ratio of 1, so position and value are equal
        // and one expected list serves for both.
        s.setRange(0, 50, 100);
        QCOMPARE(s.snapAmount(), 0.05);
        send(&s, QEvent::MouseButtonPress, 4 + drags.first());
        for (int i = 0; i < drags.size(); ++i) {
            send(&s, QEvent::MouseMove, 4 + drags.at(i));
            QVERIFY2(s.position() == shown.at(i) && s.value() == shown.at(i),
                     qPrintable(QStringLiteral("drag %1: position %2 value %3, expected %4")
                                    .arg(drags.at(i)).arg(s.position()).arg(s.value()).arg(shown.at(i))));
        }
        send(&s, QEvent::MouseButtonRelease, 4 + drags.last());
    }

    void dragStartingInsideZoneMovesFreely()
    {
        CoSlider s;
        makeTrack(s);
        s.setRange(0, 50, 100);
        // Position 52 lies inside the zone from 45 to 55, and a drag that begins there is not
        // held, even when it crosses the stop.
        send(&s, QEvent::MouseButtonPress, 4 + 52);
        QCOMPARE(s.value(), 52);
        // Snapping starts once the drag has left the zone, here at 57. Coming back, 52 is still
        // before the stop and free, while 49 is past it and held at 50.
        const QVector<int> path{48, 46, 51, 55, 57, 52, 49};
        const QVector<int> shown{48, 46, 51, 55, 57, 52, 50};
        for (int i = 0; i < path.size(); ++i) {
            send(&s, QEvent::MouseMove, 4 + path.at(i));
            QVERIFY2(s.value() == shown.at(i), qPrintable(QString::number(i) + " " + QString::number(s.value())));
        }
        // Both start at 7 so that the zeros expected for position 30 can only have been written by
        // the call.
        int direction = 7, stop = 7;
        // The index counts the range's ends as stops, so 50 is number 1 of 0, 50 and 100. The
        // direction is the side of the stop that the position lies on: 1 for 53, -1 for 47.
        QCOMPARE(s.findSnapIndex(53, &direction, &stop), 1);
        QCOMPARE(direction, 1);
        QCOMPARE(stop, 50);
        QCOMPARE(s.findSnapIndex(47, &direction, &stop), 1);
        QCOMPARE(direction, -1);
        QCOMPARE(s.findSnapIndex(30, &direction, &stop), -1);
        QCOMPARE(direction, 0);
        QCOMPARE(stop, 0);
    }

    void grabKeepsOffsetAndJumpMovesHandle()
    {
        CoSlider s;
        makeTrack(s);
        s.setValue(40);
        QSignalSpy pressed(&s, &CoSlider::sliderPressed);
        QSignalSpy changed(&s, &CoSlider::valueChanged);
        // A press 2 pixels right of the handle centre grabs it without moving it.
        send(&s, QEvent::MouseButtonPress, 4 + 42);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(s.value(), 40);
        QCOMPARE(changed.count(), 0);
        // The pointer was 2 pixels right of the centre at the press and that offset is kept, so
        // position 52 gives 52 - 2 = 50.
        send(&s, QEvent::MouseMove, 4 + 52);
        QCOMPARE(s.value(), 50);
        send(&s, QEvent::MouseButtonRelease, 4 + 52);
        // A press away from the handle jumps there.
        send(&s, QEvent::MouseButtonPress, 4 + 80);
        QCOMPARE(s.value(), 80);
        QCOMPARE(changed.last().first().toInt(), 80);
        send(&s, QEvent::MouseButtonRelease, 4 + 80);
    }

    void rangeAndValueSignals()
    {
        CoSlider s;
        s.setValue(70);
        QSignalSpy changed(&s, &CoSlider::valueChanged);
        // 70 still fits into 0..80, so nothing is reported. The next range cuts it to 50, and that
        // change is.
        s.setRange(0, 80);
        QCOMPARE(changed.count(), 0);
        s.setRange(0, 50);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first().toInt(), 50);
        // 500 is clamped to 50, which is the current value, so no signal follows. -3 becomes 0 and
        // does count as a change.
        s.setValue(500);
        QCOMPARE(changed.count(), 1);
        s.setValue(-3);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(s.value(), 0);
        // Tracking holds back reports during a drag only. A value set from code is still reported
        // at once.
        s.setTracking(false);
        s.setValue(20);
        QCOMPARE(changed.count(), 3);
    }

    void trackingOffReportsAtRelease_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("reports");
        QTest::newRow("moved") << 40 << 1;
        // The release compares with the value at the press, so a drag that ends on 10 again
        // reports nothing, however far it went in between.
        QTest::newRow("back where it started") << 10 << 0;
    }
    void trackingOffReportsAtRelease()
    {
        QFETCH(int, end);
        QFETCH(int, reports);
        CoSlider s;
        makeTrack(s);
        s.setValue(10);
        s.setTracking(false);
        QSignalSpy changed(&s, &CoSlider::valueChanged);
        QSignalSpy released(&s, &CoSlider::sliderReleased);
        // The press hits the centre of the handle at 10, so it grabs without changing the value.
        send(&s, QEvent::MouseButtonPress, 4 + 10);
        for (int x : {20, 30, 40, end})
            send(&s, QEvent::MouseMove, 4 + x);
        QCOMPARE(changed.count(), 0);
        send(&s, QEvent::MouseButtonRelease, 4 + end);
        QCOMPARE(changed.count(), reports);
        QCOMPARE(released.count(), 1);
        if (reports)
            QCOMPARE(changed.last().first().toInt(), end);
    }

    void pressAwayFromGrooveIsPassedOn()
    {
        QWidget parent;
        CoSlider s(&parent);
        makeTrack(s);
        QSignalSpy pressed(&s, &CoSlider::sliderPressed);
        // Built by hand because the test needs another y than send uses and reads the accepted
        // flag afterwards. A mouse event starts out accepted, so the slider has to ignore it
        // actively.
        QMouseEvent far(QEvent::MouseButtonPress, QPointF(60, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&s, &far);
        QVERIFY(!far.isAccepted());
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(s.value(), 0);
        // The bar look takes a press anywhere.
        s.setSliderType(CoSlider::Bar);
        QMouseEvent near(QEvent::MouseButtonPress, QPointF(60, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&s, &near);
        QVERIFY(near.isAccepted());
        QCOMPARE(pressed.count(), 1);
        // Pixel 60 is position 60 - 4 = 56, and on a 0..100 range without stops that is also the
        // value.
        QCOMPARE(s.value(), 56);
    }

    // Ranges that would divide by zero: an empty range, a span narrower than its
    // segments, and a widget with no room for the track.
    void degenerateRangesStaySane_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<QVector<int>>("stops");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("width");
        QTest::newRow("empty range") << 5 << QVector<int>() << 5 << 108;
        QTest::newRow("empty range with stop") << 5 << QVector<int>{5} << 5 << 108;
        // Four segments share a span of 3, which leaves less than one whole position for each.
        QTest::newRow("span below segments") << 0 << QVector<int>{1, 2, 3} << 3 << 108;
        QTest::newRow("inverted") << 10 << QVector<int>{20} << 0 << 108;
        // With a handle of 8, a width of 8 leaves a track of 0 pixels, and the width of 3 in the
        // next row would make it negative.
        QTest::newRow("no track") << 0 << QVector<int>{50} << 100 << 8;
        QTest::newRow("narrower than handle") << 0 << QVector<int>{50} << 100 << 3;
    }
    void degenerateRangesStaySane()
    {
        QFETCH(int, min);
        QFETCH(QVector<int>, stops);
        QFETCH(int, max);
        QFETCH(int, width);
        CoSlider s;
        s.resize(width, 24);
        s.setRange(min, stops, max);
        // The stops include both ends of the range, so there is one more of them than there are
        // segments.
        QCOMPARE(s.stops().size(), s.ratios().size() + 1);
        for (double r : s.ratios())
            QVERIFY(std::isfinite(r));
        // The limits are read back from the slider, since the inverted row passes a maximum below
        // its minimum. Going two beyond each end checks that valueFromPos clamps.
        for (int p = s.minimum() - 2; p <= s.maximum() + 2; ++p) {
            const int v = s.valueFromPos(p);
            QVERIFY(v >= s.minimum() && v <= s.maximum());
            s.setValue(v);
            QVERIFY(s.position() >= s.minimum() && s.position() <= s.maximum());
        }
        for (int x : {0, 2, 50, 107}) {
            send(&s, QEvent::MouseButtonPress, x);
            send(&s, QEvent::MouseMove, x + 3);
            send(&s, QEvent::MouseButtonRelease, x + 3);
            QVERIFY(s.value() >= s.minimum() && s.value() <= s.maximum());
        }
        // No pixel is checked. Painting merely has to get through with these ranges as well.
        QImage img(s.size(), QImage::Format_ARGB32);
        s.render(&img);
    }

    // Prefix and suffix belong to the bar look; a transparent custom text colour
    // falls back to the plain text colour.
    void textPainting_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("inkExpected");
        QTest::newRow("normal look") << int(CoSlider::Normal) << false << false;
        QTest::newRow("bar look") << int(CoSlider::Bar) << false << true;
        QTest::newRow("bar look, transparent custom text") << int(CoSlider::Bar) << true << true;
    }
    void textPainting()
    {
        QFETCH(int, type);
        QFETCH(bool, custom);
        QFETCH(bool, inkExpected);
        CoSlider s;
        s.resize(200, 24);
        s.setSliderType(CoSlider::SliderType(type));
        s.setGrooveBackground(QBrush(Qt::white));
        s.setHandleColor(Qt::white);
        // Everything except the text is white, so any green found is text. At 100 the handle
        // stands at the far right, which puts the prefix on the low side, the one drawn in the low
        // text colour.
        s.setValue(100);
        s.setTextLowColor(Qt::green);
        s.setPrefix(QStringLiteral("MMMM"));
        if (custom)
            s.setCustomStyle(Qt::white, Qt::white, Qt::transparent, Qt::transparent);
        QImage img(s.size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        // Leaving out DrawWindowBackground keeps the white fill, so no background of the widget
        // can disturb the count.
        s.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        // The limits accept pure green and the darker part of its smoothed edges. White fails
        // because its red and blue are 255.
        const int green = inkPixels(img, QRect(0, 0, 60, 24), [](QRgb c) {
            return qGreen(c) > 100 && qRed(c) < 120 && qBlue(c) < 120;
        });
        QCOMPARE(green > 5, inkExpected);
    }
};

LV_TEST_CLASS(TstSlider)
#include "tst_slider.moc"
