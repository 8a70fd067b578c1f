// The frame of a tool property widget: its title bar, the standard buttons, the
// "more" toggles, the compare controls, Return, the mask controls' place and the
// scroll area's height.
#include "PropertyDoubles.h"

#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>

using namespace EditorTest;
using namespace PropertyTest;

namespace {

// Opens the picture during construction, so a test can show a tool at once. The history then holds
// one entry, and applying a tool raises it to two.
struct FixturePropertyframe : Editor
{
    explicit FixturePropertyframe(const WidgetOptions &options = WidgetOptions())
        : Editor(options)
    {
        open();
    }
};

// Hands a left button event straight to the widget's view handler, without going through the
// canvas. On release the set of held buttons is empty, as Qt reports it, because the released
// button no longer counts. The source argument lets a test pass the event off as one synthesized
// from touch.
void mouse(EditorPropertyWidget *widget, QEvent::Type type, Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier, source);
    widget->viewMouseEvent(&event, false);
}

QLabel *compareLabel(EditorArea *area)
{
    return LvTest::child<QLabel>(area->graphicsView(), "compareLabel");
}

} // namespace

// Each test builds its own editor, so widgets, history and preview mode do not carry over from one
// test to the next. The interface texts are the exception: they are loaded once before the first
// test, and the comparisons with labels such as "More" or "Before" depend on them.
class TstPropertyFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void titleBarFollowsSetTitle()
    {
        FixturePropertyframe f;
        // Made by hand instead of through the box, which leaves the title unset until the test
        // sets it.
        auto *bare = new InvertWidget(f.area(), WidgetOptions());
        auto *title = LvTest::child<QFrame>(bare, "editorPropertyTitle");
        bare->show();
        QVERIFY(!title->isVisible());
        // An empty help id shows the title bar but keeps the help button hidden; the id given
        // below brings the button out.
        bare->setTitle(QStringLiteral("Invert"), QString());
        QVERIFY(title->isVisible());
        QVERIFY(!LvTest::child<CoIconButton>(bare, "helpButton")->isVisible());
        QCOMPARE(LvTest::child<CoIconButton>(bare, "titleButton")->text(), QStringLiteral("Invert"));
        bare->setTitle(QStringLiteral("Invert"), QStringLiteral("invert"));
        QVERIFY(LvTest::child<CoIconButton>(bare, "helpButton")->isVisible());
        QCOMPARE(bare->helpId(), QStringLiteral("invert"));
        delete bare;

        // The close button closes without applying.
        InvertWidget *w = f.show();
        LvTest::child<CoIconButton>(w, "closeButton")->click();
        QVERIFY(!w->isActive());
        QVERIFY(!f.box()->isVisible());
        // One entry is the opened picture alone; an applied result would have made it two.
        QCOMPARE(f.area()->historyManager()->entryCount(), 1);
    }

    void standardButtonsTakeTheirCells()
    {
        FixturePropertyframe f;
        InvertWidget *w = f.show();
        auto *grid = LvTest::child<QFrame>(w, "editorPropertyBottom")->findChild<QGridLayout *>();
        QVERIFY(grid);
        // Gives row, column and column span of a button in the bottom grid. A button that is not
        // in the grid yields {-1, -1, 0}, which matches none of the expected cells.
        auto cellOf = [&](QWidget *button) {
            const int index = grid->indexOf(button);
            int row = -1, column = -1, rows = 0, columns = 0;
            if (index >= 0)
                grid->getItemPosition(index, &row, &column, &rows, &columns);
            return QList<int>{row, column, columns};
        };
        QCOMPARE(cellOf(w->resetButton()), (QList<int>{1, 1, 1}));
        QCOMPARE(cellOf(w->cancelButton()), (QList<int>{2, 0, 1}));
        QCOMPARE(cellOf(w->applyButton()), (QList<int>{2, 1, 1}));
        QCOMPARE(static_cast<CoIconButton *>(w->applyButton())->iconName(), QStringLiteral("common_apply"));
        QCOMPARE(static_cast<CoIconButton *>(w->applyButton())->iconColorSet(), QStringLiteral("APPLY"));
        // A split row: the square split toggle, then a compare button without icon.
        auto *split = static_cast<CoIconButton *>(w->compareSplitButton());
        QCOMPARE(split->iconName(), QStringLiteral("common_compare_split"));
        QVERIFY(split->isCheckable());
        // The limit on the width keeps the toggle from being wider than it is high, leaving the
        // rest of the cell to the compare button.
        QVERIFY(split->maximumWidth() <= split->height());
        QVERIFY(static_cast<CoIconButton *>(w->compareButton())->iconName().isEmpty());

        // The preset button takes over cell (1, 1), where the reset button was found above.
        w->addPresetButton();
        QCOMPARE(cellOf(w->presetButton()), (QList<int>{1, 1, 1}));
        QCOMPARE(static_cast<CoIconButton *>(w->presetButton())->text(), QStringLiteral("Presets..."));
        InvertWidget other(f.area(), WidgetOptions());
        auto *otherGrid = LvTest::child<QFrame>(&other, "editorPropertyBottom")->findChild<QGridLayout *>();
        // With the compare button removed first, the preset button starts in column 0 and spans
        // both columns. The order matters, since the cell is chosen with the compare button
        // already gone.
        other.setCompareButton(nullptr);
        other.addPresetButton();
        int row, column, rows, columns;
        otherGrid->getItemPosition(otherGrid->indexOf(other.presetButton()), &row, &column, &rows, &columns);
        QCOMPARE((QList<int>{row, column, columns}), (QList<int>{1, 0, 2}));
    }

    void moreToggles()
    {
        WidgetOptions options;
        options.moreButtons = 3;
        FixturePropertyframe f(options);
        InvertWidget *w = f.show();
        QCOMPARE(w->moreButtonCount(), 3);
        // Every pair starts collapsed, and the widget heard it although nothing changed.
        QCOMPARE(w->toggled, (QList<QPair<int, bool>>{{0, false}, {1, false}, {2, false}}));
        w->toggled.clear();
        // Valid indexes run from 0 to 2, so 5 and the first one past the end, 3, are both ignored
        // without a report.
        w->setMoreButtonChecked(true, 5);
        w->setMoreButtonChecked(true, 3);
        QVERIFY(w->toggled.isEmpty());
        // Index -1 addresses all pairs. Each is reported even though all were already collapsed,
        // so a widget must cope with being told a state it already has.
        w->setMoreButtonChecked(false, -1);
        QCOMPARE(w->toggled, (QList<QPair<int, bool>>{{0, false}, {1, false}, {2, false}}));
        w->toggled.clear();
        w->setMoreButtonChecked(true, 1);
        QCOMPARE(w->toggled, (QList<QPair<int, bool>>{{1, true}}));
        QVERIFY(w->isMoreButtonChecked(1));
        // The labels are found in the order of their pairs, so labels.at(1) belongs to index 1. An
        // expanded pair reads "Less", a collapsed one "More".
        const QList<CoIconButton *> labels = w->findChildren<CoIconButton *>(QStringLiteral("moreLabel"));
        QCOMPARE(labels.size(), 3);
        QCOMPARE(labels.at(1)->text(), QStringLiteral("Less"));
        QCOMPARE(labels.at(0)->text(), QStringLiteral("More"));
        QCOMPARE(labels.at(0)->property("_fontSize").toString(), QStringLiteral("small"));
        // The label toggles its pair.
        w->toggled.clear();
        labels.at(1)->click();
        QCOMPARE(w->toggled, (QList<QPair<int, bool>>{{1, false}}));
        QCOMPARE(labels.at(1)->text(), QStringLiteral("More"));
    }

    // Return or Enter applies only while the apply button is enabled and the editor is not
    // waiting. Each condition is broken alone and then restored, so that a refusal can have just
    // one cause, and the final Enter is accepted.
    void returnApplies()
    {
        FixturePropertyframe f;
        InvertWidget *w = f.show();
        const QKeySequence ret(Qt::Key_Return);
        QVERIFY(!w->processShortcut(QKeySequence(Qt::Key_M)));
        w->applyButton()->setEnabled(false);
        QVERIFY(!w->processShortcut(ret));
        // This goes through the editing context, to show that the refused key is not taken by
        // anything else there either.
        QVERIFY(!f.area()->processShortcut(QKeySequence(Qt::Key_Enter)));
        QVERIFY(w->isActive());
        w->applyButton()->setEnabled(true);
        f.area()->showWaiting(true, 0);
        QVERIFY(!w->processShortcut(ret));
        f.area()->hideWaiting();
        QVERIFY(f.area()->processShortcut(QKeySequence(Qt::Key_Enter)));
        // The second entry is the applied result, and applying has also closed the widget.
        QCOMPARE(f.area()->historyManager()->entryCount(), 2);
        QVERIFY(!w->isActive());
    }

    void returnWaitsForTheTask()
    {
        FixturePropertyframe f;
        InvertWidget *w = f.show();
        // The gate is in place before the task is requested. Otherwise the worker could finish
        // before the refusal below is checked, and Return would rightly be accepted.
        Gate gate(w->worker);
        w->requestTask();
        QVERIFY(LvTest::waitFor([&] { return w->isTaskRunning(); }));
        QVERIFY(!w->processShortcut(QKeySequence(Qt::Key_Return)));
        // Releasing the gate only lets the worker go on; the end of the task arrives later, so the
        // test waits for it before trying Return again.
        gate.release();
        QVERIFY(LvTest::waitFor([&] { return !w->isTaskRunning(); }));
        QVERIFY(w->processShortcut(QKeySequence(Qt::Key_Return)));
    }

    // A press on the canvas shows the source until release, unless the widget uses
    // presses itself or the split view is on; the compare key works through the
    // compare button.
    void compareControls()
    {
        FixturePropertyframe f;
        InvertWidget *w = f.show();
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplayResult);
        mouse(w, QEvent::MouseButtonPress);
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplaySource);
        QVERIFY(compareLabel(f.area())->isVisible());
        QCOMPARE(compareLabel(f.area())->text(), QStringLiteral("Before"));
        mouse(w, QEvent::MouseButtonRelease);
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplayResult);
        QVERIFY(!compareLabel(f.area())->isVisible());

        // Touch input does not hold.
        mouse(w, QEvent::MouseButtonPress, Qt::MouseEventSynthesizedBySystem);
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplayResult);

        // With the split view on, a press must leave the mode alone, as source and result are
        // already both on screen.
        w->compareSplitButton()->setChecked(true);
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplaySplit);
        mouse(w, QEvent::MouseButtonPress);
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplaySplit);
        mouse(w, QEvent::MouseButtonRelease);
        // The compare key still compares, and comes back to the split view.
        QVERIFY(f.box()->processCompareKey(true));
        QVERIFY(w->compareButton()->isDown());
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplaySource);
        QVERIFY(f.box()->processCompareKey(false));
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplaySplit);
        // Back to the plain result view, so that the next press is ignored because of the cleared
        // flag and not because of the split view.
        w->compareSplitButton()->setChecked(false);

        w->setFlags(EditorPropertyWidget::ViewCompareFlag, false);
        mouse(w, QEvent::MouseButtonPress);
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplayResult);
        mouse(w, QEvent::MouseButtonRelease);

        // A disabled compare button makes the box report the key as not handled, and the preview
        // keeps showing the result.
        w->compareButton()->setEnabled(false);
        QVERIFY(!f.box()->processCompareKey(true));
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplayResult);
    }

    // Space reaches the widget through the editing context; a held key's repeats
    // keep the comparison on until the real release.
    void spaceKeyCompares()
    {
        FixturePropertyframe f;
        f.show();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(f.area()->processKeyEvent(&press));
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplaySource);
        // The last argument marks an auto-repeat event. The release is still reported as handled,
        // but it does not end the comparison; without that distinction the preview would flicker
        // while the key is held.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QVERIFY(f.area()->processKeyEvent(&repeatRelease));
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplaySource);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(f.area()->processKeyEvent(&release));
        QCOMPARE(f.previewMode(), GraphicsImageCompareItem::DisplayResult);
        f.box()->hidePropertyWidget();
        // With no widget shown, Space is left unhandled and stays free for other uses.
        QVERIFY(!f.area()->processKeyEvent(&press));
    }

    void positionReadOut()
    {
        FixturePropertyframe f;
        InvertWidget *w = f.show();
        QList<QVariant> bottom;
        connect(f.box(), &EditorPropertyBox::infoUpdated, this,
                [&](const QString &type, const QVariant &value) {
                    if (type == QLatin1String("pos"))
                        bottom << value;
                });
        // The picture is 400 by 300 and centred on the scene's origin, so the position is the
        // scene point plus (200, 150). Here that gives (0.4, 0.5), which must become pixel (0, 0);
        // rounding would make y 1.
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setScenePos(QPointF(-199.6, -149.5));
        w->sceneMouseEvent(&move);
        // The right edge lies at scene x 200, so 260 is outside the picture and an empty value is
        // sent to clear the read-out.
        move.setScenePos(QPointF(260, 0));
        w->sceneMouseEvent(&move);
        // A press carries the default scene point (0, 0), which is inside the picture. Had it been
        // reported as a position, (200, 150) would appear in the list.
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        w->sceneMouseEvent(&press);
        f.box()->hidePropertyWidget();
        QCOMPARE(bottom, (QList<QVariant>{QPoint(0, 0), QVariant(), QVariant()}));
    }

    // The mask controls sit under the widget's controls while the mask is enabled.
    void maskControls()
    {
        WidgetOptions options;
        options.mask = true;
        options.maskOptions = 1;
        {
            // Without the mask area nothing is made.
            FixturePropertyframe f(options);
            InvertWidget *w = f.show();
            // The mask option stays on even though no control could be made, so code using the
            // control has to test the pointer and not this flag.
            QVERIFY(w->isMaskEnabled());
            QVERIFY(!w->maskControl());
            QVERIFY(!w->isMaskActivated());
        }
        FixturePropertyframe f(options);
        // The mask support is registered before show(), because the widget is made at its first
        // show.
        f.hooks.withMask();
        InvertWidget *w = f.show();
        auto *control = static_cast<TestMaskControl *>(w->maskControl());
        QVERIFY(control && control->isVisible());
        QVERIFY(control->brushDefault);
        // The control receives the whole source picture but no bitmap, so it starts without an
        // existing mask.
        QCOMPARE(control->sourceImage.size(), QSize(400, 300));
        QVERIFY(control->bitmapImage.isNull());
        w->setMaskControlEnabled(false);
        QVERIFY(!control->isEnabled());
        w->setMaskControlEnabled(true);

        // While the mask is shown the split view is off and cannot be switched on.
        w->compareSplitButton()->setChecked(true);
        control->activate(true);
        QVERIFY(!w->compareSplitButton()->isChecked());
        QVERIFY(!w->compareSplitButton()->isEnabled());
        QVERIFY(w->isMaskModified());
        // Leaving the mask makes the split toggle usable again; whether it is also checked again
        // is not tested here.
        control->activate(false);
        QVERIFY(w->compareSplitButton()->isEnabled());

        // The controls get shortcuts first, and comparisons.
        control->takesShortcuts = true;
        QVERIFY(f.area()->processShortcut(QKeySequence(Qt::Key_BracketLeft)));
        QVERIFY(control->calls.contains(QStringLiteral("shortcut:[")));
        // With a mask control present the comparison is passed on to it as well, once for the
        // press and once for the release.
        QVERIFY(f.box()->processCompareKey(true));
        QVERIFY(f.box()->processCompareKey(false));
        QVERIFY(control->calls.contains(QStringLiteral("compare:1")));
        QVERIFY(control->calls.contains(QStringLiteral("compare:0")));

        f.box()->hidePropertyWidget();
        QCOMPARE(control->calls.last(), QStringLiteral("leave"));
        // The pointer is cleared at once, but the control itself is deleted later. No event loop
        // runs in between, so the deferred deletion is sent by hand before looking for leftover
        // children.
        w->setMaskEnabled(false);
        QVERIFY(!w->maskControl());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->findChild<TestMaskControl *>());
    }

    void scrollAreaKeepsOnePixelAtLeast()
    {
        FixturePropertyframe f;
        InvertWidget *w = f.show();
        CoScrollArea *scroll = w->scrollArea();
        // The natural height of the content is the upper limit: a budget of 2000 does not stretch
        // the scroll area beyond it.
        const int content = scroll->widget()->height();
        QVERIFY(content > 1);
        w->setMaxWidgetHeight(2000);
        QCOMPARE(scroll->height(), content);
        // Ten pixels do not even cover the title and the buttons, so nothing is left for the
        // scroll area and its height stops at 1 instead of going to zero or below. Returning to
        // 2000 shows that the small height does not stick.
        w->setMaxWidgetHeight(10);
        QCOMPARE(scroll->height(), 1);
        w->setMaxWidgetHeight(2000);
        QCOMPARE(scroll->height(), content);
    }
};

// The class declares Q_OBJECT in a source file, so the moc output has to be included after it, at
// the end of this file.
LV_TEST_CLASS(TstPropertyFrame)
#include "tst_propertyframe.moc"
