/*
 * Drives a ZoomSlider through its buttons, menu, shortcuts and inner slider, and checks the zoom
 * value, the percentage text, the fit button and the valueChanged signal against each other. Zoom
 * values are factors, 1.0 being 100 %, while the inner slider and the menu entries hold whole
 * ten-thousandths of them. updateRange() derives the fit value and the minimum from the view and
 * image sizes, so most tests call it before they set a value. An optional filter is asked before a
 * control takes effect and can stop it.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoSlider.h"
#include "ZoomSlider.h"

#include <QMenu>
#include <QSignalSpy>

namespace {

// Vetoes every control and notes which asked.
class Veto : public ZoomSliderEventFilter
{
public:
    QList<int> asked;
    bool filterZoomEvent(int control) override
    {
        // Returning true stops the action. The order of the recorded numbers lets the test tell
        // which control asked: 1 is the slider, 2 plus, 3 minus, 4 fit and 5 the percentage
        // button.
        asked << control;
        return true;
    }
};

QString fitSuffix()
{
    // Looks the text up in the same way at run time, so the expected entries hold with or without
    // a loaded translation; without one, translate() returns the key itself.
    return QStringLiteral(" - ") + QCoreApplication::translate("ZoomSlider", "zoom/windowfit");
}

// Opens the zoom menu and returns its entries as "text=data".
QStringList menuEntries(ZoomSlider &slider)
{
    slider.zoomButton()->click();
    QMenu *menu = slider.findChild<QMenu *>();
    if (!menu)
        return {};
    QStringList out;
    for (QAction *action : menu->actions())
        out << QStringLiteral("%1=%2").arg(action->text()).arg(action->data().toInt());
    // An object released with deleteLater() goes away only when its DeferredDelete event is
    // delivered. Sending those events here keeps a later findChild() from picking up the closed
    // menu.
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

} // namespace

class TstZoomSlider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction()
    {
        ZoomSlider slider;
        QCOMPARE(slider.minimum(), 0.01);
        QCOMPARE(slider.maximum(), 2.0);
        QCOMPARE(slider.value(), 2.0);
        QVERIFY(slider.fitButton()->isCheckable());
        QVERIFY(slider.fitButton()->isChecked());
        QCOMPARE(slider.fitButton()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Slash));
        QVERIFY(slider.fitButton()->toolTip().endsWith(QStringLiteral(" (Ctrl+/)")));
        QVERIFY(slider.minusButton()->autoRepeat());
        QCOMPARE(slider.plusButton()->property("_style").toString(), QStringLiteral("minIcon"));
        QCOMPARE(slider.findChild<QFrame *>(QStringLiteral("buttonFrame"))->objectName(), QStringLiteral("buttonFrame"));
        QCOMPARE(slider.slider()->minimumWidth(), 100);
        // Once polished the percentage keeps the width of "000%".
        slider.show();
        QCOMPARE(slider.zoomButton()->text(), QStringLiteral("200%"));
        // The expected width is measured on a button of the same class, so the check does not
        // depend on the font or style in use.
        CoIconButton probe;
        probe.setText(QStringLiteral("000%"));
        QCOMPARE(slider.zoomButton()->minimumWidth(), probe.sizeHint().width() + 4);
    }

    // View 1000 x 800, image 4000 x 2000: f = min(0.25, 0.4) * 0.95 = 0.2375.
    void rangeAndMenu()
    {
        ZoomSlider slider;
        QSignalSpy spy(&slider, &ZoomSlider::valueChanged);
        slider.updateRange(QSize(1000, 800), 2.0, QSize(4000, 2000));
        // The minimum is half the fit value, cut to four decimals: 0.2375 / 2 = 0.11875 becomes
        // 0.1187.
        QCOMPARE(slider.minimum(), 0.1187);
        QCOMPARE(slider.fitValue(), 0.2375);
        QCOMPARE(slider.maximum(), 2.0);
        // A new range that leaves the value where it was must not emit the signal.
        QCOMPARE(spy.count(), 0);
        QVERIFY(!slider.fitButton()->isChecked()); // still at 200 %
        // The 10 % step is missing because it lies below the minimum of 11.87 %. The fit entry is
        // sorted in by value; its text is cut to 23 %, but its data keeps the exact 2375.
        QStringList expected{QStringLiteral("20%=2000"), QStringLiteral("23%") + fitSuffix() + QStringLiteral("=2375")};
        for (int p = 30; p <= 100; p += 10)
            expected << QStringLiteral("%1%=%2").arg(p).arg(p * 100);
        expected << QStringLiteral("150%=15000") << QStringLiteral("200%=20000");
        QCOMPARE(menuEntries(slider), expected);

        // A chosen entry moves the slider.
        slider.zoomButton()->click();
        QMenu *menu = slider.findChild<QMenu *>();
        QVERIFY(menu);
        // Entry 1 is the fit entry. The slider must land on 0.2375 from the entry's data, not on
        // the 0.23 its text shows.
        menu->actions().at(1)->trigger();
        QCOMPARE(slider.value(), 0.2375);
        QVERIFY(slider.fitButton()->isChecked());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toDouble(), 0.2375);
        menu->close();
    }

    void smallImageAndTinyView()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(1000, 800), 1.0, QSize(500, 400));
        // The view has room for 2 * 0.95 = 1.9, but the fit value stops at 1.0, so a small image
        // is not enlarged to fit.
        QCOMPARE(slider.fitValue(), 1.0);
        QCOMPARE(slider.minimum(), 0.5);
        const QStringList entries = menuEntries(slider);
        // The fit value coincides with the 100 % step here. Comparing with a one-element list
        // shows that the two share one entry.
        QCOMPARE(entries.filter(QRegularExpression("^100%")), QStringList{QStringLiteral("100%") + fitSuffix() + "=10000"});
        QCOMPARE(entries.first(), QStringLiteral("50%=5000"));
        QCOMPARE(entries.last(), QStringLiteral("200%=20000"));

        slider.updateRange(QSize(10, 10), 1.0, QSize(100000, 100000));
        // 10 / 100000 * 0.95 is far below the smallest zoom, so both the fit value and the minimum
        // are raised to 0.01.
        QCOMPARE(slider.minimum(), 0.01);
        QCOMPARE(slider.fitValue(), 0.01);
        const QStringList tiny = menuEntries(slider);
        QCOMPARE(tiny.first(), QStringLiteral("1%") + fitSuffix() + "=100");
        QCOMPARE(tiny.at(1), QStringLiteral("5%=500"));

        // An empty image counts as one pixel.
        slider.updateRange(QSize(100, 100), 1.0, QSize(0, 0));
        QCOMPARE(slider.fitValue(), 1.0);
    }

    void fitToggle()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(1000, 800), 1.0, QSize(4000, 2000));
        slider.setValue(0.2375);
        QVERIFY(slider.fitButton()->isChecked());
        // Created after setValue(), so the spy counts only the two clicks below.
        QSignalSpy spy(&slider, &ZoomSlider::valueChanged);
        // Switching fit off goes to 100 %, and switching it on again returns to the fit value.
        slider.fitButton()->click();
        QVERIFY(!slider.fitButton()->isChecked());
        QCOMPARE(slider.value(), 1.0);
        slider.fitButton()->click();
        QVERIFY(slider.fitButton()->isChecked());
        QCOMPARE(slider.value(), 0.2375);
        QCOMPARE(spy.count(), 2);
        // Near the fit value (within a tenth) counts as fitted.
        slider.setValue(0.22);
        QVERIFY(slider.fitButton()->isChecked());
        slider.setValue(0.21);
        QVERIFY(!slider.fitButton()->isChecked());
    }

    void plusMinusAndShortcuts()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(1000, 800), 1.0, QSize(4000, 2000));
        slider.setValue(0.5);
        // One click moves the value by 0.01, which is 100 slider units. Whole units keep repeated
        // steps from gathering rounding errors, so exact values can be expected.
        slider.plusButton()->click();
        QCOMPARE(slider.value(), 0.51);
        slider.minusButton()->click();
        slider.minusButton()->click();
        QCOMPARE(slider.value(), 0.49);
        slider.show();
        slider.activateWindow();
        // Shortcuts reach only the active window, so the key presses have to wait until this one
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(&slider));
        QTest::keyClick(&slider, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(slider.value(), 0.5);
        QTest::keyClick(&slider, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(slider.value(), 0.49);
        // The fit button's own shortcut clicks it (animated), which checks it.
        QTest::keyClick(&slider, Qt::Key_Slash, Qt::ControlModifier);
        // An animated click takes effect a moment after the key press, so the value is polled
        // rather than read once.
        QTRY_COMPARE(slider.value(), 0.2375);
    }

    void vetoFilter()
    {
        ZoomSlider slider;
        slider.updateRange(QSize(1000, 800), 1.0, QSize(4000, 2000));
        slider.setValue(0.5);
        slider.show();
        Veto veto;
        slider.setZoomEventFilter(&veto);
        QSignalSpy spy(&slider, &ZoomSlider::valueChanged);
        slider.plusButton()->click();
        slider.minusButton()->click();
        slider.fitButton()->click();
        slider.zoomButton()->click();
        // Each vetoed click asked the filter once, and none of them changed the value or opened a
        // menu.
        QCOMPARE(veto.asked, (QList<int>{2, 3, 4, 5}));
        QCOMPARE(slider.value(), 0.5);
        QVERIFY(!slider.findChild<QMenu *>());
        // The slider itself moves, but neither the text nor the signal follow.
        slider.slider()->setValue(7000);
        QCOMPARE(veto.asked.last(), 1);
        QCOMPARE(slider.value(), 0.7);
        QCOMPARE(slider.zoomButton()->text(), QStringLiteral("50%"));
        QCOMPARE(spy.count(), 0);
        // The filter is declared after the slider and therefore destroyed before it, so it is
        // taken off while it still exists. The plus button then works again.
        slider.setZoomEventFilter(nullptr);
        slider.plusButton()->click();
        QCOMPARE(spy.count(), 1);
    }

    void valueTruncatesToTheUnit()
    {
        ZoomSlider slider;
        slider.show();
        QSignalSpy spy(&slider, &ZoomSlider::valueChanged);
        slider.setValue(0.47239);
        // 0.47239 is 4723.9 units and is cut to 4723, not rounded. The signal reports the stored
        // 0.4723 rather than the number passed in.
        QCOMPARE(slider.slider()->value(), 4723);
        QCOMPARE(slider.zoomButton()->text(), QStringLiteral("47%"));
        QCOMPARE(spy.last().at(0).toDouble(), 0.4723);
        // Outside the range the slider clamps.
        slider.setValue(5);
        QCOMPARE(slider.value(), 2.0);
    }

    void pressAndReleasePassOn()
    {
        ZoomSlider slider;
        QSignalSpy pressed(&slider, &ZoomSlider::sliderPressed);
        QSignalSpy released(&slider, &ZoomSlider::sliderReleased);
        // Qt signals are public, so they can be emitted on the inner slider directly, without
        // simulating a mouse drag.
        Q_EMIT slider.slider()->sliderPressed();
        Q_EMIT slider.slider()->sliderReleased();
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(released.count(), 1);
        slider.setPlusMinusVisible(false);
        // isHidden() is used because this slider is never shown: isVisible() would be false for
        // its children in any case, while isHidden() tells that they were hidden on purpose.
        QVERIFY(slider.plusButton()->isHidden() && slider.minusButton()->isHidden());
        slider.setSliderVisible(false);
        QVERIFY(slider.slider()->isHidden());
    }

    void smartZoomFor_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<double>("zoom");
        // The result is the smaller of the two side ratios times 0.95, limited to 2.0 with
        // enlarging and to 1.0 without. For the 100 x 100 image, min(10, 8) * 0.95 = 7.6 is cut to
        // 2.0. Zero or negative image sides count as one pixel, so nothing is divided by zero.
        QTest::newRow("enlarge") << QSize(1000, 800) << QSize(500, 400) << true << 1.9;
        QTest::newRow("no enlarging") << QSize(1000, 800) << QSize(500, 400) << false << 1.0;
        QTest::newRow("capped at two") << QSize(1000, 800) << QSize(100, 100) << true << 2.0;
        QTest::newRow("reduce") << QSize(1000, 800) << QSize(4000, 2000) << false << 0.2375;
        QTest::newRow("empty image") << QSize(10, 10) << QSize(0, -3) << false << 1.0;
    }
    void smartZoomFor()
    {
        QFETCH(QSize, view);
        QFETCH(QSize, image);
        QFETCH(bool, enlarge);
        QFETCH(double, zoom);
        QCOMPARE(ZoomSlider::smartZoomFor(view, image, enlarge), zoom);
    }
};

LV_TEST_CLASS(TstZoomSlider)
#include "tst_zoomslider.moc"
