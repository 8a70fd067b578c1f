// The adjustment mask model: brush sizes, strokes turned into pixels, the bitmap
// operations and their content counter, fitted bitmaps, the mask parameter map in
// both directions, and the preview it draws; the mask source hand-off record.
#include "LvTest.h"

#include "EditorMaskContext.h"
#include "EditorMaskSource.h"
#include "FilterWorker.h"

#include <QBrush>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// Answers the piece it is given, unchanged or brightened to 255 where it is not 0,
// and remembers what it was asked.
class RecordingBlurWorker : public FilterWorker
{
public:
    QList<QSize> pieces;
    QList<double> radii;
    bool saturate = false;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        pieces << image.size();
        radii << parameters.value(QStringLiteral("radius")).toDouble();
        QImage out = image.copy();
        if (saturate) {
            for (int y = 0; y < out.height(); ++y) {
                uchar *line = out.scanLine(y);
                for (int x = 0; x < out.width(); ++x)
                    line[x] = line[x] ? 255 : 0;
            }
        }
        return out;
    }
};

// The shape hook of the tests: {"alpha": a} paints a plain brush of that opacity;
// any other map is a shape it does not know. It keeps the size it was asked for.
struct ShapeHook
{
    QList<QSizeF> sizes;
    ShapeHook()
    {
        EditorMaskContext::setShapeBrushMaker([this](const QVariantMap &parameters, const QSizeF &size, QBrush &brush) {
            sizes << size;
            if (!parameters.contains(QStringLiteral("alpha")))
                return false;
            brush = QBrush(QColor(0, 0, 0, parameters.value(QStringLiteral("alpha")).toInt()));
            return true;
        });
    }
    ~ShapeHook() { EditorMaskContext::setShapeBrushMaker(nullptr); }
};

int atMaskcontext(const QImage &alpha8, int x, int y)
{
    return alpha8.constScanLine(y)[x];
}

bool all(const QImage &alpha8, int value)
{
    for (int y = 0; y < alpha8.height(); ++y) {
        for (int x = 0; x < alpha8.width(); ++x) {
            if (atMaskcontext(alpha8, x, y) != value)
                return false;
        }
    }
    return true;
}

QImage alpha8(const QSize &size, int value)
{
    QImage image(size, QImage::Format_Alpha8);
    image.fill(uint(value));
    return image;
}

// A bitmap whose pixels differ from each other, to compare copies by.
QImage pattern(const QSize &size)
{
    QImage image(size, QImage::Format_Alpha8);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 13) & 0xff);
    }
    return image;
}

