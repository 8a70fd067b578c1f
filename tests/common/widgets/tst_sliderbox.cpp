/*
 * Checks a box that keeps a slider and a spin box on one value, in an integer and a decimal form.
 * The decimal form scales values by a power of ten for the slider, which holds only integers. With
 * tracking on, each change is reported through valueChanged; with tracking off, a drag sends
 * temporaryValueChanged until the release, and typing waits for a timer. Tests that aim at slider
 * pixels must call fixSlider first, because the coordinates depend on the laid-out width.
 */
#include "LvTest.h"

#include "CoFix.h"
#include "CoSliderBox.h"
#include "WidgetTestUtil.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using WidgetTestUtil::sendMouse;

// The slider gets a 100-pixel track from x = 4, so x = 4 + p is slider position p.
void fixSlider(CoSliderBox &box)
{
    box.sliderWidget()->setFixedWidth(108);
    box.resize(box.sizeHint());
    box.layout()->activate();
}

} // namespace

class TstSliderBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new box runs from 0 to 100: the slider's track end gives 100 in the spin
    // box, and stepping the spin box up stops at 100 in the slider.
    void newBoxRunsFromZeroToHundred()
    {
        CoSliderBox box(CoSliderBox::Integer);
        fixSlider(box);
        sendMouse(box.sliderWidget(), QEvent::MouseButtonPress, 4 + 100);
        sendMouse(box.sliderWidget(), QEvent::MouseButtonRelease, 4 + 100);
        QCOMPARE(box.value(), 100.0);
        // The cast holds only because the box was made as Integer.
        auto *spin = static_cast<QSpinBox *>(box.spinBoxWidget());
        QCOMPARE(spin->value(), 100);
        box.setValue(40);
        // Page Up moves a spin box by ten single steps. With a step of 1, 40 reaches 100 at the
        // sixth press, and the remaining ones check that it goes no further.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(spin, Qt::Key_PageUp);
        QCOMPARE(spin->value(), 100);
        QCOMPARE(box.sliderWidget()->value(), 100);
    }

    void decimalScaling()
    {
        CoSliderBox box(CoSliderBox::Decimal);
        box.setDecimals(1);
        // One decimal means a factor of 10, so 0.0, 1.0 and 10.0 become 0, 10 and 100 in the
        // slider, and 5.5 becomes 55.
        box.setRange(0.0, QVector<double>{1.0}, 10.0);
        CoSlider *s = box.sliderWidget();
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 100);
        QCOMPARE(s->stops(), (QVector<int>{0, 10, 100}));
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        box.setValue(5.5);
        QCOMPARE(s->value(), 55);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDouble(), 5.5);
        // Setting the same value again must stay silent, so the count remains at 1.
        box.setValue(5.5);
        QCOMPARE(changed.count(), 1);
    }

    void decimalRangeEnds_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("sliderMin");
        QTest::addColumn<int>("sliderMax");
        // The minimum truncates (0.29 * 100 is 28.999...), the maximum rounds.
        QTest::newRow("minimum truncates") << 0.29 << 1.0 << 28 << 100;
        QTest::newRow("maximum rounds") << 0.0 << 0.29 << 0 << 29;
    }
    void decimalRangeEnds()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, sliderMin);
        QFETCH(int, sliderMax);
        // Decimals are left at their default. The expected slider limits show a factor of 100, so
        // a new decimal box has two.
        CoSliderBox box(CoSliderBox::Decimal);
        box.setRange(min, max);
        QCOMPARE(box.sliderWidget()->minimum(), sliderMin);
        QCOMPARE(box.sliderWidget()->maximum(), sliderMax);
    }

    void blockedSignalsStoreSilently()
    {
        CoSliderBox box(CoSliderBox::Integer);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        box.blockSignals(true);
        box.setValue(30);
        box.blockSignals(false);
        QCOMPARE(changed.count(), 0);
        // The blocked call did store 30, so setting it again is no change. The signal missed while
        // blocked is not made up for later.
        box.setValue(30);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(box.sliderWidget()->value(), 30);
        // Turning tracking off does not delay values set from code: 31 is reported at once.
        box.setTracking(false);
        box.setValue(31);
        QCOMPARE(changed.count(), 1);
    }

    void rangeClampReports()
    {
        CoSliderBox box(CoSliderBox::Integer);
        box.setValue(80);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        box.setRange(0, 50);
        QCOMPARE(box.value(), 50.0);
        QCOMPARE(box.sliderWidget()->value(), 50);
        // The box's value and the slider both drop from 80 to 50, yet listeners get a single
        // report.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDouble(), 50.0);
    }

    void trackingOffDrag_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("reports");
        QTest::newRow("to 40") << 40 << 1;
        QTest::newRow("back to 10") << 10 << 0;
    }
    void trackingOffDrag()
    {
        QFETCH(int, end);
        QFETCH(int, reports);
        CoSliderBox box(CoSliderBox::Integer);
        fixSlider(box);
        box.setValue(10);
        box.setTracking(false);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        QSignalSpy temporary(&box, &CoSliderBox::temporaryValueChanged);
        CoSlider *s = box.sliderWidget();
        sendMouse(s, QEvent::MouseButtonPress, 4 + 10);
        for (int p : {20, 30, 40, end})
            sendMouse(s, QEvent::MouseMove, 4 + p);
        // The press grabs the handle at 10 and sends nothing. If the drag ends on 40, the last
        // move repeats the position and 20, 30 and 40 are reported. If it ends on 10, that is a
        // fourth value.
        QCOMPARE(temporary.count(), end == 40 ? 3 : 4);
        QCOMPARE(temporary.last().first().toDouble(), double(end));
        // The box's value follows the drag throughout. Only valueChanged is held back until the
        // release.
        QCOMPARE(box.value(), double(end));
        QCOMPARE(changed.count(), 0);
        sendMouse(s, QEvent::MouseButtonRelease, 4 + end);
        // The release reports once if the value differs from the 10 it had at the press, and
        // otherwise not at all.
        QCOMPARE(changed.count(), reports);
        if (reports)
            QCOMPARE(changed.first().first().toDouble(), 40.0);
    }

    void trackingOnDragReportsEveryStep()
    {
        CoSliderBox box(CoSliderBox::Decimal);
        box.setDecimals(1);
        // 0.0 to 10.0 with one decimal is 0 to 100 in the slider, so one pixel of track is 0.1 and
        // position 25 is 2.5.
        box.setRange(0.0, 10.0);
        fixSlider(box);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        QSignalSpy temporary(&box, &CoSliderBox::temporaryValueChanged);
        sendMouse(box.sliderWidget(), QEvent::MouseButtonPress, 4 + 25);
        sendMouse(box.sliderWidget(), QEvent::MouseMove, 4 + 50);
        sendMouse(box.sliderWidget(), QEvent::MouseButtonRelease, 4 + 50);
        QCOMPARE(temporary.count(), 0);
        // The press jumps from 0 to 2.5 and the move goes on to 5.0. The release changes nothing
        // and adds no report.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).first().toDouble(), 2.5);
        QCOMPARE(changed.at(1).first().toDouble(), 5.0);
    }

    // Typed values wait for a pause in typing; a slider move cancels the wait.
    void trackingOffTyping()
    {
        CoSliderBox box(CoSliderBox::Integer);
        box.setTracking(false);
        box.show();
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        auto *spin = static_cast<QSpinBox *>(box.spinBoxWidget());
        // The search goes through all descendants and takes the first QTimer it finds, so adding
        // another timer to the box could make this test watch the wrong one.
        QTimer *timer = box.findChild<QTimer *>();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 500);
        // With the text selected, the first digit replaces the old number instead of being
        // inserted next to it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("3"));
        QCOMPARE(spin->value(), 3);
        QTest::keyClicks(spin, QStringLiteral("5"));
        QCOMPARE(spin->value(), 35);
        // The slider follows each keystroke at once. Only the report waits, so the intermediate 3
        // is never sent.
        QCOMPARE(box.sliderWidget()->value(), 35);
        QCOMPARE(changed.count(), 0);
        QVERIFY(timer->isActive());
        // The limit of 2000 ms leaves plenty of room for the 500 ms interval on a slow machine.
        QVERIFY(changed.wait(2000));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDouble(), 35.0);

        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("7"));
        QVERIFY(timer->isActive());
        box.sliderWidget()->setValue(60);
        QVERIFY(!timer->isActive());
        QCOMPARE(box.value(), 60.0);
        // The count is still 1: the typed 7 was dropped with the timer, and moving the slider to
        // 60 from code sent no report either.
        QCOMPARE(changed.count(), 1);
    }

    // The wheel over the slider or the spin box is left unaccepted for the panel
    // around the box to scroll with, and the value stays.
    void wheelIsLeftToParent()
    {
        CoSliderBox box(CoSliderBox::Integer);
        box.setValue(50);
        box.show();
        for (QWidget *target : {static_cast<QWidget *>(box.sliderWidget()), static_cast<QWidget *>(box.spinBoxWidget())}) {
            const QPoint at = target->rect().center();
            // An angle delta of 120 is one notch of a common wheel, enough for a spin box to step
            // by one.
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QVERIFY(QApplication::sendEvent(target, &wheel));
            QVERIFY(!wheel.isAccepted());
        }
        QCOMPARE(box.value(), 50.0);
        // Without the box's filter the spin box would have stepped.
        auto *spin = box.spinBoxWidget();
        // Shows that the first half proves something: the same notch does change the value, from
        // 50 to 51, once the filter is gone.
        spin->removeEventFilter(&box);
        QWheelEvent wheel(QPointF(5, 5), spin->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &wheel);
        QCOMPARE(box.value(), 51.0);
    }

    void labels()
    {
        CoSliderBox normal(CoSliderBox::Integer);
        normal.setPrefix(QStringLiteral("Size"));
        normal.setSuffix(QStringLiteral("px"));
        // The order in the layout is prefix label, slider, suffix label, spin box, and the indices
        // below rely on it.
        auto *layout = normal.layout();
        auto *prefix = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
        QVERIFY(prefix);
        QCOMPARE(prefix->text(), QStringLiteral("Size"));
        QCOMPARE(layout->itemAt(1)->widget(), normal.sliderWidget());
        auto *suffix = qobject_cast<QLabel *>(layout->itemAt(2)->widget());
        QVERIFY(suffix);
        QCOMPARE(suffix->text(), QStringLiteral("px"));
        QCOMPARE(layout->itemAt(3)->widget(), normal.spinBoxWidget());
        normal.setPrefix(QString());
        // The label is kept and only hidden, so the pointer is still good. The box was never
        // shown, so isVisible would be false in any case; isHidden tells that the label itself was
        // hidden.
        QVERIFY(prefix->isHidden());
        QCOMPARE(normal.prefix(), QString());

        CoSliderBox bar(CoSliderBox::Integer);
        bar.setSliderType(CoSlider::Bar);
        bar.setPrefix(QStringLiteral("Size"));
        // In the bar look the slider draws the prefix itself, so the box creates no label for it.
        QVERIFY(bar.findChildren<QLabel *>().isEmpty());
        QCOMPARE(bar.sliderWidget()->prefix(), QStringLiteral("Size"));
    }

    void groupLayoutLinesUp()
    {
        CoSliderBox a(CoSliderBox::Integer), b(CoSliderBox::Integer), c(CoSliderBox::Integer);
        b.setSpinSuffix(QStringLiteral(" pixels wide"));
        c.setSpinSuffix(QStringLiteral(" px"));
        // Taken before the group is adjusted, while each width still follows from the box's own
        // content. The longest suffix makes b the widest.
        const int widest = b.spinBoxWidgetWidth();
        QVERIFY(widest > a.spinBoxWidgetWidth() && widest > c.spinBoxWidgetWidth());
        CoSliderBox::adjustGroupLayout({&a, &b, &c});
        for (CoSliderBox *box : {&a, &b, &c})
            QCOMPARE(box->spinBoxWidget()->minimumWidth(), widest);
    }

    void setDecimalsKeepsSliderValue()
    {
        CoSliderBox box(CoSliderBox::Decimal);
        box.setDecimals(1);
        box.setRange(0.0, 10.0);
        box.setValue(2.5);
        QCOMPARE(box.sliderWidget()->value(), 25);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        // Two decimals stretch the slider's range to 10.0 * 100 = 1000, while its value stays at
        // 25 and the box's at 2.5, without a signal. The next setValue uses the new factor: 3.25
        // becomes 325.
        box.setDecimals(2);
        QCOMPARE(box.sliderWidget()->maximum(), 1000);
        QCOMPARE(box.sliderWidget()->value(), 25);
        QCOMPARE(box.value(), 2.5);
        QCOMPARE(changed.count(), 0);
        box.setValue(3.25);
        QCOMPARE(box.sliderWidget()->value(), 325);
        // One decimal cannot hold 3.25, so the value must change and be reported. The test leaves
        // open which value results and only asks that the signal and the box agree.
        box.setDecimals(1);
        QCOMPARE(changed.count(), 2);
        QVERIFY(box.value() != 3.25);
        QCOMPARE(changed.last().first().toDouble(), box.value());
    }

    void fixHoverClearsUnderMouse()
    {
        QWidget w;
        // Set by hand, so the test does not depend on where the pointer really is.
        w.setAttribute(Qt::WA_UnderMouse, true);
        CoFix::fixHover(&w);
        QVERIFY(!w.testAttribute(Qt::WA_UnderMouse));
        // A null widget has to be accepted. The call has no result to compare; it only has to
        // return.
        CoFix::fixHover(nullptr);
        QFont f(QStringLiteral("DejaVu Sans"));
        QCOMPARE(CoFix::fixFontStretch(f), f);
    }
};

LV_TEST_CLASS(TstSliderBox)
#include "tst_sliderbox.moc"
