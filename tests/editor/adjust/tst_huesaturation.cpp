// The hue and saturation tool in an editor tab, opened by its tool id through the
// property box: channels, the hue-range slider, reset, sub-panel maps, reopening
// and apply from a working copy reduced to the screen.
#include "EditorTabDoubles.h"
#include "WorkerHarness.h"

#include "CoHueSlider.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyHueSaturation.h"
#include "FilterProcessor.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"
#include "../kernels/KernelHarness.h"

#include <QAbstractButton>
#include <QComboBox>

using namespace EditorTest;

namespace {

// Row i - 1 belongs to entry i of the channel list, in degrees, in the order outer left, inner
// left, inner right, outer right. The first row runs through 0 (345 to 15), so the numbers need
// not rise. The right edge of a row is the left edge of the next one, and the last row's 315, 345
// closes the circle at the first.
const QList<int> kDefaultRanges[6] = {{315, 345, 15, 45},   {15, 45, 75, 105},   {75, 105, 135, 165},
                                      {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345}};

// One editor window with one photo, and a count of the tool's finished runs. Tests change a
// control, then call finished() before they read the panel, because a run ends later than the
// change that started it.
struct EditorHuesaturation
{
    explicit EditorHuesaturation(const QImage &photo = picture(200)) { window.open(photo); }
    EditorPropertyBox *box() const { return window.area()->propertyBox(); }
    // The tool, made by the box on first use; its runs are counted from then on.
    EditorPropertyHueSaturation *panel()
    {
        // The id must be spelled exactly as it stands here, as the other calls in this file do.
        // The cast gives null when the box returns another type of widget, and open() passes that
        // null on.
        auto *tool = qobject_cast<EditorPropertyHueSaturation *>(box()->propertyWidget(QStringLiteral("HueSaturatioin")));
        // panel() is called again on reopening; a second connection would count every run twice.
        // The lambda keeps the fixture's address, so the fixture must stay where it is while the
        // tool can still send the signal.
        if (tool && !counting) {
            counting = true;
            QObject::connect(tool->filterProcessor(), &FilterProcessor::processFinished,
                             [this](const QImage &, const ActionProperty &property, int) {
                                 // The panel's own runs, not its histograms or its working copy.
                                 if (property.action().isEmpty()) {
                                     // The count and the parameters are stored together, so
                                     // finished() can tell which map the newest counted run used.
                                     ++runs;
                                     lastParameters = property.parameters();
                                 }
                             });
        }
        return tool;
    }
    EditorPropertyHueSaturation *open()
    {
        // panel() goes first so that the counting is connected before showing the tool starts its
        // first run. In the other order that run could go uncounted and the wait below would time
        // out.
        EditorPropertyHueSaturation *tool = panel();
        box()->showPropertyWidget(QStringLiteral("HueSaturatioin"));
        // The wait is reached just when the tool is really the current one. A null result
        // therefore means a wrong widget or a first run that did not arrive, and callers must test
        // for it.
        return tool && box()->currentWidget() == tool && finished(tool) ? tool : nullptr;
    }
    // A run has finished since the last call and reached the panel.
    bool finished(EditorPropertyWidget *tool)
    {
        // The count alone may rise before the panel has taken the result, so the panel's own last
        // parameters must match too, and there must be an image to show.
        const bool ran = LvTest::waitFor([&] {
            return runs > seen && tool->lastActionProperty().parameters() == lastParameters
                   && !tool->currentImage().isNull();
        });
        // Takes over the whole count, not one run. With seen at 2 and runs at 4, both runs are
        // used up and the next call waits for a fifth. This happens after a timeout as well.
        seen = runs;
        return ran;
    }
    // Declared before the window, so it is constructed earlier and destroyed later than the
    // window.
    ModeSlots modes;
    Window window;
    bool counting = false;
    int runs = 0;
    int seen = 0;
    QVariantMap lastParameters;
};

// Same order as a row of kDefaultRanges, so the two lists compare directly.
QList<int> handles(const CoHueSlider *slider)
{
    int a, b, c, d;
    slider->getHue(a, b, c, d);
    return {a, b, c, d};
}

// Reads the keys hr0_N to hr3_N of channel N, for example hr0_2, hr1_2, hr2_2 and hr3_2 for
// channel 2. A missing key reads as 0, just like a stored 0.
QList<int> rangeOf(const QVariantMap &parameters, int channel)
{
    QList<int> out;
    for (int k = 0; k < 4; ++k)
        out << parameters.value(QStringLiteral("hr%1_%2").arg(k).arg(channel)).toInt();
    return out;
}

// Drags the slider's right outer handle dx pixels, as the pointer does.
void dragOuterHandle(CoHueSlider *slider, int dx)
{
    HueSlider_Handle *strip = slider->handleWidget();
    // Handle 3 is the last of the four. The start is asked from the strip, since the pixel of a
    // degree depends on how wide the strip is laid out.
    const int x = strip->valueToCoord(strip->displayValue(3));
    auto send = [strip](QEvent::Type type, int at, Qt::MouseButtons buttons) {
        const QPoint pos(at, strip->height() / 2);
        // Qt names no button for a move and reports the held ones in the separate buttons
        // argument. A move without that argument would look like hovering, not dragging.
        QMouseEvent event(type, pos, strip->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        // sendEvent delivers at once, so an event on the stack is enough and the four steps arrive
        // in order.
        QApplication::sendEvent(strip, &event);
    };
    send(QEvent::MouseButtonPress, x, Qt::LeftButton);
    send(QEvent::MouseMove, x + dx / 2, Qt::LeftButton);
    send(QEvent::MouseMove, x + dx, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, x + dx, Qt::NoButton);
}

bool actionsEnabled(EditorAdjustWidget *panel)
{
    return panel->compareButton()->isEnabled() && panel->resetButton()->isEnabled()
           && panel->applyButton()->isEnabled();
}

// Not the negation of actionsEnabled(): with one button on and another off, both functions return
// false, so a mixed state fails either check.
bool actionsDisabled(EditorAdjustWidget *panel)
{
    return !panel->compareButton()->isEnabled() && !panel->resetButton()->isEnabled()
           && !panel->applyButton()->isEnabled();
}

} // namespace

class TstHueSaturation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests compare shown texts with tr() of catalogue ids, so the catalogue has to be loaded
    // first. If this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(loadTexts()); }

