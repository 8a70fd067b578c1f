// Dragging corner nodes and dividing lines of small hand-written templates: limits
// at the design's edge and at the minimum node distance, junctions on the other
// side of a line, snapping square, lines carried along, refused steps, crossings,
// bounded refits and the hit tests.
#include "CollageTemplateFixture.h"

using namespace CollageFixture;

namespace {

// One free movable corner at (100, 100) in base coordinates (node 2).
QByteArray editingFreeCorner()
{
    return "size=400,400\nnode=0,0:\nnode=400,0:\nnode=300,300:move=1\nnode=0,400:\nregion=0,1,2,3\n";
}

// The T junction plus a second junction on the divider at base (0, 100) whose line
// (8-9) runs to the left border: its cross direction has the other sign.
QByteArray editingTwoSides()
{
    return "size=600,400\n"
           "node=0,0:\nnode=600,0:\nnode=600,400:\nnode=0,400:\n"
           "node=300,0:\nnode=300,400:\nnode=300,200:move=1\nnode=600,200:\nnode=0,300:\nnode=300,300:\n"
           "line=0,1,4:\nline=1,2,7:\nline=3,2,5:\nline=0,3,8:\n"
           "line=4,5,6,9:move=1\nline=6,7:move=1\nline=8,9:move=1\n"
           "region=0,4,9,8\nregion=8,9,5,3\nregion=4,1,7,6\nregion=6,7,2,5\n";
}

// Divider A (line 5: nodes 5-7-6) from the top border down to the slanted line C
// (line 4, base y = 100 - x / 3), with a junction 7 at base (0, 40) of a line to the
// left border. Moving A right lifts its bottom end 6 towards 7.
QByteArray editingCarrier()
{
    return "size=600,400\n"
           "node=0,0:\nnode=600,0:\nnode=600,200:\nnode=600,400:\nnode=0,400:\n"
           "node=300,0:\nnode=300,300:\nnode=300,240:\nnode=0,240:\n"
           "line=0,1,5:\nline=1,2,3:\nline=4,3:\nline=0,4,8:\nline=4,2,6:\nline=5,6,7:move=1\nline=8,7:\n"
           "region=0,5,7,8\nregion=8,7,6,4\nregion=5,1,2,6\nregion=4,6,2,3\n";
}

// Two full lines crossing at node 8, base (0, 0): vertical line 4, horizontal line 5.
QByteArray editingCrossing(bool movableCrossing)
{
    QByteArray text = "size=600,400\n"
                      "node=0,0:\nnode=600,0:\nnode=600,400:\nnode=0,400:\n"
                      "node=300,0:\nnode=300,400:\nnode=0,200:\nnode=600,200:\nnode=300,200:%\n"
                      "line=0,1,4:\nline=1,2,7:\nline=3,2,5:\nline=0,3,6:\nline=4,5,8:move=1\nline=6,7,8:move=1\n"
                      "region=0,4,8,6\nregion=4,1,7,8\nregion=8,7,2,5\nregion=6,8,5,3\n";
    return text.replace("%", movableCrossing ? "move=1" : "");
}

// A pinwheel: four movable lines, each ending on the next one.
QByteArray editingPinwheel()
{
    return "size=600,600\n"
           "node=0,0:\nnode=600,0:\nnode=600,600:\nnode=0,600:\nnode=400,0:\nnode=0,200:\nnode=200,600:\n"
           "node=600,400:\nnode=200,200:\nnode=400,200:\nnode=400,400:\nnode=200,400:\n"
           "line=0,1,4:\nline=1,2,7:\nline=3,2,6:\nline=0,3,5:\n"
           "line=4,9,10:move=1\nline=5,8,9:move=1\nline=8,11,6:move=1\nline=11,10,7:move=1\n"
           "region=0,4,9,5\nregion=4,1,7,10\nregion=11,7,2,6\nregion=5,8,6,3\nregion=8,9,10,11\n";
}

std::unique_ptr<CollageTemplate> editingTemplate(const QByteArray &text, QSize size = QSize())
{
    bool ok = false;
    auto t = loadText(text, &ok);
    if (!ok)
        return nullptr;
    t->setSize(size.isValid() ? size : t->size());
    return t;
}

} // namespace

