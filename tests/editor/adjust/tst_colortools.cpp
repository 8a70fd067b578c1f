// The selective colour, colour fill and black-and-white tools in an editor tab,
// opened by their tool ids through the property box, driven through their
// controls; and their workers' answers to maps that ask for nothing.
#include "EditorTabDoubles.h"
#include "PresetMenuDriver.h"
#include "WorkerHarness.h"

#include "BlendModeComboBox.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorPropertyBWAdjust.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFill.h"
#include "EditorPropertySelectiveColor.h"
#include "FilterProcessor.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"
#include "../kernels/KernelHarness.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>

using namespace EditorTest;

namespace {

// One tool of the tab, made by the box on first use; its runs are counted from then on.
struct ColorToolEditor
{
    // The constructor just opens the photo in the window. The tool's panel is not fetched or
    // watched until panel() or open() is called.
    explicit ColorToolEditor(const QString &toolId, const QImage &photo = picture(200))
        : id(toolId)
    {
        window.open(photo);
    }
    EditorPropertyBox *box() const { return window.area()->propertyBox(); }
    // Fetches the tool's panel from the box by id and casts it to the wanted class, so an unknown
    // id or another class gives null. It does not show the panel; the sub-panel tests use that to
    // start counting before they show the tool inside another one.
    template <class Panel>
    Panel *panel()
    {
        auto *tool = qobject_cast<Panel *>(box()->propertyWidget(id));
        // The flag keeps a second call from connecting again, which would count one run twice. The
        // handler writes into this object through its captured pointer, so the object must stay
        // where it was created.
        if (tool && !counting) {
            counting = true;
            QObject::connect(tool->filterProcessor(), &FilterProcessor::processFinished,
                             [this](const QImage &, const ActionProperty &property, int) {
                                 // The panel's own runs, not its histograms or its working copy.
                                 if (property.action().isEmpty()) {
                                     ++runs;
                                     // Kept so that finished() can tell whether the panel has
                                     // taken over this very run, and so that tests can read what
                                     // was sent to the worker.
                                     lastParameters = property.parameters();
                                 }
                             });
        }
        return tool;
    }
    // Shows the tool and waits for the run that opening it starts. The result is null when the
    // panel has the wrong class, is not the box's current widget, or has no finished run, so
    // callers check it before use.
    template <class Panel>
    Panel *open()
    {
        // Taken before the panel is shown, so the connection already exists when the opening run
        // finishes and that run is counted.
        Panel *tool = panel<Panel>();
        box()->showPropertyWidget(id);
        return tool && box()->currentWidget() == tool && finished(tool) ? tool : nullptr;
    }
    // A run has finished since the last call and reached the panel.
    bool finished(EditorPropertyWidget *tool)
    {
        // A rise in the counter alone is not enough. The panel must also hold the parameters of
        // the last counted run and an image, and have no task left running, so that its
        // currentImage() can be compared straight away.
        const bool ran = LvTest::waitFor([&] {
            return runs > seen && tool->lastActionProperty().parameters() == lastParameters
                   && !tool->currentImage().isNull() && !tool->isTaskRunning();
        });
        // Takes in all the runs so far, not one. With seen at 3 and runs at 5, this call accounts
        // for both and the next one needs a sixth run.
        seen = runs;
        return ran;
    }
    // No run comes within a while.
    bool quiet()
    {
        // Waiting here keeps the event loop turning, so a delayed run has the chance to start and
        // report.
        QTest::qWait(300);
        // The mark is left alone, so a run that came in spite of the expectation still counts for
        // the next finished().
        return runs == seen;
    }
    QString id;
    ModeSlots modes;
    // Declared after modes, so it is built later and destroyed earlier: modes is there for the
    // window's whole life.
    Window window;
    bool counting = false;
    int runs = 0;
    // The value of runs at the last finished() call; anything above it is a run no test step has
    // accounted for yet.
    int seen = 0;
    QVariantMap lastParameters;
};

// True when compare, reset and apply all have the given state. A mixed state gives false for both
// values of enabled, so testing for false is stricter than negating the test for true.
bool standardActions(EditorAdjustWidget *panel, bool enabled)
{
    return panel->compareButton()->isEnabled() == enabled && panel->resetButton()->isEnabled() == enabled
           && panel->applyButton()->isEnabled() == enabled;
}

// The four inks of the class now chosen in the list, not of all nine. Box 0 feeds the "cyan" keys,
// box 1 "magenta" and box 3 "black", each followed by the class index, as in "black4".
QList<int> inkValues(const EditorPropertySelectiveColor *panel)
{
    QList<int> out;
    for (int ink = 0; ink < 4; ++ink)
        out << int(panel->inkBox(ink)->value());
    return out;
}

// The keys of two maps whose values differ.
QStringList changedKeys(const QVariantMap &a, const QVariantMap &b)
{
    QStringList out;
    QSet<QString> keys;
    // Both key lists go through a set, so a key that just one map has is looked at too, and a
    // shared key is not reported twice.
    for (const QString &k : a.keys() + b.keys())
        keys.insert(k);
    for (const QString &k : keys)
        if (a.value(k) != b.value(k))
            out << k;
    return out;
}

// The six weights in box order, cut to whole numbers so that they compare with a plain list.
QList<int> weightValues(const EditorPropertyBWAdjust *panel)
{
    QList<int> out;
    for (int i = 0; i < EditorPropertyBWAdjust::kWeights; ++i)
        out << int(panel->weightBox(i)->value());
    return out;
}

} // namespace

