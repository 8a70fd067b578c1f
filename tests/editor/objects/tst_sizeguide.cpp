// Squaring an object while it is resized (corners about the opposite corner, sides
// to the other side's length, mirrored rectangles kept mirrored) within three
// screen pixels, and the two dimension markers drawn while it is square.
#include "LvTest.h"

#include "EditorObjectSizeGuideItem.h"
#include "ObjectLayerFixture.h"

#include <QPaintEngine>
#include <QTextItem>

using namespace ObjectLayerTest;

namespace
{

// Records the texts drawn on it, with where their baselines start on the device,
// and counts the other primitives.
class SizeGuideRecordingEngine : public QPaintEngine
{
public:
    struct Text {
        QString text;
        QPointF at;
    };
    QList<Text> texts;
    // Counts calls, not figures: several lines handed over in one drawLines call add 1.
    int shapes = 0;

    // By claiming all features, the engine gets coordinates as the caller gave them, with the
    // transform passed separately, and QPainter does not emulate anything in between.
    SizeGuideRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // The state carries flags for what changed. The transform is taken only when its flag is set
    // and is then kept for all texts up to the next change.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            mTransform = state.transform();
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point is the start of the baseline in the painter's coordinates. Mapping it makes
        // the plain label and the turned one comparable on the device.
        texts.append({ item.text(), mTransform.map(p) });
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++shapes; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++shapes; }
    void drawPath(const QPainterPath &) override { ++shapes; }
    void drawLines(const QLineF *, int) override { ++shapes; }
    void drawRects(const QRectF *, int) override { ++shapes; }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform mTransform;
};

class SizeGuideRecorder : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable SizeGuideRecordingEngine engine;

protected:
    // The 2000 x 2000 area leaves room around the origin that the marker test moves to (1000,
    // 1000).
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same scale to get the ratio as a fraction, so it stands
            // for 1. Falling through to 0 would give a pixel ratio of 0.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

struct SizeFixture {
    SizeFixture()
        : guide(new EditorObjectSizeGuideItem(fixture.layer))
    {
    }
    // The rectangle is in the item's own coordinates and the item sits at (200, 150), which is
    // where the guide is expected after start().
    RectObjectItem *add(const QRectF &rect, bool lineLike = false)
    {
        RectObjectItem *item = object(QPointF(200, 150), rect, QColor(230, 90, 40), lineLike);
        fixture.layer->addItem(item);
        return item;
    }
    // Must stay declared before the guide: members are built in this order, and the guide's
    // initializer uses the layer.
    Layer fixture;
    EditorObjectSizeGuideItem *guide;
};

} // namespace

class TstSizeGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void squaresWithinThreeScreenPixels_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QRectF>("expected"); // null: left as it was (false)
        const int bottomRight = int(Qt::AlignBottom | Qt::AlignRight);
        // The sides differ by 2, less than 3 pixels, and a corner takes their mean: (100 + 102) /
        // 2 = 101. The next row differs by exactly 3 and is left alone.
        QTest::newRow("corner, 100 x 102") << 1.0 << QRectF(0, 0, 100, 102) << bottomRight << QRectF(0, 0, 101, 101);
        QTest::newRow("corner, 100 x 103") << 1.0 << QRectF(0, 0, 100, 103) << bottomRight << QRectF();
        // The limit is in screen pixels: 5.9 x 0.5 = 2.95 still squares, while 6 x 0.5 = 3 in the
        // next row does not.
        QTest::newRow("zoom 0.5, 5.9 apart") << 0.5 << QRectF(0, 0, 100, 105.9) << bottomRight
                                             << QRectF(0, 0, 102.95, 102.95);
        QTest::newRow("zoom 0.5, 6 apart") << 0.5 << QRectF(0, 0, 100, 106) << bottomRight << QRectF();
        // The corner (100, 102) stays, so the new origin is 100 - 101 = -1 and 102 - 101 = 1.
        QTest::newRow("top-left corner keeps bottom-right")
            << 1.0 << QRectF(0, 0, 100, 102) << int(Qt::AlignTop | Qt::AlignLeft) << QRectF(-1, 1, 101, 101);
        QTest::newRow("right side keeps left") << 1.0 << QRectF(0, 0, 100, 98) << int(Qt::AlignRight)
                                               << QRectF(0, 0, 98, 98);
        // A side handle takes the other side's length, not the mean: the height becomes 100, and
        // with the bottom kept at 98 the top moves to -2.
        QTest::newRow("top side keeps bottom") << 1.0 << QRectF(0, 0, 100, 98) << int(Qt::AlignTop)
                                               << QRectF(0, -2, 100, 100);
        // The stored right edge (x + w = 0) is the left one on the canvas: the
        // canvas's top-right corner (x = 100) stays, the rectangle stays mirrored.
        QTest::newRow("negative width") << 1.0 << QRectF(100, 0, -100, 102) << bottomRight
                                        << QRectF(100, 0, -101, 101);
        // The rectangle covers y from 2 to 100. Its stored top is the lower edge on the canvas, so
        // y = 2 stays and the edge moves to 102, with the height still negative.
        QTest::newRow("negative height, top side") << 1.0 << QRectF(0, 100, 100, -98) << int(Qt::AlignTop)
                                                   << QRectF(0, 102, 100, -100);
        QTest::newRow("already square") << 1.0 << QRectF(0, 0, 100, 100) << bottomRight << QRectF();
        QTest::newRow("no handle") << 1.0 << QRectF(0, 0, 100, 102) << 0 << QRectF();
    }
    void squaresWithinThreeScreenPixels()
    {
        QFETCH(double, zoom);
        QFETCH(QRectF, rect);
        QFETCH(int, handle);
        QFETCH(QRectF, expected);
        SizeFixture f;
        // The item is the same in every row: adjustRect() judges the rectangle it is given, not
        // the one the item has at the time.
        RectObjectItem *item = f.add(QRectF(-50, -50, 100, 100));
        f.guide->setZoom(zoom);
        QVERIFY(f.guide->start(item, true));
        QRectF r = rect;
        QCOMPARE(f.guide->adjustRect(r, Qt::Alignment(handle)), !expected.isNull());
        // A refused rectangle must come back unchanged, so the return value and the rectangle are
        // checked together.
        QCOMPARE(r, expected.isNull() ? rect : expected);
    }

    void followsTheObjectAndTheModifier()
    {
        SizeFixture f;
        RectObjectItem *item = f.add(QRectF(-50, -51, 100, 102));
        item->setRotation(30);
        QVERIFY(f.guide->start(item, true));
        QVERIFY(f.guide->isVisible());
        QCOMPARE(f.guide->pos(), QPointF(200, 150));
        QCOMPARE(f.guide->rotation(), 30.0);
        item->setPos(220, 160);
        f.guide->updateRect();
        QCOMPARE(f.guide->pos(), QPointF(220, 160));
        // Room for the markers below and to the right at any zoom.
        f.guide->setZoom(2);
        // The markers need 48 screen pixels, which is 48 / 2 = 24 units at zoom 2, added on the
        // right and below only.
        QCOMPARE(f.guide->boundingRect(), QRectF(-50, -51, 100 + 24 + 2, 102 + 24 + 2));

        // The snap modifier: nothing squares or shows until it is released.
        f.guide->setGuideEnabled(false);
        QVERIFY(!f.guide->isVisible());
        QRectF r(0, 0, 100, 101);
        QVERIFY(!f.guide->adjustRect(r, Qt::AlignBottom | Qt::AlignRight));
        // The object moves while the guide is off and updateRect() is not called, so switching the
        // guide on again has to fetch the new position by itself.
        item->setPos(240, 170);
        f.guide->setGuideEnabled(true);
        QVERIFY(f.guide->isVisible());
        QCOMPARE(f.guide->pos(), QPointF(240, 170));
        // The refused call left r at 100 x 101. A difference of 1 is 2 pixels at zoom 2, so it
        // squares now, and the earlier refusal was due to the modifier alone.
        QVERIFY(f.guide->adjustRect(r, Qt::AlignBottom | Qt::AlignRight));

        f.guide->finish();
        QVERIFY(!f.guide->isVisible());
        QVERIFY(!f.guide->item());
        QVERIFY(f.guide->boundingRect().isEmpty());
    }

    // Line and arrow shapes take no size guide; the alignment guide still works.
    void lineShapesNeverSnap()
    {
        SizeFixture f;
        // The sides differ by only 1, which would square for another shape, so the refusal can
        // only come from the line-like kind.
        RectObjectItem *line = f.add(QRectF(0, 0, 100, 101), true);
        QVERIFY(!f.guide->start(line, true));
        QVERIFY(!f.guide->isVisible());
        QRectF r(0, 0, 100, 101);
        QVERIFY(!f.guide->adjustRect(r, Qt::AlignBottom | Qt::AlignRight));
        QCOMPARE(r, QRectF(0, 0, 100, 101));
        QVERIFY(f.guide->boundingRect().isEmpty());
    }

    void markersWhileSquare_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("label"); // empty: no markers
        QTest::newRow("32 screen pixels") << 1.0 << QSizeF(32, 32) << "32";
        QTest::newRow("31 screen pixels") << 1.0 << QSizeF(31, 31) << "";
        // The limit of 32 applies to the side on screen, 16 x 2 here, but the label gives the
        // length in canvas units, 16.
        QTest::newRow("16 units at zoom 2") << 2.0 << QSizeF(16, 16) << "16";
        QTest::newRow("64 units at zoom 0.5") << 0.5 << QSizeF(64, 64) << "64";
        QTest::newRow("truncated side") << 1.0 << QSizeF(120.9, 120.9) << "120";
        // A difference of 1 is near enough for squaring while resizing, yet the markers need a
        // side that is square already.
        QTest::newRow("not square") << 1.0 << QSizeF(120, 121) << "";
    }
    void markersWhileSquare()
    {
        QFETCH(double, zoom);
        QFETCH(QSizeF, size);
        QFETCH(QString, label);
        SizeFixture f;
        const QRectF rect(QPointF(-size.width() / 2, -size.height() / 2), size);
        RectObjectItem *item = f.add(rect);
        f.guide->setZoom(zoom);
        QVERIFY(f.guide->start(item, true));
        SizeGuideRecorder recorder;
        {
            // The inner block ends the painter before the records are read and before the recorder
            // goes away; a painter must not outlive its device.
            QPainter painter(&recorder);
            // The painter is moved but not scaled by the zoom, so all recorded distances are in
            // canvas units and the limits below divide 48 by the zoom.
            painter.translate(1000, 1000);
            f.guide->paint(&painter, nullptr, nullptr);
        }
        const QList<SizeGuideRecordingEngine::Text> &texts = recorder.engine.texts;
        if (label.isEmpty()) {
            QVERIFY(texts.isEmpty());
            QCOMPARE(recorder.engine.shapes, 0);
            return;
        }
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0).text, label);
        QCOMPARE(texts.at(1).text, label);
        // The first label below the bottom edge, the turned one right of the right
        // edge, each within the 48 screen pixels the bounds allow.
        const QPointF below = texts.at(0).at - QPointF(1000, 1000);
        const QPointF right = texts.at(1).at - QPointF(1000, 1000);
        QVERIFY2(below.y() > rect.bottom() && below.y() < rect.bottom() + 48 / zoom,
            qPrintable(QStringLiteral("%1").arg(below.y())));
        QVERIFY2(right.x() > rect.right() && right.x() < rect.right() + 48 / zoom,
            qPrintable(QStringLiteral("%1").arg(right.x())));
        // Ticks, lines and arrowheads of both markers.
        QVERIFY(recorder.engine.shapes >= 10);
    }
};

LV_TEST_CLASS(TstSizeGuide)
#include "tst_sizeguide.moc"
