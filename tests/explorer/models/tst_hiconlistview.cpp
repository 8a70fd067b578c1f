// The thumbnail strip through its behaviour: the cell size it hands its model,
// sideways wheel scrolling and the scrolling period, the remove button, the tool
// tips, the cell menu, keys and removal, and internal and external drops by the
// side rule between cells.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoSandbox.h"
#include "CoSandboxPrompt.h"
#include "CoToolTip.h"
#include "HIconListItemDelegate.h"
#include "HIconListView.h"
#include "StripTestModel.h"

#include "../thumbnail/ThumbnailFixture.h"

#include <QMimeData>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// A strip whose drags can be declared internal: a test has no drag in progress
// whose source the events could name.
class TestStrip : public HIconListView
{
public:
    using HIconListView::HIconListView;
    using HIconListView::startDrag;
    // Set by startInternalDrag() and not reset by the fixture, so a test that needs an external
    // drag has to run it before the internal one.
    bool internal = false;

protected:
    bool isInternalDrag(const QDropEvent *) const override { return internal; }
};

// Keys that reach the strip's parent.
class KeyRecorder : public QWidget
{
public:
    // Key codes in order of arrival, without modifiers. A key the strip handles itself does not
    // get here, so an empty list means the strip kept everything.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// Stands in for the folder question. The answer is a null string until a test sets one, which
// counts as a refusal, and asked tells how often the question came up. A retry is declined.
class AnswerPrompt : public CoSandboxPrompt
{
public:
    QString answer;
    int asked = 0;
    QString choose(const QString &, const QString &, const QString &) override
    {
        ++asked;
        return answer;
    }
    bool askRetry(const QString &, const QString &) override { return false; }
};

// Shared by the strips under test and by the expected sizes and indicator positions, so both sides
// change together.
constexpr int kSpacing = 8;

// A shown strip with a model of numbered rows inside a parent that records keys. The strip belongs
// to parent, and the delegate and model belong to the strip, so destroying parent frees them all
// and the raw pointers need no delete.
struct FixtureHiconlistview
{
    KeyRecorder parent;
    TestStrip *strip;
    HIconListItemDelegate *delegate;
    StripTestModel *model;

    explicit FixtureHiconlistview(int rows, int width = 700)
    {
        auto *layout = new QVBoxLayout(&parent);
        layout->setContentsMargins(0, 0, 0, 0);
        strip = new TestStrip(&parent);
        layout->addWidget(strip);
        // As the tabs set their strips up.
        strip->setSpacing(kSpacing);
        strip->setSelectionMode(QAbstractItemView::ContiguousSelection);
        strip->setDragDropMode(QAbstractItemView::DragDrop);
        delegate = new HIconListItemDelegate(strip);
        strip->setListItemDelegate(delegate);
        strip->setCellSize(60, 40);
        model = new StripTestModel(rows, strip);
        strip->setListModel(model);
        // The height comes from the size hint, which depends on the spacing and cell size, so
        // those are set first. The width decides whether the cells fit: 30 cells of 60 pixels need
        // at least 1800, so a width of 300 has to scroll.
        parent.resize(width, strip->sizeHint().height());
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // A list view may put its layout off. Doing it now gives cell() final rectangles before
        // the first event is sent.
        strip->doItemsLayout();
    }

    // In viewport coordinates, the same ones the events below use. The rectangle moves when the
    // strip scrolls or rows change, so tests ask again after either.
    QRect cell(int row) const { return strip->visualRect(model->index(row, 0)); }

