// The brush dialog as the user drives it: the brush list, the presets that follow
// the sliders, the page a brush's flags make, the keys and the pick mode.
#include "BrushDoubles.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBrushControlFrame.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorTabDoubles.h"
#include "GraphicsView.h"
#include "LvTest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSet>
#include <QStackedWidget>

using namespace BrushTest;

namespace {

// These are the type numbers that brushButton() takes. The page test needs type 3 to show the
// hardness and mode frames and type 13 to hide both.
constexpr int kDialogPaintType = 3;
constexpr int kDialogColourType = 6;
constexpr int kDialogSpotType = 13;

// The checked preset of a row, counted from 1; 0 for none.
int checkedPreset(QWidget *row)
{
    // The number depends on findChildren() giving the buttons in the row's child order, so a
    // button put in ahead of the others shifts every preset expected below. With more than one
    // checked, the first is reported.
    const QList<CoIconButton *> buttons = row->findChildren<CoIconButton *>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked())
            return i + 1;
    return 0;
}

struct DialogFixture
{
    // The order matters: the layer is given the view, and the dialog the layer. Members are
    // destroyed in reverse, so the dialog goes first and nothing outlives what it points to.
    GraphicsView view;
    EditorBrushControlItem layer{nullptr, &view, nullptr};
    EditorBrushPropertyDialog dialog{&layer, QStringLiteral("Editor")};
};

} // namespace

class TstBrushDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    // Runs before every test function and data row. The fixture's dialog is given the same name,
    // "Editor", so settings kept under it by one case do not become the starting point of the
    // next.
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    // Most rows stand on either side of a switch: 7 and 8, 52 and 53, 12 and 13. The checked
    // preset is not an exact match. Preset 4 sets size 45, yet it is still checked at 52, and
    // hardness 13 already checks preset 2, which sets 25.
    void presetsFollowTheSliders_data()
    {
        QTest::addColumn<bool>("size");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("preset");
        QTest::newRow("size 7") << true << 7 << 1;
        QTest::newRow("size 8") << true << 8 << 2;
        QTest::newRow("size 52") << true << 52 << 4;
        QTest::newRow("size 53") << true << 53 << 5;
        QTest::newRow("size 60") << true << 60 << 5;
        QTest::newRow("hardness 12") << false << 12 << 1;
        QTest::newRow("hardness 13") << false << 13 << 2;
        QTest::newRow("hardness 100") << false << 100 << 5;
    }
    void presetsFollowTheSliders()
    {
        QFETCH(bool, size);
        QFETCH(int, value);
        QFETCH(int, preset);
        DialogFixture f;
        (size ? f.dialog.sizeSlider() : f.dialog.hardnessSlider())->setValue(value);
        QCOMPARE(checkedPreset(size ? f.dialog.sizeRow() : f.dialog.hardnessRow()), preset);
        // The preset only follows the slider and must not pull the value to its own: at size 52
        // the layer gets 52, not 45.
        QCOMPARE(size ? f.layer.brushRadius() : f.layer.brushHardness(), value);
    }

    void presetButtonsSetTheSliders()
    {
        DialogFixture f;
        // at() counts from 0 and checkedPreset() from 1, so index 3 is the preset reported as 4.
        f.dialog.sizeRow()->findChildren<CoIconButton *>().at(3)->click();
        QCOMPARE(f.layer.brushRadius(), 45);
        QCOMPARE(checkedPreset(f.dialog.sizeRow()), 4);
        f.dialog.hardnessRow()->findChildren<CoIconButton *>().at(1)->click();
        QCOMPARE(f.layer.brushHardness(), 25);
    }

    void listOfTheBrushesThereAre()
    {
        DialogFixture f;
        const QList<EditorBrush *> brushes = f.layer.brushEngine()->factory()->brushList();
        QSet<int> types;
        for (EditorBrush *brush : brushes) {
            QVERIFY(f.dialog.brushButton(brush->type()));
            types.insert(brush->type());
        }
        // A type no brush has gets no button.
        int absent = 0;
        // Finds the smallest free number: with types 0, 1 and 3 it would stop at 2.
        while (types.contains(absent))
            ++absent;
        QVERIFY(!f.dialog.brushButton(absent));
        // A line follows the colour brush, and the next button starts a new row.
        auto *grid = static_cast<QGridLayout *>(f.dialog.listFrame()->layout());
        int row = -1, column = -1, span = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(f.dialog.brushButton(kDialogColourType)), &row, &column, &span, &columns);
        QLayoutItem *next = grid->itemAtPosition(row + 1, 0);
        // An empty cell gives a null item. The check leaves the test here, before the next line
        // would use it.
        QVERIFY(next && next->widget());
        QCOMPARE(next->widget()->objectName(), QStringLiteral("separator"));
        // With the colour brush in column 0 the cell beside it must be empty. In column 1 the item
        // found is its own button.
        QVERIFY(!grid->itemAtPosition(row, 1) || column == 1);
    }

    void pageFollowsTheFlags()
    {
        DialogFixture f;
        // The test does not show the dialog, so isVisible() would be no help. isVisibleTo() tells
        // whether the frame would be seen if the dialog were.
        QVERIFY(f.dialog.listFrame()->isVisibleTo(&f.dialog));
        // Set before a brush is chosen: 100 under the spot brush then cannot come from the slider,
        // and 40 under the paint brush shows that the slider's value was kept.
        f.dialog.hardnessSlider()->setValue(40);
        f.dialog.brushButton(kDialogSpotType)->click();
        QVERIFY(f.dialog.brushFrame()->isVisibleTo(&f.dialog));
        QVERIFY(!f.dialog.listFrame()->isVisibleTo(&f.dialog));
        QVERIFY(f.dialog.backButton()->isVisibleTo(&f.dialog));
        // No hardness for this brush: it paints hard, whatever the slider shows.
        QVERIFY(!f.dialog.hardnessFrame()->isVisibleTo(&f.dialog));
        QCOMPARE(f.layer.brushHardness(), 100);
        QVERIFY(!f.dialog.modeFrame()->isVisibleTo(&f.dialog));
        QCOMPARE(f.dialog.title(), f.layer.brush()->name());
        f.dialog.backButton()->click();
        QVERIFY(f.dialog.listFrame()->isVisibleTo(&f.dialog));
        f.dialog.brushButton(kDialogPaintType)->click();
        QVERIFY(f.dialog.hardnessFrame()->isVisibleTo(&f.dialog));
        QCOMPARE(f.layer.brushHardness(), 40);
        QVERIFY(f.dialog.modeFrame()->isVisibleTo(&f.dialog));
        QVERIFY(f.dialog.undoButton()->isVisibleTo(&f.dialog));
        QVERIFY(!f.dialog.pickButton()->isVisibleTo(&f.dialog));
        QVERIFY(f.dialog.controlFrame()->isVisibleTo(&f.dialog));
    }

    void keys()
    {
        // Declared ahead of the fixture, so the command brush is in place when the dialog is built
        // and goes only after it.
        ScopedBrush command(kCommandType, [] { return new RecordingCommandBrush; });
        DialogFixture f;
        f.dialog.brushButton(kDialogPaintType)->click();
        QVERIFY(f.dialog.addButton()->isChecked());
        QVERIFY(f.dialog.processShortcut(QKeySequence(Qt::Key_Plus)));
        QCOMPARE(f.layer.brushMode(), 0);
        QVERIFY(f.dialog.processShortcut(QKeySequence(Qt::Key_Minus)));
        QCOMPARE(f.layer.brushMode(), 1);
        // A known start makes the step visible: the bracket key takes 30 to 32. With Shift the
        // brackets change the hardness instead, by the same 2, as 50 to 48 shows below.
        f.dialog.sizeSlider()->setValue(30);
        QVERIFY(f.dialog.processShortcut(QKeySequence(Qt::Key_BracketRight)));
        QCOMPARE(f.layer.brushRadius(), 32);
        QVERIFY(f.dialog.processShortcut(QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft)));
        QCOMPARE(f.layer.brushHardness(), 0);
        f.dialog.hardnessSlider()->setValue(50);
        QVERIFY(f.dialog.processShortcut(QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft)));
        QCOMPARE(f.layer.brushHardness(), 48);
        QVERIFY(f.dialog.processShortcut(QKeySequence(Qt::Key_S)));
        QVERIFY(f.layer.maskOn());
        QVERIFY(f.dialog.maskCheckBox()->isChecked());
        // Nothing to apply.
        QVERIFY(!f.dialog.applyButton()->isEnabled());
        // False means the key is not taken, unlike "S" on the command brush below, which returns
        // true and changes nothing.
        QVERIFY(!f.dialog.processShortcut(QKeySequence(Qt::Key_Return)));
        QVERIFY(!f.dialog.processShortcut(QKeySequence(Qt::Key_A)));

        // A command brush has no mask toggle: "S" is taken and does nothing.
        f.dialog.backButton()->click();
        f.dialog.brushButton(kCommandType)->click();
        QCOMPARE(f.dialog.maskStack()->currentIndex(), 1);
        // The mask was switched on under the paint brush, so it must already read as off here.
        // Otherwise the check after "S" could not tell a key without effect from a toggle.
        QVERIFY(!f.layer.maskOn());
        QVERIFY(f.dialog.processShortcut(QKeySequence(Qt::Key_S)));
        QVERIFY(!f.layer.maskOn());
    }

    void strokesEnableTheBottomRow()
    {
        DialogFixture f;
        // The signal is emitted by hand: no stroke is painted, and only the dialog's answer to it
        // is tested.
        emit f.layer.strokeChanged(true, 2, 0);
        QVERIFY(f.dialog.applyButton()->isEnabled());
        QVERIFY(f.dialog.undoAllButton()->isEnabled());
        QVERIFY(f.dialog.undoButton()->isEnabled());
        QVERIFY(!f.dialog.redoButton()->isEnabled());
        emit f.layer.strokeChanged(false, 0, 1);
        QVERIFY(!f.dialog.applyButton()->isEnabled());
        QVERIFY(f.dialog.redoButton()->isEnabled());
    }

    void pickModeDisablesSizeAndHardness()
    {
        // Stands in as type 4 during this test. The flags give the page its pick button, the add
        // button that ends the pick mode, and a hardness that could be set if picking did not
        // prevent it.
        ScopedBrush picker(4, [] {
            return new FilterBrush(EditorBrush::HasPick | EditorBrush::HasPlusMinus | EditorBrush::UsesHardness,
                                   QSize(0, 0));
        });
        DialogFixture f;
        f.dialog.brushButton(4)->click();
        QVERIFY(f.dialog.pickButton()->isVisibleTo(&f.dialog));
        f.dialog.pickButton()->click();
        QCOMPARE(f.layer.brushMode(), int(EditorBrush::PickMode));
        QVERIFY(!f.dialog.sizeSlider()->isEnabled());
        QVERIFY(!f.dialog.hardnessSlider()->isEnabled());
        QVERIFY(!f.dialog.sizeRow()->isEnabled());
        QVERIFY(!f.dialog.hardnessRow()->isEnabled());
        // Choosing add ends the pick mode, and the controls must come back. One slider and the
        // other setting's row are checked for the four.
        f.dialog.addButton()->click();
        QVERIFY(f.dialog.sizeSlider()->isEnabled());
        QVERIFY(f.dialog.hardnessRow()->isEnabled());
    }
};

LV_TEST_CLASS(TstBrushDialog)
#include "tst_brushdialog.moc"