class TstTemplateEditing : public QObject
{
    Q_OBJECT

private slots:
    void freeCornerStopsAtBase();
    void tJunctionStopsBeforeNextNode();
    void otherSideDoesNotStop();
    void snapsSquare_data();
    void snapsSquare();
    void movableLineCarriesNodes();
    void crossingFollowsLines();
    void refitsAreBounded();
    void hitTests();
    void coincidingSavedEndsGiveNoNaN();
};

void TstTemplateEditing::freeCornerStopsAtBase()
{
    auto t = editingTemplate(editingFreeCorner());
    QVERIFY(t);
    QCOMPARE(t->baseRect(), QRectF(-200, -200, 400, 400));
    t->beginTranslation();
    QVERIFY(t->translateNode(2, 500, 50));
    QCOMPARE(t->nodeAt(2)->point(), QPointF(200, 150));
    // Within the minimum distance (30) of node 0 at (-200, -200): refused, named, unmoved.
    QVERIFY(!t->translateNode(2, -300, -280));
    QCOMPARE(t->errorNodeIndex(), 2);
    QCOMPARE(t->nodeAt(2)->point(), QPointF(200, 150));
    // Bad indexes and fixed nodes clear the error node.
    QVERIFY(!t->translateNode(-1, 1, 1));
    QCOMPARE(t->errorNodeIndex(), -1);
    QVERIFY(!t->translateNode(t->nodeCount(), 1, 1));
    QVERIFY(!t->translateNode(0, 1, 1));
    QCOMPARE(t->nodeAt(0)->point(), QPointF(-200, -200));
}

void TstTemplateEditing::tJunctionStopsBeforeNextNode()
{
    auto t = editingTemplate(tJunction(), QSize(600, 400));
    QVERIFY(t);
    QCOMPARE(t->scaleX(), 1.0);
    // Not limited, not moved: refused without naming a node.
    t->beginTranslation();
    QVERIFY(!t->translateNode(6, 0, 0));
    QCOMPARE(t->errorNodeIndex(), -1);
    // Down: 30 pixels before the divider's bottom end at y = 200.
    QVERIFY(t->translateNode(6, 0, 500));
    QCOMPARE(t->nodeAt(6)->point(), QPointF(0, 170));
    QCOMPARE(t->errorNodeIndex(), -1);
    // Limited and unmoved: the junction is the error node.
    QVERIFY(!t->translateNode(6, 0, 600));
    QCOMPARE(t->errorNodeIndex(), 6);
    // The line from the junction follows it; the other end stays.
    QCOMPARE(t->nodeAt(7)->point(), QPointF(300, 0));
    QVERIFY(t->regionAt(1)->contains(QPointF(150, 80), false));
    // Up, from the same start: 30 before the top end.
    QVERIFY(t->translateNode(6, 0, -500));
    QCOMPARE(t->nodeAt(6)->point(), QPointF(0, -170));
    // The same in output pixels at half the size: 30 pixels are 60 units.
    auto half = editingTemplate(tJunction(), QSize(300, 200));
    half->beginTranslation();
    QVERIFY(half->translateNode(6, 0, 500));
    QCOMPARE(half->nodeAt(6)->point(), QPointF(0, 140));
}

void TstTemplateEditing::otherSideDoesNotStop()
{
    auto t = editingTemplate(editingTwoSides(), QSize(600, 400));
    QVERIFY(t);
    QVERIFY(t->nodeAt(6)->crossDirection() > 0);
    QVERIFY(t->nodeAt(9)->crossDirection() < 0);
    t->beginTranslation();
    // Past the junction at y = 100, whose line leaves to the left, to 30 before the end.
    QVERIFY(t->translateNode(6, 0, 500));
    QCOMPARE(t->nodeAt(6)->point(), QPointF(0, 170));
    QCOMPARE(t->nodeAt(9)->point(), QPointF(0, 100));
}