    void move(const QPoint &p)
    {
        // Sent straight to the viewport, so it is handled before move() returns and the real mouse
        // pointer plays no part. No button is down, which makes it a hover and not a drag.
        QMouseEvent event(QEvent::MouseMove, p, strip->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(strip->viewport(), &event);
    }

    void wheel(const QPoint &angle, const QPoint &pixels = QPoint())
    {
        // The position is over the first cell at the time of the call. The event goes to the
        // viewport directly, so it arrives even when that cell has been scrolled out of view.
        const QPoint p = cell(0).center();
        QWheelEvent event(p, strip->viewport()->mapToGlobal(p), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &event);
    }

    // One drag over the strip at p, dropped when drop is true; whether the last
    // move was accepted and the indicator it left.
    struct DragResult
    {
        bool entered = false;
        bool accepted = false;
        QRect indicator;
    };
    // Plays the event sequence of a drag by hand: enter, move, then drop or leave, all at the same
    // point and all handled before the call returns. The caller keeps ownership of data.
    DragResult drag(const QPoint &p, QMimeData *data, bool drop)
    {
        DragResult result;
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(p, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip->viewport(), &enter);
        result.entered = enter.isAccepted();
        // A widget that refuses the enter event gets no moves or drop from Qt, so the sequence
        // ends here with accepted false and a null indicator.
        if (!result.entered)
            return result;
        QDragMoveEvent move(p, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip->viewport(), &move);
        result.accepted = move.isAccepted();
        // Read before the drop or leave, since either one ends the drag the indicator belongs to.
        result.indicator = strip->dropIndicatorRect();
        // The drop is sent even when the move was refused. The tests of refused positions thus
        // also prove that the strip itself ignores such a drop and leaves the order alone.
        if (drop) {
            QDropEvent dropEvent(p, actions, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(strip->viewport(), &dropEvent);
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(strip->viewport(), &leave);
        }
        return result;
    }

    // Starts a drag of rows first..last inside the strip.
    void startInternalDrag(int first, int last)
    {
        // Replaces the whole selection, so rows chosen earlier in a test do not travel with the
        // drag.
        strip->selectionModel()->select(QItemSelection(model->index(first, 0), model->index(last, 0)),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        strip->startDrag(Qt::MoveAction);
        // From here on isInternalDrag() answers true, and the events drag() sends count as coming
        // from the strip itself.
        strip->internal = true;
    }
};

// The caller owns the result. The file need not exist: these tests look only at the name the model
// lists, so "a.jpg" becomes the local path /dropped/a.jpg and shows up as a row named a.jpg.
QMimeData *fileDrop(const QString &name)
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/dropped/") + name)});
    return data;
}

// Expected names for rows numbered at the start: order({0, 2, 1}) gives "0", "2", "1", which reads
// as the old row numbers in their new order.
QStringList order(std::initializer_list<int> rows)
{
    QStringList list;
    for (int row : rows)
        list << QString::number(row);
    return list;
}

} // namespace

class TstHIconListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test, also after one that failed halfway. These settings are shared by the
    // whole process and would otherwise carry over into the next test.
    void cleanup()
    {
        CoSandbox::setEnabledForTesting(false);
        // The prompt a test installs is a local variable of that test and is gone by now, so the
        // pointer to it must not stay registered.
        CoSandboxPrompt::setInstance(nullptr);
        CoToolTip::showText(QPoint(), QString());
    }

    void cellSizeReachesTheModelInDevicePixels()
    {
        HIconListView strip;
        auto *delegate = new HIconListItemDelegate(&strip);
        strip.setSpacing(kSpacing);
        strip.setListItemDelegate(delegate);
        strip.setCellSize(98, 74);
        // Set before there is a model, so the model can only learn of it when it is attached.
        delegate->setCellFill(true);
        StripTestModel model;
        strip.setListModel(&model);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        const qreal scale = strip.window()->windowHandle()->devicePixelRatio();
        // Sizes are set in logical pixels and reach the model in device pixels. At a ratio of 1.5,
        // for example, 98 x 74 becomes 147 x 111.
        QCOMPARE(model.cellSize(), QSize(qRound(98 * scale), qRound(74 * scale)));
        QCOMPARE(model.cellFill(), true);
        // One row of cells with room for the scroll bar.
        QCOMPARE(strip.sizeHint().height(), 74 + 2 * kSpacing + 14);

        // A later size reaches the model; a replaced delegate no longer does.
        strip.setCellSize(50, 40);
        QCOMPARE(model.cellSize(), QSize(qRound(50 * scale), qRound(40 * scale)));
        auto *other = new HIconListItemDelegate(&strip);
        strip.setListItemDelegate(other);
        delegate->setCellSize(QSize(10, 10));
        // Still the 50 x 40 from before: neither the exchange of delegates nor the 10 x 10 given
        // to the old one shows up in the model.
        QCOMPARE(model.cellSize(), QSize(qRound(50 * scale), qRound(40 * scale)));
        other->setCellSize(QSize(30, 20));
        QCOMPARE(model.cellSize(), QSize(qRound(30 * scale), qRound(20 * scale)));
        // The fill was switched on for the first delegate only, so the model now follows the new
        // delegate's default.
        QCOMPARE(model.cellFill(), false);
    }

