// The eight object rows of the recipe panel over the objects area's own layer:
// duplicates, deletions, the visibility switch, selecting through the titles,
// saving and restoring rows (also recipes that name a row twice or hold far more
// entries than rows), and the composed title icon.
#include "BatchControlObjectListFrame.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectKindRegistry.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LvTest.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {

// The layer the objects area makes, over a 400 x 300 picture, and the list on it.
struct ObjectListScene
{
    ObjectListScene()
    {
        view.resize(600, 500);
        view.graphicsScene()->setSceneRect(QRectF(-300, -250, 600, 500));
        layer = EditorLayerRegistry::createObjectLayer(&view, nullptr);
        if (!layer)
            return;
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(-200, -150, 400, 300));
        layer->enter();
        list.reset(new BatchControlObjectListFrame(layer, nullptr));
        list->resize(260, 300);
        list->show();
        exposed = QTest::qWaitForWindowExposed(list.get());
    }

    // A visible text object on the layer, shown in row index (none for -1).
    EditorObjectItem *add(int index, const QString &text)
    {
        auto *item = new EditorObjectTextItem;
        item->setText(text);
        if (index >= 0)
            list->addItem(index, item);
        layer->addItem(item);
        return item;
    }

    EditorObjectControlItem *objects() const { return qobject_cast<EditorObjectControlItem *>(layer); }

    // The text of the object in each row ("" for an empty row).
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int i = 0; i < BatchControlObjectListFrame::RowCount; ++i)
            texts << (list->itemAt(i) ? list->itemAt(i)->titleText() : QString());
        return texts;
    }

    GraphicsView view;
    EditorObjectLayer *layer = nullptr;
    std::unique_ptr<BatchControlObjectListFrame> list;
    bool exposed = false;
};

QVariantMap objectListEntry(const EditorObjectLayer *layer, const QString &text, const QVariant &index)
{
    EditorObjectTextItem item;
    item.setText(text);
    QVariantMap entry{{QStringLiteral("state"), layer->saveProjectItem(&item)}};
    if (index.isValid())
        entry.insert(QStringLiteral("index"), index);
    return entry;
}

