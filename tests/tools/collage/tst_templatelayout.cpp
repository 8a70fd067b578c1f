// The layout pass of a collage template: margin and spacing in pixels and percent,
// the scaled rectangle, break points (kinks) in long region edges and the corner
// radius chosen from the vertex lists.
#include "CollageTemplateFixture.h"

using namespace CollageFixture;

namespace {

// Two regions side by side on 1000 x 1000; the right one has a 112-unit edge from
// (950, 900) to (1000, 1000) (node 6 to node 2), shorter than a fifth of 1000.
QByteArray layoutShortEdge()
{
    return "size=1000,1000\nnode=0,0:\nnode=1000,0:\nnode=1000,1000:\nnode=0,1000:\nnode=500,0:\n"
           "node=500,1000:\nnode=950,900:\nregion=0,4,5,3\nregion=4,1,6,2,5\n";
}

int layoutIndexOf(const QList<QPointF> &points, const QPointF &p)
{
    for (int i = 0; i < points.size(); ++i) {
        if (samePoint(points.at(i), p, 1e-6))
            return i;
    }
    return -1;
}

// Points of a vertex list that are no corner of the region: its break points.
QList<QPointF> layoutBreakPoints(const CollageTemplateRegion *region)
{
    QList<QPointF> corners;
    for (int i = 0; i < region->nodeCount(); ++i)
        corners.append(region->nodeAt(i)->scaledPoint());
    QList<QPointF> kinks;
    for (const QPointF &p : region->vertices()) {
        if (layoutIndexOf(corners, p) < 0)
            kinks.append(p);
    }
    return kinks;
}

QList<QList<QPointF>> layoutVertexLists(const CollageTemplate &t)
{
    QList<QList<QPointF>> lists;
    for (int i = 0; i < t.regionCount(); ++i)
        lists.append(t.regionAt(i)->vertices());
    return lists;
}

} // namespace

class TstTemplateLayout : public QObject
{
    Q_OBJECT

private slots:
    void marginAndSpacing_data();
    void marginAndSpacing();
    void maxMargin();
    void scaledRectangles_data();
    void scaledRectangles();
    void resetKeepsSizeAndRectangles();
    void breakPoints();
    void cornerRadius_data();
    void cornerRadius();
};

void TstTemplateLayout::marginAndSpacing_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("pixels");

    // 5 % of the shorter side 800 is 40.
    QTest::newRow("px above the limit") << 1000 << "px" << 40;
    QTest::newRow("negative px") << -5 << "px" << 0;
    QTest::newRow("px inside") << 12 << "px" << 12;
    QTest::newRow("half") << 50 << "%" << 20;
    QTest::newRow("one and a half") << 150 << "%" << 60;
    QTest::newRow("other unit is percent") << 25 << "pt" << 10;
    QTest::newRow("unit is case-sensitive") << 25 << "PX" << 10;
}

void TstTemplateLayout::marginAndSpacing()
{
    QFETCH(int, value);
    QFETCH(QString, unit);
    QFETCH(int, pixels);

    bool ok = false;
    auto t = loadText(twoColumns(), &ok);
    QVERIFY(ok);
    t->setSize(QSize(1000, 800));
    t->setMargin(value, unit);
    QCOMPARE(t->scaledRect(), QRectF(-(500 - pixels), -(400 - pixels), 1000 - 2 * pixels, 800 - 2 * pixels));
    QCOMPARE(t->scaleX(), (1000 - 2 * pixels) / 800.0);
    QCOMPARE(t->minNodeDistance().x(), 30 / t->scaleX());
    // Spacing is taken off the same way, and once more inside each region.
    t->setMargin(0, "px");
    t->setSpacing(value, unit);
    QCOMPARE(t->scaledRect().width(), 1000.0 - 2 * pixels);
    const QRectF left = t->regionAt(0)->pathBoundingRect();
    QCOMPARE(left.left(), -(500.0 - pixels) + pixels);
}