    // The same strip under a scale factor of 2, in a child process.
    void cellSizeScalesWithTheScreen()
    {
        // This half runs in the child, where the variable is set. The parent process skips it and
        // starts the same test function again below.
        if (qEnvironmentVariableIsSet("LV_STRIP_SCALE_PROBE")) {
            HIconListView strip;
            strip.setListItemDelegate(new HIconListItemDelegate(&strip));
            strip.show();
            QVERIFY(QTest::qWaitForWindowExposed(&strip));
            // Size first and model second, the reverse of the later change in the test above: the
            // model has to receive the current size on being attached. With a factor of 2, 98 x 74
            // becomes 196 x 148.
            strip.setCellSize(98, 74);
            StripTestModel model;
            strip.setListModel(&model);
            QCOMPARE(model.cellSize(), QSize(196, 148));
            return;
        }
        QTemporaryDir home;
        // Qt reads the factor when the application starts, so setting it cannot affect this
        // process. The child inherits it, and it is unset right after the run so that later
        // children start without it.
        qputenv("QT_SCALE_FACTOR", "2");
        const auto run = ThumbnailFixture::runChild(QStringLiteral("hiconlistview"),
                                                    QStringLiteral("cellSizeScalesWithTheScreen"), home.path(),
                                                    "LV_STRIP_SCALE_PROBE");
        qunsetenv("QT_SCALE_FACTOR");
        // The child's output becomes the failure message, since its own checks are not reported in
        // this process.
        QVERIFY2(!run.crashed && run.exitCode == 0, qPrintable(run.output));
    }

    void verticalWheelScrollsSideways()
    {
        FixtureHiconlistview f(30, 300);
        QScrollBar *bar = f.strip->horizontalScrollBar();
        // Guards the rest of the test: without a scroll range each value would stay 0 and the
        // comparisons would say nothing.
        QVERIFY(bar->maximum() > 0);
        // One notch of a sideways wheel gives the reference distance that the vertical turn is
        // measured against.
        f.wheel(QPoint(-120, 0));
        const int horizontal = bar->value();
        QVERIFY(horizontal > 0);
        bar->setValue(0);
        // A vertical turn of the same size, with a pixel delta that is not used.
        f.wheel(QPoint(0, -120), QPoint(0, -3));
        QCOMPARE(bar->value(), horizontal);
        // A turn the other way by the same amount must lead back exactly to the start.
        f.wheel(QPoint(0, 120));
        QCOMPARE(bar->value(), 0);
    }

    void scrollingLastsUntilTheStepsStop()
    {
        FixtureHiconlistview f(30, 300);
        QScrollBar *bar = f.strip->horizontalScrollBar();
        QVERIFY(!f.delegate->isInScrolling());
        bar->setValue(10);
        QVERIFY(f.delegate->isInScrolling());
        // Shorter than the period, so the second step falls inside it. A period counted from the
        // first step would end about 40 ms after the second and fail the elapsed check below.
        QTest::qWait(60);
        bar->setValue(20);
        QElapsedTimer sinceLastStep;
        sinceLastStep.start();
        QVERIFY(f.delegate->isInScrolling());
        // The period ends 100 ms after the last step, not after the first.
        QTRY_VERIFY_WITH_TIMEOUT(!f.delegate->isInScrolling(), 2000);
        // Five milliseconds of slack, because the clock starts a little after the step and timers
        // may fire slightly early.
        QVERIFY(sinceLastStep.elapsed() >= HIconListView::ScrollSettleMs - 5);
        // Setting the value it already has is no step.
        bar->setValue(20);
        QVERIFY(!f.delegate->isInScrolling());
    }