void TstTemplateEditing::snapsSquare_data()
{
    QTest::addColumn<int>("snap");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("y");

    // The junction starts at (0, -60); its line ends at (300, 0): square at y = 0.
    QTest::newRow("within 8 snaps") << 8 << 55.0 << 0.0;
    QTest::newRow("beyond 8 does not") << 8 << 45.0 << -15.0;
    QTest::newRow("no snapping") << 0 << 55.0 << -5.0;
    QTest::newRow("from below") << 8 << 66.0 << 0.0;
}

void TstTemplateEditing::snapsSquare()
{
    QFETCH(int, snap);
    QFETCH(double, dy);
    QFETCH(double, y);

    QByteArray text = tJunction();
    text.replace("node=300,200:move=1", "node=300,140:move=1");
    auto t = editingTemplate(text, QSize(600, 400));
    QVERIFY(t);
    t->setSnapAmount(snap);
    t->beginTranslation();
    QVERIFY(t->translateNode(6, 0, dy));
    QVERIFY(std::abs(t->nodeAt(6)->y() - y) < 1e-9);
    QCOMPARE(t->nodeAt(6)->x(), 0.0);
}

void TstTemplateEditing::movableLineCarriesNodes()
{
    auto t = editingTemplate(editingCarrier(), QSize(600, 400));
    QVERIFY(t);
    QCOMPARE(t->regionAt(3)->nodeCount(), 3); // the corner inside the slanted line is dropped
    t->beginTranslation();
    QVERIFY(t->translateLine(5, 60, 0));
    // The ends slide along the top border and along C; the junction follows along its line.
    QVERIFY(samePoint(t->nodeAt(5)->point(), QPointF(60, -200)));
    QVERIFY(samePoint(t->nodeAt(6)->point(), QPointF(60, 80)));
    QVERIFY(samePoint(t->nodeAt(7)->point(), QPointF(60, 40)));
    QCOMPARE(t->nodeAt(8)->point(), QPointF(-300, 40));
    const QList<QPointF> after = nodePositions(*t);
    // Further: the bottom end would come within 20 of the junction. Refused, all back.
    QVERIFY(!t->translateLine(5, 120, 0));
    QCOMPARE(t->errorNodeIndex(), 6);
    QCOMPARE(nodePositions(*t), after);
    // Lines that are fixed, or without a carrier at one end, do not move.
    QVERIFY(!t->translateLine(6, 0, 10));
    QVERIFY(!t->translateLine(0, 0, 10));
    QVERIFY(!t->translateLine(99, 0, 10));
}

void TstTemplateEditing::crossingFollowsLines()
{
    bool ok = true;
    loadText(editingCrossing(true), &ok);
    QVERIFY(!ok);
    auto t = editingTemplate(editingCrossing(false), QSize(600, 400));
    QVERIFY(t);
    t->beginTranslation();
    QVERIFY(!t->translateNode(8, 10, 10));
    QVERIFY(t->translateLine(5, 0, 50));
    const QPointF crossing = t->nodeAt(8)->point();
    QVERIFY(samePoint(crossing, QPointF(0, 50)));
    QVERIFY(t->lineAt(4)->distance(crossing) < 1e-9);
    QVERIFY(t->lineAt(5)->distance(crossing) < 1e-9);
    QVERIFY(t->translateLine(4, -100, 0));
    QVERIFY(samePoint(t->nodeAt(8)->point(), QPointF(-100, 50)));
}

