// The layer list over a layer of three objects: rows topmost first with hidden
// objects, the painted row of a hidden object, the visibility boxes pressed and
// dragged across, selection beside them, the drag payload and where a drop lands.
#include "LvTest.h"

#include "CoToolTip.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectLayer_ItemDelegate.h"
#include "EditorObjectLayer_Model.h"
#include "EditorObjectLayer_TreeView.h"
#include "LayerListFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace LayerListTest;

namespace
{

// The list as the layer panel makes it.
struct LayerListUnderTest {
    // Model and delegate are created with the view as parent, so they go when it does. The layer
    // comes in as a plain pointer, so the tests declare its owner first and it outlives the list.
    explicit LayerListUnderTest(EditorObjectControlItem *layer)
    {
        model = new EditorObjectLayer_Model(layer, &view);
        view.setModel(model);
        delegate = new EditorObjectLayer_ItemDelegate(&view);
        view.setItemDelegate(delegate);
        model->onLayerChanged();
        // Three rows of 32 pixels take 96 of the 200, which leaves bare ground below them for the
        // press at y 180 and the drops at y 150.
        view.resize(220, 200);
        view.show();
        QCoreApplication::processEvents();
    }
    EditorObjectItem *objectAt(int row) const { return model->itemAt(model->index(row)); }
    QPoint boxCentre(int row) const
    {
        return delegate->visibilityRect(view.visualRect(model->index(row))).center();
    }
    EditorObjectLayer_TreeView view;
    EditorObjectLayer_Model *model;
    EditorObjectLayer_ItemDelegate *delegate;
};

// Sums the differences of red, green and blue, from 0 for equal colours to 765 for black against
// white; alpha is ignored. A pixel of 250, 10, 5 lies 5 + 10 + 5 = 20 from pure red.
int layerListDistance(QRgb pixel, const QColor &colour)
{
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green())
        + std::abs(qBlue(pixel) - colour.blue());
}