// The preview layer of a context over a transparent buffer of its size.
QImage drawn(EditorMaskContext &context)
{
    QImage out(context.imageSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QRectF whole(QPointF(0, 0), QSizeF(context.imageSize()));
    context.draw(&painter, whole.size(), whole, whole);
    return out;
}

QPainterPath line(const QPointF &from, const QPointF &to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

} // namespace

class TstMaskContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brushSizes_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("hardness");
        QTest::addColumn<double>("core");
        QTest::addColumn<double>("blur");
        QTest::newRow("hard") << 10.0 << 100 << 10.0 << 0.0;
        QTest::newRow("harder than hard") << 10.0 << 180 << 10.0 << 0.0;
        QTest::newRow("soft") << 10.0 << 0 << 5.0 << 10.0;
        QTest::newRow("below soft") << 10.0 << -20 << 5.0 << 10.0;
        QTest::newRow("half") << 10.0 << 50 << 7.5 << 5.0;
        // Softness is worked out in single precision: 0.67f is not 0.67.
        QTest::newRow("single precision") << 1.0 << 33 << 1.0 - double(0.67f) / 2 << double(0.67f);
    }
    void brushSizes()
    {
        QFETCH(double, radius);
        QFETCH(int, hardness);
        QFETCH(double, core);
        QFETCH(double, blur);
        EditorMaskContext context;
        context.setBrushRadius(radius);
        context.setBrushHardness(hardness);
        double gotCore = -1;
        double gotBlur = -1;
        context.calcBrushSize(&gotCore, &gotBlur);
        QCOMPARE(gotCore, core);
        QCOMPARE(gotBlur, blur);
        double onlyBlur = -1;
        context.calcBrushSize(nullptr, &onlyBlur);
        QCOMPARE(onlyBlur, blur);
    }

    void sizingAllocatesOrDropsTheBitmaps()
    {
        EditorMaskContext context;
        QCOMPARE(context.imageSize(), QSize(-1, -1));
        QCOMPARE(context.mode(), QStringLiteral("shape"));
        QVERIFY(context.isBrushEmpty());
        context.setMode(QStringLiteral("brush"));
        context.setImageSize(QSize(64, 48));
        for (const QImage &image :
             {context.bitmapImage(), context.strokeImage(), context.pathImage(), context.blurredPathImage()}) {
            QCOMPARE(image.size(), QSize(64, 48));
            QCOMPARE(image.format(), QImage::Format_Alpha8);
            QVERIFY(all(image, 0));
        }
        // A fresh bitmap counts as holding content although it is empty.
        QVERIFY(context.isModified());
        QVERIFY(!context.isBrushEmpty());

        context.setImageSize(QSize(0, 48));
        QVERIFY(context.bitmapImage().isNull());
        QVERIFY(context.strokeImage().isNull());
        QCOMPARE(context.contentCounter(), 1);
        // Operations on no bitmap change nothing and find nothing.
        context.invertBrush();
        QVERIFY(context.bitmapImage().isNull());
        QVERIFY(context.isBrushEmpty());
    }

    void bitmapOperationsAndCounter()
    {
        EditorMaskContext context;
        context.setMode(QStringLiteral("brush"));
        context.setImageSize(QSize(5, 3));
        context.invertBrush();
        QVERIFY(all(context.bitmapImage(), 255));
        QVERIFY(!context.isBrushEmpty());
        context.invertBrush();
        QVERIFY(all(context.bitmapImage(), 0));
        QVERIFY(context.isBrushEmpty());
        QVERIFY(!context.isModified());

        context.fillBrush();
        QVERIFY(all(context.bitmapImage(), 255));
        QCOMPARE(context.contentCounter(), 1);
        context.clearBrush();
        QVERIFY(all(context.bitmapImage(), 0));
        QCOMPARE(context.contentCounter(), 0);

        // One pixel left after the inversion is content; the stroke layer is emptied.
        QImage one = alpha8(QSize(5, 3), 255);
        one.scanLine(1)[2] = 200;
        context.setBitmapImage(one);
        context.invertBrush();
        QCOMPARE(atMaskcontext(context.bitmapImage(), 2, 1), 55);
        QCOMPARE(atMaskcontext(context.bitmapImage(), 0, 0), 0);
        QCOMPARE(context.contentCounter(), 1);
        QVERIFY(all(context.strokeImage(), 0));
        // The shape mode is always modified, whatever the bitmap holds.
        context.clearBrush();
        context.setMode(QStringLiteral("anything"));
        QVERIFY(context.isModified());
    }

    // A bitmap of another size is fitted, centred and keeps its aspect; what lies
    // outside the drawn rectangle keeps its value.
    void fittedBitmaps_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QRect>("covered");
        // 64 x 48: a square is drawn 48 x 48 from x 8; a wide strip ten times too
        // large is reduced first and drawn 64 x 16 from y 16; a small one is enlarged.
        QTest::newRow("square, enlarged by 1.5") << QSize(32, 32) << QRect(8, 0, 48, 48);
        QTest::newRow("strip, reduced first") << QSize(640, 160) << QRect(0, 16, 64, 16);
        QTest::newRow("tall, reduced by 0.6") << QSize(20, 80) << QRect(26, 0, 12, 48);
    }
    void fittedBitmaps()
    {
        QFETCH(QSize, imageSize);
        QFETCH(QRect, covered);
        EditorMaskContext context;
        context.setImageSize(QSize(64, 48));
        context.setBitmapImage(alpha8(QSize(64, 48), 40));
        context.setBitmapImage(alpha8(imageSize, 255));
        const QImage bitmap = context.bitmapImage();
        QCOMPARE(bitmap.size(), QSize(64, 48));
        // Edge pixels of the drawn rectangle may be mixed by the smooth scaling.
        const QRect inner = covered.adjusted(1, 1, -1, -1);
        const QRect outer = covered.adjusted(-1, -1, 1, 1);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (inner.contains(x, y))
                    QVERIFY2(atMaskcontext(bitmap, x, y) == 255, qPrintable(QStringLiteral("inside %1,%2").arg(x).arg(y)));
                else if (!outer.contains(x, y))
                    QVERIFY2(atMaskcontext(bitmap, x, y) == 40, qPrintable(QStringLiteral("outside %1,%2").arg(x).arg(y)));
            }
        }
    }

    void sameSizeBitmapIsCopied()
    {
        EditorMaskContext context;
        context.setImageSize(QSize(33, 17));
        const QImage source = pattern(QSize(33, 17));
        context.setBitmapImage(source);
        QCOMPARE(context.bitmapImage(), source);
        // Without a bitmap of its own the context draws nothing.
        EditorMaskContext unsized;
        unsized.setBitmapImage(source);
        QVERIFY(unsized.bitmapImage().isNull());
    }

    void parameterMaps()
    {
        EditorMaskContext brush;
        brush.setImageSize(QSize(40, 30));
        brush.setMode(QStringLiteral("brush"));
        brush.setBitmapImage(pattern(QSize(40, 30)));
        const QVariantMap written = brush.parameters();
        QCOMPARE(written.value(QStringLiteral("mode")).toString(), QStringLiteral("brush"));
        QCOMPARE(written.value(QStringLiteral("size")).toSize(), QSize(40, 30));
        QVERIFY(!written.contains(QStringLiteral("shapeParameters")));

        // Read back at the same size: the same bitmap; at another size: fitted.
        EditorMaskContext same;
        same.setImageSize(QSize(40, 30));
        same.loadParameters(written);
        QCOMPARE(same.mode(), QStringLiteral("brush"));
        QCOMPARE(same.bitmapImage(), pattern(QSize(40, 30)));
        QCOMPARE(same.contentCounter(), 1);

        // A bitmap alone makes a brush map that reads back as the same mask.
        const QVariantMap empty = EditorMaskContext::makeEmptyBrushParameters(QSize(40, 30), pattern(QSize(40, 30)));
        EditorMaskContext fromBitmap;
        fromBitmap.setImageSize(QSize(40, 30));
        fromBitmap.loadParameters(empty);
        QCOMPARE(fromBitmap.parameters(), written);

        // A shape map: the bitmap is cleared, the shape kept, no bitmap written.
        const QVariantMap shapeMap{{QStringLiteral("mode"), QStringLiteral("shape")},
                                   {QStringLiteral("shapeParameters"), QVariantMap{{QStringLiteral("alpha"), 90}}},
                                   {QStringLiteral("bitmapImage"), pattern(QSize(40, 30))}};
        same.loadParameters(shapeMap);
        QCOMPARE(same.mode(), QStringLiteral("shape"));
        QVERIFY(all(same.bitmapImage(), 0));
        QCOMPARE(same.shapeParameters(), shapeMap.value(QStringLiteral("shapeParameters")).toMap());
        const QVariantMap shapeWritten = same.parameters();
        QVERIFY(!shapeWritten.contains(QStringLiteral("bitmapImage")));
        QCOMPARE(shapeWritten.value(QStringLiteral("shapeParameters")), shapeMap.value(QStringLiteral("shapeParameters")));

        // No mode reads as a shape; a brush map of a 32-bit picture keeps its alpha.
        same.loadParameters(QVariantMap());
        QCOMPARE(same.mode(), QString());
        QVERIFY(!same.isBrushMode());
        QVERIFY(same.shapeParameters().isEmpty());
        QImage argb(40, 30, QImage::Format_ARGB32);
        argb.fill(qRgba(255, 0, 0, 77));
        same.loadParameters({{QStringLiteral("mode"), QStringLiteral("brush")}, {QStringLiteral("bitmapImage"), argb}});
        QVERIFY(all(same.bitmapImage(), 77));
        // A brush map without a readable bitmap clears the mask.
        same.loadParameters({{QStringLiteral("mode"), QStringLiteral("brush")}, {QStringLiteral("bitmapImage"), 5}});
        QVERIFY(all(same.bitmapImage(), 0));
    }

    // Maps from the clipboard and recent masks: a shape with a number that is not
    // finite reads as no shape; a bitmap beyond the image layer's size is refused.
    void hostileMaps_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("nan angle") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("infinite point") << QVariant(QPointF(std::numeric_limits<double>::infinity(), 0));
        QTest::newRow("nan in a rectangle") << QVariant(QRectF(0, 0, std::numeric_limits<double>::quiet_NaN(), 4));
        QTest::newRow("nan as text") << QVariant(QStringLiteral("nan"));
        QTest::newRow("nested") << QVariant(QVariantList{1.0, QVariantMap{{QStringLiteral("x"), -INFINITY}}});
    }
    void hostileMaps()
    {
        QFETCH(QVariant, value);
        ShapeHook hook;
        EditorMaskContext context;
        context.setImageSize(QSize(8, 8));
        context.loadParameters({{QStringLiteral("mode"), QStringLiteral("shape")},
                                {QStringLiteral("shapeParameters"),
                                 QVariantMap{{QStringLiteral("alpha"), 255}, {QStringLiteral("angle"), value}}}});
        QVERIFY(context.shapeParameters().isEmpty());
        QImage out(8, 8, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        context.drawMask(&painter, QSizeF(8, 8), QRectF(0, 0, 8, 8), QRectF(0, 0, 8, 8));
        painter.end();
        QCOMPARE(qAlpha(out.pixel(4, 4)), 0);
    }

    void oversizedBitmapIsRefused()
    {
        EditorMaskContext context;
        context.setImageSize(QSize(16, 16));
        context.fillBrush();
        // Its pages are never touched unless the context reads it.
        const QImage huge(20000, 13422, QImage::Format_Alpha8);
        QVERIFY(!huge.isNull());
        context.loadParameters({{QStringLiteral("mode"), QStringLiteral("brush")}, {QStringLiteral("bitmapImage"), huge}});
        QVERIFY(all(context.bitmapImage(), 0));
    }

    // A hard stroke: the pen is the core's diameter, nothing is softened, and only
    // the segment's neighbourhood is handed to the blur worker.
    void strokeRegions_data()
    {
        QTest::addColumn<int>("hardness");
        QTest::addColumn<QRectF>("changed");
        QTest::addColumn<QSize>("piece");
        QTest::addColumn<double>("radius");
        // Segment (20,20)-(30,20), brush radius 4. Hardness 50: blur 2, core 3, the
        // changed region grows by 5 and the piece by 7; hardness 100: blur 0, both by 4.
        QTest::newRow("half soft") << 50 << QRectF(15, 15, 20, 10) << QSize(24, 14) << 2.0;
        QTest::newRow("hard") << 100 << QRectF(16, 16, 18, 8) << QSize(18, 8) << 0.0;
    }
    void strokeRegions()
    {
        QFETCH(int, hardness);
        QFETCH(QRectF, changed);
        QFETCH(QSize, piece);
        QFETCH(double, radius);
        EditorMaskContext context;
        auto *worker = new RecordingBlurWorker;
        context.setBlurWorker(worker);
        context.setImageSize(QSize(64, 48));
        context.setBrushRadius(4);
        context.setBrushHardness(hardness);
        context.startStroke();
        QCOMPARE(context.updatePathImage(line(QPointF(20, 20), QPointF(30, 20)), nullptr, 0, 100), changed);
        QCOMPARE(worker->pieces, QList<QSize>{piece});
        QCOMPARE(worker->radii, QList<double>{radius});
        // The hard outline is drawn into the path image; nothing outside the changed
        // region reaches the blurred one.
        QVERIFY(atMaskcontext(context.pathImage(), 25, 20) > 0);
        QCOMPARE(atMaskcontext(context.pathImage(), 25, 27), 0);
        QImage blurred = context.blurredPathImage();
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (!changed.contains(QPointF(x + 0.5, y + 0.5)))
                    QVERIFY(atMaskcontext(blurred, x, y) == 0);
            }
        }
        QVERIFY(atMaskcontext(blurred, 25, 20) > 0);
    }

    void segmentOutsideWritesNothing()
    {
        EditorMaskContext context;
        auto *worker = new RecordingBlurWorker;
        context.setBlurWorker(worker);
        context.setImageSize(QSize(64, 48));
        context.setBrushRadius(3);
        context.startStroke();
        QVERIFY(context.updatePathImage(line(QPointF(200, 200), QPointF(260, 200)), nullptr, 0, 100).isEmpty());
        QVERIFY(worker->pieces.isEmpty());
        QVERIFY(all(context.blurredPathImage(), 0));
        // A segment of numbers that are not finite is refused too.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(context.updatePathImage(line(QPointF(nan, 2), QPointF(5, 5)), nullptr, 0, 100).isEmpty());
    }

    // A stroke added to the bitmap and one erasing part of it, as the mask item runs them.
    void strokesAddAndErase()
    {
        EditorMaskContext context;
        auto *worker = new RecordingBlurWorker;
        worker->saturate = true;
        context.setBlurWorker(worker);
        context.setMode(QStringLiteral("brush"));
        context.setImageSize(QSize(64, 48));
        context.clearBrush();
        context.setBrushRadius(5);
        context.setBrushHardness(100);

        context.startStroke();
        const QPainterPath across = line(QPointF(5, 24), QPointF(59, 24));
        const QRectF region = context.updatePathImage(across, nullptr, 0, 100);
        context.addStrokeSegment(across);
        context.addStrokeSegment(QPainterPath());
        context.updateStrokeImage(region.toAlignedRect());
        QVERIFY(context.strokePath().elementCount() == across.elementCount());
        QCOMPARE(atMaskcontext(context.strokeImage(), 30, 24), 255);
        QCOMPARE(atMaskcontext(context.bitmapImage(), 30, 24), 0);
        context.setStrokeLastSegment(true);
        context.updateImage(true);
        context.endStroke(true);
        QCOMPARE(atMaskcontext(context.bitmapImage(), 30, 24), 255);
        QCOMPARE(atMaskcontext(context.bitmapImage(), 30, 28), 255);
        QCOMPARE(atMaskcontext(context.bitmapImage(), 30, 35), 0);
        QCOMPARE(context.contentCounter(), 1);
        QVERIFY(context.strokePath().isEmpty());
        QVERIFY(!context.isStrokeLastSegment());

        // The next stroke starts clean and erases where it goes.
        context.startStroke();
        QVERIFY(all(context.pathImage(), 0));
        QVERIFY(all(context.strokeImage(), 0));
        const QPainterPath down = line(QPointF(30, 0), QPointF(30, 47));
        context.updateStrokeImage(context.updatePathImage(down, nullptr, 0, 100).toAlignedRect());
        context.updateImage(false);
        context.endStroke(false);
        QCOMPARE(atMaskcontext(context.bitmapImage(), 30, 24), 0);
        QCOMPARE(atMaskcontext(context.bitmapImage(), 10, 24), 255);
        QCOMPARE(context.contentCounter(), 2);
    }

    // The preview layer: the unfiltered picture where the mask is transparent, none
    // of it where it is opaque, weighted by one minus its opacity in between.
    void previewPixels()
    {
        EditorMaskContext context;
        context.setMode(QStringLiteral("brush"));
        context.setImageSize(QSize(3, 1));
        QImage source(3, 1, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgb(200, 100, 0));
        context.setSourceImage(source);
        QImage bitmap(3, 1, QImage::Format_Alpha8);
        bitmap.scanLine(0)[0] = 0;
        bitmap.scanLine(0)[1] = 255;
        bitmap.scanLine(0)[2] = 128;
        context.setBitmapImage(bitmap);
        const QImage out = drawn(context);
        QCOMPARE(out.pixel(0, 0), qRgba(200, 100, 0, 255));
        QCOMPARE(qAlpha(out.pixel(1, 0)), 0);
        QVERIFY(qAbs(qAlpha(out.pixel(2, 0)) - 127) <= 1);
        // Premultiplied: the colour weighted by the same one minus opacity.
        QVERIFY(qAbs(qRed(out.pixel(2, 0)) - 100) <= 2);

        // A source rectangle picks the matching part of the bitmap.
        QImage part(1, 1, QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        QPainter painter(&part);
        context.drawMask(&painter, QSizeF(3, 1), QRectF(0, 0, 1, 1), QRectF(1, 0, 1, 1));
        painter.end();
        QCOMPARE(qAlpha(part.pixel(0, 0)), 255);
    }

    void shapesPaintThroughTheirHook()
    {
        EditorMaskContext context;
        context.setImageSize(QSize(6, 4));
        QImage source(6, 4, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgb(0, 0, 255));
        context.setSourceImage(source);
        context.setShapeParameters({{QStringLiteral("alpha"), 255}});
        // A shape no brush can be made of paints nothing: the whole picture stays unfiltered.
        QCOMPARE(drawn(context).pixel(3, 2), qRgba(0, 0, 255, 255));

        ShapeHook hook;
        QCOMPARE(qAlpha(drawn(context).pixel(3, 2)), 0);
        QCOMPARE(hook.sizes.last(), QSizeF(6, 4));
        context.setShapeParameters({{QStringLiteral("mode"), 7}});
        QCOMPARE(drawn(context).pixel(3, 2), qRgba(0, 0, 255, 255));
        context.setShapeParameters(QVariantMap());
        const int asked = hook.sizes.size();
        QCOMPARE(drawn(context).pixel(3, 2), qRgba(0, 0, 255, 255));
        // An empty map never reaches the hook.
        QCOMPARE(hook.sizes.size(), asked);
    }

    void maskSourceRecord()
    {
        EditorMaskSource source;
        QVERIFY(source.sourceImage().isNull() && source.bitmapImage().isNull());
        source.createSource(QSize(4, 2));
        QCOMPARE(source.sourceImage().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(source.sourceImage().pixel(3, 1), qRgba(0, 0, 0, 0));
        source.createBitmap(QSize(4, 2));
        QCOMPARE(source.bitmapImage().format(), QImage::Format_Alpha8);
        QVERIFY(all(source.bitmapImage(), 0));
        const QImage picture = pattern(QSize(2, 2));
        source.reset(picture);
        QCOMPARE(source.sourceImage(), picture);
        QVERIFY(source.bitmapImage().isNull());
        source.reset();
        QVERIFY(source.sourceImage().isNull());
    }
};

LV_TEST_CLASS(TstMaskContext)
#include "tst_maskcontext.moc"