    void removeButtonFollowsTheHoveredCell()
    {
        FixtureHiconlistview f(5);
        f.strip->setRemoveButtonEnabled(true);
        auto *button = LvTest::child<CoIconButton>(f.strip, "removeButton");
        // Enabling the button does not show it: a cell has to be hovered first.
        QVERIFY(!button->isVisible());

        f.move(f.cell(2).center());
        QVERIFY(button->isVisible());
        QCOMPARE(f.strip->hoveredIndex().row(), 2);
        // Three pixels in from the cell's top right corner. QRect::right() is the last pixel
        // inside, so a cell spanning 0 to 59 has the button end at 56.
        QCOMPARE(button->geometry().right(), f.cell(2).right() - 3);
        QCOMPARE(button->geometry().top(), f.cell(2).top() + 3);

        // Off every cell: hidden.
        f.move(QPoint(f.cell(4).right() + 40, f.cell(4).center().y()));
        QVERIFY(!button->isVisible());
        QVERIFY(!f.strip->hoveredIndex().isValid());

        // Leaving the strip and coming back to the same cell.
        f.move(f.cell(2).center());
        QEvent leave(QEvent::Leave);
        // Goes to the strip and not to its viewport, unlike the mouse moves.
        QApplication::sendEvent(f.strip, &leave);
        QVERIFY(!button->isVisible());
        // The same cell as before the leave. The button only returns if leaving also forgot the
        // hovered cell, as otherwise this move would look like no change.
        f.move(f.cell(2).center());
        QVERIFY(button->isVisible());

        // No button while the strip scrolls.
        f.delegate->setInScrolling(true);
        f.move(f.cell(3).center());
        QVERIFY(!button->isVisible());
        f.delegate->setInScrolling(false);

        // Clicking it removes that cell, though another one is selected, and the
        // cell that takes its place gets the button.
        f.strip->setCurrentIndex(f.model->index(0, 0));
        f.move(f.cell(2).center());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCOMPARE(f.model->names(), order({0, 1, 3, 4}));
        // One call for one row starting at row 2. The current row 0 is untouched, so the button
        // works on the hovered cell and not on the selection.
        QCOMPARE(f.model->removeCalls, (QList<QPair<int, int>>{{2, 1}}));
        QVERIFY(button->isVisible());
        // Still row 2, but it is now the entry named 3 that has moved up under the pointer.
        QCOMPARE(f.strip->hoveredIndex().row(), 2);

        // Switched off: never shown.
        f.strip->setRemoveButtonEnabled(false);
        f.move(f.cell(1).center());
        QVERIFY(!button->isVisible());
    }

    void toolTipRidesAboveTheCell()
    {
        FixtureHiconlistview f(4);
        f.model->items[1].name = QStringLiteral("holiday.jpg");
        f.strip->setToolTipEnabled(true);
        f.move(f.cell(1).center());
        QVERIFY(CoToolTip::isVisible());
        QCOMPARE(CoToolTip::text(), QStringLiteral("holiday.jpg"));
        // The rectangle is in the strip's coordinates, so the cell, known in viewport coordinates,
        // is shifted by the viewport's position.
        QCOMPARE(TipLabel::instance->tipRect(), f.cell(1).translated(f.strip->viewport()->pos()));
        const QPoint shown = TipLabel::instance->pos();

        // Where the tip window puts a tip asked for 12 pixels above the cell's
        // bottom-left corner.
        CoToolTip::showText(QPoint(), QString());
        // Hiding may take a moment, so it is polled. The tip must be gone before the next call, or
        // the position compared would be that of the old tip.
        QTRY_VERIFY(!CoToolTip::isVisible());
        const QRect cell = f.cell(1);
        CoToolTip::showText(f.strip->viewport()->mapToGlobal(cell.bottomLeft() - QPoint(0, 12)),
                            QStringLiteral("holiday.jpg"), f.strip, cell);
        // Compared with a second tip asked for in the same way and not with fixed numbers, because
        // the tip window has the last word on where it goes.
        QCOMPARE(TipLabel::instance->pos(), shown);

        f.move(f.cell(1).center());
        f.move(QPoint(f.cell(3).right() + 30, f.cell(3).center().y()));
        QTRY_VERIFY(!CoToolTip::isVisible());

        // Tips switched off.
        f.strip->setToolTipEnabled(false);
        f.move(f.cell(2).center());
        QVERIFY(!CoToolTip::isVisible());
    }

