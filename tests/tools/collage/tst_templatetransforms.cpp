// Quarter turns, mirrors and copies of a template, the chooser thumbnail, photos
// loaded into regions, the swap of two regions' photos and the hand-over of photos
// between layouts.
#include "CollageTemplateFixture.h"

#include <QPainter>

using namespace CollageFixture;

namespace {

// Three columns of 300 x 600 (regions 0, 1, 2 from left to right).
QByteArray transformThreeColumns()
{
    return "size=900,600\nnode=0,0:\nnode=300,0:\nnode=600,0:\nnode=900,0:\nnode=900,600:\nnode=600,600:\n"
           "node=300,600:\nnode=0,600:\nline=0,1,2,3:\nline=3,4:\nline=7,6,5,4:\nline=0,7:\n"
           "line=1,6:move=1\nline=2,5:move=1\nregion=0,1,6,7\nregion=1,2,5,6\nregion=2,3,4,5\n";
}

QImage transformPhoto(QRgb colour, int w = 120, int h = 90)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

qint64 transformKey(const CollageTemplate &t, int region)
{
    return t.regionAt(region)->imageHolder()->image().cacheKey();
}

bool transformInked(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 100;
}

} // namespace

class TstTemplateTransforms : public QObject
{
    Q_OBJECT

private slots:
    void quarterTurns();
    void turnedBaseRectangle();
    void mirrors();
    void copySharesPhotos();
    void linesAndThumbnail();
    void swapRegions();
    void photosAcrossLayouts();
    void loadRegionImage();
};

void TstTemplateTransforms::quarterTurns()
{
    bool ok = false;
    auto t = loadText(tJunction(), &ok);
    QVERIFY(ok);
    const QList<QPointF> start = nodePositions(*t);
    t->rotateTemplate(1);
    // Clockwise on screen: (x, y) becomes (-y, x); the junction's line end (300, 0) goes to (0, 300).
    QCOMPARE(t->nodeAt(7)->point(), QPointF(0, 300));
    QCOMPARE(t->nodeAt(4)->point(), QPointF(200, 0));
    QCOMPARE(t->baseRect(), QRectF(-200, -300, 400, 600));
    QCOMPARE(t->size(), QSize(600, 400)); // the output size does not turn
    for (int i = 0; i < t->lineCount(); ++i) {
        const CollageTemplateLine *line = t->lineAt(i);
        for (int k = 1; k < line->nodeCount(); ++k) {
            const QPointF a = line->nodeAt(k - 1)->point();
            const QPointF b = line->nodeAt(k)->point();
            QVERIFY(a.x() >= b.x() || a.y() >= b.y());
        }
    }
    for (int turn = 0; turn < 3; ++turn)
        t->rotateTemplate(1);
    QCOMPARE(nodePositions(*t), start);
    t->rotateTemplate(-1);
    QCOMPARE(t->nodeAt(7)->point(), QPointF(0, -300));
    t->rotateTemplate(1);
    QCOMPARE(nodePositions(*t), start);
}

void TstTemplateTransforms::turnedBaseRectangle()
{
    bool ok = false;
    auto t = loadText("size=5,3\nnode=0,0:\nnode=5,0:\nnode=5,3:\nregion=0,1,2\n", &ok);
    QVERIFY(ok);
    QCOMPARE(t->baseRect(), QRectF(-2.5, -1.5, 5, 3));
    t->rotateTemplate(1);
    QCOMPARE(t->baseRect(), QRectF(-1, -2, 3, 5));
    auto u = loadText("size=5,3\nnode=0,0:\nnode=5,0:\nnode=5,3:\nregion=0,1,2\n", &ok);
    u->rotateTemplate(-1);
    // (y, -(x + w), h, w): (-1.5, -2.5) truncated.
    QCOMPARE(u->baseRect(), QRectF(-1, -2, 3, 5));
}

void TstTemplateTransforms::mirrors()
{
    bool ok = false;
    auto t = loadText(tJunction(), &ok);
    QVERIFY(ok);
    const QList<QPointF> start = nodePositions(*t);
    const bool clockwise = t->regionAt(1)->isClockwiseOrder();
    t->flipTemplate(true);
    QCOMPARE(t->nodeAt(7)->point(), QPointF(-300, 0));
    QVERIFY(t->regionAt(1)->isClockwiseOrder() != clockwise);
    // The mirrored region is still moved inward by the spacing.
    t->setSize(QSize(600, 400));
    t->setSpacing(10, "px");
    QVERIFY(t->regionAt(1)->pathBoundingRect().width() < 300 - 10);
    t->flipTemplate(true);
    QCOMPARE(nodePositions(*t), start);
    t->flipTemplate(false);
    QCOMPARE(t->nodeAt(4)->point(), QPointF(0, 200));
    t->flipTemplate(false);
    QCOMPARE(nodePositions(*t), start);
}

