// The tool catalogue: where its buttons sit, what a click emits, the groups that
// fold, and which tools it offers.
#include "BasicModeDoubles.h"

#include "CoIconButton.h"
#include "FilterWorkerRegistry.h"

#include <QGridLayout>
#include <QSignalSpy>

#include <memory>

using namespace BasicTest;

namespace {

// The row and column of a button in its grid; (-1, -1) outside a grid.
QPoint cell(CoIconButton *button)
{
    // A button laid out in anything but a grid, or whose parent has no layout, gives a null cast
    // here and so ends at (-1, -1). The button itself must not be null and must have a parent.
    auto *grid = qobject_cast<QGridLayout *>(button->parentWidget()->layout());
    const int index = grid ? grid->indexOf(button) : -1;
    if (index < 0)
        return QPoint(-1, -1);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Qt hands back the row first, while the point has the column as x and the row as y, so
    // QPoint(1, 0) is the right cell of the top row.
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

// Walks up from the button through its parents to the nearest enclosing group. A button that sits
// in no group runs out of parents and gives null, so callers that use the result directly need a
// tool known to be in a group.
EditorSideFrame_GroupFrame *groupOf(CoIconButton *button)
{
    for (QWidget *w = button; w; w = w->parentWidget())
        if (auto *group = qobject_cast<EditorSideFrame_GroupFrame *>(w))
            return group;
    return nullptr;
}

} // namespace

class TstSideFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void gridPlacement_data()
    {
        // The cells are written as (column, row). Erode fills the right cell of row 9, so Curve
        // would start row 10 even without a break; hiddenToolsLeaveNoHole() hides Erode to show
        // that the break itself does it.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("head right") << "Crop" << QPoint(1, 0);
        QTest::newRow("head last") << "Hdr" << QPoint(1, 2);
        QTest::newRow("before a break") << "Erode" << QPoint(1, 9);
        QTest::newRow("after a break") << "Curve" << QPoint(0, 10);
        QTest::newRow("adjustment last") << "EnhanceScans" << QPoint(1, 16);
        QTest::newRow("effect after first break") << "Mosaic" << QPoint(0, 6);
        QTest::newRow("effect after second break") << "MotionBlur" << QPoint(0, 10);
        QTest::newRow("odd count ends left") << "Lightbeam" << QPoint(0, 13);
        QTest::newRow("3D after a break") << "3DObject" << QPoint(0, 7);
        QTest::newRow("3D right") << "3DPlane" << QPoint(1, 7);
    }
    void gridPlacement()
    {
        QFETCH(QString, id);
        QFETCH(QPoint, cell);
        EditorSideFrame side;
        side.setToolFilter(nullptr);
        QVERIFY(side.toolButton(id));
        // The fetched value named cell hides the helper of the same name, hence the leading
        // colons.
        QCOMPARE(::cell(side.toolButton(id)), cell);
    }

    void hiddenToolsLeaveNoHole()
    {
        EditorSideFrame side;
        // The filter returns true for the tools to show. A tool it refuses keeps its button, only
        // hidden, and the later ones move up one cell: Miniature takes Crop's (1, 0), and Hdr goes
        // from (1, 2) to (0, 2).
        side.setToolFilter([](const QString &id) { return id != QLatin1String("Crop"); });
        QVERIFY(side.toolButton(QStringLiteral("Crop"))->isHidden());
        QCOMPARE(cell(side.toolButton(QStringLiteral("Miniature"))), QPoint(1, 0));
        QCOMPARE(cell(side.toolButton(QStringLiteral("Hdr"))), QPoint(0, 2));
        // A break after an odd number of shown tools leaves the right cell empty.
        side.setToolFilter([](const QString &id) { return id != QLatin1String("Erode"); });
        // Dilate stays alone in row 9 and Curve still begins row 10, instead of moving up into (1,
        // 9).
        QCOMPARE(cell(side.toolButton(QStringLiteral("Dilate"))), QPoint(0, 9));
        QCOMPARE(cell(side.toolButton(QStringLiteral("Curve"))), QPoint(0, 10));
    }

    void clicksEmitIdAndName()
    {
        EditorSideFrame side;
        side.setToolFilter(nullptr);
        QSignalSpy selected(&side, &EditorSideFrame::menuSelected);
        side.toolButton(QStringLiteral("RotateLeft"))->click();
        side.toolButton(QStringLiteral("Crop"))->click();
        QCOMPARE(selected.count(), 2);
        // Native shortcut text differs between platforms, so the expected text is built the same
        // way rather than written out.
        const QString shortcut = QKeySequence(Qt::CTRL + Qt::Key_BracketLeft).toString(QKeySequence::NativeText);
        // The emitted name is the translated title, followed by the shortcut in brackets where the
        // tool has one. Crop has none and gives its bare title.
        QCOMPARE(selected.at(0), QVariantList({"RotateLeft", QObject::tr("rotate/left") + " (" + shortcut + ")"}));
        QCOMPARE(side.toolButton(QStringLiteral("RotateLeft"))->toolTip(), selected.at(0).at(1).toString());
        QCOMPARE(selected.at(1), QVariantList({"Crop", QObject::tr("crop/title")}));
        // The quick menu button emits nothing itself.
        side.quickMenuButton()->click();
        QCOMPARE(selected.count(), 2);
        QCOMPARE(side.toolButton(QStringLiteral("MagicColor"))->property("_colorStyle").toString(),
                 QStringLiteral("g1b"));
        QVERIFY(!side.toolButton(QStringLiteral("Crop"))->property("_colorStyle").isValid());
    }

