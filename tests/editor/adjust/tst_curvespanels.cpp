// The curves and levels tools in an editor tab, opened by their tool ids: the curve
// and levels editors driven with the mouse, the amount, channels, reset, sub-panel
// maps, the levels tool's histogram run and an apply before its first levels run.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "Curve.h"
#include "EditorCurveFrame.h"
#include "EditorLevelFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyCurve.h"
#include "EditorPropertyLevel.h"
#include "FilterProcessor.h"
#include "HistogramFrame.h"
#include "Level.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QSpinBox>

using namespace EditorTest;

namespace CurvesPanelsTest {

// Every pixel carries the same level, so one pixel read back from a preview tells what the curve
// did to that level.
QImage greyPhoto(int level)
{
    QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(level, level, level));
    return image;
}

// A photo whose three colours spread over different levels.
QImage rampPhoto()
{
    // The width of 256 gives each red level 0 to 255 its own column. Green covers 0 to 127 and
    // blue falls from 255 to 192, so pixel (20, 5) is (20, 10, 250).
    QImage image(256, 60, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, x / 2, 255 - x / 4));
    return image;
}

// One editor window with a photo open, plus a log of the runs its watched panels make. The
// handlers connected by watch() hold this object's address, so a Tab has to stay where it was
// built while its window lives.
struct Tab
{
    explicit Tab(const QImage &photo)
    {
        window.open(photo);
    }
    EditorPropertyBox *box() const { return window.area()->propertyBox(); }
    // Returns nullptr when the id has no panel, when the panel is of another type, or when its
    // first preview does not arrive in time. Callers check the pointer before they use it.
    template <typename Widget>
    Widget *open(const QString &id)
    {
        auto *w = qobject_cast<Widget *>(box()->propertyWidget(id));
        if (!w)
            return nullptr;
        // Connected before the panel is shown, because showing it starts the first run and that
        // run has to be in the log too.
        watch(w);
        box()->showPropertyWidget(id);
        return settled(w) ? w : nullptr;
    }
    // Records the action id of every run of the widget's own requests.
    void watch(EditorPropertyWidget *w)
    {
        QObject::connect(w->filterProcessor(), &FilterProcessor::processFinished,
                         [this](const QImage &, const ActionProperty &property, int) {
                             // A run with an empty action is logged under its action name, and a
                             // histogram run as "Histogram". Runs with any other action are left
                             // out, so the tests can compare the list exactly.
                             if (property.action().isEmpty() || property.action() == "Histogram")
                                 runs << (property.action().isEmpty() ? property.actionName() : property.action());
                         });
    }
    // The task has run and its preview arrived.
    static bool settled(EditorPropertyWidget *w)
    {
        // Right after an edit the new run may not have started, and the old preview would already
        // satisfy the condition below. The pause gives the run time to begin.
        QTest::qWait(150);
        return LvTest::waitFor([&] { return w->isActive() && !w->isTaskRunning() && !w->currentImage().isNull(); });
    }

    // Declared before the window, so it is built first and destroyed after it.
    ModeSlots modes;
    Window window;
    QStringList runs;
};

// Clicks the curve editor at level (x, y) of the current channel.
void clickCurve(EditorCurveFrame *frame, int x, int y)
{
    // log2phyX() and log2phyY() turn levels into plot positions. The plot starts 12 pixels inside
    // the contents rectangle, so both offsets are added to get a point in the frame's own
    // coordinates.
    const QPoint at = frame->contentsRect().topLeft() + QPoint(12, 12)
                      + QPoint(qRound(frame->log2phyX(x)), qRound(frame->log2phyY(y)));
    QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, at);
}