    // The catalogue's tool opens on the master channel with nothing to apply; a
    // moved range alone counts as a change but adjusts nothing; a channel choice
    // runs again with the same map; reset brings back every range.
    void channelsRangesAndReset()
    {
        EditorHuesaturation e;
        EditorPropertyHueSaturation *panel = e.open();
        QVERIFY(panel);
        QCOMPARE(panel->channelBox()->count(), 7);
        QCOMPARE(panel->channelBox()->currentText(), tr("color/master"));
        // isHidden() asks for the widget's own hidden state, whereas isVisible() would also depend
        // on its parents being shown.
        QVERIFY(panel->hueRangeSlider()->isHidden());
        QCOMPARE(panel->amountBox()->value(), 100.0);
        QVERIFY(actionsDisabled(panel));
        QCOMPARE(panel->currentImage(), panel->sourceImage());
        QCOMPARE(panel->lastActionProperty().actionName(), tr("filter/huesaturation"));

        const QVariantMap before = panel->lastActionProperty().parameters();
        QTest::keyClick(panel->channelBox(), Qt::Key_Down);
        QCOMPARE(panel->channelBox()->currentIndex(), 1);
        // The parameters stay the same here, so the run count is what shows that a new run took
        // place.
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->lastActionProperty().parameters(), before);
        QVERIFY(!panel->hueRangeSlider()->isHidden());
        QCOMPARE(handles(panel->hueRangeSlider()), kDefaultRanges[0]);

