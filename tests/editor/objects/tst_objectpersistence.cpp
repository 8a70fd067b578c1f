// Taking the objects out of the live layer and back: numbered snapshots for undo,
// the project object list, the clipboard package, flattening over a base item (with
// an area that no picture could hold refused), the test whether every painted
// pixel lies inside a rectangle, and objects turned into a mask on the clipboard.
#include "LvTest.h"

#include "EditorMaskHistory.h"
#include "EditorObjectRubberBand.h"
#include "IMGHolder.h"
#include "ObjectLayerFixture.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsRectItem>
#include <QMimeData>

using namespace ObjectLayerTest;

namespace
{

// The picture under the objects: an opaque grey rectangle of the image's size.
QGraphicsItem *baseItem(const QRectF &rect = QRectF(0, 0, 400, 300))
{
    // The item has no pen, so its bounding rectangle is exactly the given one. With an outline the
    // bounds would grow by half the pen width, and the 400 by 300 sizes the flatten test expects
    // would no longer hold.
    auto *item = new QGraphicsRectItem(rect);
    item->setPen(Qt::NoPen);
    item->setBrush(QColor(128, 128, 128));
    return item;
}

// Packs one object entry the way the paste code expects it: a map with the version and the object,
// stored under lvqobject.json. The version is a parameter so that a test can build packages on
// either side of the accepted number.
QByteArray objectPackage(const QVariantMap &object, int version)
{
    ProjectWriter writer;
    writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
    writer.add(QStringLiteral("lvqobject.json"),
        QVariantMap { { QStringLiteral("version"), version }, { QStringLiteral("object"), object } });
    return writer.saveToMemory();
}

// The smallest entry these tests place exactly: kind, rectangle and position. Fill and visibility
// are left out, so pasting has to cope without them.
QVariantMap shapeEntry(const QRectF &rect, const QPointF &pos)
{
    return QVariantMap { { QStringLiteral("objectType"), QStringLiteral("shape") },
        { QStringLiteral("rect"), rect }, { QStringLiteral("pos"), pos } };
}

} // namespace

