// The template state of a collage project: the texts of nodes, lines and regions,
// the photo placements paired with region texts, and the bounds on states read
// from projects.
#include "CollageTemplateFixture.h"

#include <limits>

using namespace CollageFixture;

namespace {

// A 200 x 200 square centred on the origin with corners 0 to 3 and node 4 halfway along the top
// side. It holds no "region" entry, and a state without one is refused, so each test adds its own
// region texts before restoring.
QVariantMap stateSquare()
{
    QVariantMap state;
    state.insert("name", "square");
    state.insert("rect", QRectF(-100, -100, 200, 200));
    state.insert("node", QStringList{"-100,-100:move=0", "100,-100:move=0", "100,100:move=1", "-100,100:move=0",
                                     "0,-100:move=0"});
    state.insert("line", QStringList{"0,4,1:move=0", "1,2:move=1"});
    return state;
}

// One entry of "regionData". A null image leaves the "image" key out altogether instead of storing
// an empty picture.
QVariantMap stateHolder(int zoom, const QImage &image = QImage())
{
    QVariantMap holder;
    if (!image.isNull())
        holder.insert("image", image);
    holder.insert("zoom", zoom);
    holder.insert("angle", 0);
    return holder;
}

// Tests pick a different width for each photo, so the width alone tells which photo ended up in
// which region.
QImage statePhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    return image;
}

} // namespace

// Qt Test runs the private slots one by one. Each test builds its own state map and templates, so
// none depends on what another left behind.
class TstTemplateState : public QObject
{
    Q_OBJECT

private slots:
    void numberTexts();
    void missingRect();
    void placementsPairWithRegionTexts();
    void midSideCornerKept();
    void withoutRegionData();
    void saveThenRestore();
    // Supplies the rows for holderBounds(), which Qt Test runs once per row.
    void holderBounds_data();
    void holderBounds();
    void stateBounds();
};

// Numbers are written with six significant digits, not six decimals: 1234.5678 becomes 1234.57,
// while 0.000123456789 keeps its leading zeros and becomes 0.000123457.
void TstTemplateState::numberTexts()
{
    QVariantMap state = stateSquare();
    state["node"] = QStringList{"1234.5678,-400:move=1", "-37.5,0.000123456789:move=0", "0,1:move=0"};
    // The lines have to be replaced along with the nodes: the square's first line names node 4,
    // which is not among these three nodes, and such a line would refuse the state.
    state["line"] = QStringList{"0,1:move=0"};
    state.insert("region", QStringList{"0,1,2"});
    CollageTemplate t;
    QVERIFY(t.restoreTemplate(state));
    const QVariantMap saved = t.saveTemplate().toMap();
    QCOMPARE(saved.value("node").toStringList(),
             QStringList({"1234.57,-400:move=1", "-37.5,0.000123457:move=0", "0,1:move=0"}));
    QCOMPARE(saved.value("region").toStringList(), QStringList({"0,1,2"}));
    QCOMPARE(saved.value("name").toString(), QStringLiteral("square"));
    QCOMPARE(saved.value("rect").toRectF(), QRectF(-100, -100, 200, 200));
    // One placement is saved per region even though none was given, which keeps the two lists the
    // same length.
    QCOMPARE(saved.value("regionData").toList().size(), 1);
    // Restored at the written place, without centring.
    QCOMPARE(t.nodeAt(0)->point(), QPointF(1234.5678, -400));
    QVERIFY(t.nodeAt(0)->movable());
}