        dragOuterHandle(panel->hueRangeSlider(), 30);
        QVERIFY(e.finished(panel));
        const QVariantMap moved = panel->lastActionProperty().parameters();
        QVERIFY(rangeOf(moved, 1) != kDefaultRanges[0]);
        // The degree reached by 30 pixels depends on the strip's width, so the map is checked
        // against the slider and not against a fixed number.
        QCOMPARE(rangeOf(moved, 1), handles(panel->hueRangeSlider()));
        // The buttons and the process value follow different rules: the moved range enables the
        // buttons while process stays 0 and the picture stays equal to the source.
        QCOMPARE(moved.value("process").toInt(), 0);
        QVERIFY(actionsEnabled(panel));
        QCOMPARE(panel->currentImage(), panel->sourceImage());

        // The yellows' range too, then the master hides the slider.
        QTest::keyClick(panel->channelBox(), Qt::Key_Down);
        QVERIFY(e.finished(panel));
        QCOMPARE(handles(panel->hueRangeSlider()), kDefaultRanges[1]);
        dragOuterHandle(panel->hueRangeSlider(), -20);
        QVERIFY(e.finished(panel));
        QVERIFY(rangeOf(panel->lastActionProperty().parameters(), 2) != kDefaultRanges[1]);
        panel->channelBox()->setCurrentIndex(0);
        QVERIFY(e.finished(panel));
        QVERIFY(panel->hueRangeSlider()->isHidden());

