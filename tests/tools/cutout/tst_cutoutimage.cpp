// The image layer: placement, the result and its trim, the size text, options that
// do not change, inversion through the history, preview patches, the out colour
// only on screen, and the trim guide one pixel outside the kept area.
#include "CutoutFixture.h"

#include "CutoutGridItem.h"
#include "CutoutHistory.h"
#include "GraphicsScene.h"

#include <QGraphicsScene>
#include <QLabel>

using namespace CutoutFixture;

namespace {

// A tool that only reports the masks it is told to.
class MaskProbeTool : public CutoutFilterItem
{
public:
    using CutoutFilterItem::CutoutFilterItem;
    // Draws nothing, so scenes rendered in these tests show only the layer and its guide.
    void paint(QPainter *, const QRectF &) override {}
    QString id() const override { return QStringLiteral("probe"); }
    // The same mask goes out as hard and feathered member, so the expected result does not depend
    // on which of the two the layer uses.
    void commit(const QImage &mask) { emit maskChanged(qMakePair(mask, mask)); }
    void preview(const ImagePair &pair) { emit maskPreviewChanged(pair); }
    // Unlike preview(), this names the changed area; the layer decides from the rectangle whether
    // to patch or to replace its preview.
    void patch(const ImagePair &pair, const QRect &rect) { emit maskPreviewUpdated(pair, rect); }
};

// An image layer in a scene without the tab around it, with the probe as its current tool. The
// tool is added before it is selected, since the selection goes by its id.
struct ProbeLayer
{
    GraphicsScene scene;
    CutoutImageItem item{nullptr};
    MaskProbeTool *tool;

    ProbeLayer()
    {
        scene.addItem(&item);
        tool = new MaskProbeTool(&item);
        item.addFilterItem(tool);
        item.setFilterItem(QStringLiteral("probe"));
    }
    // A scene deletes the items it still holds, but this item is a member of the struct, so it is
    // taken out before the members are destroyed.
    ~ProbeLayer() { scene.removeItem(&item); }
};

// Columns differ in red and rows in green, for up to 256 of each, because 7 and 11 share no factor
// with 256. Pixel (12, 5) is (84, 55, 90), for example, so a result shifted by one pixel is
// noticed.
QImage colourPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, 90));
    return image;
}

// The scene rendered over grey.
QImage renderScene(QGraphicsScene &scene, const QRectF &rect)
{
    QImage out(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(128, 128, 128));
    QPainter painter(&out);
    scene.render(&painter, QRectF(QPointF(0, 0), rect.size()), rect);
    return out;
}

} // namespace

class TstCutoutImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The photo is centred on the origin with its half size rounded down, which keeps pixels on
    // whole scene coordinates: width 5 starts at -2 and width 6 at -3.
    void placement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("odd") << QSize(5, 3) << QRectF(-2, -1, 5, 3);
        QTest::newRow("even") << QSize(6, 4) << QRectF(-3, -2, 6, 4);
    }
    void placement()
    {
        QFETCH(QSize, size);
        QFETCH(QRectF, rect);
        ProbeLayer layer;
        layer.item.setImage(colourPhoto(size));
        QCOMPARE(layer.item.boundingRect(), rect);
        QCOMPARE(layer.tool->boundingRect(), rect);
        QVERIFY(layer.item.isVisible());
        // A null image is the empty state: the layer hides and has no result.
        layer.item.setImage(QImage());
        QVERIFY(!layer.item.isVisible());
        QVERIFY(layer.item.resultImage().isNull());
    }

    void resultAndTrim_data()
    {
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QSize>("resultSize");
        QTest::addColumn<QString>("sizeText");
        const QSize photo(40, 30);
        // With no pixel kept there is nothing to trim to, so the result keeps the photo's size
        // although trimming is on, and the text shows one size without the arrow.
        QTest::newRow("none kept") << true << QRect() << photo << "40 x 30";
        QTest::newRow("block trimmed") << true << QRect(12, 5, 10, 10) << QSize(10, 10) << QString("40 x 30 \u2794 10 x 10");
        QTest::newRow("block, trim off") << false << QRect(12, 5, 10, 10) << photo << "40 x 30";
    }
    void resultAndTrim()
    {
        QFETCH(bool, trim);
        QFETCH(QRect, kept);
        QFETCH(QSize, resultSize);
        QFETCH(QString, sizeText);
        // The whole tab is needed here because the size text is in its bottom frame.
        CutoutTab t;
        const QImage photo = colourPhoto(QSize(40, 30));
        t.paste(photo);
        auto *tool = new MaskProbeTool(t.item());
        t.item()->addFilterItem(tool);
        t.item()->setFilterItem(QStringLiteral("probe"));
        t.item()->setTrimMask(trim);
        tool->commit(maskOf(photo.size(), kept, 255, 0));
        const QImage result = t.item()->resultImage();
        QCOMPARE(result.size(), resultSize);
        QCOMPARE(t.tab.bottomFrame()->infoLabel()->text(), sizeText);
        // Kept pixels carry the photo, the others are transparent.
        const QPoint offset = trim && !kept.isEmpty() ? kept.topLeft() : QPoint();
        // A trimmed result starts at the kept block's corner, so its pixel (0, 0) is photo pixel
        // (12, 5). Untrimmed, both share the same origin and the offset is zero.
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                const QPoint p = QPoint(x, y) + offset;
                // Removed pixels must be fully zero, colour included, not just have zero alpha.
                const QRgb expected = kept.contains(p) ? photo.pixel(p) : 0u;
                if (result.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    void sameOptionEmitsNothing()
    {
        ProbeLayer layer;
        layer.item.setImage(colourPhoto(QSize(8, 8)));
        QSignalSpy blur(&layer.item, &CutoutImageItem::blurMaskChanged);
        QSignalSpy trim(&layer.item, &CutoutImageItem::trimMaskChanged);
        layer.item.setBlurMask(layer.item.blurMask());
        layer.item.setTrimMask(layer.item.trimMask());
        QCOMPARE(blur.count() + trim.count(), 0);
        // Flipping the current values makes the test independent of the defaults, and shows that
        // the spies do receive a real change.
        layer.item.setBlurMask(!layer.item.blurMask());
        layer.item.setTrimMask(!layer.item.trimMask());
        QCOMPARE(blur.count(), 1);
        QCOMPARE(trim.count(), 1);
    }

    // Setting a photo creates no history step, so the three calls find nothing to do and must not
    // announce a change.
    void undoOnEmptyHistoryEmitsNothing()
    {
        ProbeLayer layer;
        layer.item.setImage(colourPhoto(QSize(8, 8)));
        QSignalSpy history(&layer.item, &CutoutImageItem::historyChanged);
        layer.item.undo();
        layer.item.redo();
        layer.item.undoAll();
        QCOMPARE(history.count(), 0);
    }

    void invertTwice()
    {
        ProbeLayer layer;
        const QSize size(9, 6);
        layer.item.setImage(colourPhoto(size));
        const QImage mask = maskOf(size, QRect(2, 1, 3, 3), 200, 17);
        layer.tool->commit(mask);
        layer.item.reverseMask();
        // Inversion is 255 minus the value, so 200 becomes 55 inside the block and 17 becomes 238
        // around it. Values other than 0 and 255 show that partial coverage is kept rather than
        // thresholded.
        QVERIFY(sameBytes(layer.item.maskImage().first, maskOf(size, QRect(2, 1, 3, 3), 55, 238)));
        QVERIFY(sameBytes(layer.item.maskImage().second, maskOf(size, QRect(2, 1, 3, 3), 55, 238)));
        layer.item.reverseMask();
        QVERIFY(sameBytes(layer.item.maskImage().first, mask));
        // The commit and both inversions are one step each. The first undo returns to the inverted
        // mask and the second to the committed one, so the mask matches again with one step left.
        QCOMPARE(layer.item.undoCount(), 3);
        layer.item.undo();
        layer.item.undo();
        QVERIFY(sameBytes(layer.item.maskImage().first, mask));
    }

    // An empty rectangle stands for the whole preview. The inverted one runs from 5 to 2, which Qt
    // counts as width 2 - 5 + 1 = -2 and so as empty.
    void previewPatches_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("whole");
        QTest::newRow("empty rect replaces") << QRect(4, 4, 0, 0) << true;
        QTest::newRow("inverted rect replaces") << QRect(QPoint(5, 5), QPoint(2, 2)) << true;
        QTest::newRow("rect patches") << QRect(1, 1, 2, 2) << false;
    }
    void previewPatches()
    {
        QFETCH(QRect, rect);
        QFETCH(bool, whole);
        ProbeLayer layer;
        const QSize size(8, 8);
        layer.item.setImage(colourPhoto(size));
        // The four fill values are distinct, so each byte of the preview tells which call and
        // which member it came from.
        layer.tool->preview(qMakePair(filledMask(size, 10), filledMask(size, 20)));
        layer.tool->patch(qMakePair(filledMask(size, 100), filledMask(size, 200)), rect);
        const QImage second = layer.item.maskPreview().second;
        if (whole) {
            QVERIFY(sameBytes(second, filledMask(size, 200)));
            QVERIFY(sameBytes(layer.item.maskPreview().first, filledMask(size, 100)));
        } else {
            // Smooth edge on: only the feathered member is patched, inside rect.
            QVERIFY(sameBytes(second, maskOf(size, rect, 200, 20)));
            QVERIFY(sameBytes(layer.item.maskPreview().first, filledMask(size, 10)));
        }
    }

    void outColourOnlyOnScreen()
    {
        ProbeLayer layer;
        const QSize size(20, 10);
        const QImage photo = colourPhoto(size);
        layer.item.setImage(photo);
        layer.tool->commit(maskOf(size, QRect(0, 0, 10, 10), 255, 0));
        // Taken before the out colour is set, for the comparison at the end: the colour must not
        // get into the saved result.
        const QImage result = layer.item.resultImage();
        const QRectF rect = layer.item.boundingRect();
        const QImage transparentShown = renderScene(layer.scene, rect);
        // Removed pixels show what lies below; kept ones the photo.
        QCOMPARE(transparentShown.pixel(15, 5), qRgb(128, 128, 128));
        QCOMPARE(transparentShown.pixel(5, 5), photo.pixel(5, 5));
        layer.item.setOutColor(QColor(0, 0, 204));
        const QImage opaqueShown = renderScene(layer.scene, rect);
        QCOMPARE(opaqueShown.pixel(15, 5), qRgb(0, 0, 204));
        QCOMPARE(opaqueShown.pixel(5, 5), photo.pixel(5, 5));
        QVERIFY(sameBytes(layer.item.resultImage(), result));
    }

    void guideOutsideTheKeptArea()
    {
        ProbeLayer layer;
        const QSize size(40, 30);
        layer.item.setImage(colourPhoto(size));
        layer.tool->commit(maskOf(size, QRect(12, 5, 10, 8), 255, 0));
        CutoutGridItem *grid = layer.item.gridItem();
        QVERIFY(grid->isVisible());
        // The trim rectangle is in photo pixels and is the kept area itself; only the guide lies
        // outside it, in scene coordinates.
        QCOMPARE(layer.item.trimRect(), QRect(12, 5, 10, 8));
        // Scene x of pixel column 12 is 12 - 20; the lines lie one pixel outside.
        QSet<double> xs;
        QSet<double> ys;
        const QPainterPath &path = grid->path();
        // The path is read as separate lines, a start and an end element each, hence the step of
        // 2. Equal x means a vertical line. The sets merge pieces lying on the same line, so it
        // does not matter how many segments draw a side.
        for (int i = 0; i < path.elementCount(); i += 2) {
            const QPainterPath::Element a = path.elementAt(i);
            const QPainterPath::Element b = path.elementAt(i + 1);
            if (a.x == b.x)
                xs.insert(a.x);
            else
                ys.insert(a.y);
        }
        // The photo's corner is at (-20, -15). Left is 12 - 20 - 1 = -9 and right is the last kept
        // column 21 - 20 + 1 = 2; top is 5 - 15 - 1 = -11 and bottom is the last kept row 12 - 15
        // + 1 = -2.
        QCOMPARE(xs, (QSet<double>{-9.0, 2.0}));
        QCOMPARE(ys, (QSet<double>{-11.0, -2.0}));
        // The guide depends on the trim option as well as on the mask, which is unchanged here.
        layer.item.setTrimMask(false);
        QVERIFY(!grid->isVisible());
    }
};

LV_TEST_CLASS(TstCutoutImage)
#include "tst_cutoutimage.moc"