// Being defined in a source file, and in an unnamed namespace, the class needs its moc output
// included at the end of the same file. Qt Test runs a slot once for each row set up by the slot
// of the same name ending in _data.
class TstLayerList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void rowsListTopmostFirstWithHiddenObjects()
    {
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        // Hiding B after the list was filled must neither drop its row nor move the others: the
        // layer holds A, B, C from the bottom up, so the rows stay C, B, A.
        objects.layer.layer->setVisibilityOfItem(objects.b, false);
        QCOMPARE(list.model->rowCount(), 3);
        QCOMPARE(list.objectAt(0), objects.c);
        QCOMPARE(list.objectAt(1), objects.b);
        QCOMPARE(list.objectAt(2), objects.a);
        QCOMPARE(list.model->data(list.model->index(1), Qt::DisplayRole).toString(), QStringLiteral("B"));
        QVERIFY(!list.model->data(list.model->index(3), Qt::UserRole).isValid());
        QCOMPARE(list.model->index(objects.a).row(), 2);
        // The icon measures 28 x 28 logical pixels whatever the screen.
        const QImage icon = list.model->data(list.model->index(0), Qt::DecorationRole).value<QImage>();
        // Dividing by the pixel ratio gives the logical size: an image of 56 x 56 at ratio 2
        // counts as 28 x 28.
        QCOMPARE(QSizeF(icon.size()) / icon.devicePixelRatio(), QSizeF(28, 28));
    }

    void hiddenRowIsPaintedAtHalfOpacityWithTheEmptyBox()
    {
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        objects.layer.layer->setVisibilityOfItem(objects.b, false);
        QCoreApplication::processEvents();
        const QImage shot = list.view.viewport()->grab().toImage();
        auto iconCentre = [&](int row) {
            const QRect r = list.view.visualRect(list.model->index(row));
            // The icon starts 2 pixels from the row's left edge and is centred in its height. For
            // row 1, at y 32 to 63, that gives 32 + (32 - 28) / 2 + 14 = 48.
            return QPoint(r.left() + 2 + 14, r.top() + (r.height() - 28) / 2 + 14);
        };
        const QColor red(255, 0, 0);
        const QColor ticked(0x2c, 0x7b, 0xe5);
        // Visible rows: the red thumbnail and the ticked blue box at full strength.
        QVERIFY(layerListDistance(shot.pixel(iconCentre(0)), red) < 30);
        QVERIFY(layerListDistance(shot.pixel(list.boxCentre(0) + QPoint(-7, -3)), ticked) < 60);
        // (The drawn box lies 4 pixels left of where a press lands.)
        // The hidden row: the thumbnail half faded towards the row's ground, the box
        // an empty light one, half faded too.
        const QRgb hiddenIcon = shot.pixel(iconCentre(1));
        // Red at half opacity over white comes to about 255, 128, 128. Green near 0 would mean an
        // unfaded thumbnail, green near 255 one that is not drawn.
        QVERIFY2(qRed(hiddenIcon) > 180 && qGreen(hiddenIcon) > 90 && qGreen(hiddenIcon) < 170,
            qPrintable(QColor(hiddenIcon).name()));
        const QRgb hiddenBox = shot.pixel(list.boxCentre(1) + QPoint(-7, -3));
        // A ticked box half faded over white would be near 149, 189, 242 and fail both the red
        // limit and the comparison of red with blue, so this passes a pale grey and no blue.
        QVERIFY2(qRed(hiddenBox) > 180 && std::abs(qRed(hiddenBox) - qBlue(hiddenBox)) < 30,
            qPrintable(QColor(hiddenBox).name()));
    }

    void boxPressHidesAndDraggingDownTheBoxesSetsTheSameValue()
    {
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        QSignalSpy clicked(&list.view, &EditorObjectLayer_TreeView::menuClicked);
        // The view just reports the wanted visibility; this handler applies it to the layer, and
        // without it the objects would stay as they are. Naming the view as context ends the
        // connection when the view is destroyed.
        connect(&list.view, &EditorObjectLayer_TreeView::menuClicked, &list.view,
            [&](QModelIndex index, int menu, QVariant value) {
                if (menu == EditorObjectLayer_TreeView::VisibilityMenu)
                    objects.layer.layer->setVisibilityOfItem(list.model->itemAt(index), value.toBool());
            });
        QWidget *viewport = list.view.viewport();
        sendMouse(viewport, QEvent::MouseButtonPress, list.boxCentre(1), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!objects.b->isVisible());
        // The box press leaves the selection alone.
        QVERIFY(!list.view.selectionModel()->hasSelection());
        // A small move inside the same box must not report again. The count of 2 further down
        // covers the press on row 1 and the entry into row 2, with nothing for this move or the
        // release.
        sendMouse(viewport, QEvent::MouseMove, list.boxCentre(1) + QPoint(0, 3), Qt::NoButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, list.boxCentre(2), Qt::NoButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, list.boxCentre(2), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!objects.a->isVisible());
        QVERIFY(objects.c->isVisible());
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.at(1).at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(clicked.at(1).at(2).toBool(), false);
        // Once released, moving over a box changes nothing; it tells what a press does.
        sendMouse(viewport, QEvent::MouseMove, list.boxCentre(0), Qt::NoButton, Qt::NoButton);
        QCOMPARE(clicked.count(), 2);
        QVERIFY(CoToolTip::isVisible());
        QCOMPARE(CoToolTip::text(), QCoreApplication::translate("EditorObjectLayer_TreeView", "cmd/showhide"));
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        sendMouse(viewport, QEvent::MouseMove, QPoint(40, list.boxCentre(0).y()), Qt::NoButton, Qt::NoButton);
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        // Pressing a hidden object's box shows it again.
        sendMouse(viewport, QEvent::MouseButtonPress, list.boxCentre(2), Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, list.boxCentre(2), Qt::LeftButton, Qt::NoButton);
        QVERIFY(objects.a->isVisible());
    }

    void pressBesideTheBoxesSelectsTheRow()
    {
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        QSignalSpy clicked(&list.view, &EditorObjectLayer_TreeView::menuClicked);
        const QRect row = list.view.visualRect(list.model->index(1));
        click(list.view.viewport(), QPoint(row.left() + 40, row.center().y()));
        QCOMPARE(list.view.currentIndex().row(), 1);
        QVERIFY(list.view.selectionModel()->isRowSelected(1, QModelIndex()));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(objects.b->isVisible());
        // A press below the rows clears the current row.
        click(list.view.viewport(), QPoint(40, 180));
        QVERIFY(!list.view.currentIndex().isValid());
    }

    void payloadNamesTheDraggedRows()
    {
        ObjectLayerTest::Layer layer;
        // Eleven objects give rows up to 10, so the payload is also checked with a number of two
        // digits.
        for (int i = 0; i < 11; ++i)
            layer.layer->addItem(new TitledObject(QString::number(i), Qt::blue));
        EditorObjectLayer_Model model(layer.layer, nullptr);
        model.onLayerChanged();
        std::unique_ptr<QMimeData> one(model.mimeData({ model.index(10) }));
        QCOMPARE(one->data(EditorObjectLayer_Model::MimeType), QByteArray("10"));
        // The invalid index in the middle is left out without a trace: the result is 0,2 and not
        // 0,,2.
        std::unique_ptr<QMimeData> two(model.mimeData({ model.index(0), QModelIndex(), model.index(2) }));
        QCOMPARE(two->data(EditorObjectLayer_Model::MimeType), QByteArray("0,2"));
        QVERIFY(model.flags(model.index(3)) & Qt::ItemIsDragEnabled);
    }

    // The destination is the row the object has once it is taken out of its old place. C dropped
    // on the lower half of A aims for gap 3, and taking C out from above shifts that to 2. A
    // dropped on the lower half of B aims for gap 2 and, lying below that gap, needs no shift.
    void dropsLandAboveOrBelowTheRowUnderThePointer_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("destination");
        // Rows are 32 pixels high: row 0 is y 0 to 31, row 2 y 64 to 95.
        QTest::newRow("A onto the upper half of C") << 2 << 8 << 0;
        QTest::newRow("C onto the lower half of A") << 0 << 88 << 2;
        QTest::newRow("C onto A's top line") << 0 << 65 << 1;
        QTest::newRow("A onto B's bottom line") << 2 << 62 << 2;
        QTest::newRow("C below the last row") << 0 << 150 << 1;
        QTest::newRow("A below the last row") << 2 << 150 << 2;
    }

    void dropsLandAboveOrBelowTheRowUnderThePointer()
    {
        QFETCH(int, source);
        QFETCH(int, y);
        QFETCH(int, destination);
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        // Guards the fixed y values of the data rows: with another row height this fails first,
        // instead of a misleading destination later.
        QCOMPARE(list.view.visualRect(list.model->index(2)).top(), 64);
        QSignalSpy moved(&list.view, &EditorObjectLayer_TreeView::moveRequested);
        std::unique_ptr<QMimeData> data(list.model->mimeData({ list.model->index(source) }));
        const DragResult result = dropAt(list.view.viewport(), QPoint(60, y), data.get());
        QVERIFY(result.entered);
        QVERIFY(result.dropped);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).value<QModelIndex>().row(), source);
        QCOMPARE(moved.at(0).at(1).toInt(), destination);
        // The view changes nothing itself.
        QCOMPARE(objects.order(), QStringLiteral("ABC"));
    }

    void dragMoveShowsTheIndicatorOnTheRowLine()
    {
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        std::unique_ptr<QMimeData> data(list.model->mimeData({ list.model->index(2) }));
        // The events are built by hand and sent straight to the viewport, so no system drag runs.
        // They carry the bare pointer to the payload, which must stay alive while they are
        // handled.
        QDragEnterEvent enter(QPoint(60, 40), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.view.viewport(), &enter);
        QDragMoveEvent move(QPoint(60, 40), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.view.viewport(), &move);
        QVERIFY(move.isAccepted());
        // y 40 is in the upper half of row 1, y 32 to 63, so the line sits on the row's first
        // pixel; y 56 is in the lower half and puts it on the last, 63.
        QCOMPARE(list.view.dropIndicatorRect().top(), 32);
        QDragMoveEvent lower(QPoint(60, 56), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.view.viewport(), &lower);
        QCOMPARE(list.view.dropIndicatorRect().top(), 63);
        QDragLeaveEvent leave;
        QApplication::sendEvent(list.view.viewport(), &leave);
        QVERIFY(list.view.dropIndicatorRect().isNull());
    }

    void foreignDragIsRefusedOnEnter()
    {
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        QSignalSpy moved(&list.view, &EditorObjectLayer_TreeView::moveRequested);
        QMimeData text;
        // The text 0 would be a valid row number, so the refusal must come from the missing layer
        // list format rather than from the content.
        text.setText(QStringLiteral("0"));
        QVERIFY(!dropAt(list.view.viewport(), QPoint(60, 8), &text).entered);
        std::unique_ptr<QMimeData> empty(layerPayload(QByteArray()));
        QVERIFY(!dropAt(list.view.viewport(), QPoint(60, 8), empty.get()).entered);
        QCOMPARE(moved.count(), 0);
    }

    void payloadReaderTakesTheFirstDecimalNumber_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // -1 stands for a payload without a usable first row; later parts are not tried, as the
        // row with an empty first part shows.
        QTest::addColumn<int>("row");
        QTest::newRow("one row") << QByteArray("2") << 2;
        QTest::newRow("several rows") << QByteArray("1,0") << 1;
        QTest::newRow("empty first part") << QByteArray(",1") << -1;
        QTest::newRow("negative") << QByteArray("-1") << -1;
        QTest::newRow("text") << QByteArray("two") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("NUL after the number") << QByteArray("1\0junk", 6) << 1;
        // The literal is split because a zero escape followed directly by the digit 1 would be
        // read as a single octal escape; the length of 2 keeps the zero byte in.
        QTest::newRow("NUL first") << QByteArray("\0" "1", 2) << -1;
        // Twenty nines exceed even 64 bits, so the reader has to notice the overflow rather than
        // return a wrapped number.
        QTest::newRow("too long") << QByteArray("99999999999999999999") << -1;
    }

    void payloadReaderTakesTheFirstDecimalNumber()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, row);
        QCOMPARE(EditorObjectLayer_Model::firstRowOfPayload(payload), row);
    }

    void titleOrThumbnailChangePatchesOnlyThatRow()
    {
        ThreeObjects objects;
        LayerListUnderTest list(objects.layer.layer);
        QSignalSpy changed(list.model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(list.model, &QAbstractItemModel::modelReset);
        objects.b->title = QStringLiteral("Bee");
        Q_EMIT objects.b->titleTextChanged();
        QCOMPARE(list.model->data(list.model->index(1)).toString(), QStringLiteral("Bee"));
        objects.a->thumbColor = Qt::green;
        // Taken after the list is built, so that a later fetch of C's thumbnail shows as a
        // difference; a change in A must not cost the other rows a new image.
        const int callsOfC = objects.c->titleImageCalls;
        Q_EMIT objects.a->titleImageChanged();
        QCOMPARE(changed.count(), 2);
        // First and last index are the same row in both signals, so a notice covering a wider
        // range would fail.
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 1);
        QCOMPARE(changed.at(1).at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(changed.at(1).at(1).value<QModelIndex>().row(), 2);
        // A reset would also pass the data checks, but it makes the view drop its selection and
        // current row.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(objects.c->titleImageCalls, callsOfC);
        const QImage icon = list.model->data(list.model->index(2), Qt::DecorationRole).value<QImage>();
        QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::green));
        QCOMPARE(list.model->data(list.model->index(0)).toString(), QStringLiteral("C"));
    }
};

} // namespace

LV_TEST_CLASS(TstLayerList)
#include "tst_layerlist.moc"