void TstTemplateTransforms::copySharesPhotos()
{
    bool ok = false;
    auto t = loadText(tJunction(), &ok);
    QVERIFY(ok);
    t->setSize(QSize(1200, 800));
    t->setMargin(2, "px");
    t->setInnerRound(30);
    QVERIFY(t->loadRegionImage(1, transformPhoto(qRgb(200, 20, 20))));
    t->regionAt(1)->setZoom(160);
    CollageTemplate copy;
    copy.copyTemplate(t.get());
    QCOMPARE(copy.nodeCount(), t->nodeCount());
    QCOMPARE(copy.lineCount(), t->lineCount());
    QCOMPARE(copy.regionCount(), t->regionCount());
    QCOMPARE(copy.size(), QSize(1200, 800));
    QCOMPARE(copy.margin(), 2);
    QCOMPARE(copy.innerRound(), 30);
    QCOMPARE(nodePositions(copy), nodePositions(*t));
    QVERIFY(copy.nodeAt(0) != t->nodeAt(0));
    QCOMPARE(copy.lineAt(4)->nodeAt(1), copy.nodeAt(6));
    QCOMPARE(copy.regionAt(2)->nodeAt(0), copy.nodeAt(6));
    QCOMPARE(transformKey(copy, 1), transformKey(*t, 1));
    QCOMPARE(copy.regionAt(1)->zoom(), 160);
    QCOMPARE(copy.regionAt(1)->path(), t->regionAt(1)->path());
    // Moving a copied node leaves the original alone.
    copy.beginTranslation();
    QVERIFY(copy.translateNode(6, 0, 50));
    QCOMPARE(t->nodeAt(6)->point(), QPointF(0, 0));
}

void TstTemplateTransforms::linesAndThumbnail()
{
    bool ok = false;
    auto t = loadText(transformThreeColumns(), &ok);
    QVERIFY(ok);
    // Movable lines: the two dividers. Other edges: 12 region edges less the 4 on dividers.
    QCOMPARE(t->path(true).elementCount(), 4);
    QCOMPARE(t->path(false).elementCount(), 16);
    QCOMPARE(t->boundingRect(), QRectF(-450, -300, 900, 600));

    // Into 60 x 40 the copy is laid out at 58 x 38: its outer lines at x = 0.5 and 58.5.
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    t->paintThumbnail(&painter, QRect(0, 0, 60, 40), Qt::black);
    painter.end();
    QVERIFY(transformInked(image, 0, 20));
    QVERIFY(transformInked(image, 58, 20));
    QVERIFY(!transformInked(image, 60, 20));
    QVERIFY(transformInked(image, 30, 38));
    QVERIFY(!transformInked(image, 30, 40));
    // A divider at a third of 58.
    QVERIFY(transformInked(image, 20, 20));
    QVERIFY(!transformInked(image, 10, 20));
    // The template itself is untouched.
    QCOMPARE(t->size(), QSize(900, 600));
}

void TstTemplateTransforms::swapRegions()
{
    bool ok = false;
    auto t = loadText(transformThreeColumns(), &ok);
    QVERIFY(ok);
    const QImage red = transformPhoto(qRgb(220, 0, 0));
    const QImage blue = transformPhoto(qRgb(0, 0, 220), 90, 120);
    QVERIFY(t->loadRegionImage(0, red));
    QVERIFY(t->loadRegionImage(2, blue));
    t->regionAt(0)->setZoom(150);

    // Dropped on its own region: restored at once, not a swap.
    QVERIFY(t->prepareSwapRegion(0));
    QVERIFY(t->regionAt(0)->imageHolder()->isSource());
    QVERIFY(!t->startSwapRegion(0));
    QVERIFY(!t->regionAt(0)->imageHolder()->isSource());
    QCOMPARE(transformKey(*t, 0), red.cacheKey());
    QCOMPARE(t->regionAt(0)->zoom(), 150);

    // Swap of two photos: the source slides towards the target's side (right).
    QVERIFY(t->prepareSwapRegion(0));
    QVERIFY(t->startSwapRegion(2));
    QVERIFY(t->regionAt(0)->changeImageHolder()->slideDirection().x() > 0);
    QVERIFY(t->regionAt(2)->changeImageHolder()->slideDirection().x() < 0);
    t->setSwapRegionFactor(2);
    QCOMPARE(t->regionAt(0)->imageHolder()->slideAmount(), 1.0);
    QCOMPARE(t->regionAt(2)->changeImageHolder()->slideAmount(), 0.0);
    t->finishSwapRegion();
    QCOMPARE(transformKey(*t, 0), blue.cacheKey());
    QCOMPARE(transformKey(*t, 2), red.cacheKey());
    QCOMPARE(t->regionAt(2)->zoom(), 150);
    QVERIFY(!t->regionAt(0)->changeImageHolder()->hasImage());
    QCOMPARE(t->regionAt(2)->imageHolder()->slideDirection(), QPointF(0, 0));
    t->finishSwapRegion(); // nothing prepared: nothing happens
    QCOMPARE(transformKey(*t, 2), red.cacheKey());

    // Into an empty region: the photo moves and the source is left empty.
    QVERIFY(t->prepareSwapRegion(2));
    QVERIFY(t->startSwapRegion(1));
    t->setSwapRegionFactor(1);
    t->finishSwapRegion();
    QCOMPARE(transformKey(*t, 1), red.cacheKey());
    QVERIFY(!t->regionAt(2)->hasImage());

    // Dropped outside every region: the photo is removed.
    QVERIFY(t->prepareSwapRegion(1));
    QVERIFY(!t->startSwapRegion(-1));
    QVERIFY(!t->regionAt(1)->hasImage());
    QVERIFY(!t->startSwapRegion(0)); // no source any more
    QVERIFY(!t->prepareSwapRegion(7));
}