// A state without a usable rectangle is still accepted; the template then has an empty base
// rectangle and a size of zero.
void TstTemplateState::missingRect()
{
    QVariantMap state = stateSquare();
    state.remove("rect");
    state.insert("region", QStringList{"0,1,2,3"});
    CollageTemplate t;
    QVERIFY(t.restoreTemplate(state));
    QCOMPARE(t.baseRect(), QRectF());
    QCOMPARE(t.size(), QSize(0, 0));
    // A rectangle that is not finite reads as absent too.
    state.insert("rect", QRectF(0, 0, std::numeric_limits<double>::infinity(), 5));
    QVERIFY(t.restoreTemplate(state));
    QCOMPARE(t.baseRect(), QRectF());
    // The base rectangle has no width or height to divide by, so the scale has to stay at 1 and
    // the scaled nodes have to stay finite.
    t.setSize(QSize(400, 400));
    QCOMPARE(t.scaleX(), 1.0);
    for (int i = 0; i < t.nodeCount(); ++i)
        QVERIFY(finite(t.nodeAt(i)->scaledPoint()));
    // A value that is not a map, whether invalid or a plain number, is refused.
    QVERIFY(!t.restoreTemplate(QVariant()));
    QVERIFY(!t.restoreTemplate(QVariant(42)));
}

// Placements are matched to region texts by position, so dropping only an unreadable region would
// hand its photo to the next one. The zooms 110, 120, 130 and widths 40, 50, 60 make such a shift
// visible.
void TstTemplateState::placementsPairWithRegionTexts()
{
    QVariantMap state = stateSquare();
    state.insert("region", QStringList{"0,1,2", "0,9,77", "0,2,3"});
    state.insert("regionData", QVariantList{stateHolder(110, statePhoto(40, 30)), stateHolder(120, statePhoto(50, 30)),
                                            stateHolder(130, statePhoto(60, 30))});
    CollageTemplate t;
    // A region naming nodes that are not there refuses the whole state.
    QVERIFY(!t.restoreTemplate(state));
    // Two regions now face three placements: the first two are taken in order and the third is
    // left unused.
    state["region"] = QStringList{"0,1,2", "0,2,3"};
    QVERIFY(t.restoreTemplate(state));
    QCOMPARE(t.regionCount(), 2);
    QCOMPARE(t.regionAt(0)->zoom(), 110);
    QCOMPARE(t.regionAt(0)->imageHolder()->image().width(), 40);
    QCOMPARE(t.regionAt(1)->zoom(), 120);
    QCOMPARE(t.regionAt(1)->imageHolder()->image().width(), 50);
    QCOMPARE(t.lineCount(), 2);
    // So does a node or line that cannot be read.
    QVariantMap badNode = state;
    // The number parses as a double but lies far beyond the accepted coordinates.
    badNode["node"] = badNode["node"].toStringList() << "1e308,0:move=0";
    QVERIFY(!t.restoreTemplate(badNode));
    QVariantMap badLine = state;
    // The square has nodes 0 to 4, so there is no node 12.
    badLine["line"] = badLine["line"].toStringList() << "0,12:move=1";
    QVERIFY(!t.restoreTemplate(badLine));
    // No usable region: refused.
    state["region"] = QStringList{"0,1", "5,6,7"};
    QVERIFY(!t.restoreTemplate(state));
    state.remove("region");
    QVERIFY(!t.restoreTemplate(state));
}

// A corner lying straight between its neighbours must not be dropped as redundant, or the region
// would come back with four nodes instead of five.
void TstTemplateState::midSideCornerKept()
{
    // Node 4 lies inside line 0, which also holds both of its neighbours 0 and 1.
    QVariantMap state = stateSquare();
    state.insert("region", QStringList{"0,4,1,2,3"});
    CollageTemplate t;
    QVERIFY(t.restoreTemplate(state));
    QCOMPARE(t.regionAt(0)->nodeCount(), 5);
    QCOMPARE(t.nodeAt(4)->crossDirection(), 0);
}

void TstTemplateState::withoutRegionData()
{
    QVariantMap state = stateSquare();
    state.insert("region", QStringList{"0,1,2", "0,2,3"});
    // One placement for two regions: the second region simply stays empty.
    state.insert("regionData", QVariantList{stateHolder(150, statePhoto(20, 20))});
    CollageTemplate t;
    QVERIFY(t.restoreTemplate(state));
    QVERIFY(t.regionAt(0)->hasImage());
    QVERIFY(!t.regionAt(1)->hasImage());
    // The same template is restored again, so this also checks that the photo from the previous
    // restore does not linger in region 0.
    state.remove("regionData");
    QVERIFY(t.restoreTemplate(state));
    QVERIFY(!t.regionAt(0)->hasImage());
    QVERIFY(!t.regionAt(1)->hasImage());
}