    void cellMenuPressSelectsAndReports()
    {
        FixtureHiconlistview f(4);
        // Relative to each cell: x from 40 to 59 and y from 0 to 11. The offset (45, 5) used below
        // lies inside it.
        f.strip->setCellMenuRect(QRect(40, 0, 20, 12));
        QSignalSpy clicked(f.strip, &HIconListView::cellMenuClicked);
        f.strip->setCurrentIndex(f.model->index(0, 0));

        const QPoint hot = f.cell(2).topLeft() + QPoint(45, 5);
        QTest::mousePress(f.strip->viewport(), Qt::LeftButton, Qt::NoModifier, hot);
        // Checked before the button is released, because the press alone has to report.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(clicked.at(0).at(1).toPoint(), f.strip->viewport()->mapToGlobal(hot));
        QCOMPARE(f.strip->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(f.strip->selectionModel()->selectedRows().first().row(), 2);
        QTest::mouseRelease(f.strip->viewport(), Qt::LeftButton, Qt::NoModifier, hot);

        // Outside the hot area, or with a modifier held: an ordinary click.
        QTest::mouseClick(f.strip->viewport(), Qt::LeftButton, Qt::NoModifier, f.cell(1).center());
        // The point lies in the hot area of row 3, but Shift turns the press into an ordinary
        // selection: the count stays at 1 and the current row moves to 3.
        QTest::mouseClick(f.strip->viewport(), Qt::LeftButton, Qt::ShiftModifier, f.cell(3).topLeft() + QPoint(45, 5));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(f.strip->currentIndex().row(), 3);
    }

    void removalTakesRunsFromTheLast()
    {
        FixtureHiconlistview f(7);
        // Rows 1, 2 and 5 leave a gap, which the fixture's contiguous mode is not meant for.
        f.strip->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (int row : {1, 2, 5})
            f.strip->selectionModel()->select(f.model->index(row, 0), QItemSelectionModel::Select);
        f.strip->removeSelectedFiles();
        // Each pair is first row and count. Going from the back keeps the remaining numbers valid:
        // with rows 1 and 2 removed first, the old row 5 would already have become row 3.
        QCOMPARE(f.model->removeCalls, (QList<QPair<int, int>>{{5, 1}, {1, 2}}));
        QCOMPARE(f.model->names(), order({0, 3, 4, 6}));

        // Delete and Backspace remove the selection of the focused strip.
        f.model->removeCalls.clear();
        QApplication::setActiveWindow(&f.parent);
        QVERIFY(QTest::qWaitForWindowActive(&f.parent));
        f.strip->setFocus();
        f.strip->setCurrentIndex(f.model->index(0, 0));
        QTest::keyClick(f.strip, Qt::Key_Delete);
        QCOMPARE(f.model->names(), order({3, 4, 6}));
        // Rows are 3, 4, 6 at this point, so row 2 is the entry named 6.
        f.strip->setCurrentIndex(f.model->index(2, 0));
        QTest::keyClick(f.strip, Qt::Key_Backspace);
        QCOMPARE(f.model->names(), order({3, 4}));

        f.strip->removeAllFiles();
        QCOMPARE(f.model->rowCount(), 0);
        // An empty strip asks nothing of its model.
        f.model->removeCalls.clear();
        f.strip->removeAllFiles();
        f.strip->removeSelectedFiles();
        QVERIFY(f.model->removeCalls.isEmpty());
    }

    void bypassKeysReachTheParent()
    {
        FixtureHiconlistview f(4);
        QApplication::setActiveWindow(&f.parent);
        QVERIFY(QTest::qWaitForWindowActive(&f.parent));
        f.strip->setFocus();
        f.strip->setCurrentIndex(f.model->index(1, 0));
        QTest::keyClick(f.strip, Qt::Key_Right);
        QCOMPARE(f.strip->currentIndex().row(), 2);
        QVERIFY(f.parent.keys.isEmpty());

        f.strip->setBypassKeyList({Qt::Key_Right, Qt::Key_Space});
        QTest::keyClick(f.strip, Qt::Key_Right);
        // The current row stays at 2: a bypassed key goes to the parent instead of the strip, not
        // to both.
        QCOMPARE(f.strip->currentIndex().row(), 2);
        QCOMPARE(f.parent.keys, QList<int>{Qt::Key_Right});
    }

    // Rows 3 to 5 are dragged each time. The gaps directly before and after the block, and
    // positions within it, would change nothing and must be refused. Elsewhere the left half of a
    // cell means in front of it and the right half behind it: row 7, left half, puts the block
    // between 6 and 7.
    void internalDropsBySide_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("dx"); // from the cell's left edge; negative from its right edge
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("order");
        const QStringList unchanged = order({0, 1, 2, 3, 4, 5, 6, 7, 8});
        QTest::newRow("row 4 left half") << 4 << 10 << false << unchanged;
        QTest::newRow("row 6 left edge") << 6 << 0 << false << unchanged;
        QTest::newRow("row 2 right edge") << 2 << -1 << false << unchanged;
        QTest::newRow("row 5 right half") << 5 << -10 << false << unchanged;
        QTest::newRow("row 7 left half") << 7 << 10 << true << order({0, 1, 2, 6, 3, 4, 5, 7, 8});
        QTest::newRow("row 8 right half") << 8 << -10 << true << order({0, 1, 2, 6, 7, 8, 3, 4, 5});
        QTest::newRow("row 1 right edge") << 1 << -1 << true << order({0, 1, 3, 4, 5, 2, 6, 7, 8});
        QTest::newRow("row 0 left half") << 0 << 5 << true << order({3, 4, 5, 0, 1, 2, 6, 7, 8});
    }
    void internalDropsBySide()
    {
        QFETCH(int, row);
        QFETCH(int, dx);
        QFETCH(bool, accepted);
        QFETCH(QStringList, order);
        // Nine cells of 60 pixels with their spacing fit into 900, so every target is visible
        // without scrolling.
        FixtureHiconlistview f(9, 900);
        f.startInternalDrag(3, 5);
        const QRect cell = f.cell(row);
        // Negative offsets count back from the last pixel: -1 gives cell.right() itself and -10
        // gives nine pixels before it.
        const QPoint p(dx >= 0 ? cell.left() + dx : cell.right() + dx + 1, cell.center().y());
        // Left empty, since an internal drop moves the rows of the strip's own drag and needs no
        // URLs.
        QMimeData data;
        const auto result = f.drag(p, &data, true);
        QVERIFY(result.entered);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.indicator.isNull(), !accepted);
        QCOMPARE(f.model->names(), order);
        // An internal drop rearranges entries and must not load files.
        QVERIFY(f.model->loadRows.isEmpty());
    }