void TstTemplateTransforms::photosAcrossLayouts()
{
    bool ok = false;
    auto three = loadText(transformThreeColumns(), &ok);
    QVERIFY(ok);
    auto two = loadText(twoColumns(), &ok);
    QVERIFY(ok);
    const QImage photos[3] = {transformPhoto(qRgb(1, 0, 0)), transformPhoto(qRgb(2, 0, 0)),
                              transformPhoto(qRgb(3, 0, 0))};
    for (int i = 0; i < 3; ++i)
        three->loadRegionImage(i, photos[i]);

    // The working template takes the two-region layout: one photo is left over.
    CollageTemplate working;
    working.copyTemplate(two.get());
    working.setImageHolderList(three->imageHolderList());
    QCOMPARE(transformKey(working, 0), photos[0].cacheKey());
    QCOMPARE(transformKey(working, 1), photos[1].cacheKey());
    QCOMPARE(working.imageHolderList().size(), 3);
    // Then back to three regions: the spare photo returns.
    const QList<CollageTemplateImageHolder> held = working.imageHolderList();
    working.copyTemplate(three.get());
    for (int i = 0; i < 3; ++i)
        working.loadRegionImage(i, QImage());
    working.setImageHolderList(held);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(transformKey(working, i), photos[i].cacheKey());
    QCOMPARE(working.imageHolderList().size(), 3);
    // Empty regions are skipped; regions beyond the list keep their photos.
    working.loadRegionImage(0, QImage());
    const QList<CollageTemplateImageHolder> two_ = working.imageHolderList();
    QCOMPARE(two_.size(), 2);
    working.setImageHolderList({two_.at(1)});
    QCOMPARE(transformKey(working, 0), photos[2].cacheKey());
    QCOMPARE(transformKey(working, 2), photos[2].cacheKey());
}

void TstTemplateTransforms::loadRegionImage()
{
    bool ok = false;
    auto t = loadText(twoColumns(), &ok);
    QVERIFY(ok);
    QVERIFY(t->loadRegionImage(1, transformPhoto(qRgb(9, 9, 9))));
    t->regionAt(1)->setZoom(180);
    t->regionAt(1)->setAngle(20);
    QVERIFY(t->loadRegionImage(1, transformPhoto(qRgb(8, 8, 8))));
    QCOMPARE(t->regionAt(1)->zoom(), 100);
    QCOMPARE(t->regionAt(1)->angle(), 0);
    QVERIFY(t->loadRegionImage(1, QImage()));
    QVERIFY(!t->regionAt(1)->hasImage());
    QVERIFY(!t->loadRegionImage(2, transformPhoto(qRgb(9, 9, 9))));
    QVERIFY(!t->loadRegionImage(-1, transformPhoto(qRgb(9, 9, 9))));

    // A photo paints inside its region only; an empty region paints nothing in an export.
    t->setSize(QSize(80, 60));
    t->loadRegionImage(0, transformPhoto(qRgb(250, 0, 0)));
    QImage out(80, 60, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.translate(40, 30);
    CoBrush clear(Qt::white, QString(), 0);
    t->setBackgroundBrush(clear);
    t->paint(&painter, false);
    painter.end();
    QCOMPARE(qRed(out.pixel(20, 30)), 250);
    QCOMPARE(qAlpha(out.pixel(60, 30)), 0);
}

LV_TEST_CLASS(TstTemplateTransforms)
#include "tst_templatetransforms.moc"