// Drags a levels track from x to x2 with the left button held.
void dragSlider(QWidget *slider, int x, int x2)
{
    auto send = [slider](QEvent::Type type, int at, Qt::MouseButtons buttons) {
        const QPoint pos(at, 10);
        // A move event names no button as its cause and reports the held one in the buttons state.
        // A release is the reverse: it names the left button while the state is already empty.
        QMouseEvent event(type, pos, slider->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        // sendEvent() delivers at once, so the slider has handled each step before the next is
        // built, and the event can live on the stack.
        QCoreApplication::sendEvent(slider, &event);
    };
    send(QEvent::MouseButtonPress, x, Qt::LeftButton);
    // The halfway step makes this a real drag rather than a jump: from 264 to 200 it passes
    // through 232.
    send(QEvent::MouseMove, (x + x2) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, x2, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, x2, Qt::NoButton);
}

// Reads the red value of the centre pixel, which stands for the whole picture only when the photo
// is uniformly grey. The image must not be null.
int grey(const QImage &image)
{
    return qRed(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace CurvesPanelsTest

using namespace CurvesPanelsTest;

// Each test builds its own Tab, so no curve, level or undo history carries over from one test to
// the next.
class TstCurvesPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void curveAmountAndButtons()
    {
        Tab tab(greyPhoto(128));
        auto *curves = tab.open<EditorPropertyCurve>(QStringLiteral("Curve"));
        QVERIFY(curves);
        // An untouched curve changes nothing, so there is nothing to apply, save or undo, even
        // though the amount already stands at 100.
        QVERIFY(!curves->applyButton()->isEnabled());
        QVERIFY(!curves->saveButton()->isEnabled());
        QVERIFY(!curves->undoButton()->isEnabled());
        QCOMPARE(curves->amountBox()->value(), 100.0);
        // A composite point at (128, 192): the photo's 128 becomes 192 at full amount.
        clickCurve(curves->curveFrame(), 128, 192);
        QVERIFY(Tab::settled(curves));
        // Polls for the pixel itself, since a settled panel may still show a preview from before
        // the click.
        QVERIFY(LvTest::waitFor([&] { return grey(curves->currentImage()) == 192; }));
        QVERIFY(curves->applyButton()->isEnabled());
        QVERIFY(curves->compareButton()->isEnabled());
        QVERIFY(curves->saveButton()->isEnabled());
        QVERIFY(curves->undoButton()->isEnabled());

        curves->amountBox()->setValue(50);
        // Half the amount goes half the way from the source to the curve's result: 128 + (192 -
        // 128) * 50 / 100 = 160.
        QVERIFY(LvTest::waitFor([&] { return !curves->isTaskRunning() && grey(curves->currentImage()) == 160; }));

        // The curve keeps its point here. The amount of 0 alone turns the buttons off and brings
        // the preview back to the source, compared as a whole image.
        curves->amountBox()->setValue(0);
        QVERIFY(Tab::settled(curves));
        QVERIFY(!curves->applyButton()->isEnabled());
        QVERIFY(!curves->compareButton()->isEnabled());
        QVERIFY(!curves->saveButton()->isEnabled());
        QVERIFY(LvTest::waitFor([&] { return curves->currentImage() == curves->sourceImage(); }));

        // Undo goes back through the editor's history of the composite.
        curves->amountBox()->setValue(100);
        // The full-amount run is finished before undo is clicked, so the wait for 128 below
        // follows the undo and not an earlier run.
        QVERIFY(Tab::settled(curves));
        curves->undoButton()->click();
        // The editor drops the point as soon as the button is clicked, so this is checked
        // directly. The preview needs another run and is waited for.
        QVERIFY(!curves->curveFrame()->isModified());
        QVERIFY(LvTest::waitFor([&] { return !curves->isTaskRunning() && grey(curves->currentImage()) == 128; }));
        QVERIFY(curves->redoButton()->isEnabled());
    }

    // The curves panel's save button: a name typed without an extension is saved
    // with ".acv" (and the file reads back as the curve); the same name again is
    // replaced only when the user agrees to the question about the ".acv" file.
    void curveSaveAddsTheExtension()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        Tab tab(greyPhoto(128));
        auto *curves = tab.open<EditorPropertyCurve>(QStringLiteral("Curve"));
        QVERIFY(curves);
        clickCurve(curves->curveFrame(), 128, 192);
        QVERIFY(Tab::settled(curves));
        QVERIFY(curves->saveButton()->isEnabled());

        QString question;
        // The answers are set up before the click, because the click itself opens the dialog. The
        // flag is the reply to the question about replacing a file, and the question's text, if
        // one is asked, lands in the string.
        answerSaveDialog(dir + "/bright", true, &question);
        QTest::mouseClick(curves->saveButton(), Qt::LeftButton);
        QVERIFY(question.isEmpty());
        QVERIFY(!QFileInfo::exists(dir + "/bright"));
        Curve saved;
        QVERIFY(saved.fromAcvFile(dir + "/bright.acv"));
        QCOMPARE(saved, curves->curveFrame()->curve());
        const QByteArray first = LvTest::readFile(dir + "/bright.acv");

        // A second point makes the curve differ from the saved one. Without it, a file that was
        // wrongly replaced would hold the same bytes and the refusal would prove nothing.
        clickCurve(curves->curveFrame(), 64, 32);
        QVERIFY(Tab::settled(curves));
        answerSaveDialog(dir + "/bright", false, &question);
        QTest::mouseClick(curves->saveButton(), Qt::LeftButton);
        QVERIFY2(question.contains("bright.acv"), qPrintable(question));
        QCOMPARE(LvTest::readFile(dir + "/bright.acv"), first);

        // Cleared so that the text left by the refused save cannot satisfy the check after the
        // next one.
        question.clear();
        answerSaveDialog(dir + "/bright", true, &question);
        QTest::mouseClick(curves->saveButton(), Qt::LeftButton);
        QVERIFY(question.contains("bright.acv"));
        QVERIFY(saved.fromAcvFile(dir + "/bright.acv"));
        QCOMPARE(saved, curves->curveFrame()->curve());
        QVERIFY(LvTest::readFile(dir + "/bright.acv") != first);
        // Three saves leave exactly one file: nothing under the bare name and no leftover beside
        // it.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"bright.acv"});
    }

    void curveChannelsAndReset()
    {
        Tab tab(rampPhoto());
        auto *curves = tab.open<EditorPropertyCurve>(QStringLiteral("Curve"));
        QVERIFY(curves);
        clickCurve(curves->curveFrame(), 128, 192);
        // A copy of the composite channel, taken before the other channel is edited, to show later
        // that the reset did not touch it.
        const Curve::Channel composite = *curves->curveFrame()->curve().channel(0);
        HistogramFrame_Widget *histogram = curves->histogramFrame()->histogramWidget();
        QVERIFY(histogram->isChannelEnabled(0) && histogram->isChannelEnabled(1) && histogram->isChannelEnabled(2));

        curves->channelButton(1)->click();
        QCOMPARE(curves->curveFrame()->channel(), 1);
        // Editor channel 0 is the composite and shows all three histograms. Channel n from 1 on
        // shows only histogram n - 1.
        QVERIFY(histogram->isChannelEnabled(0));
        QVERIFY(!histogram->isChannelEnabled(1) && !histogram->isChannelEnabled(2));
        // Reset looks at the current channel alone: the composite already has a point, yet the
        // button stays off until channel 1 gets its own.
        QVERIFY(!curves->resetButton()->isEnabled());
        clickCurve(curves->curveFrame(), 64, 200);
        QVERIFY(curves->resetButton()->isEnabled());
        QVERIFY(Tab::settled(curves));
        curves->resetButton()->click();
        QVERIFY(curves->curveFrame()->curve().channel(1)->isIdentity());
        QCOMPARE(*curves->curveFrame()->curve().channel(0), composite);
        // The composite still changes the picture after channel 1 is reset, so there is still
        // something to apply.
        QVERIFY(curves->applyButton()->isEnabled());
    }

    void curveSubPanelWithoutAmount()
    {
        Tab tab(greyPhoto(128));
        // Another panel is opened first, and the curves panel is then shown as a sub-panel over
        // it.
        tab.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        auto *curves = qobject_cast<EditorPropertyCurve *>(tab.box()->propertyWidget(QStringLiteral("Curve")));
        QVERIFY(curves);
        Curve curve;
        curve.channel(0)->points.insert(128, 64);
        // The stored action holds a curve but no amount, so the amount box has to fall back to
        // 100. Its point (128, 64) then turns the grey 128 into 64.
        QVERIFY(tab.box()->showSubPropertyWidget(QStringLiteral("Curve"), greyPhoto(128),
                                                 ActionProperty(QStringLiteral("Curve"),
                                                                {{"curve", QVariant::fromValue(curve)}}),
                                                 QVariant()));
        QVERIFY(Tab::settled(curves));
        QCOMPARE(curves->amountBox()->value(), 100.0);
        QCOMPARE(curves->curveFrame()->curve(), curve);
        QVERIFY(LvTest::waitFor([&] { return grey(curves->currentImage()) == 64; }));
        QVERIFY(curves->applyButton()->isEnabled());
    }

    void levelHistogramFirst()
    {
        Tab tab(rampPhoto());
        // Tab::open() is not used here, because one more handler has to be connected before the
        // panel is shown.
        auto *levels = qobject_cast<EditorPropertyLevel *>(tab.box()->propertyWidget(QStringLiteral("Level")));
        QVERIFY(levels);
        tab.watch(levels);
        bool histogramBeforeLevel = false;
        QObject::connect(levels->filterProcessor(), &FilterProcessor::processFinished,
                         [&](const QImage &, const ActionProperty &property, int) {
                             // Handlers run in the order they were connected, so watch() has
                             // already logged the current run. A count of 2 therefore means the
                             // levels run itself is finishing. Level 100 occurs in the ramp's red
                             // and green, so a filled bar shows that the histogram data came
                             // first.
                             if (property.action().isEmpty() && tab.runs.count() == 2)
                                 histogramBeforeLevel =
                                     levels->levelFrame()->histogramFrame()->histogramWidget()->barFraction(0, 100)
                                     > 0.0f;
                         });
        tab.box()->showPropertyWidget(QStringLiteral("Level"));
        QVERIFY(Tab::settled(levels));
        QVERIFY(LvTest::waitFor([&] { return tab.runs.size() >= 2; }));
        // Only the first two runs are compared; later ones do not matter for the order.
        QCOMPARE(tab.runs.mid(0, 2), (QStringList{"Histogram", tr("levels/title")}));
        QVERIFY(histogramBeforeLevel);
        QVERIFY(!levels->applyButton()->isEnabled());
        QVERIFY(!levels->isHistogramNeeded());

        // Green edited, then reset: only green goes back.
        levels->levelFrame()->inputLowSpinBox()->setValue(30);
        levels->channelButton(2)->click();
        QCOMPARE(levels->levelFrame()->channel(), 2);
        HistogramFrame_Widget *histogram = levels->levelFrame()->histogramFrame()->histogramWidget();
        QVERIFY(!histogram->isChannelEnabled(0) && histogram->isChannelEnabled(1) && !histogram->isChannelEnabled(2));
        QVERIFY(!levels->resetButton()->isEnabled());
        // The two numbers are positions in the slider's own pixels, not levels.
        dragSlider(levels->levelFrame()->outputSlider(), 264, 200);
        QVERIFY(levels->resetButton()->isEnabled());
        QVERIFY(Tab::settled(levels));
        levels->resetButton()->click();
        const Level level = levels->levelFrame()->level();
        QVERIFY(level.channel(2)->isIdentity());
        // The composite was edited before the switch to channel 2, so its low input of 30 has to
        // survive that channel's reset.
        QCOMPARE(level.channel(0)->inputLow(), 30.0f);
        QVERIFY(levels->applyButton()->isEnabled());
        // The composite's black point reaches the preview: level 30 and below turn black.
        QVERIFY(LvTest::waitFor(
            [&] { return !levels->isTaskRunning() && qRed(levels->currentImage().pixel(20, 5)) == 0; }));
    }

    void levelSubPanelApplyBeforeFirstRun()
    {
        Tab tab(rampPhoto());
        tab.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        auto *levels = qobject_cast<EditorPropertyLevel *>(tab.box()->propertyWidget(QStringLiteral("Level")));
        QVERIFY(levels);
        tab.watch(levels);
        Level stored;
        stored.channel(0)->setInputLow(40);
        QVERIFY(tab.box()->showSubPropertyWidget(QStringLiteral("Level"), rampPhoto(),
                                                 ActionProperty(QStringLiteral("Level"),
                                                                {{"level", QVariant::fromValue(stored)}}),
                                                 QVariant()));
        // Right after the histogram run, before the levels run.
        QVERIFY(LvTest::waitFor([&] { return levels->isActive() && !levels->isHistogramNeeded(); }));
        QVERIFY(levels->levelFrame()->isModified());
        QVERIFY(levels->applyButton()->isEnabled());
        // The log holds the histogram run alone, which proves that the levels run has not finished
        // yet.
        QCOMPARE(tab.runs, QStringList{"Histogram"});
        // An apply at this moment has to carry the stored levels and not the histogram request,
        // although that is the one run completed so far and there is still no preview.
        const ActionProperty last = levels->lastActionProperty();
        QVERIFY(last.action() != "Histogram");
        QCOMPARE(last.value("level").value<Level>(), stored);
        QVERIFY(levels->currentImage().isNull());
    }
};

LV_TEST_CLASS(TstCurvesPanels)
#include "tst_curvespanels.moc"