void TstTemplateLayout::maxMargin()
{
    bool ok = false;
    auto t = loadText(twoColumns(), &ok);
    QVERIFY(ok);
    t->setSize(QSize(10, 10));
    QCOMPARE(t->maxMargin("px"), 1);
    QCOMPARE(t->maxMargin("%"), 100);
    QCOMPARE(t->maxSpacing("px"), 1);
    t->setSize(QSize(3000, 1010));
    QCOMPARE(t->maxMargin("px"), 51); // 50.5 rounds up
    QCOMPARE(t->maxSpacing("%"), 100);
}

void TstTemplateLayout::scaledRectangles_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("marginUnit");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QString>("spacingUnit");
    QTest::addColumn<QSizeF>("scaled");

    // Margin limited to 5, spacing 5: 100 - 2 * 10.
    QTest::newRow("limited margin") << QSize(100, 100) << 30 << "px" << 5 << "px" << QSizeF(80, 80);
    // Spacing 100 % of 1 pixel: 10 - 2.
    QTest::newRow("small collage") << QSize(10, 10) << 0 << "px" << 100 << "%" << QSizeF(8, 8);
    // Margin 1000 % of 5 is 50: nothing left, raised to 2.
    QTest::newRow("nothing left") << QSize(100, 100) << 1000 << "%" << 0 << "px" << QSizeF(2, 2);
}

void TstTemplateLayout::scaledRectangles()
{
    QFETCH(QSize, size);
    QFETCH(int, margin);
    QFETCH(QString, marginUnit);
    QFETCH(int, spacing);
    QFETCH(QString, spacingUnit);
    QFETCH(QSizeF, scaled);

    bool ok = false;
    auto t = loadText(twoColumns(), &ok);
    QVERIFY(ok);
    t->setSize(size);
    t->setMargin(margin, marginUnit);
    t->setSpacing(spacing, spacingUnit);
    QCOMPARE(t->scaledRect(), QRectF(QPointF(-scaled.width() / 2, -scaled.height() / 2), scaled));
    // The nodes follow: the far corner of the design lands on the rectangle's corner.
    QVERIFY(samePoint(t->nodeAt(3)->scaledPoint(), t->scaledRect().bottomRight()));
}

void TstTemplateLayout::resetKeepsSizeAndRectangles()
{
    bool ok = false;
    auto t = loadText(twoColumns(), &ok);
    QVERIFY(ok);
    QCOMPARE(t->size(), QSize(800, 600));
    QCOMPARE(t->baseRect(), QRectF(-400, -300, 800, 600));
    QVERIFY(!t->nodeAt(t->nodeCount()));
    QVERIFY(!t->regionAt(-1));
    t->setSize(QSize(1600, 1200));
    t->setMargin(10, "px");
    t->setInnerRound(20);
    const QRectF scaled = t->scaledRect();
    t->reset();
    QCOMPARE(t->nodeCount(), 0);
    QCOMPARE(t->regionCount(), 0);
    QCOMPARE(t->margin(), 0);
    QCOMPARE(t->innerRound(), 0);
    QCOMPARE(t->scaleX(), 1.0);
    QCOMPARE(t->minNodeDistance(), QPointF(30, 30));
    QCOMPARE(t->size(), QSize(1600, 1200));
    QCOMPARE(t->scaledRect(), scaled);
    QCOMPARE(t->baseRect(), QRectF(-400, -300, 800, 600));

    // A node on no line has no lines; the divider's ends are end nodes, not middle ones.
    auto u = loadText(twoColumns(), &ok);
    QVERIFY(u->lineListOfNode(u->nodeAt(0), CollageTemplate::AnyLine).isEmpty());
    QCOMPARE(u->lineListOfNode(u->nodeAt(1), CollageTemplate::EndLine).size(), 1);
    QVERIFY(u->lineListOfNode(u->nodeAt(1), CollageTemplate::MiddleLine).isEmpty());
}