void TstTemplateState::saveThenRestore()
{
    bool ok = false;
    auto t = loadText(tJunction(), &ok, "t junction");
    QVERIFY(ok);
    t->setSize(QSize(900, 700));
    t->beginTranslation();
    // The shift has more digits than a saved number keeps, which is why the positions below are
    // compared with a tolerance.
    QVERIFY(t->translateNode(6, 0, 77.7777777));
    QVERIFY(t->loadRegionImage(2, statePhoto(400, 300)));
    t->regionAt(2)->setZoom(170);
    t->regionAt(2)->scroll(-15, 9);
    t->regionAt(2)->imageHolder()->toggleFlip(false);
    const QRectF shown = t->regionAt(2)->imageHolder()->sourceRect();

    CollageTemplate restored;
    QVERIFY(restored.restoreTemplate(t->saveTemplate()));
    QCOMPARE(restored.name(), QStringLiteral("t junction"));
    QCOMPARE(restored.nodeCount(), t->nodeCount());
    QCOMPARE(restored.lineCount(), t->lineCount());
    QCOMPARE(restored.regionCount(), t->regionCount());
    for (int i = 0; i < t->nodeCount(); ++i) {
        const QPointF a = t->nodeAt(i)->point();
        const QPointF b = restored.nodeAt(i)->point();
        // Six significant digits are off by at most 5e-6 of the value, so 1e-5 leaves room:
        // 77.7777777 would be written as 77.7778, about 2.2e-5 away with 7.8e-4 allowed. The floor
        // of 1.0 keeps the tolerance from vanishing for coordinates near zero.
        QVERIFY(std::abs(a.x() - b.x()) <= 1e-5 * std::max(1.0, std::abs(a.x())));
        QVERIFY(std::abs(a.y() - b.y()) <= 1e-5 * std::max(1.0, std::abs(a.y())));
        QCOMPARE(restored.nodeAt(i)->movable(), t->nodeAt(i)->movable());
    }
    for (int l = 0; l < t->lineCount(); ++l) {
        QCOMPARE(restored.lineAt(l)->nodeCount(), t->lineAt(l)->nodeCount());
        QCOMPARE(restored.lineAt(l)->movable(), t->lineAt(l)->movable());
    }
    for (int r = 0; r < t->regionCount(); ++r) {
        for (int k = 0; k < t->regionAt(r)->nodeCount(); ++k)
            QCOMPARE(restored.nodeAt(restored.nodeCount() - 1) != nullptr, true);
        QCOMPARE(restored.regionAt(r)->nodeCount(), t->regionAt(r)->nodeCount());
    }
    // The photo comes back where it was shown, once laid out at the same size.
    restored.setSize(QSize(900, 700));
    const CollageTemplateImageHolder *holder = restored.regionAt(2)->imageHolder();
    QCOMPARE(holder->zoom(), 170);
    QVERIFY(holder->flip(false));
    QVERIFY(samePoint(holder->sourceRect().center(), shown.center(), 1e-6));
}

// Zoom is kept between 100 and 200. Missing, zero and negative values all end at 100, and 500 is
// cut to 200. The invalid QVariant marks the row in which the key is left out.
void TstTemplateState::holderBounds_data()
{
    QTest::addColumn<QVariant>("zoom");
    QTest::addColumn<int>("expected");
    QTest::newRow("absent") << QVariant() << 100;
    QTest::newRow("zero") << QVariant(0) << 100;
    QTest::newRow("above") << QVariant(500) << 200;
    QTest::newRow("inside") << QVariant(140) << 140;
    QTest::newRow("negative") << QVariant(-9) << 100;
}