// Each slot builds its own layer, so state numbers start afresh in every test. The clipboard is
// shared by the whole application: a test that reads it first writes to it or clears it, so that
// the order of the slots does not matter.
class TstObjectPersistence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapshotsNumberAndRestore()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // saveState returns the number of the snapshot it has just made. The first one is 1, which
        // leaves 0 for the empty layer before any snapshot.
        QCOMPARE(layer->saveState(), 1);
        RectObjectItem *a = object(QPointF(100, 100));
        layer->addItem(a);
        QCOMPARE(layer->saveState(), 2);

        // Undo to 1, then a new edit: 2 names the new state, the old 2 is gone.
        layer->restoreState(1);
        // Undo takes the object out of the active list and hides it but does not destroy it, which
        // is why it can still be asked for its visibility here.
        QVERIFY(!layer->hasItem());
        QVERIFY(!a->isVisible());
        RectObjectItem *b = object(QPointF(200, 100));
        layer->addItem(b);
        // The save was made while the layer stood at 1, so it replaces everything after 1. The
        // count stays at 2 instead of growing to 3.
        QCOMPARE(layer->saveState(), 2);
        QCOMPARE(layer->stateCount(), 2);
        // Going back and forward again shows that number 2 now holds b alone; the replaced
        // snapshot with a must not come back.
        layer->restoreState(1);
        layer->restoreState(2);
        QCOMPARE(layer->activeItemList(false), QList<EditorObjectItem *>({ b }));

        // A deleted object comes back with its state and selection.
        b->setPos(250, 120);
        // The selection is made before the save because snapshot 3 is expected to bring it back
        // along with the position.
        layer->rubberBand()->selectItems({ b });
        QCOMPARE(layer->saveState(), 3);
        layer->deleteItem(b);
        // Moving the deleted object shows where the restored position comes from: it has to be the
        // 250, 120 stored in snapshot 3, not whatever the object holds when it returns.
        b->setPos(0, 0);
        QCOMPARE(layer->saveState(), 4);
        // The spies start after the edits, so they count the signals of the restore alone.
        QSignalSpy counts(layer, &EditorObjectLayer::countChanged);
        QSignalSpy layers(layer, &EditorObjectLayer::layerChanged);
        layer->restoreState(3);
        QCOMPARE(layer->activeItemList(true), QList<EditorObjectItem *>({ b }));
        QCOMPARE(b->pos(), QPointF(250, 120));
        QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>({ b }));
        // One restore gives one countChanged, carrying the new number of objects, and one
        // layerChanged, however much of the layer it changes.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 1);
        QCOMPARE(layers.count(), 1);

        // Out of range: clamped.
        layer->restoreState(99);
        // Four snapshots exist, so 99 becomes 4, the state saved after b was deleted, and -5
        // becomes 0, the empty layer. Both ends also leave nothing selected.
        QCOMPARE(layer->stateIndex(), 4);
        QVERIFY(!layer->hasItem());
        layer->restoreState(-5);
        QCOMPARE(layer->stateIndex(), 0);
        QVERIFY(!layer->hasItem());
        QVERIFY(layer->selectedItemList().isEmpty());

        // A restore to the current number only follows the selection.
        layers.clear();
        layer->restoreState(0);
        QCOMPARE(layers.count(), 0);
    }

    void clearDestroysEverything()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // A QPointer turns null when its object is destroyed, so the test can tell destroyed
        // objects from ones that are merely hidden or taken out.
        QPointer<RectObjectItem> kept = object(QPointF(100, 100));
        QPointer<RectObjectItem> deleted = object(QPointF(200, 100));
        layer->addItem(kept);
        layer->addItem(deleted);
        // Snapshot 1 still refers to both objects when one of them is deleted, so clear has to
        // release an object that lives on only for undo as well as the active one.
        layer->saveState();
        layer->deleteItem(deleted);
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);
        QSignalSpy counts(layer, &EditorObjectLayer::countChanged);
        QSignalSpy layers(layer, &EditorObjectLayer::layerChanged);
        layer->clear();
        QVERIFY(kept.isNull());
        QVERIFY(deleted.isNull());
        QVERIFY(layer->allItemList().isEmpty());
        // The numbering falls back to its start, but neither stateChanged nor countChanged is
        // sent. A listener learns of a clear through the single layerChanged and has to read the
        // numbers itself.
        QCOMPARE(layer->stateIndex(), 0);
        QCOMPARE(layer->stateCount(), 0);
        QCOMPARE(states.count(), 0);
        QCOMPARE(counts.count(), 0);
        QCOMPARE(layers.count(), 1);

        // Deleted objects do not outlive the layer either.
        Layer other;
        // No snapshot was ever taken here, so the deleted object is known only to the layer, and
        // destroying the layer must destroy it too.
        QPointer<RectObjectItem> orphan = object(QPointF(100, 100));
        other.layer->addItem(orphan);
        other.layer->deleteItem(orphan);
        delete other.layer;
        QVERIFY(orphan.isNull());
    }

    void projectListRoundTrips()
    {
        // The registration of the shape kind has to stand before loading starts, and its made
        // counter is read at the end of the test.
        ShapeKind kind;
        Layer source;
        RectObjectItem *shown = object(QPointF(100, 100), QRectF(-50, -25, 100, 50), QColor(10, 200, 30));
        RectObjectItem *hidden = object(QPointF(200, 150), QRectF(-20, -20, 40, 40), QColor(200, 10, 30));
        source.layer->addItem(shown);
        source.layer->addItem(hidden);
        source.layer->setVisibilityOfItem(hidden, false);
        // Not a kind of the table: written without a type, never read back.
        auto *stranger = new RectObjectItem;
        source.layer->addItem(stranger);
        const QVariantList list = source.layer->saveProject().toList();
        // The object without a known kind still takes its place in the list. Entries follow the
        // order in which the objects were added, so index 2 is the stranger.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).toMap().value(QStringLiteral("objectType")).toString(), QStringLiteral("shape"));
        QVERIFY(!list.at(2).toMap().contains(QStringLiteral("objectType")));
        QVERIFY(!list.at(0).toMap().contains(QStringLiteral("anchorRefRect")));

        Layer target;
        target.layer->loadProject(list);
        const QList<EditorObjectItem *> loaded = target.layer->activeItemList(false);
        // Three entries were written and two come back: the one without an objectType is skipped
        // and does not stop the loading of the rest.
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded.at(0)->pos(), QPointF(100, 100));
        QVERIFY(loaded.at(0)->isVisible());
        QVERIFY(!loaded.at(1)->isVisible());
        QCOMPARE(loaded.at(1)->rect(), QRectF(-20, -20, 40, 40));
        // The fills are compared in their stored project form, so the check covers what a second
        // save would write and not just how the object looks.
        QCOMPARE(loaded.at(1)->state(EditorObjectItem::StateType::Project).value(QStringLiteral("fill")),
            hidden->state(EditorObjectItem::StateType::Project).value(QStringLiteral("fill")));

        // Only so many entries of one list are read.
        QVariantList many;
        // The filler entries say Shape with a capital letter, which matches no kind, yet each uses
        // up one place of the limit. The valid entry then sits at index kMaxProjectItems, the
        // first one beyond it. If the limit counted only objects made, that entry would be loaded.
        for (int i = 0; i < EditorObjectControlItem::kMaxProjectItems; ++i)
            many << QVariantMap { { QStringLiteral("objectType"), QStringLiteral("Shape") } };
        many << list.at(0);
        Layer flooded;
        flooded.layer->loadProject(many);
        QVERIFY(!flooded.layer->hasItem());
        // The two objects were made for the target layer, so the flooded list did not create even
        // a temporary one.
        QCOMPARE(kind.made, 2);
    }

    void entriesNameTheirKind_data()
    {
        // The type column is the number reported through the out parameter, and it is independent
        // of made. A glass entry without a holder makes nothing but still reports 65540, while an
        // unknown or missing name reports 0, so a caller can tell a known kind that could not be
        // built from an unknown one.
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<bool>("holder");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("type");

        QTest::newRow("shape") << QVariantMap { { "objectType", "shape" } } << false << true << 65537;
        // Names are matched by case, so a capital letter is enough to make the kind unknown.
        QTest::newRow("capital Text") << QVariantMap { { "objectType", "Text" } } << false << false << 0;
        QTest::newRow("missing") << QVariantMap { { "rect", QRectF(0, 0, 5, 5) } } << false << false << 0;
        QTest::newRow("image") << QVariantMap { { "objectType", "image" } } << false << true << 65539;
        QTest::newRow("glass without holder")
            << QVariantMap { { "objectType", "glass" } } << false << false << 65540;
        QTest::newRow("glass with holder")
            << QVariantMap { { "objectType", "glass" } } << true << true << 65540;
        QTest::newRow("smart without holder")
            << QVariantMap { { "objectType", "smart" } } << false << false << 65542;
        QTest::newRow("smart with holder")
            << QVariantMap { { "objectType", "smart" } } << true << true << 65542;
    }

    void entriesNameTheirKind()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(bool, holder);
        QFETCH(bool, made);
        QFETCH(int, type);
        ShapeKind kind;
        Layer fixture;
        IMG::Holder picture;
        if (holder)
            fixture.layer->setBaseImageHolder(&picture);
        // Starting at -1 shows that the out parameter is written even for an unknown kind: the
        // expected 0 cannot be a leftover.
        int reported = -1;
        // The object is returned without being added to the layer, so the caller owns it. The
        // unique_ptr deletes it at the end of the row and also accepts the null result.
        std::unique_ptr<EditorObjectItem> item(fixture.layer->loadProjectItem(entry, &reported));
        QCOMPARE(bool(item), made);
        QCOMPARE(reported, type);
        // Shapes never need the picture: they are not handed the holder.
        QCOMPARE(kind.lastHolder, nullptr);
        QVERIFY(!fixture.layer->hasItem());
    }

    void clipboardPackages_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("stored");
        // An expected position of 0, 0 means that the package is refused, since the test asks
        // isNull. A row whose object really lands at the origin could not be written this way.
        QTest::addColumn<QPointF>("pasted");

        // Only version 293 is accepted. The next two rows use the same object with the numbers
        // directly below and above it, so newer packages are refused as well as older ones.
        QTest::newRow("inside") << 293 << QRectF(-20, -10, 40, 20) << QPointF(100, 100) << QPointF(100, 100);
        QTest::newRow("version 292") << 292 << QRectF(-20, -10, 40, 20) << QPointF(100, 100) << QPointF();
        QTest::newRow("version 294") << 294 << QRectF(-20, -10, 40, 20) << QPointF(100, 100) << QPointF();
        // Wholly left of the picture (0 to 400): it ends flush with the left edge.
        QTest::newRow("wholly left") << 293 << QRectF(-20, -10, 40, 20) << QPointF(-500, 100)
                                     << QPointF(20, 100);
        // Each axis is moved on its own. The rectangle reaches 20 right of and 10 below its
        // position, so being flush with the edges at 400 and 300 gives 400 - 20 = 380 and 300 - 10
        // = 290.
        QTest::newRow("wholly right and below")
            << 293 << QRectF(-20, -10, 40, 20) << QPointF(900, 700) << QPointF(380, 290);
        // Overlapping by one pixel: it stays.
        QTest::newRow("overlapping a pixel")
            << 293 << QRectF(-20, -10, 40, 20) << QPointF(-19, 100) << QPointF(-19, 100);
        // The width is -40, so the rectangle runs from 20 back to -20 and covers the same area as
        // in the other rows. The result is 20 again only if the real left edge is used, not the
        // raw x of the rectangle.
        QTest::newRow("mirrored, wholly left")
            << 293 << QRectF(20, -10, -40, 20) << QPointF(-500, 100) << QPointF(20, 100);
    }

    void clipboardPackages()
    {
        QFETCH(int, version);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, stored);
        QFETCH(QPointF, pasted);
        ShapeKind kind;
        Layer fixture;
        QMimeData mime;
        mime.setData(QLatin1String(EditorObjectLayer::ObjectMimeType),
            objectPackage(shapeEntry(rect, stored), version));
        int type = -1;
        EditorObjectItem *item = fixture.layer->pasteItemFromClipboard(&mime, &type);
        if (pasted.isNull()) {
            QVERIFY(!item);
            QVERIFY(!fixture.layer->hasItem());
            return;
        }
        QVERIFY(item);
        QCOMPARE(type, int(EditorObjectItem::ShapeItemType));
        // In the row that overlaps by a pixel the right edge lies at -19 + 20 = 1, just inside the
        // picture, so the stored position must come back unchanged.
        QCOMPARE(item->pos(), pasted);
        // The pasted object becomes the selection.
        QCOMPARE(fixture.layer->selectedItemList(), QList<EditorObjectItem *>({ item }));
    }

    void clipboardRoundTripAndBadData()
    {
        ShapeKind kind;
        Layer fixture;
        RectObjectItem *item = object(QPointF(150, 120), QRectF(-30, -15, 60, 30), QColor(20, 40, 220));
        fixture.layer->addItem(item);
        // The offset is where the top left corner already lies: 150 - 30 = 120 and 120 - 15 = 105.
        // Setting the anchor therefore must not move the object.
        item->setAnchorAndOffset(EditorObjectItem::TopLeft, QPointF(120, 105));
        QCOMPARE(item->pos(), QPointF(150, 120));
        fixture.layer->setVisibilityOfItem(item, false);
        fixture.layer->copyItemToClipboard(item);
        // The clipboard owns this data and the pointer holds only until its contents change.
        // Nothing below writes to the clipboard, so it can be pasted from directly.
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasFormat(QLatin1String(EditorObjectLayer::ObjectMimeType)));
        QVERIFY(!copied->hasImage());

        Layer target;
        // The out parameter for the type is optional, so null is allowed here.
        EditorObjectItem *pasted = target.layer->pasteItemFromClipboard(copied, nullptr);
        QVERIFY(pasted);
        // The object lies within the target picture and keeps its position. Its hidden state
        // travels with it, but the anchor does not: the source had TopLeft and the pasted object
        // has none.
        QCOMPARE(pasted->pos(), QPointF(150, 120));
        QCOMPARE(pasted->rect(), QRectF(-30, -15, 60, 30));
        QVERIFY(!pasted->isVisible());
        QCOMPARE(pasted->anchor(), EditorObjectItem::NoAnchor);

        // The cases fail at different depths: no bytes at all, bytes that are no package, and a
        // sound package of the right version whose kind is unknown. The length 11 is given because
        // the text contains a zero byte, at which the constructor would otherwise stop.
        const QList<QByteArray> broken = { QByteArray(), QByteArray("LVQ\0garbage", 11),
            objectPackage(QVariantMap { { "objectType", "Text" } }, 293) };
        for (const QByteArray &bytes : broken) {
            QMimeData mime;
            mime.setData(QLatin1String(EditorObjectLayer::ObjectMimeType), bytes);
            int type = -1;
            QVERIFY(!target.layer->pasteItemFromClipboard(&mime, &type));
            // A failed paste sets the type to 0 instead of leaving the caller's -1 in place.
            QCOMPARE(type, 0);
        }
        QVERIFY(!target.layer->pasteItemFromClipboard(nullptr, nullptr));
        // The one object is from the good paste above, so no failed attempt left anything behind
        // in the layer.
        QCOMPARE(target.layer->activeItemList(false).size(), 1);
    }

    void flattensOverTheBase()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // Red, hanging 50 units out of the picture's right edge.
        RectObjectItem *item = object(QPointF(400, 150), QRectF(-50, -20, 100, 40), Qt::red);
        layer->addItem(item);

        // State -1 asks for the live layer. The object covers 350 to 450 across and 130 to 170
        // down, so in the cut picture x = 390 is red and x = 340 is still the grey base.
        const QImage cut = layer->toImage(-1, baseItem(), false);
        QCOMPARE(cut.size(), QSize(400, 300));
        QCOMPARE(cut.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(cut.pixel(390, 150), qRgb(255, 0, 0));
        QCOMPARE(cut.pixel(340, 150), qRgb(128, 128, 128));

        const QImage grown = layer->toImage(-1, baseItem(), true);
        // The picture grows to the object's right edge, 400 + 50 = 450, and keeps its height
        // because the object stays within it vertically. The new strip is transparent where the
        // object does not paint, as at 445, 100.
        QCOMPARE(grown.size(), QSize(450, 300));
        QCOMPARE(grown.pixel(445, 150), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(grown.pixel(445, 100)), 0);

        // A snapshot renders as it was stored, the live object untouched.
        const int before = layer->saveState();
        // The live object now covers the point 100, 100. If rendering a snapshot used live
        // positions, that point would be red in the stored picture.
        item->setPos(100, 100);
        const QImage stored = layer->toImage(before, baseItem(), false);
        QCOMPARE(stored.pixel(390, 150), qRgb(255, 0, 0));
        QCOMPARE(stored.pixel(100, 100), qRgb(128, 128, 128));
        // Rendering an older state must leave the live object where the user has put it, even if
        // its stored state was applied for a moment.
        QCOMPARE(item->pos(), QPointF(100, 100));
        // State 0 holds no objects, so only the base is painted.
        QCOMPARE(layer->toImage(0, baseItem(), false).pixel(100, 100), qRgb(128, 128, 128));

        // A position far out: grown, no picture could hold it; cut, it is ordinary.
        item->setPos(1e6, 150);
        // Growing would need a picture about a million pixels wide, and the refusal shows as a
        // null image. Callers that ask for a grown picture have to check for that.
        QVERIFY(layer->toImage(-1, baseItem(), true).isNull());
        QCOMPARE(layer->toImage(-1, baseItem(), false).size(), QSize(400, 300));
    }

    void printsAtAScale()
    {
        Layer fixture;
        RectObjectItem *item = object(QPointF(100, 100), QRectF(-50, -25, 100, 50), Qt::blue);
        fixture.layer->addItem(item);
        QImage page(1200, 1000, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        // Unscaled, the object covers 50 to 150 across and 75 to 125 down. The points read below
        // lie ten pixels inside two opposite corners and ten pixels beyond the right edge, so a
        // wrong scale or origin shows up.
        fixture.layer->paintSceneWithScale(&painter, 2, QRectF(0, 0, 1200, 1000));
        painter.end();
        // Laid out at twice the size: 100 to 300 across, 150 to 250 down.
        QCOMPARE(page.pixel(110, 160), qRgb(0, 0, 255));
        QCOMPARE(page.pixel(290, 240), qRgb(0, 0, 255));
        QCOMPARE(page.pixel(310, 200), qRgb(255, 255, 255));
        // Printing at a scale must not leave the object itself enlarged.
        QCOMPARE(item->rect(), QRectF(-50, -25, 100, 50));
    }

    void allItemsInRectDecidesByPixels_data()
    {
        QTest::addColumn<int>("outsideAlpha");
        QTest::addColumn<bool>("inside");
        // The two rows pin the limit from both sides: alpha 8 still counts as unpainted and 9
        // already counts as painted.
        QTest::newRow("faint alpha 8 outside") << 8 << true;
        QTest::newRow("alpha 9 outside") << 9 << false;
    }

    void allItemsInRectDecidesByPixels()
    {
        QFETCH(int, outsideAlpha);
        QFETCH(bool, inside);
        Layer fixture;
        const QRectF rect(0, 0, 400, 300);
        fixture.layer->addItem(object(QPointF(200, 150), QRectF(-50, -25, 100, 50)));
        // The first object covers 150 to 250 across and 125 to 175 down, well inside, so the
        // answer after the second object is added depends on that object alone.
        QVERIFY(fixture.layer->isAllItemsInRect(rect));
        // This one covers 430 to 470 across, wholly beyond the right edge at 400, so its alpha is
        // the only thing that decides.
        fixture.layer->addItem(
            object(QPointF(450, 150), QRectF(-20, -20, 40, 40), QColor(0, 0, 0, outsideAlpha)));
        QCOMPARE(fixture.layer->isAllItemsInRect(rect), inside);
    }

    void allItemsInRectLooksPastTheBounds()
    {
        Layer fixture;
        const QRectF rect(0, 0, 400, 300);
        // A disc turned 45 degrees: its box pokes out at the rectangle's corners,
        // the disc stays inside.
        RectObjectItem *disc = object(QPointF(200, 150), QRectF(-140, -140, 280, 280));
        disc->ellipse = true;
        disc->setRotation(45);
        fixture.layer->addItem(disc);
        // This makes sure the case is a real one: a check of bounding rectangles alone would
        // already say no. The disc has radius 140 and spans 10 to 290 down, while the turned box
        // reaches about 198 from the centre.
        QVERIFY(!rect.contains(disc->mapRectToScene(disc->boundingRect())));
        QVERIFY(fixture.layer->isAllItemsInRect(rect));
        // Moved right by 100, the disc itself reaches 300 + 140 = 440 and paints past the edge.
        disc->setPos(300, 150);
        QVERIFY(!fixture.layer->isAllItemsInRect(rect));
        // Hidden objects do not count.
        fixture.layer->setVisibilityOfItem(disc, false);
        QVERIFY(fixture.layer->isAllItemsInRect(rect));
    }

    void objectsBecomeAMask()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        // Half outside the picture's right edge, and hidden: listed objects count.
        RectObjectItem *item = object(QPointF(400, 150), QRectF(-100, -50, 200, 100), QColor(30, 30, 30));
        layer->addItem(item);
        layer->setVisibilityOfItem(item, false);
        // Cleared first, because a mask left on the shared clipboard would make the check on the
        // empty list meaningless. Some platforms then return no mime data at all, hence the null
        // test below.
        QApplication::clipboard()->clear();
        layer->copyItemsToMask({});
        const QMimeData *none = QApplication::clipboard()->mimeData();
        QVERIFY(!none || !none->hasFormat(QLatin1String(EditorMaskHistory::MaskMimeType)));

        // The mask has the size of the picture, so the object's area from 300 to 500 across is cut
        // at 400.
        layer->copyItemsToMask({ item });
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied->hasFormat(QLatin1String(EditorMaskHistory::MaskMimeType)));
        ProjectReader reader;
        reader.loadFromMemory(copied->data(QLatin1String(EditorMaskHistory::MaskMimeType)));
        QVariantMap package;
        QVERIFY(reader.get(QStringLiteral("lvqmask.json"), package));
        QCOMPARE(package.value(QStringLiteral("version")).toInt(), 293);
        const QVariantMap mask = package.value(QStringLiteral("mask")).toMap();
        QCOMPARE(mask.value(QStringLiteral("mode")).toString(), QStringLiteral("brush"));
        const QImage bitmap = mask.value(QStringLiteral("bitmapImage")).value<QImage>();
        QCOMPARE(bitmap.size(), QSize(400, 300));
        QCOMPARE(bitmap.format(), QImage::Format_Alpha8);
        // The dark fill still gives full mask values, so the mask follows the object's opacity and
        // not its brightness. The four points are one inside, the last pixel of the covered
        // corner, one left of the object and one below it.
        QCOMPARE(qAlpha(bitmap.pixel(350, 150)), 255);
        QCOMPARE(qAlpha(bitmap.pixel(399, 199)), 255);
        QCOMPARE(qAlpha(bitmap.pixel(250, 150)), 0);
        QCOMPARE(qAlpha(bitmap.pixel(350, 250)), 0);

        // Inverted, an opaque picture is an empty mask.
        QImage opaque(8, 4, QImage::Format_ARGB32_Premultiplied);
        opaque.fill(Qt::black);
        // The opacity 255 is inverted to 0 everywhere, and the bitmap keeps the size of the
        // picture handed in, not that of any layer.
        EditorMaskHistory::copyBitmap(nullptr, opaque, true);
        // The same reader and map are used again, so this load has to replace what the first
        // package left in them.
        reader.loadFromMemory(
            QApplication::clipboard()->mimeData()->data(QLatin1String(EditorMaskHistory::MaskMimeType)));
        QVERIFY(reader.get(QStringLiteral("lvqmask.json"), package));
        const QImage empty = package.value(QStringLiteral("mask"))
                                 .toMap()
                                 .value(QStringLiteral("bitmapImage"))
                                 .value<QImage>();
        QCOMPARE(empty.size(), QSize(8, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(qAlpha(empty.pixel(x, y)), 0);
    }
};

// The class is declared in a source file, so its generated meta-object code is included below,
// after the complete class.
LV_TEST_CLASS(TstObjectPersistence)
#include "tst_objectpersistence.moc"