QImage objectListSolid(int side, const QColor &colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

class TstBatchObjectList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        ObjectListScene scene;
        QVERIFY2(scene.layer, "the objects area registers its layer");
        QVERIFY(scene.exposed);
    }

    // A duplicate made on the layer takes the lowest empty row; with all eight rows
    // taken it stays on the layer without a row and is not saved.
    void duplicatesTakeTheLowestEmptyRow()
    {
        ObjectListScene scene;
        EditorObjectItem *first = scene.add(0, "a");
        scene.add(2, "b");
        QSignalSpy changed(scene.list.get(), &BatchControlObjectListFrame::changed);
        EditorObjectItem *copy = scene.objects()->cloneItem(first);
        QVERIFY(copy);
        QCOMPARE(scene.list->findIndexOfItem(copy), 1);
        QCOMPARE(changed.count(), 2); // the copy's switch, then the row's arrival
        QCOMPARE(scene.list->rowTitleButton(1)->text(), QString("a"));

        for (int i = 3; i < BatchControlObjectListFrame::RowCount; ++i)
            scene.add(i, QString::number(i));
        changed.clear();
        EditorObjectItem *extra = scene.objects()->cloneItem(first);
        QVERIFY(extra);
        QCOMPARE(scene.list->findIndexOfItem(extra), -1);
        QCOMPARE(changed.count(), 0);
        QVERIFY(scene.layer->activeItemList(false).contains(extra));
        const QVariantList saved = scene.list->saveState().toList();
        QCOMPARE(saved.size(), int(BatchControlObjectListFrame::RowCount));
        QList<int> rows;
        for (const QVariant &entry : saved)
            rows << entry.toMap().value("index").toInt();
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    }

    // The delete button takes the object off the layer; its row empties and the
    // rows below keep their objects. A deletion on the preview does the same.
    void deletingEmptiesOnlyItsRow()
    {
        ObjectListScene scene;
        scene.add(0, "a");
        EditorObjectItem *middle = scene.add(1, "b");
        EditorObjectItem *last = scene.add(2, "c");
        QSignalSpy changed(scene.list.get(), &BatchControlObjectListFrame::changed);
        CoIconButton *remove = scene.list->rowDeleteButton(1);
        QVERIFY(remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!scene.layer->activeItemList(false).contains(middle));
        QCOMPARE(scene.rowTexts().mid(0, 3), (QStringList{"a", "", "c"}));
        QCOMPARE(scene.list->rowBox(1)->currentIndex(), 0);
        QVERIFY(!scene.list->rowDeleteButton(1)->isEnabled());
        QVERIFY(!scene.list->rowTitleButton(1)->isEnabled());

        scene.layer->deleteItem(last);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(scene.rowTexts().mid(0, 3), (QStringList{"a", "", ""}));
    }

    // Switching an object off hides it, disables its title (which then shows the
    // dimmed icon), and counts one visible object less.
    void hidingThroughTheSwitch()
    {
        ObjectListScene scene;
        EditorObjectItem *item = scene.add(0, "a");
        scene.add(1, "b");
        scene.list->setModified(false);
        QCOMPARE(scene.list->visibleObjectCount(), 2);
        QSignalSpy changed(scene.list.get(), &BatchControlObjectListFrame::changed);
        QCheckBox *check = scene.list->rowCheckBox(0);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!check->isChecked());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!item->isVisible());
        QVERIFY(!scene.list->rowTitleButton(0)->isEnabled());
        QCOMPARE(scene.list->visibleObjectCount(), 1);
        QVERIFY(scene.list->isModified());
        QCOMPARE(scene.layer->activeItemList(true).size(), 1);
    }

    // Clicking a title: the only selected object is unselected; with two selected
    // the clicked one is selected alone; an unselected one becomes the selection.
    void titlesSelect()
    {
        ObjectListScene scene;
        EditorObjectItem *a = scene.add(0, "a");
        EditorObjectItem *b = scene.add(1, "b");
        scene.layer->selectItem(a, true);
        QVERIFY(scene.list->rowTitleButton(0)->isChecked());
        QVERIFY(!scene.list->rowTitleButton(1)->isChecked());

        QTest::mouseClick(scene.list->rowTitleButton(0), Qt::LeftButton);
        QVERIFY(scene.layer->selectedItemList().isEmpty());
        QVERIFY(!scene.list->rowTitleButton(0)->isChecked());

        QTest::mouseClick(scene.list->rowTitleButton(1), Qt::LeftButton);
        QCOMPARE(scene.layer->selectedItemList(), QList<EditorObjectItem *>{b});
        QVERIFY(scene.list->rowTitleButton(1)->isChecked());

        scene.layer->selectItem(a, false);
        QCOMPARE(scene.layer->selectedItemList().size(), 2);
        QTest::mouseClick(scene.list->rowTitleButton(1), Qt::LeftButton);
        QCOMPARE(scene.layer->selectedItemList(), QList<EditorObjectItem *>{b});
        QVERIFY(!scene.list->rowTitleButton(0)->isChecked());
        QVERIFY(scene.list->rowTitleButton(1)->isChecked());
    }

    // Rows come back where they were saved; an entry without a row goes to row 0;
    // out-of-range rows, empty entries and entries of no known kind are skipped.
    void restoreKeepsRows_data()
    {
        QTest::addColumn<QVariantList>("indexes");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("row 5") << QVariantList{5} << QStringList{"", "", "", "", "", "t0", "", ""};
        QTest::newRow("no index") << QVariantList{QVariant()} << QStringList{"t0", "", "", "", "", "", "", ""};
        QTest::newRow("outside") << QVariantList{8, -1, 7} << QStringList{"", "", "", "", "", "", "", "t2"};
    }
    void restoreKeepsRows()
    {
        QFETCH(QVariantList, indexes);
        QFETCH(QStringList, rows);
        ObjectListScene scene;
        QVariantList state;
        for (int i = 0; i < indexes.size(); ++i)
            state << objectListEntry(scene.layer, QStringLiteral("t%1").arg(i), indexes[i]);
        state << QVariantMap() << QVariantMap{{"index", 3}, {"state", QVariantMap{{"objectType", "none"}}}};
        scene.list->restoreState(state);
        QCOMPARE(scene.rowTexts(), rows);
        QCOMPARE(scene.layer->activeItemList(false).size(), rows.size() - rows.count(QString()));
    }

    // Two visible objects: each switch emits, then the end of the restore; the
    // list counts as modified.
    void restoreSignalsAndModifies()
    {
        ObjectListScene scene;
        const QVariantList state{objectListEntry(scene.layer, "a", 0), objectListEntry(scene.layer, "b", 4)};
        QSignalSpy changed(scene.list.get(), &BatchControlObjectListFrame::changed);
        scene.list->restoreState(state);
        QCOMPARE(changed.count(), 3);
        QVERIFY(scene.list->isModified());
        QCOMPARE(scene.list->visibleObjectCount(), 2);

        // Not a list: every row empty, and still one changed().
        changed.clear();
        scene.list->restoreState(QVariant(42));
        QCOMPARE(scene.rowTexts().count(QString()), int(BatchControlObjectListFrame::RowCount));
        QCOMPARE(changed.count(), 1);
    }

    // Saved in stacking order, bottom first: an object of row 3 below one of row 0
    // comes first, and the list restores into a fresh layer in the same order.
    void saveFollowsStacking()
    {
        ObjectListScene scene;
        scene.add(3, "below");
        scene.add(0, "above");
        scene.add(-1, "unlisted");
        const QVariantList saved = scene.list->saveState().toList();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].toMap().value("index").toInt(), 3);
        QCOMPARE(saved[1].toMap().value("index").toInt(), 0);

        ObjectListScene other;
        other.list->restoreState(saved);
        const QList<EditorObjectItem *> stack = other.layer->activeItemList(false);
        QCOMPARE(stack.size(), 2);
        QCOMPARE(stack[0]->titleText(), QString("below"));
        QCOMPARE(other.list->findIndexOfItem(stack[0]), 3);
        QCOMPARE(other.list->findIndexOfItem(stack[1]), 0);
    }

    // Two entries for row 2: the later one takes the row and the earlier object
    // does not stay on the layer, drawn on every photo without a row.
    void sameRowTwiceLeavesOneObject()
    {
        ObjectListScene scene;
        scene.list->restoreState(QVariantList{objectListEntry(scene.layer, "first", 2),
                                              objectListEntry(scene.layer, "second", 2)});
        const QList<EditorObjectItem *> items = scene.layer->activeItemList(false);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->titleText(), QString("second"));
        QCOMPARE(scene.list->itemAt(2), items[0]);
        QCOMPARE(scene.list->saveState().toList().size(), 1);
    }

    // A recipe of 10,000 entries makes at most 64 objects.
    void hugeListIsBounded()
    {
        ObjectListScene scene;
        int made = 0;
        const EditorObjectKindRegistry::Constructor text = EditorObjectKindRegistry::setConstructor("text", nullptr);
        EditorObjectKindRegistry::setConstructor("text", [&](const QVariantMap &entry, IMG::Holder *holder) {
            ++made;
            return text(entry, holder);
        });
        QVariantList state;
        const QVariantMap entry = objectListEntry(scene.layer, "x", 1);
        for (int i = 0; i < 10000; ++i)
            state << entry;
        scene.list->restoreState(state);
        EditorObjectKindRegistry::setConstructor("text", text);
        QVERIFY(made > 0);
        QVERIFY2(made <= 64, qPrintable(QString::number(made)));
        QCOMPARE(scene.layer->activeItemList(false).size(), 1);
        QVERIFY(scene.list->itemAt(1));
    }

    // The title icon: border, background and picture in squares inset by the
    // scale and twice the scale; the dimmed copy draws the picture at half opacity.
    void titleIconSquares_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("backgroundInset");
        QTest::addColumn<int>("pictureInset");
        QTest::newRow("1") << 1.0 << 28 << 1 << 2;
        QTest::newRow("2") << 2.0 << 56 << 2 << 4;
        QTest::newRow("1.5") << 1.5 << 42 << 1 << 3;
    }
    void titleIconSquares()
    {
        QFETCH(double, scale);
        QFETCH(int, side);
        QFETCH(int, backgroundInset);
        QFETCH(int, pictureInset);
        const QColor border(0, 0, 255);
        const QColor background(0, 255, 0);
        const QColor picture(255, 0, 0);
        const QImage normal = BatchControlObjectListFrame::composeTitleImage(
            objectListSolid(side, border), objectListSolid(side - 2 * backgroundInset, background),
            objectListSolid(side - 2 * pictureInset, picture), scale, 1.0);
        QCOMPARE(normal.size(), QSize(side, side));
        auto at = [&](const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); };
        for (int edge : {0, side - 1}) {
            QCOMPARE(at(normal, edge, edge), border);
            QCOMPARE(at(normal, backgroundInset - 1, edge), border);
        }
        QCOMPARE(at(normal, backgroundInset, backgroundInset), background);
        QCOMPARE(at(normal, side - 1 - backgroundInset, side - 1 - backgroundInset), background);
        QCOMPARE(at(normal, pictureInset - 1, side / 2), background);
        QCOMPARE(at(normal, pictureInset, pictureInset), picture);
        QCOMPARE(at(normal, side - 1 - pictureInset, side - 1 - pictureInset), picture);
        QCOMPARE(at(normal, side - pictureInset, side / 2), background);

        const QImage dimmed = BatchControlObjectListFrame::composeTitleImage(
            objectListSolid(side, border), objectListSolid(side - 2 * backgroundInset, background),
            objectListSolid(side - 2 * pictureInset, picture), scale, 0.5);
        const QColor half = at(dimmed, side / 2, side / 2);
        QVERIFY(qAbs(half.red() - 128) <= 2 && qAbs(half.green() - 128) <= 2 && half.blue() == 0);
        QCOMPARE(at(dimmed, backgroundInset, backgroundInset), background);
    }

    // A listed object's title follows the object until its row is emptied.
    void titleFollowsTheObject()
    {
        ObjectListScene scene;
        auto *item = static_cast<EditorObjectTextItem *>(scene.add(6, "old"));
        CoIconButton *title = scene.list->rowTitleButton(6);
        QCOMPARE(title->text(), QString("old"));
        item->setText("new");
        QCOMPARE(title->text(), QString("new"));
        scene.list->removeItem(6);
        QCOMPARE(title->text(), QString());
        item->setText("again");
        QCOMPARE(title->text(), QString());
    }
};

LV_TEST_CLASS(TstBatchObjectList)
#include "tst_batchobjectlist.moc"