void TstTemplateLayout::breakPoints()
{
    bool ok = false;
    auto t = loadText(layoutShortEdge(), &ok);
    QVERIFY(ok);
    t->setSize(QSize(1000, 1000));
    QVERIFY(layoutBreakPoints(t->regionAt(0)).isEmpty());
    const QPointF shortFrom = t->nodeAt(6)->scaledPoint();
    const QPointF shortTo = t->nodeAt(2)->scaledPoint();
    int sharedKinks = 0;
    int moved = 0;
    QList<QList<QPointF>> previous;
    for (int pass = 0; pass < 60; ++pass) {
        CollageTemplate::resetBreakSpacing();
        t->setBreakSpacingEnabled(true);
        const QList<QList<QPointF>> first = layoutVertexLists(*t);
        if (pass > 0 && first != previous)
            ++moved;
        previous = first;
        // The short edge stays one edge of the vertex list.
        const QList<QPointF> right = t->regionAt(1)->vertices();
        const int i = layoutIndexOf(right, shortFrom);
        const int j = layoutIndexOf(right, shortTo);
        QVERIFY(i >= 0 && j >= 0);
        QCOMPARE((i + 1) % right.size(), j);
        // A kink of the shared edge x = 0 is the same point in both regions.
        QList<QPointF> leftShared;
        for (const QPointF &p : layoutBreakPoints(t->regionAt(0))) {
            if (std::abs(p.x()) < 60 && std::abs(p.y()) < 500)
                leftShared.append(p);
        }
        QList<QPointF> rightShared;
        for (const QPointF &p : layoutBreakPoints(t->regionAt(1))) {
            if (std::abs(p.x()) < 60 && std::abs(p.y()) < 500)
                rightShared.append(p);
        }
        QCOMPARE(leftShared.size(), rightShared.size());
        for (const QPointF &p : leftShared)
            QVERIFY(layoutIndexOf(rightShared, p) >= 0);
        sharedKinks += leftShared.size();
        // Kinks lie between a quarter and three quarters along the edge.
        for (const QPointF &p : leftShared)
            QVERIFY(p.y() >= -250 - 1e-9 && p.y() <= 250 + 1e-9);
        // A second pass draws the same kinks.
        t->updatePath();
        QCOMPARE(layoutVertexLists(*t), first);
        t->setBreakSpacingEnabled(false);
    }
    QVERIFY(sharedKinks > 0);
    QVERIFY(moved > 0);
}

void TstTemplateLayout::cornerRadius_data()
{
    QTest::addColumn<int>("round");
    QTest::addColumn<bool>("shortest");
    QTest::addColumn<double>("fraction");

    QTest::newRow("sharp") << 0 << false << 0.0;
    QTest::newRow("minus fifty: a quarter of the shortest edge") << -50 << true << 0.25;
    QTest::newRow("twenty: a tenth of the longest edge") << 20 << false << 0.1;
}

void TstTemplateLayout::cornerRadius()
{
    QFETCH(int, round);
    QFETCH(bool, shortest);
    QFETCH(double, fraction);

    // Regions of 500 x 600 and 300 x 600 (the divider moved to 500 from the left).
    QByteArray text = twoColumns();
    text.replace("node=400,0:", "node=500,0:").replace("node=400,600:", "node=500,600:");
    bool ok = false;
    auto t = loadText(text, &ok);
    QVERIFY(ok);
    t->setSize(QSize(800, 600));
    t->setInnerRound(round);
    double lo = 1e9;
    double hi = 0;
    for (int r = 0; r < t->regionCount(); ++r) {
        const QList<QPointF> v = t->regionAt(r)->vertices();
        for (int i = 0; i < v.size(); ++i) {
            const QPointF d = v.at((i + 1) % v.size()) - v.at(i);
            lo = std::min(lo, std::hypot(d.x(), d.y()));
            hi = std::max(hi, std::hypot(d.x(), d.y()));
        }
    }
    QCOMPARE(lo, 300.0);
    const double radius = (shortest ? lo : hi) * fraction;
    for (int r = 0; r < t->regionCount(); ++r) {
        const CollageTemplateRegion *region = t->regionAt(r);
        const QPointF start(region->path().elementAt(0).x, region->path().elementAt(0).y);
        const QPointF corner = region->vertices().first();
        QVERIFY(std::abs(std::hypot(start.x() - corner.x(), start.y() - corner.y()) - radius) <= 1.0);
    }
}

LV_TEST_CLASS(TstTemplateLayout)
#include "tst_templatelayout.moc"
