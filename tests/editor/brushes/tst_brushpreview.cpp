// The brush preview: drawn only once shown, its dab size, its colour, and the
// sample stroke's wave.
#include "BrushDrawEngine.h"
#include "BrushPreviewWidget.h"
#include "LvTest.h"

#include <QTest>

namespace {

int previewAlphaAt(const QImage &image, const QPoint &p)
{
    int most = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(p + QPoint(dx, dy)))
                most = std::max(most, qAlpha(image.pixel(p + QPoint(dx, dy))));
    return most;
}

} // namespace

class TstBrushPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsOnceShown()
    {
        BrushDrawEngine engine;
        engine.setAmount(100);
        BrushPreviewWidget preview;
        QCOMPARE(preview.objectName(), QStringLiteral("brushPreviewWidget"));
        preview.resize(300, 70);
        preview.setBrushColor(QColor(20, 30, 200));
        preview.refreshParam(&engine);
        QVERIFY(preview.previewImage().isNull());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const QImage image = preview.previewImage();
        QCOMPARE(image.size(), QSize(300, 70));
        const QVariantList points = BrushPreviewWidget::strokePoints(preview.contentsRect(), 1.0);
        QVERIFY(previewAlphaAt(image, points.first().toPoint()) > 100);
        QVERIFY(previewAlphaAt(image, points.at(40).toPoint()) > 100);
        QCOMPARE(qAlpha(image.pixel(150, 2)), 0);
        // The stroke is in the preview colour.
        const QPoint start = points.first().toPoint();
        const QColor c = QColor::fromRgba(image.pixel(start)).toRgb();
        QVERIFY(c.blue() > 150 && c.red() < 60);
    }

    void dabSizeAndColour()
    {
        BrushDrawEngine engine;
        BrushPreviewWidget preview;
        preview.setBrushColor(Qt::red);
        QVERIFY(preview.previewParams().isEmpty()); // only stored before a refresh
        preview.setPreviewScale(1.0);
        preview.refreshParam(&engine);
        QCOMPARE(preview.previewParams().value("radius").toInt(), 20);
        QCOMPARE(preview.previewParams().value("color").value<QColor>(), QColor(Qt::red));
        QCOMPARE(preview.previewParams().value("drawmode").toInt(), 0);
        preview.setPreviewScale(0.5);
        engine.setDrawMode(BrushDrawEngine::DrawMinus);
        engine.setBlendMode(ColorUtil::BlendMultiply);
        preview.refreshParam(&engine);
        QCOMPARE(preview.previewParams().value("radius").toInt(), 10);
        QCOMPARE(preview.previewParams().value("radiusMax").toInt(), 10);
        QCOMPARE(preview.previewParams().value("drawmode").toInt(), 0);
        QCOMPARE(preview.previewParams().value("blendMode").toInt(), 0);
        preview.setBrushColor(Qt::green);
        QCOMPARE(preview.previewParams().value("color").value<QColor>(), QColor(Qt::green));
        // Tips with colours of their own keep them.
        engine.setMode(BrushDrawMask::MaskColor);
        preview.refreshParam(&engine);
        preview.setBrushColor(Qt::blue);
        QCOMPARE(preview.previewParams().value("color").value<QColor>(), QColor(Qt::green));
    }

    void sampleStroke()
    {
        const QRect contents(0, 0, 300, 70);
        const QVariantList points = BrushPreviewWidget::strokePoints(contents, 1.0);
        QCOMPARE(points.size(), 42);
        // P0 = (trunc(0 + 10 + 1), trunc(35)) twice, then pairs (c_k, c_k-1).
        QCOMPARE(points.at(0).toPoint(), QPoint(11, 35));
        QCOMPARE(points.at(1).toPoint(), QPoint(11, 35));
        for (int k = 1; k < 20; ++k)
            QCOMPARE(points.at(2 * k + 1).toPoint(), points.at(2 * k - 2).toPoint());
        // c_20 ends one dab before the right edge on the middle line.
        QCOMPARE(points.at(40).toPoint(), QPoint(qRound(20 * 278.0 / 20 + 11.5), qRound(35.5)));
        // Below the middle line (y grows downwards) at t = 0.25, above it at 0.75.
        QVERIFY(points.at(2 * 5 - 2 + 2).toPoint().y() > 35 + 10);
        QVERIFY(points.at(2 * 15).toPoint().y() < 35 - 10);
        // The x positions run from left to right.
        for (int k = 1; k < 20; ++k)
            QVERIFY(points.at(2 * k + 2).toPoint().x() > points.at(2 * k).toPoint().x());
    }
};

LV_TEST_CLASS(TstBrushPreview)
#include "tst_brushpreview.moc"
