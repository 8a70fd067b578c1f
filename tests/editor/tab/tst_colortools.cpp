// The white balance, channel mixer and colour balance tools in an editor tab: what
// their controls start from, what a change previews, reset, and the canvas picks.
#include "EditorTabDoubles.h"

#include "CoColorPicker.h"
#include "CoSliderBox.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyChannelMixer.h"
#include "EditorPropertyColorBalance.h"
#include "EditorPropertyWhiteBalance.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>

using namespace EditorTest;

namespace {

// An editor tab whose property box makes the three tools, with a photo open.
struct ToolTab
{
    explicit ToolTab(const QImage &photo = picture(10))
    {
        // setWidgetMaker() hands back the maker it replaces, which is kept for the destructor. The
        // new one has to be in place before show() asks for a tool. An id other than these three
        // gets no widget.
        mMaker = EditorPropertyBox::setWidgetMaker([](const QString &id, EditorArea *area) -> EditorPropertyWidget * {
            if (id == QLatin1String("WhiteBalance"))
                return new EditorPropertyWhiteBalance(area);
            if (id == QLatin1String("ChannelMixer"))
                return new EditorPropertyChannelMixer(area);
            if (id == QLatin1String("ColorBalance"))
                return new EditorPropertyColorBalance(area);
            return nullptr;
        });
        window.open(photo);
    }
    // This body runs before the members are destroyed, so the window is taken down with the
    // earlier maker already back in place.
    ~ToolTab() { EditorPropertyBox::setWidgetMaker(std::move(mMaker)); }

    template <typename Widget>
    Widget *show(const QString &id)
    {
        window.area()->propertyBox()->showPropertyWidget(id);
        // The cast is unchecked: Widget must be the class that the maker creates for this id.
        auto *w = static_cast<Widget *>(window.area()->propertyBox()->propertyWidget(id));
        // Waits until the tool has both its source and its preview, which the tests read straight
        // away. The result is not looked at, so when the time runs out the widget is returned as
        // it is, possibly null.
        LvTest::waitFor([&] { return w && !w->sourceImage().isNull() && !w->currentImage().isNull(); });
        return w;
    }
    void hide() { window.area()->propertyBox()->hidePropertyWidget(); }

    EditorPropertyBox::WidgetMaker mMaker;
    // Declared before the window, so it is constructed first and destroyed after it.
    ModeSlots modes;
    Window window;
};

// Gives the state of the compare button for all three. A disagreement only prints a warning and
// does not fail the test by itself.
bool buttonsEnabled(EditorPropertyWidget *w)
{
    const bool compare = w->compareButton()->isEnabled();
    if (compare != w->resetButton()->isEnabled() || compare != w->applyButton()->isEnabled())
        qWarning("compare, reset and apply disagree");
    return compare;
}

// Waits for a preview whose first pixel differs from the source, and the task's end.
bool previewed(EditorPropertyWidget *w)
{
    // Only pixel (0, 0) is compared, so a change that leaves that pixel alone runs into the
    // timeout and gives false. The photo must be one whose first pixel the tool alters.
    return LvTest::waitFor([&] {
        return !w->isTaskRunning() && !w->currentImage().isNull()
               && w->currentImage().pixel(0, 0) != w->sourceImage().pixel(0, 0);
    });
}

// Lets the task timer fire and any run end; true when the preview shows the source.
bool stayedOnSource(EditorPropertyWidget *w)
{
    // The wait has to come first. A task that is still to be started also counts as not running,
    // so without the pause the check could pass before the timer fires.
    QTest::qWait(300);
    return LvTest::waitFor([&] { return !w->isTaskRunning(); }) && w->currentImage() == w->sourceImage();
}

void sceneEvent(EditorPropertyWidget *w, QEvent::Type type, const QPointF &pos, bool *accepted = nullptr)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(pos);
    event.setButton(Qt::LeftButton);
    // A move is sent with no button held, as when the pointer hovers over the canvas.
    event.setButtons(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    // Starts as not accepted, so a true result can only come from the tool taking the event.
    event.setAccepted(false);
    w->sceneMouseEvent(&event);
    if (accepted)
        *accepted = event.isAccepted();
}

} // namespace

class TstColorTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void whiteBalancePicks()
    {
        // A warm cast on a 400 x 300 photo.
        QImage photo(400, 300, QImage::Format_ARGB32_Premultiplied);
        // One colour throughout, so any point picked gives the same value and any pixel of the
        // preview can stand for the whole.
        photo.fill(qRgb(150, 128, 110));
        ToolTab tab(photo);
        auto *w = tab.show<EditorPropertyWhiteBalance>(QStringLiteral("WhiteBalance"));
        QVERIFY(w);
        QVERIFY(w->preserveLuminosityBox()->isChecked());
        QVERIFY(!buttonsEnabled(w));
        // Nothing picked: the option computes nothing.
        w->preserveLuminosityBox()->setChecked(false);
        QVERIFY(stayedOnSource(w));
        QVERIFY(!buttonsEnabled(w));

        // The 400 x 300 photo lies from (-200, -150) to (200, 150) in the scene.
        bool accepted = true;
        // Each of the two presses misses in one direction only: this one is half a unit past the
        // right edge, the next is above the top edge at -150.
        sceneEvent(w, QEvent::GraphicsSceneMousePress, QPointF(200.5, 0), &accepted);
        QVERIFY(!accepted);
        sceneEvent(w, QEvent::GraphicsSceneMousePress, QPointF(-10, -200), &accepted);
        QVERIFY(!accepted);
        // 0 means nothing picked. It cannot be mistaken for a colour of this photo, whose pixels
        // are opaque and so have a nonzero alpha.
        QCOMPARE(w->pickedColor(), 0u);
        QVERIFY(stayedOnSource(w));

        sceneEvent(w, QEvent::GraphicsSceneMouseMove, QPointF(0, 0));
        QVERIFY(w->colorMagnifier()->isVisible());
        QCOMPARE(w->colorMagnifier()->color().rgb(), qRgb(150, 128, 110));
        w->viewLeaveEvent(nullptr);
        QVERIFY(!w->colorMagnifier()->isVisible());

        // The top left corner still counts as inside: (-200, -150) plus half the size, (200, 150),
        // is pixel (0, 0).
        sceneEvent(w, QEvent::GraphicsSceneMousePress, QPointF(-200, -150), &accepted);
        QVERIFY(accepted);
        QCOMPARE(w->pickedColor(), unsigned(qRgb(150, 128, 110)));
        QVERIFY(previewed(w));
        QVERIFY(buttonsEnabled(w));
        // The picked colour comes out nearly neutral.
        const QRgb p = w->currentImage().pixel(5, 5);
        // A few steps of rounding are allowed. Before the correction red was 40 above blue and
        // green 18 above it.
        QVERIFY2(qAbs(qRed(p) - qBlue(p)) <= 3 && qAbs(qGreen(p) - qBlue(p)) <= 3,
                 qPrintable(QString::number(p, 16)));

        w->resetButton()->click();
        QVERIFY(!buttonsEnabled(w));
        QCOMPARE(w->pickedColor(), 0u);
        // There is no wait after the click, so reset has to put the source back at once and not
        // through a later task.
        QCOMPARE(w->currentImage(), w->sourceImage());

        tab.hide();
        // The widget is asked for again instead of using the old pointer after hiding. The option
        // was unticked above, so a ticked box shows that opening sets it anew.
        w = tab.show<EditorPropertyWhiteBalance>(QStringLiteral("WhiteBalance"));
        QVERIFY(w->preserveLuminosityBox()->isChecked());
    }

    void channelMixer()
    {
        ToolTab tab;
        auto *w = tab.show<EditorPropertyChannelMixer>(QStringLiteral("ChannelMixer"));
        QVERIFY(w);
        QVERIFY(w->channelButton(0)->isChecked());
        QCOMPARE(w->currentChannel(), 0);
        // The sliders hold the shares of red, green and blue in the chosen output channel, in
        // percent, and last a constant. Red starts as all of itself and nothing else.
        const QList<double> redColumn = {100, 0, 0, 0};
        for (int r = 0; r < 4; ++r)
            QCOMPARE(w->sliderBox(r)->value(), redColumn[r]);
        QVERIFY(!buttonsEnabled(w));
        QVERIFY(stayedOnSource(w));

        // Red takes half of the green: 10 + 40 / 2.
        w->sliderBox(1)->setValue(50);
        // cell() takes the slider's row first and the output channel second: this is the green
        // share in red.
        QCOMPARE(w->cell(1, 0), 50);
        QVERIFY(buttonsEnabled(w));
        QVERIFY(previewed(w));
        QCOMPARE(w->currentImage().pixel(3, 3), qRgb(30, 40, 90));

        // Moving the slider back by hand must count as unchanged, just like a reset: the buttons
        // follow the values, not whether a control was touched.
        w->sliderBox(1)->setValue(0);
        QVERIFY(!buttonsEnabled(w));
        QVERIFY(stayedOnSource(w));

        // Monochrome: 0.4 R + 0.4 G + 0.2 B = 4 + 16 + 18.
        w->monochromeBox()->setChecked(true);
        QVERIFY(!w->channelButton(0)->isEnabled());
        const QList<double> monoColumn = {40, 40, 20, 0};
        for (int r = 0; r < 4; ++r)
            QCOMPARE(w->sliderBox(r)->value(), monoColumn[r]);
        // No slider was moved here. Monochrome alone is already a change that can be compared,
        // reset and applied.
        QVERIFY(buttonsEnabled(w));
        QVERIFY(previewed(w));
        QCOMPARE(w->currentImage().pixel(3, 3), qRgb(38, 38, 38));

        // Reset keeps the green channel and shows its defaults.
        w->monochromeBox()->setChecked(false);
        w->channelButton(1)->click();
        // The constant at 100 lifts green from 40 past the top of the range, where it is held at
        // 255. Red 10 and blue 90 stay, so nothing of the monochrome mix is left.
        w->sliderBox(3)->setValue(100);
        QVERIFY(previewed(w));
        QCOMPARE(w->currentImage().pixel(3, 3), qRgb(10, 255, 90));
        w->resetButton()->click();
        QVERIFY(w->channelButton(1)->isChecked());
        const QList<double> greenColumn = {0, 100, 0, 0};
        for (int r = 0; r < 4; ++r)
            QCOMPARE(w->sliderBox(r)->value(), greenColumn[r]);
        QVERIFY(!buttonsEnabled(w));

        // A preset entry without some keys loads 0 for them.
        w->getProperty(ActionProperty(QString(), {{"rr", 50}, {"gg", 70}}));
        QCOMPARE(w->cell(0, 0), 50);
        QCOMPARE(w->cell(1, 1), 70);
        QCOMPARE(w->cell(2, 2), 0);
        QCOMPARE(w->cell(0, 3), 0);
    }

    void colorBalance()
    {
        ToolTab tab;
        auto *w = tab.show<EditorPropertyColorBalance>(QStringLiteral("ColorBalance"));
        QVERIFY(w);
        QVERIFY(w->rangeButton(1)->isChecked());
        QVERIFY(!w->preserveLuminosityBox()->isChecked());
        QVERIFY(!buttonsEnabled(w));
        for (int axis = 0; axis < 3; ++axis) {
            QCOMPARE(w->sliderBox(axis)->minimum(), -100.0);
            QCOMPARE(w->sliderBox(axis)->maximum(), 100.0);
            // The style names tie each axis to its colours, so axis 0, moved below, is the one
            // that changes red.
            QCOMPARE(w->sliderBox(axis)->sliderWidget()->property("_style").toString(),
                     QStringList({"cyan-red", "magenta-green", "yellow-blue"})[axis]);
        }
        // Only the option changed: no task.
        w->preserveLuminosityBox()->setChecked(true);
        QVERIFY(stayedOnSource(w));
        QVERIFY(!buttonsEnabled(w));

        w->rangeButton(0)->click();
        w->sliderBox(0)->setValue(30);
        // shift() takes the range first and the axis second. The other two axes of this range must
        // not move along.
        QCOMPARE(w->shift(0, 0), 30);
        QCOMPARE(w->shift(0, 1), 0);
        QCOMPARE(w->shift(0, 2), 0);
        QVERIFY(buttonsEnabled(w));
        QVERIFY(previewed(w));
        // 10 is the photo's red. Only a change is asked for, not its size or direction.
        QVERIFY(qRed(w->currentImage().pixel(2, 2)) != 10);

        // The highlights range shows its own zeros without a new run.
        const qint64 shown = w->currentImage().cacheKey();
        w->rangeButton(2)->click();
        QCOMPARE(w->sliderBox(0)->value(), 0.0);
        QTest::qWait(300);
        QCOMPARE(w->currentImage().cacheKey(), shown);

        // Pressed while range 2 is shown, yet the shift in range 0 must go too. The chosen range
        // and the option stay as they are, and the option left on does not enable the buttons.
        w->resetButton()->click();
        QCOMPARE(w->shift(0, 0), 0);
        QVERIFY(w->rangeButton(2)->isChecked());
        QCOMPARE(w->sliderBox(0)->value(), 0.0);
        QVERIFY(w->preserveLuminosityBox()->isChecked());
        QVERIFY(!buttonsEnabled(w));

        // Every opening starts with the option off.
        tab.hide();
        w = tab.show<EditorPropertyColorBalance>(QStringLiteral("ColorBalance"));
        QVERIFY(!w->preserveLuminosityBox()->isChecked());
        // Range 2 was chosen when the tool was hidden, so opening goes back to range 1 as well.
        QVERIFY(w->rangeButton(1)->isChecked());
    }
};

LV_TEST_CLASS(TstColorTools)
#include "tst_colortools.moc"