    void dropMidwayBetweenCells()
    {
        FixtureHiconlistview f(4);
        const QRect left = f.cell(1);
        const QRect right = f.cell(2);
        QVERIFY(right.left() - left.right() > 2);
        const int y = left.center().y();
        // The right cell's before side and the left cell's after side.
        const int mid = (left.right() + right.left() + 1) / 2;
        std::unique_ptr<QMimeData> data(fileDrop("a.jpg"));
        const auto before = f.drag(QPoint(mid, y), data.get(), true);
        QVERIFY(before.accepted);
        QCOMPARE(before.indicator.left(), right.left() - kSpacing / 2);
        const auto after = f.drag(QPoint(left.right() + 1, y), data.get(), true);
        QVERIFY(after.accepted);
        // With the same numbers both indicators start at 64: 68 - 4 for the right cell's side and
        // 59 + 4 + 1 for the left one's. The line must not jump when the pointer crosses the
        // middle of the gap.
        QCOMPARE(after.indicator.left(), left.right() + kSpacing / 2 + 1);
        // Both land in front of row 2.
        QCOMPARE(f.model->loadRows, (QList<int>{2, 2}));
        QCOMPARE(f.model->names(), (QStringList{"0", "1", "a.jpg", "a.jpg", "2", "3"}));
        // The drop selects what it added.
        QCOMPARE(f.strip->selectionModel()->selectedRows().size(), 1);
        // The second file went in front of the first, so the newest entry is row 2 and the first
        // drop's selection has been replaced.
        QCOMPARE(f.strip->currentIndex().row(), 2);
    }

