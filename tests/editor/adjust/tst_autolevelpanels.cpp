// The auto level and auto contrast panels in an editor tab: the slider's mapping
// to the clipping threshold both ways, the preset menu's levels, and apply.
#include "EditorTabDoubles.h"
#include "PresetMenuDriver.h"

#include "CoSliderBox.h"
#include "EditorPropertyAutoStretch.h"
#include "EditorPropertyBox.h"
#include "HistoryManager.h"

#include <QAbstractButton>

using namespace EditorTest;

namespace {

// Opens one picture in an editor window and hands out a tool's panel by its id. Each test row
// makes its own, so no panel or history state passes between rows.
struct AutoEditor
{
    AutoEditor() { window.open(picture(120)); }
    EditorPropertyAutoStretch *open(const QString &id)
    {
        window.area()->propertyBox()->showPropertyWidget(id);
        // The cast gives null when the widget on show is not an auto stretch panel.
        return qobject_cast<EditorPropertyAutoStretch *>(window.area()->propertyBox()->currentWidget());
    }
    // Declared before window, so it is built first and destroyed last.
    ModeSlots modes;
    Window window;
};

float stretchThreshold(EditorPropertyWidget *panel)
{
    // A missing threshold reads as 0, which is also the low level's value, so the number alone
    // does not prove a run.
    return panel->lastActionProperty().parameters().value(QStringLiteral("threshold")).toFloat();
}

bool stretchRanWith(EditorPropertyWidget *panel, float threshold)
{
    // The image check covers that case. The floats are compared exactly, so callers pass the same
    // literals that the mapping yields.
    return LvTest::waitFor([&] { return !panel->currentImage().isNull() && stretchThreshold(panel) == threshold; });
}

const char *const kStretchTools[] = {"AutoLevel", "AutoContrast"};

} // namespace

class TstAutoLevelPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void mapping_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<float>("threshold");
        // Two straight segments meet at 50: 0.0025 per step from 10 to 50 and 0.008 per step from
        // 50 to 100. So 30 gives 20 * 0.0025 = 0.05, and 75 gives 0.1 + 25 * 0.008 = 0.3.
        QTest::newRow("10") << 10 << 0.0f;
        QTest::newRow("30") << 30 << 0.05f;
        QTest::newRow("50") << 50 << 0.1f;
        QTest::newRow("75") << 75 << 0.3f;
        QTest::newRow("100") << 100 << 0.5f;
    }
    // Both ways, and the truncation of a fractional slider value.
    void mapping()
    {
        QFETCH(int, slider);
        QFETCH(float, threshold);
        QCOMPARE(AutoStretchScale::thresholdFromSlider(slider), threshold);
        // 30.9 counts as 30 and still gives 0.05.
        QCOMPARE(AutoStretchScale::thresholdFromSlider(slider + 0.9), slider == 100 ? 0.5f : threshold);
        QCOMPARE(AutoStretchScale::sliderFromThreshold(threshold), slider);
    }

    void outOfRangeThresholds()
    {
        // The slider starts at 10, not 0, so thresholds below the range end there.
        QCOMPARE(AutoStretchScale::sliderFromThreshold(-1.0f), 10);
        QCOMPARE(AutoStretchScale::sliderFromThreshold(2.0f), 100);
        QCOMPARE(AutoStretchScale::thresholdFromSlider(0), 0.0f);
    }

    void presetsAndApply_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char *tool : kStretchTools)
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }
    void presetsAndApply()
    {
        QFETCH(QString, tool);
        AutoEditor e;
        EditorPropertyAutoStretch *panel = e.open(tool);
        QVERIFY(panel);
        // Opening the panel is enough to start a run at the middle level.
        QVERIFY(stretchRanWith(panel, 0.1f));
        QCOMPARE(panel->thresholdBox()->value(), 50.0);
        // Both tools share one panel class; the mode parameter tells them apart.
        QCOMPARE(panel->lastActionProperty().parameters().value(QStringLiteral("mode")).toString(), tool);

        QStringList ticked;
        QList<QAction *> entries = PresetMenuDriver::open(panel, &ticked);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(ticked, QStringList{tr("filter/mid")});
        entries.at(0)->trigger(); // low
        PresetMenuDriver::close(panel);
        QCOMPARE(panel->thresholdBox()->value(), 10.0);
        QVERIFY(stretchRanWith(panel, 0.0f));

        ticked.clear();
        entries = PresetMenuDriver::open(panel, &ticked);
        QCOMPARE(ticked, QStringList{tr("filter/low")});
        entries.at(2)->trigger(); // high
        PresetMenuDriver::close(panel);
        QCOMPARE(panel->thresholdBox()->value(), 100.0);
        QVERIFY(stretchRanWith(panel, 0.5f));

        // 30 matches none of the levels at 10, 50 and 100, so the menu must show no tick.
        panel->thresholdBox()->setValue(30);
        QVERIFY(stretchRanWith(panel, 0.05f));
        ticked.clear();
        PresetMenuDriver::open(panel, &ticked);
        QVERIFY(ticked.isEmpty());
        PresetMenuDriver::close(panel);
        panel->cancelButton()->click();
        QVERIFY(!panel->isActive());

        // Reopened, the panel starts at the middle level again, and apply without a
        // touch adds that result as one step.
        HistoryManager *history = e.window.area()->historyManager();
        // Counted after the cancel, so the difference below belongs to the apply alone.
        const int steps = history->undoCount();
        panel = e.open(tool);
        QVERIFY(stretchRanWith(panel, 0.1f));
        QCOMPARE(panel->thresholdBox()->value(), 50.0);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        // The panel may close some time after the click, so the history is counted once it is
        // inactive.
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(history->undoCount(), steps + 1);
        ActionProperty applied;
        // undo() fills in the action it takes back, which shows what the history recorded.
        history->undo(&applied);
        QCOMPARE(applied.parameters().value(QStringLiteral("mode")).toString(), tool);
        QCOMPARE(applied.parameters().value(QStringLiteral("threshold")).toFloat(), 0.1f);
    }
};

LV_TEST_CLASS(TstAutoLevelPanels)
#include "tst_autolevelpanels.moc"