void TstTemplateState::holderBounds()
{
    QFETCH(QVariant, zoom);
    QFETCH(int, expected);
    QVariantMap holder;
    holder.insert("image", statePhoto(80, 60));
    if (zoom.isValid())
        holder.insert("zoom", zoom);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Geometry that is not finite must read as empty, since one NaN or infinity would spread
    // through later calculations.
    holder.insert("sourceRect", QRectF(nan, 0, 10, 10));
    holder.insert("sourceRectOffset", QPointF(std::numeric_limits<double>::infinity(), 0));
    // The smallest int has no positive counterpart, so it is the hardest value to bring into the
    // open range from -360 to 360.
    holder.insert("angle", std::numeric_limits<int>::min());
    CollageTemplateImageHolder h;
    h.restoreState(holder);
    QCOMPARE(h.zoom(), expected);
    QCOMPARE(h.sourceRect(), QRectF());
    QCOMPARE(h.sourceRectOffset(), QPointF());
    QVERIFY(h.angle() > -360 && h.angle() < 360);
    // Negative sizes read as empty too; the refit then centres the photo.
    holder.insert("sourceRect", QRectF(5, 5, -10, 10));
    h.restoreState(holder);
    QCOMPARE(h.sourceRect(), QRectF());
    QVariantMap state = stateSquare();
    state.insert("region", QStringList{"0,1,2,3"});
    state.insert("regionData", QVariantList{holder});
    CollageTemplate t;
    QVERIFY(t.restoreTemplate(state));
    const QRectF shown = t.regionAt(0)->imageHolder()->sourceRect();
    // The source rectangle is in photo pixels, so the middle of the 80 x 60 photo is (40, 30).
    QVERIFY(samePoint(shown.center(), QPointF(40, 30)));
}

// Limits are tested at their edges: 4096 nodes and 1024 numbers in a region text pass, one more of
// either is refused, and so are 1025 regions.
void TstTemplateState::stateBounds()
{
    QVariantMap state = stateSquare();
    state.insert("region", QStringList{"0,1,2,3"});
    QStringList nodes;
    // A grid 64 nodes wide gives every node its own place: node 65 is at (1, 1), and the surplus
    // node 4096 at (0, 64).
    for (int i = 0; i < 4097; ++i)
        nodes << QStringLiteral("%1,%2:move=0").arg(i % 64).arg(i / 64);
    state["node"] = nodes;
    CollageTemplate t;
    QVERIFY(!t.restoreTemplate(state));
    nodes.removeLast();
    state["node"] = nodes;
    QVERIFY(t.restoreTemplate(state));
    QCOMPARE(t.nodeCount(), 4096);
    // Too many numbers in one region text, too many regions.
    state = stateSquare();
    // Three numbers plus 1022 repeats make 1025. With 1021 repeats the text has exactly 1024 and
    // is accepted, although it names node 3 over and over.
    state.insert("region", QStringList{QString("0,1,2") + QString(",3").repeated(1022)});
    QVERIFY(!t.restoreTemplate(state));
    state.insert("region", QStringList{QString("0,1,2") + QString(",3").repeated(1021)});
    QVERIFY(t.restoreTemplate(state));
    QStringList regions;
    for (int i = 0; i < 1025; ++i)
        regions << "0,1,2";
    state.insert("region", regions);
    QVERIFY(!t.restoreTemplate(state));
    // A far or non-finite coordinate refuses the state: the numbers after the node
    // would name other nodes.
    for (const char *far : {"1e7,0:move=0", "nan,0:move=0", "0,inf:move=0"}) {
        // The state is rebuilt for each text, so it holds a single bad node. That node gets number
        // 5, which no line or region uses, so the refusal comes from its coordinate alone.
        state = stateSquare();
        state["node"] = state["node"].toStringList() << far;
        state.insert("region", QStringList{"0,1,2"});
        QVERIFY2(!t.restoreTemplate(state), far);
    }
}

LV_TEST_CLASS(TstTemplateState)
#include "tst_templatestate.moc"