    void dropsOnEmptySpace()
    {
        FixtureHiconlistview f(3);
        const QPoint empty(f.cell(2).right() + 60, f.cell(2).center().y());
        std::unique_ptr<QMimeData> data(fileDrop("z.png"));
        const auto external = f.drag(empty, data.get(), true);
        QVERIFY(external.accepted);
        QVERIFY(external.indicator.isNull());
        // The row -1 stands for no particular place, and the file is appended at the end.
        QCOMPARE(f.model->loadRows, QList<int>{-1});
        QCOMPARE(f.model->names(), (QStringList{"0", "1", "2", "z.png"}));

        f.startInternalDrag(0, 1);
        QMimeData own;
        const auto internal = f.drag(QPoint(f.cell(3).right() + 60, f.cell(3).center().y()), &own, true);
        // Empty space names no gap between cells, so an internal drag is refused there although an
        // external one is taken.
        QVERIFY(!internal.accepted);
        QVERIFY(f.model->moveCalls.isEmpty());
        QCOMPARE(f.model->names(), (QStringList{"0", "1", "2", "z.png"}));
    }

    void externalDragsTheModelRefuses()
    {
        FixtureHiconlistview f(3);
        f.model->acceptDrops = false;
        std::unique_ptr<QMimeData> data(fileDrop("a.jpg"));
        QVERIFY(!f.drag(f.cell(1).center(), data.get(), false).entered);
        // A strip with a model of another kind takes no outside drop.
        QStandardItemModel other;
        f.strip->setModel(&other);
        // The strip's former model would accept again, so the refusal below can only come from the
        // model now set.
        f.model->acceptDrops = true;
        QVERIFY(!f.drag(QPoint(5, 5), data.get(), false).entered);
    }

    void dropsAskForFolderAccessWhenSet()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/in/photo.jpg";
        QVERIFY(LvTest::writeFile(file, "x"));
        FixtureHiconlistview f(2);
        f.strip->setAskDirPermission(true);
        AnswerPrompt prompt;
        CoSandboxPrompt::setInstance(&prompt);
        CoSandbox::setEnabledForTesting(true);
        // The folder above the one holding the file is denied, so reading the photo depends on the
        // answer to the prompt.
        CoSandbox::setDeniedDirsForTesting({dir.path()});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});

        // Refused: the drop is handled but nothing is added.
        const QPoint p(f.cell(1).right() + 40, f.cell(1).center().y());
        // The answer is still null here. The drag itself is accepted before the question is asked,
        // and the refusal only shows in the unchanged row count.
        QVERIFY(f.drag(p, &data, true).accepted);
        QCOMPARE(prompt.asked, 1);
        QCOMPARE(f.model->rowCount(), 2);

        prompt.answer = dir.path() + "/in";
        f.drag(p, &data, true);
        QCOMPARE(f.model->names(), (QStringList{"0", "1", "photo.jpg"}));

        // Not sandboxed: nothing is asked.
        CoSandbox::setEnabledForTesting(false);
        f.drag(p, &data, true);
        QCOMPARE(prompt.asked, 2);
        // The photo is added a second time, because a file already in the strip is not filtered
        // out. The count of questions stays at 2.
        QCOMPARE(f.model->rowCount(), 4);
    }
};

LV_TEST_CLASS(TstHIconListView)
#include "tst_hiconlistview.moc"