    void groupsFoldAndMarkTheirTitle()
    {
        EditorSideFrame side;
        side.setToolFilter(nullptr);
        EditorSideFrame_GroupFrame *group = groupOf(side.toolButton(QStringLiteral("Sharpen")));
        QVERIFY(group);
        QCOMPARE(group->titleButton()->text(), QObject::tr("editor/adjustment"));
        // The side frame is never shown in this test, so isVisible() would be false throughout;
        // isHidden() reads the widget's own state.
        QVERIFY(group->contentFrame()->isHidden());
        // The property has three states: unset until the first click, then true, then false. An
        // unset one would also read as false through toBool(), so its validity is checked instead.
        QVERIFY(!group->titleFrame()->property("_expanded").isValid());
        group->titleButton()->click();
        QVERIFY(!group->contentFrame()->isHidden());
        QCOMPARE(group->titleFrame()->property("_expanded").toBool(), true);
        group->titleButton()->click();
        QVERIFY(group->contentFrame()->isHidden());
        QCOMPARE(group->titleFrame()->property("_expanded").toBool(), false);
    }

    void emptyLinesAndGroupsAreHidden()
    {
        EditorSideFrame side;
        // With a single tool left, its own group stays and it moves to the group's first cell,
        // while groups and lines without a shown tool disappear whole.
        side.setToolFilter([](const QString &id) { return id == QLatin1String("Dehaze"); });
        QVERIFY(!groupOf(side.toolButton(QStringLiteral("Dehaze")))->isHidden());
        QVERIFY(groupOf(side.toolButton(QStringLiteral("Threshold")))->isHidden());
        QVERIFY(groupOf(side.toolButton(QStringLiteral("Stretch")))->isHidden());
        QVERIFY(side.toolButton(QStringLiteral("Resize"))->parentWidget()->isHidden());
        QVERIFY(side.toolButton(QStringLiteral("RotateLeft"))->parentWidget()->isHidden());
        QCOMPARE(cell(side.toolButton(QStringLiteral("Dehaze"))), QPoint(0, 0));
        // The quick line keeps its menu button.
        QVERIFY(!side.quickMenuButton()->parentWidget()->isHidden());
    }

    void theBasicModeOffersWhatCanRun()
    {
        // Both are declared before the mode, so they are destroyed after it.
        Tools tools({QStringLiteral("Dehaze")});
        Panels panels({QStringLiteral("Stretch"), QStringLiteral("3DObject")});
        // The mode starts without the 3D worker, as where its area is not built.
        struct Without3d
        {
            // The initialiser runs before the constructor's body, so the worker's constructor is
            // saved before the entry is removed, and the destructor can put it back.
            const FilterWorkerRegistry::Constructor made = FilterWorkerRegistry::constructor(QStringLiteral("Filter3DWorker"));
            Without3d() { FilterWorkerRegistry::remove(QStringLiteral("Filter3DWorker")); }
            ~Without3d() { FilterWorkerRegistry::add(QStringLiteral("Filter3DWorker"), made); }
        };
        // Held by pointer so that the entry can return right after the mode is built, not at the
        // end of the test. If a check fails in between, leaving the function restores it too.
        auto without3d = std::make_unique<Without3d>();
        QVERIFY(without3d->made);
        Basic b;
        without3d.reset();
        EditorSideFrame *side = b.side();
        QCOMPARE(side->basicMode(), b.mode());
        // The id must be in the catalogue: a missing button would be a null dereference, not a
        // false.
        auto shown = [side](const char *id) { return !side->toolButton(QString::fromLatin1(id))->isHidden(); };
        // Instant tools by their worker, widgets by the tool registry.
        QVERIFY(shown("RotateLeft"));
        QVERIFY(shown("FlipV"));
        QVERIFY(shown("Negative"));
        QVERIFY(shown("Dehaze"));
        QVERIFY(shown("Sharpen"));
        QVERIFY(shown("Resize"));
        // A panel needs its entry and the worker its result runs on: the geometry
        // tools enter "Rotate", "Straighten" and "Stretch", whose workers the mode has.
        QVERIFY(shown("Rotate"));
        QVERIFY(shown("Straighten"));
        QVERIFY(shown("Stretch"));
        // Its panel entry is there, but the mode was built while the worker was out of the
        // registry, and putting the entry back did not give this mode a worker.
        QVERIFY(!shown("3DObject"));
        QVERIFY(!b.mode()->canRun(QStringLiteral("3DPlane")));
        b.addWorker(QStringLiteral("3D"));
        QVERIFY(b.mode()->canRun(QStringLiteral("3DObject")));
        // The side frame is handed the same mode again after the worker was added, and the button
        // is checked only then.
        side->setBasicMode(b.mode());
        QVERIFY(shown("3DObject"));
        QVERIFY(!b.mode()->canRun(QStringLiteral("NoSuchTool")));
        // With the area's worker and panels both 3D buttons are offered from the start.
        Basic with3d;
        // This mode is built after the registry entry was put back, so it needs no addWorker().
        QVERIFY(with3d.mode()->canRun(QStringLiteral("3DObject")));
        QVERIFY(with3d.mode()->canRun(QStringLiteral("3DPlane")));
        QVERIFY(!with3d.side()->toolButton(QStringLiteral("3DPlane"))->isHidden());
    }
};

LV_TEST_CLASS(TstSideFrame)
#include "tst_sideframe.moc"