// The tests that open a panel each build their own ColorToolEditor, so run counts and control
// values start afresh. Stored settings are shared between them, which is why the tint test writes
// its colour setting again at the end.
class TstColorClassTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the other tests in the class.
    void initTestCase() { QVERIFY(loadTexts()); }

    // "process" 0 or absent and "alpha" 0 or absent (an integer part of 0) give the
    // input itself; the black-and-white worker always runs.
    void workersPassThrough_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("itself");
        QTest::newRow("selective, no process") << "FilterSelectiveColorWorker" << QVariantMap{{"channel", 9}} << true;
        QTest::newRow("selective, process 0") << "FilterSelectiveColorWorker" << QVariantMap{{"process", 0}} << true;
        // No ink is set here, yet a new image is expected: "process" decides this, not whether the
        // result would look different.
        QTest::newRow("selective, process 1") << "FilterSelectiveColorWorker"
                                              << QVariantMap{{"process", 1}, {"opacity", 100.0}} << false;
        QTest::newRow("fill, no alpha") << "FilterFillWorker" << QVariantMap{{"color", 0xFFFF0000u}} << true;
        // The integer part of 0.4 is 0, so this counts as no fill at all, while 50 in the next row
        // does the work.
        QTest::newRow("fill, alpha 0.4") << "FilterFillWorker" << QVariantMap{{"alpha", 0.4}} << true;
        QTest::newRow("fill, alpha 50") << "FilterFillWorker" << QVariantMap{{"alpha", 50.0}} << false;
        QTest::newRow("black and white, empty") << "FilterBWAdjustWorker" << QVariantMap() << false;
    }
    void workersPassThrough()
    {
        QFETCH(QString, worker);
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, itself);
        // The test owns the worker it gets from the registry; a name that yields none stops at the
        // check below.
        std::unique_ptr<FilterWorker> w(FilterWorkerRegistry::create(worker));
        QVERIFY(w);
        const QImage image = KernelHarness::randomPremultiplied(20, 10, 4);
        const QImage out = KernelHarness::runWorker(*w, image, parameters);
        QVERIFY(!out.isNull());
        // A QImage copy that shares its pixels has the same cache key, so this tells the input
        // handed back from a new image with equal pixels. Comparing the pixels could not tell the
        // two apart.
        QCOMPARE(out.cacheKey() == image.cacheKey(), itself);
    }

    // Choosing a class shows its values and nothing else; a change elsewhere keeps
    // the other classes in the map; the method alone changes "relative"; reset
    // clears all nine and keeps the method.
    void selectiveClassesMethodAndReset()
    {
        ColorToolEditor e(QStringLiteral("SelectiveColor"));
        auto *panel = e.open<EditorPropertySelectiveColor>();
        QVERIFY(panel);
        QCOMPARE(panel->classBox()->count(), 9);
        QCOMPARE(panel->classBox()->currentIndex(), 0);
        QCOMPARE(panel->amountBox()->value(), 100.0);
        // The opening run has "process" 1, but with no ink changed there is nothing to compare,
        // reset or apply.
        QVERIFY(standardActions(panel, false));
        QCOMPARE(panel->lastActionProperty().parameters().value("process").toInt(), 1);

        panel->inkBox(0)->setValue(60);
        QVERIFY(e.finished(panel));
        // Class 0 is chosen, so the first ink box writes "cyan0".
        QCOMPARE(e.lastParameters.value("cyan0").toInt(), 60);
        QVERIFY(standardActions(panel, true));
        QVERIFY(panel->currentImage() != panel->sourceImage());
        const QImage adjusted = panel->currentImage();

        // Four steps down lead from class 0 to class 4, whose inks are still 0. The 60 of class 0
        // must live on outside the boxes, which the amount change further down proves.
        QTest::keyClick(panel->classBox(), Qt::Key_Down);
        QTest::keyClick(panel->classBox(), Qt::Key_Down);
        QTest::keyClick(panel->classBox(), Qt::Key_Down);
        QTest::keyClick(panel->classBox(), Qt::Key_Down);
        QCOMPARE(panel->classBox()->currentIndex(), 4);
        QCOMPARE(inkValues(panel), (QList<int>{0, 0, 0, 0}));
        // Showing another class must not start a run, and the picture and buttons must go on
        // reflecting the change made in class 0.
        QVERIFY(e.quiet());
        QVERIFY(standardActions(panel, true));
        QCOMPARE(panel->currentImage(), adjusted);

        panel->amountBox()->setValue(40);
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("cyan0").toInt(), 60);
        QCOMPARE(e.lastParameters.value("opacity").toDouble(), 40.0);

        // Copied before the click, because the next run overwrites lastParameters.
        const QVariantMap relative = e.lastParameters;
        QTest::mouseClick(panel->methodGroup()->button(1), Qt::LeftButton);
        QVERIFY(e.finished(panel));
        QCOMPARE(changedKeys(relative, e.lastParameters), QStringList{"relative"});
        QCOMPARE(e.lastParameters.value("relative").toBool(), false);

        // Class 4 is still chosen, so the fourth box writes "black4". Reset now has values in two
        // classes to clear, one of them not on show.
        panel->inkBox(3)->setValue(-30);
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("black4").toInt(), -30);
        panel->resetButton()->click();
        QVERIFY(e.finished(panel));
        for (int i = 0; i < 9; ++i)
            for (const char *ink : {"cyan", "magenta", "yellow", "black"})
                QCOMPARE(e.lastParameters.value(QLatin1String(ink) + QString::number(i)).toInt(), 0);
        QCOMPARE(e.lastParameters.value("relative").toBool(), false);
        QCOMPARE(inkValues(panel), (QList<int>{0, 0, 0, 0}));
        QVERIFY(standardActions(panel, false));
        QCOMPARE(panel->currentImage(), panel->sourceImage());

        // The method survives another opening; the values do not.
        panel->cancelButton()->click();
        QVERIFY(!panel->isActive());
        // The box is asked for the panel again and open() waits for a new run, so the parameters
        // below come from this opening and not from the reset.
        panel = e.open<EditorPropertySelectiveColor>();
        QVERIFY(panel);
        QCOMPARE(e.lastParameters.value("relative").toBool(), false);
        QCOMPARE(e.lastParameters.value("cyan0").toInt(), 0);
    }

    // As a step of another tool: a map of the list's nine classes fills them, any
    // other class count only the amount and the method.
    void selectiveSubPanelMaps_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("magentaOfReds");
        QTest::newRow("nine classes") << 9 << 35;
        QTest::newRow("eight classes") << 8 << 0;
    }
    void selectiveSubPanelMaps()
    {
        QFETCH(int, channel);
        QFETCH(int, magentaOfReds);
        ColorToolEditor e(QStringLiteral("SelectiveColor"));
        // Another tool has to be the current one first, since the panel is then shown as a
        // sub-panel on top of it.
        e.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        QVERIFY(e.box()->currentWidget());
        auto *panel = e.panel<EditorPropertySelectiveColor>();
        QVERIFY(panel);
        // Just one ink is given, so "magenta0" tells whether the classes were taken: 35 with
        // "channel" 9, 0 with 8. Opacity 70 and the method are expected in both rows.
        const QVariantMap map{{"channel", channel}, {"magenta0", 35}, {"opacity", 70.0}, {"relative", false}};
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("SelectiveColor"), picture(180, QSize(60, 40)),
                                               ActionProperty(QStringLiteral("SelectiveColor"), map), QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(int(panel->inkBox(1)->value()), magentaOfReds);
        QCOMPARE(panel->amountBox()->value(), 70.0);
        QCOMPARE(panel->methodGroup()->checkedId(), 1);
        QCOMPARE(e.lastParameters.value("magenta0").toInt(), magentaOfReds);
        // The panel sends its own class count, 9, even when the map came with 8.
        QCOMPARE(e.lastParameters.value("channel").toInt(), 9);
    }

    // Opacity 0 shows the photo; a burst of changes gives one run; apply waits for
    // the run in progress.
    void fillRunsAndApply()
    {
        ColorToolEditor e(QStringLiteral("Fill"));
        auto *panel = e.open<EditorPropertyFill>();
        QVERIFY(panel);
        QCOMPARE(panel->opacityBox()->value(), 50.0);
        QCOMPARE(panel->colorButton()->color(), QColor(255, 0, 0));
        QCOMPARE(panel->blendBox()->currentData().toString(), QStringLiteral("overlay"));
        QCOMPARE(e.lastParameters.value("color").toUInt(), 0xFFFF0000u);
        QVERIFY(panel->currentImage() != panel->sourceImage());
        // The list is tall enough to show all the blend modes without scrolling.
        QCOMPARE(panel->blendBox()->maxVisibleItems(), panel->blendBox()->count());

        // A run is still expected at opacity 0; its result must equal the photo.
        panel->opacityBox()->setValue(0);
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->currentImage(), panel->sourceImage());

        // Three changes 30 ms apart, with the event loop running in between. The last run has to
        // carry all three values, and quiet() makes sure none trails behind it.
        panel->opacityBox()->setValue(80);
        QTest::qWait(30);
        panel->colorButton()->onColorChanged(QColor(0, 0, 255));
        QTest::qWait(30);
        panel->blendBox()->setCurrentIndex(panel->blendBox()->findData(QStringLiteral("multiply")));
        QVERIFY(e.finished(panel));
        QVERIFY(e.quiet());
        QCOMPARE(e.lastParameters.value("color").toUInt(), 0xFF0000FFu);
        QCOMPARE(e.lastParameters.value("blend").toString(), QStringLiteral("multiply"));
        QCOMPARE(e.lastParameters.value("alpha").toDouble(), 80.0);

        const int steps = e.window.area()->historyManager()->undoCount();
        bool clicked = false;
        // Clicks apply from inside the signal that reports a running task, the one moment when the
        // click surely falls into a run. The flag limits it to a single click.
        const auto connection = QObject::connect(panel, &EditorPropertyWidget::taskChanged, [&](bool running) {
            if (running && !clicked) {
                clicked = true;
                panel->applyButton()->click();
            }
        });
        panel->opacityBox()->setValue(60);
        QVERIFY(e.finished(panel));
        QObject::disconnect(connection);
        QVERIFY(clicked);
        // The click made during the run has neither closed the panel nor added an undo step. The
        // second click, with no task running, does both, and adds exactly one step.
        QVERIFY(panel->isActive());
        QCOMPARE(e.window.area()->historyManager()->undoCount(), steps);
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        QCOMPARE(e.window.area()->historyManager()->undoCount(), steps + 1);
    }

    // As a step of another tool the map's colour (made opaque), mode and opacity.
    void fillSubPanelMap()
    {
        ColorToolEditor e(QStringLiteral("Fill"));
        e.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        QVERIFY(e.box()->currentWidget());
        auto *panel = e.panel<EditorPropertyFill>();
        QVERIFY(panel);
        // The colour has alpha 0x20 and full blue. The panel keeps the blue and sends 0xFF0000FF,
        // so transparency comes from "alpha" alone.
        const QVariantMap map{{"blend", "multiply"}, {"color", 0x200000FFu}, {"alpha", 100}};
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("Fill"), picture(180, QSize(60, 40)),
                                               ActionProperty(QStringLiteral("Fill"), map), QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->colorButton()->color(), QColor(0, 0, 255));
        QCOMPARE(panel->blendBox()->currentData().toString(), QStringLiteral("multiply"));
        QCOMPARE(panel->opacityBox()->value(), 100.0);
        QCOMPARE(e.lastParameters.value("color").toUInt(), 0xFF0000FFu);
    }

    // The preset menu ticks the weights that match; a chosen preset keeps the tint.
    void blackAndWhitePresets()
    {
        ColorToolEditor e(QStringLiteral("BWAdjust"));
        auto *panel = e.open<EditorPropertyBWAdjust>();
        QVERIFY(panel);
        QCOMPARE(weightValues(panel), (QList<int>{40, 60, 40, 60, 20, 80}));
        QVERIFY(!panel->tintBox()->isChecked());
        // The colour button is of use with the tint only, so it stays hidden until the box is
        // ticked.
        QVERIFY(panel->colorButton()->isHidden());
        // Without a tint the result has equal red, green and blue; one pixel stands for the
        // picture.
        const QRgb grey = panel->currentImage().pixel(3, 3);
        QVERIFY(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));

        QStringList ticked;
        QList<QAction *> entries = PresetMenuDriver::open(panel, &ticked);
        QCOMPARE(entries.size(), 5);
        QCOMPARE(ticked, QStringList{tr("default")});
        PresetMenuDriver::close(panel);

        // Moves the first weight from 40 to 45, which matches no preset, so the menu must open
        // with nothing ticked.
        panel->weightBox(0)->setValue(45);
        QVERIFY(e.finished(panel));
        ticked.clear();
        entries = PresetMenuDriver::open(panel, &ticked);
        QCOMPARE(ticked, QStringList());
        PresetMenuDriver::close(panel);

        // The tint is switched on before the preset is chosen, so that the checks at the end can
        // show the preset leaving it alone.
        LvTest::clickCheckBox(panel->tintBox());
        QVERIFY(e.finished(panel));
        entries = PresetMenuDriver::open(panel, &ticked);
        QAction *blue = nullptr;
        // The entry is found by its translated text, not its position, so a new order of the
        // presets does not break the test.
        for (QAction *a : entries)
            if (a->text() == tr("color/blue"))
                blue = a;
        QVERIFY(blue);
        blue->trigger();
        PresetMenuDriver::close(panel);
        QVERIFY(e.finished(panel));
        QCOMPARE(weightValues(panel), (QList<int>{0, 0, 0, 110, 110, 110}));
        QVERIFY(panel->tintBox()->isChecked());
        QCOMPARE(e.lastParameters.value("tint").toBool(), true);
        QCOMPARE(e.lastParameters.value("cyan").toInt(), 110);
    }

    // The tint shows its colour button and runs tinted; its colour outlives the panel.
    void blackAndWhiteTint()
    {
        ColorToolEditor e(QStringLiteral("BWAdjust"));
        auto *panel = e.open<EditorPropertyBWAdjust>();
        QVERIFY(panel);
        // Kept as the reference for the end of the test, where switching the tint off must bring
        // back the same pixels although the colour has changed meanwhile.
        const QImage untinted = panel->currentImage();
        LvTest::clickCheckBox(panel->tintBox());
        QVERIFY(!panel->colorButton()->isHidden());
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("tint").toBool(), true);
        QVERIFY(panel->currentImage() != untinted);

        panel->colorButton()->onColorChanged(QColor(20, 120, 200));
        QVERIFY(e.finished(panel));
        // 20, 120 and 200 are 0x14, 0x78 and 0xC8, with full alpha in front.
        QCOMPARE(e.lastParameters.value("color").toUInt(), 0xFF1478C8u);
        LvTest::clickCheckBox(panel->tintBox());
        QVERIFY(panel->colorButton()->isHidden());
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->currentImage(), untinted);

        panel->cancelButton()->click();
        QVERIFY(!panel->isActive());
        // A second panel, built directly and never shown, must start with the colour chosen in the
        // first, so the colour cannot be held in the panel object.
        EditorPropertyBWAdjust another(e.window.area());
        QCOMPARE(another.colorButton()->color(), QColor(20, 120, 200));
        // The chosen colour is in the stored settings by now. Writing a fixed one keeps 20, 120,
        // 200 from becoming the starting colour of panels made later.
        CoConfig::setValue(QStringLiteral("Editor/FilterBWAdjust.Color"), QVariant::fromValue(QColor(72, 61, 46)));
    }
};

LV_TEST_CLASS(TstColorClassTools)
#include "tst_colortools.moc"
