// The layer panel over a layer of three objects: which buttons it offers for the
// current row, the row following the canvas selection, the buttons, drops and the
// box acting on the layer, merge and the object menu left to the mode, drop
// payloads that name no row, and the panel entered for the object mode.
#include "LvTest.h"

#include "CoIconButton.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectLayerFrame.h"
#include "EditorObjectLayer_ItemDelegate.h"
#include "EditorObjectLayer_Model.h"
#include "EditorObjectLayer_TreeView.h"
#include "LayerListFixture.h"

#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

using namespace LayerListTest;

namespace
{

// Puts the panel on screen and turns row numbers into viewport points, so a test can speak of rows
// while real mouse events do the work. The frame keeps working on the layer it was given, so the
// tests declare the layer first and the panel is destroyed before it.
struct LayerPanelUnderTest {
    explicit LayerPanelUnderTest(EditorObjectControlItem *layer)
        : frame(layer, nullptr)
    {
        frame.resize(220, 420);
        frame.show();
        // The view needs its layout before visualRect() gives usable rectangles; without this pass
        // the row and box points could be taken from an unlaid view.
        QCoreApplication::processEvents();
    }
    QWidget *viewport() const { return frame.view()->viewport(); }
    // Asked anew on each call, because rows move when the list is rebuilt. A row the model does
    // not have gives an empty rectangle, so a click worked out from it would miss.
    QRect rowRect(int row) const { return frame.view()->visualRect(frame.model()->index(row)); }
    // A click on the row's thumbnail, beside the box.
    void clickRow(int row) { click(viewport(), QPoint(rowRect(row).left() + 40, rowRect(row).center().y())); }
    QPoint boxCentre(int row) const
    {
        // The cast is unchecked: the view has to keep this delegate type. Asking the delegate for
        // the box keeps the click point in step with what is painted.
        auto *delegate = static_cast<EditorObjectLayer_ItemDelegate *>(frame.view()->itemDelegate());
        return delegate->visibilityRect(rowRect(row)).center();
    }
    // Gives -1 when no row is current, since an invalid index has row -1.
    int currentRow() const { return frame.view()->currentIndex().row(); }
    EditorObjectLayerFrame frame;
};

} // namespace

class TstLayerPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // mergeAndTheObjectMenuOnlyAsk reads an object pointer back out of a QSignalSpy, which can
        // only store argument types the meta-object system knows.
        qRegisterMetaType<EditorObjectItem *>();
        QVERIFY(ObjectLayerTest::loadBundle());
    }

    void stackingButtonsFollowTheCurrentRow()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        panel.clickRow(0);
        // Rows run from the top of the stack down, while order() and the layer's list run from the
        // bottom up. With three objects row 0 is C at index 2, and row 2 is A at index 0.
        QCOMPARE(objects.layer.layer->selectedItemList(), QList<EditorObjectItem *>({ objects.c }));
        QCOMPARE(panel.currentRow(), 0);
        QVERIFY(!panel.frame.forwardButton()->isEnabled());
        QVERIFY(panel.frame.backwardButton()->isEnabled());
        QVERIFY(panel.frame.deleteButton()->isEnabled());
        panel.clickRow(2);
        QVERIFY(panel.frame.forwardButton()->isEnabled());
        QVERIFY(!panel.frame.backwardButton()->isEnabled());
        panel.clickRow(1);
        QVERIFY(panel.frame.forwardButton()->isEnabled());
        QVERIFY(panel.frame.backwardButton()->isEnabled());

        // A lone object is top and bottom at once, so both stacking buttons go off while delete
        // stays on.
        ObjectLayerTest::Layer single;
        single.layer->addItem(new TitledObject(QStringLiteral("only"), Qt::blue));
        LayerPanelUnderTest one(single.layer);
        one.clickRow(0);
        QCOMPARE(one.currentRow(), 0);
        QVERIFY(one.frame.deleteButton()->isEnabled());
        QVERIFY(!one.frame.forwardButton()->isEnabled());
        QVERIFY(!one.frame.backwardButton()->isEnabled());
    }

    void rowFollowsTheCanvasSelection()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        objects.layer.layer->selectItem(objects.a, true);
        QCOMPARE(panel.currentRow(), 2);
        QCOMPARE(panel.frame.currentItem(), objects.a);
        // With false the earlier selection stays, so A and B are now selected together.
        objects.layer.layer->selectItem(objects.b, false);
        QCOMPARE(objects.layer.layer->selectedItemList().size(), 2);
        // Two selected objects have no single row to stand for them, so the panel gives up its
        // current row instead of keeping A's. The buttons that act on one object go off with it.
        QVERIFY(!panel.frame.view()->currentIndex().isValid());
        for (CoIconButton *button : { panel.frame.deleteButton(), panel.frame.duplicateButton(),
                 panel.frame.forwardButton(), panel.frame.backwardButton() })
            QVERIFY(!button->isEnabled());
        QVERIFY(panel.frame.mergeButton()->isEnabled());
    }

    void hidingTheCurrentObjectFromItsBoxKeepsItsRow()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        panel.clickRow(1);
        QCOMPARE(panel.currentRow(), 1);
        // The last argument is the button state after the event: the left button is held on press,
        // and none is on release. The box point is asked for again each time instead of being
        // kept.
        sendMouse(panel.viewport(), QEvent::MouseButtonPress, panel.boxCentre(1), Qt::LeftButton, Qt::LeftButton);
        sendMouse(panel.viewport(), QEvent::MouseButtonRelease, panel.boxCentre(1), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!objects.b->isVisible());
        QCOMPARE(panel.currentRow(), 1);
        // The row has to stay current through the hiding itself. Were it lost, the delete button
        // would go off, and a hidden object could not be removed from the panel.
        QCOMPARE(panel.frame.currentItem(), objects.b);
        QVERIFY(panel.frame.deleteButton()->isEnabled());
        // Showing it again selects it on the canvas.
        sendMouse(panel.viewport(), QEvent::MouseButtonPress, panel.boxCentre(1), Qt::LeftButton, Qt::LeftButton);
        sendMouse(panel.viewport(), QEvent::MouseButtonRelease, panel.boxCentre(1), Qt::LeftButton, Qt::NoButton);
        QVERIFY(objects.b->isVisible());
        QCOMPARE(objects.layer.layer->selectedItemList(), QList<EditorObjectItem *>({ objects.b }));
        QCOMPARE(panel.currentRow(), 1);
    }

    // Merge depends on the layer holding something, not on a current row. The empty layer shows it
    // off, and the first object added turns it on.
    void mergeNeedsAnObject()
    {
        ObjectLayerTest::Layer empty;
        LayerPanelUnderTest panel(empty.layer);
        QCOMPARE(panel.frame.model()->rowCount(), 0);
        QVERIFY(!panel.frame.mergeButton()->isEnabled());
        QVERIFY(!panel.frame.deleteButton()->isEnabled());
        empty.layer->addItem(new TitledObject(QStringLiteral("new"), Qt::blue));
        QCOMPARE(panel.frame.model()->rowCount(), 1);
        QVERIFY(panel.frame.mergeButton()->isEnabled());
        // No click came before this: adding the object alone made its row current.
        QCOMPARE(panel.currentRow(), 0);
    }

    // Removing C leaves B in row 0 and A in row 1.
    void deletingTheCurrentObjectRebuildsTheList()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        panel.clickRow(0);
        QTest::mouseClick(panel.frame.deleteButton(), Qt::LeftButton);
        QCOMPARE(panel.frame.model()->rowCount(), 2);
        QCOMPARE(objects.order(), QStringLiteral("AB"));
        // Whether the layer selects another object after a deletion is left open here. The panel
        // only has to agree with it: one selected object is the current one, and any other number
        // means no current row.
        const QList<EditorObjectItem *> selected = objects.layer.layer->selectedItemList();
        if (selected.size() == 1)
            QCOMPARE(panel.frame.currentItem(), selected.first());
        else
            QVERIFY(!panel.frame.view()->currentIndex().isValid());
        // A was in row 2 of three and is now in row 1 of two, so a list that was not rebuilt would
        // give the wrong row.
        objects.layer.layer->selectItem(objects.a, true);
        QCOMPARE(panel.currentRow(), 1);
    }

    void buttonsActOnTheCurrentObject()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        panel.clickRow(2);
        // A swaps with B, its neighbour above, so ABC becomes BAC and A's row goes from 2 to 1.
        // The next two clicks choose no row again; they rely on A staying current through each
        // restacking.
        QTest::mouseClick(panel.frame.forwardButton(), Qt::LeftButton);
        QCOMPARE(objects.order(), QStringLiteral("BAC"));
        QCOMPARE(panel.frame.currentItem(), objects.a);
        QTest::mouseClick(panel.frame.backwardButton(), Qt::LeftButton);
        QCOMPARE(objects.order(), QStringLiteral("ABC"));
        QTest::mouseClick(panel.frame.duplicateButton(), Qt::LeftButton);
        QCOMPARE(objects.layer.layer->activeItemList(false).size(), 4);
        QCOMPARE(panel.frame.model()->rowCount(), 4);
        // The copy is on top and becomes the current row.
        QCOMPARE(panel.currentRow(), 0);
        // The comparison by pointer shows that the new object is current, not the one it was
        // copied from.
        QVERIFY(panel.frame.currentItem() != objects.a);
        QCOMPARE(panel.frame.currentItem()->titleText(), QStringLiteral("rectangle"));
    }

    void hiddenObjectMovedByTheButtonsStaysCurrent()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        // No row is clicked beforehand: pressing the box has to make row 2 current as well as hide
        // A, or the forward button below would have nothing to move.
        sendMouse(panel.viewport(), QEvent::MouseButtonPress, panel.boxCentre(2), Qt::LeftButton, Qt::LeftButton);
        sendMouse(panel.viewport(), QEvent::MouseButtonRelease, panel.boxCentre(2), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!objects.a->isVisible());
        QCOMPARE(panel.frame.currentItem(), objects.a);
        QTest::mouseClick(panel.frame.forwardButton(), Qt::LeftButton);
        QCOMPARE(objects.order(), QStringLiteral("BAC"));
        QCOMPARE(panel.frame.currentItem(), objects.a);
        // A now has index 1 of three, which is row 3 - 1 - 1 = 1. Being hidden does not take it
        // out of the stacking order.
        QCOMPARE(panel.currentRow(), 1);
    }

    void droppedRowIsRestacked()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        // mimeData() hands its result to the caller, and dropAt gets only a plain pointer, so the
        // payload is owned here for the length of the drop.
        std::unique_ptr<QMimeData> top(panel.frame.model()->mimeData({ panel.frame.model()->index(0) }));
        // C onto the lower half of A's row: the list asks for row 2, the bottom.
        QVERIFY(dropAt(panel.viewport(), QPoint(60, panel.rowRect(2).bottom() - 6), top.get()).dropped);
        // Read from the top, the rows were C, B, A and become B, A, C; from the bottom that is
        // CAB.
        QCOMPARE(objects.order(), QStringLiteral("CAB"));
        QCOMPARE(objects.layer.layer->activeItemList(false).first(), objects.c);
        QCOMPARE(panel.frame.currentItem(), objects.c);
        QCOMPARE(panel.currentRow(), 2);
        // Below the last row: one place above the bottom object.
        std::unique_ptr<QMimeData> nowTop(panel.frame.model()->mimeData({ panel.frame.model()->index(0) }));
        // Row 0 is B by now, as C went to the bottom. B leaves the top and lands just above C, so
        // CAB becomes CBA.
        QVERIFY(dropAt(panel.viewport(), QPoint(60, 200), nowTop.get()).dropped);
        QCOMPARE(objects.order(), QStringLiteral("CBA"));
    }

    void dropNamingNoRowChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Three objects have rows 0 to 2, so 3 is the first number that names none.
        QTest::newRow("beyond the rows") << QByteArray("3");
        QTest::newRow("far beyond") << QByteArray("700000");
        QTest::newRow("negative") << QByteArray("-1");
        // QByteArray::toInt() gives 0 for text and for an empty array, and 0 is a real row. A
        // failed conversion therefore has to be told apart from the number 0.
        QTest::newRow("text") << QByteArray("top");
        QTest::newRow("empty") << QByteArray();
        // The length is passed because the array would otherwise end at the NUL. The literal is in
        // two pieces so that the digit after the escape is not read as part of it. The number
        // before the NUL is 7, beyond the rows.
        QTest::newRow("beyond, NUL after it") << QByteArray("7\0" "1", 3);
    }

    void dropNamingNoRowChangesNothing()
    {
        QFETCH(QByteArray, payload);
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        // B is neither the top nor the bottom object, so a drop that wrongly took up either of
        // those rows would show in the selection.
        objects.layer.layer->selectItem(objects.b, true);
        // Made after the selection, so that only signals from the drop are counted.
        QSignalSpy state(objects.layer.layer, &EditorObjectControlItem::stateChanged);
        std::unique_ptr<QMimeData> data(layerPayload(payload));
        dropAt(panel.viewport(), QPoint(60, 8), data.get(), true);
        QCOMPARE(objects.order(), QStringLiteral("ABC"));
        QCOMPARE(state.count(), 0);
        QCOMPARE(objects.layer.layer->selectedItemList(), QList<EditorObjectItem *>({ objects.b }));
    }

    void numberBeforeANulNamesTheRow()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        // The number ends at the NUL, so the payload names row 2, which is A. Dropped near the
        // upper edge of row 0 it goes on top, and ABC becomes BCA.
        std::unique_ptr<QMimeData> data(layerPayload(QByteArray("2\0" "0", 3)));
        QVERIFY(dropAt(panel.viewport(), QPoint(60, 8), data.get()).dropped);
        QCOMPARE(objects.order(), QStringLiteral("BCA"));
    }

    // The panel only sends signals for these two; whoever listens does the work. The state spy and
    // the order show that the layer itself was left as it was.
    void mergeAndTheObjectMenuOnlyAsk()
    {
        ThreeObjects objects;
        LayerPanelUnderTest panel(objects.layer.layer);
        QSignalSpy merge(&panel.frame, &EditorObjectLayerFrameBase::mergeRequested);
        QSignalSpy menu(&panel.frame, &EditorObjectLayerFrameBase::contextMenuRequested);
        QSignalSpy state(objects.layer.layer, &EditorObjectControlItem::stateChanged);
        QTest::mouseClick(panel.frame.mergeButton(), Qt::LeftButton);
        QCOMPARE(merge.count(), 1);
        const QPoint at(60, panel.rowRect(1).center().y());
        // The event carries the viewport point and the screen point separately. The signal has to
        // pass on the screen point, which is the one a popup menu needs.
        QContextMenuEvent context(QContextMenuEvent::Mouse, at, panel.viewport()->mapToGlobal(at));
        QApplication::sendEvent(panel.viewport(), &context);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toPoint(), panel.viewport()->mapToGlobal(at));
        QCOMPARE(menu.at(0).at(1).value<EditorObjectItem *>(), objects.b);
        // Beside selecting the row's object, nothing of the layer changed.
        QCOMPARE(objects.layer.layer->selectedItemList(), QList<EditorObjectItem *>({ objects.b }));
        QCOMPARE(objects.order(), QStringLiteral("ABC"));
        QCOMPARE(state.count(), 0);
        // Below the rows there is no object to ask about.
        const QPoint below(60, 300);
        // The height of 300 lies below the three rows, and the count staying at 1 shows that no
        // second request was sent.
        QContextMenuEvent none(QContextMenuEvent::Mouse, below, panel.viewport()->mapToGlobal(below));
        QApplication::sendEvent(panel.viewport(), &none);
        QCOMPARE(menu.count(), 1);
    }

    void panelIsEnteredForTheObjectMode()
    {
        const EditorObjectDialogRegistry::LayerFrameFactory &factory
            = EditorObjectDialogRegistry::layerFrameFactory();
        // Has to come before the call: the factory is empty until one is registered, and calling
        // an empty one would end the test run instead of failing this test.
        QVERIFY(factory);
        ThreeObjects objects;
        // With a null parent the unique_ptr is the only owner. It is declared after the objects,
        // so the frame goes before its layer.
        std::unique_ptr<EditorObjectLayerFrameBase> frame(factory(objects.layer.layer, nullptr));
        auto *panel = qobject_cast<EditorObjectLayerFrame *>(frame.get());
        QVERIFY(panel);
        QCOMPARE(panel->model()->rowCount(), 3);
    }
};

LV_TEST_CLASS(TstLayerPanel)
#include "tst_layerpanel.moc"