void TstTemplateEditing::refitsAreBounded()
{
    auto t = editingTemplate(editingPinwheel(), QSize(600, 600));
    QVERIFY(t);
    QCOMPARE(t->regionCount(), 5);
    // Five refits of one node per step, then refused; a new step counts afresh.
    t->backupNodes();
    for (int i = 0; i < 5; ++i)
        QVERIFY(t->fixNodes(t->nodeAt(0), nullptr));
    QVERIFY(!t->fixNodes(t->nodeAt(0), nullptr));
    t->backupNodes();
    QVERIFY(t->fixNodes(t->nodeAt(0), nullptr));

    // Every line of the cycle drags, or refuses, and the layout stays whole.
    int moved = 0;
    for (int line = 4; line < 8; ++line) {
        for (double d : {-170.0, -90.0, 35.0, 110.0, 190.0}) {
            t->beginTranslation();
            moved += t->translateLine(line, d, -d) ? 1 : 0;
            t->endTranslation();
            for (int i = 0; i < t->nodeCount(); ++i)
                QVERIFY(finite(t->nodeAt(i)->point()));
            for (int r = 0; r < t->regionCount(); ++r)
                QVERIFY(t->regionAt(r)->vertices().size() >= 3);
        }
    }
    QVERIFY(moved > 0);
}

void TstTemplateEditing::hitTests()
{
    QByteArray text = tJunction();
    text.replace("node=600,200:", "node=600,200:move=1");
    auto t = editingTemplate(text, QSize(600, 400));
    QVERIFY(t);
    // Both junctions (6 at (0, 0), 7 at (300, 0)) lie inside a tolerance of 200: the later one.
    QCOMPARE(t->nodeIndexUnder(QPointF(150, 0), 200), 7);
    QCOMPARE(t->nodeIndexUnder(QPointF(150, 0), 100), -1);
    QCOMPARE(t->nodeIndexUnder(QPointF(-300, -200), 50), -1); // fixed corner
    QCOMPARE(t->nodeIndexUnder(QPointF(0, 0), 0), -1);
    QCOMPARE(t->lineIndexUnder(QPointF(3, 120), 5), 4);
    QCOMPARE(t->lineIndexUnder(QPointF(150, -4), 5), 5);
    QCOMPARE(t->lineIndexUnder(QPointF(150, -6), 5), -1);
    QCOMPARE(t->lineIndexUnder(QPointF(-150, -200), 5), -1); // fixed border
    QCOMPARE(t->regionIndexUnder(QPointF(-100, 0)), 0);
    QCOMPARE(t->regionIndexUnder(QPointF(100, -100)), 1);
    QCOMPARE(t->regionIndexUnder(QPointF(100, 100)), 2);
    QCOMPARE(t->regionIndexUnder(QPointF(1000, 0)), -1);
    // Tolerances are output pixels: at double size, 5 pixels are 2.5 units.
    t->setSize(QSize(1200, 800));
    QCOMPARE(t->lineIndexUnder(QPointF(150, -4), 5), -1);
    QCOMPARE(t->toScaledPoint(QPointF(150, -100)), QPointF(300, -200));
    QCOMPARE(t->toBasePoint(QPointF(300, -200)), QPointF(150, -100));
    QCOMPARE(t->toScaledRect(QRectF(0, 0, 10, 20)), QRectF(0, 0, 20, 40));
}

void TstTemplateEditing::coincidingSavedEndsGiveNoNaN()
{
    // A restored line whose ends were saved at one point, with a junction of two lines.
    QVariantMap state;
    state.insert("name", "restored");
    state.insert("rect", QRectF(-100, -100, 200, 200));
    state.insert("node", QStringList{"0,0:move=0", "0,0:move=0", "0,0:move=0", "50,10:move=0", "-50,10:move=0"});
    state.insert("line", QStringList{"0,2,1:move=1", "2,3:move=0", "2,4:move=0"});
    state.insert("region", QStringList{"2,3,4"});
    CollageTemplate t;
    QVERIFY(t.restoreTemplate(state));
    CollageTemplateLine *line = t.lineAt(0);
    QCOMPARE(line->nodeAt(1), t.nodeAt(2));
    t.nodeAt(0)->setPoint(QPointF(0, -100));
    t.nodeAt(1)->setPoint(QPointF(0, 100));
    t.nodeAt(2)->setPoint(QPointF(5, 10));
    t.backupNodes();
    QVERIFY(t.fixNodesOnLine(line));
    QVERIFY(samePoint(t.nodeAt(2)->point(), QPointF(0, 10)));
}

LV_TEST_CLASS(TstTemplateEditing)
#include "tst_templateediting.moc"