        panel->saturationBox()->setValue(-100);
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->lastActionProperty().parameters().value("process").toInt(), 1);
        const QRgb grey = panel->currentImage().pixel(5, 5);
        // Saturation -100 on the master channel takes all colour out, so red and green of a pixel
        // meet.
        QCOMPARE(qRed(grey), qGreen(grey));
        QVERIFY(panel->currentImage() != panel->sourceImage());

        panel->resetButton()->click();
        QVERIFY(e.finished(panel));
        const QVariantMap reset = panel->lastActionProperty().parameters();
        // Both moved ranges, channels 1 and 2, must return although the master channel is selected
        // when reset is clicked.
        for (int i = 1; i < 7; ++i)
            QCOMPARE(rangeOf(reset, i), kDefaultRanges[i - 1]);
        QCOMPARE(reset.value("saturation0").toInt(), 0);
        QCOMPARE(panel->saturationBox()->value(), 0.0);
        QVERIFY(actionsDisabled(panel));
        QCOMPARE(panel->currentImage(), panel->sourceImage());
    }

    // Every opening starts from the master channel, no adjustment and amount 100.
    void reopeningStartsAfresh()
    {
        EditorHuesaturation e;
        EditorPropertyHueSaturation *panel = e.open();
        QVERIFY(panel);
        panel->channelBox()->setCurrentIndex(3);
        QVERIFY(e.finished(panel));
        panel->lightnessBox()->setValue(40);
        QVERIFY(e.finished(panel));
        panel->amountBox()->setValue(30);
        QVERIFY(e.finished(panel));
        // The suffix of the key is the index in the channel list, so index 3 writes lightness3.
        QCOMPARE(panel->lastActionProperty().parameters().value("lightness3").toInt(), 40);
        panel->cancelButton()->click();
        QVERIFY(!panel->isActive());

        panel = e.open();
        QVERIFY(panel);
        QCOMPARE(panel->channelBox()->currentIndex(), 0);
        QCOMPARE(panel->lightnessBox()->value(), 0.0);
        QCOMPARE(panel->amountBox()->value(), 100.0);
        const QVariantMap parameters = panel->lastActionProperty().parameters();
        // The lightness box now shows the master channel and would read 0 even if channel 3 had
        // kept its 40, so the map is checked as well.
        QCOMPARE(parameters.value("lightness3").toInt(), 0);
        QCOMPARE(parameters.value("opacity").toDouble(), 100.0);
    }

    // As a step of another tool: a map of the list's seven channels fills the
    // controls (a missing key as 0), any other channel count only the amount, and
    // a missing amount is 0.
    void subPanelMaps_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QList<int>>("reds");
        const QVariantMap reds{{"hr0_1", 300}, {"hr1_1", 330}, {"hr2_1", 10}, {"hr3_1", 40}};
        // Both maps start from the same red range and differ in the channel count and the opacity,
        // so the count decides whether the range and the hue are taken.
        QVariantMap seven = reds;
        seven.insert({{"channel", 7}, {"hue0", 25}, {"opacity", 60.0}});
        QVariantMap eight = reds;
        eight.insert({{"channel", 8}, {"hue0", 25}, {"opacity", 40.0}});
        QTest::newRow("seven channels") << seven << 25 << 60 << QList<int>{300, 330, 10, 40};
        QTest::newRow("eight channels") << eight << 0 << 40 << kDefaultRanges[0];
        QTest::newRow("no opacity, no ranges")
            << QVariantMap{{"channel", 7}, {"hue0", -90}} << -90 << 0 << QList<int>{0, 0, 0, 0};
    }
    void subPanelMaps()
    {
        QFETCH(QVariantMap, map);
        QFETCH(int, hue);
        QFETCH(int, amount);
        QFETCH(QList<int>, reds);
        EditorHuesaturation e;
        // A sub-panel opens on top of a tool, so another tool must be current first.
        e.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        QVERIFY(e.box()->currentWidget());
        const QImage image = picture(180, QSize(60, 40));
        // panel() rather than open(): the tool is made and counted but not shown as a main tool.
        EditorPropertyHueSaturation *panel = e.panel();
        QVERIFY(panel);
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("HueSaturatioin"), image,
                                               ActionProperty(QStringLiteral("HueSaturatioin"), map), QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->hueBox()->value(), double(hue));
        QCOMPARE(panel->amountBox()->value(), double(amount));
        const QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("hue0").toInt(), hue);
        QCOMPARE(sent.value("opacity").toDouble(), double(amount));
        QCOMPARE(sent.value("channel").toInt(), 7);
        QCOMPARE(rangeOf(sent, 1), reds);
        // The maps hold ranges for channel 1 at most. Accepted with seven channels, channel 2
        // therefore reads 0 four times; refused with eight, it keeps its default.
        const QList<int> yellows = map.value("channel").toInt() == 7 ? QList<int>{0, 0, 0, 0} : kDefaultRanges[1];
        QCOMPARE(rangeOf(sent, 2), yellows);
    }

    // Previews run on a copy reduced to the screen; apply puts the full-size
    // result into the history, computed from the photo itself.
    void applyFromReducedCopy()
    {
        const QImage photo = KernelHarness::randomPremultiplied(3000, 2000, 8);
        EditorHuesaturation e(photo);
        EditorPropertyHueSaturation *panel = e.open();
        QVERIFY(panel);
        QVERIFY(panel->isPreviewScaled());
        QVERIFY(panel->sourceImage().width() < photo.width());
        panel->hueBox()->setValue(120);
        QVERIFY(e.finished(panel));
        // Kept before apply, so that the reference below uses the very parameters of the last
        // preview.
        const ActionProperty property = panel->lastActionProperty();
        const int steps = e.window.area()->historyManager()->undoCount();
        panel->applyButton()->click();
        // The panel closes once the full-size run is done, which needs a longer wait than a
        // preview.
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        QCOMPARE(e.window.area()->historyManager()->undoCount(), steps + 1);

        FilterWorkerControllerHolder holder(4);
        // The holder is declared before the worker and so outlives it.
        std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create("FilterHueSaturationWorker"));
        const QImage expected = WorkerHarness::process(holder, worker.get(), photo, property.parameters()).image;
        // Brought to one pixel format, since the comparison is made pixel by pixel. An enlarged
        // preview would pass the size check but not this one.
        const QImage applied = e.window.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(applied.size(), photo.size());
        QCOMPARE(KernelHarness::firstDifference(applied, expected), QString());
    }
};

LV_TEST_CLASS(TstHueSaturation)
#include "tst_huesaturation.moc"
