// The recent masks and masks on the clipboard: what is recorded (repeats, empty
// brush masks, the cap of ten, most recent first), loading by index, copy and paste
// of both kinds of mask, bitmaps of other pictures put on the clipboard as masks,
// packages of other versions or forms, and a mask of another size fitted on paste.
#include "LvTest.h"

#include "EditorGradientRubberBand.h"
#include "EditorMaskContext.h"
#include "EditorMaskHistory.h"
#include "EditorMaskItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "ProjectWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>

namespace MaskHistoryTest {

// A mask item over a canvas of its own, enabled at size in the given mode.
struct MaskFixture
{
    explicit MaskFixture(const QSize &size = QSize(64, 48), int mode = EditorMaskItem::BrushMode)
        : item(new EditorMaskItem(&view))
    {
        view.graphicsScene()->addItem(item);
        item->setRect(QRectF(QPointF(0, 0), QSizeF(size)));
        item->setMode(mode);
        item->setMaskEnabled(true, size);
    }
    // A brush mask with one filled square at (x, y).
    void paintSquare(int x, int y, int side = 8)
    {
        QImage bitmap(item->bitmapImage().size(), QImage::Format_Alpha8);
        bitmap.fill(0);
        QPainter painter(&bitmap);
        painter.fillRect(QRect(x, y, side, side), QColor(0, 0, 0, 255));
        painter.end();
        item->setBitmapImage(bitmap);
        item->context()->endStroke(true);
    }

    GraphicsView view;
    EditorMaskItem *item;
};

QImage bitmapOf(const QVariantMap &mask)
{
    return mask.value(QStringLiteral("bitmapImage")).value<QImage>();
}

void putPackage(const QVariantMap &package)
{
    ProjectWriter writer;
    writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
    writer.add(QStringLiteral("lvqmask.json"), package);
    auto *data = new QMimeData;
    data->setData(QLatin1String(EditorMaskHistory::MaskMimeType), writer.saveToMemory());
    QApplication::clipboard()->setMimeData(data);
}

} // namespace MaskHistoryTest

using namespace MaskHistoryTest;

class TstMaskHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only a change from the most recent entry is recorded; an empty brush mask
    // never is, a shape always.
    void recordsChangesOnly()
    {
        MaskFixture f;
        const int before = EditorMaskHistory::count();
        f.item->clearBrush();
        EditorMaskHistory::add(f.item);
        QCOMPARE(EditorMaskHistory::count(), before);

        f.paintSquare(4, 4);
        EditorMaskHistory::add(f.item);
        EditorMaskHistory::add(f.item);
        QCOMPARE(EditorMaskHistory::count(), before + 1);
        const QVariantMap a = f.item->parameters();

        f.paintSquare(30, 20);
        EditorMaskHistory::add(f.item);
        f.item->loadParameters(a);
        EditorMaskHistory::add(f.item);
        QCOMPARE(EditorMaskHistory::count(), qMin(before + 3, EditorMaskHistory::maxHistory()));
        QCOMPARE(EditorMaskHistory::thumbnailList().size(), EditorMaskHistory::count());

        // The thumbnail shows the mask in dark red where it is.
        const QImage thumbnail = EditorMaskHistory::thumbnailList().first();
        QCOMPARE(thumbnail.size(), QSize(128, 128));
        const QColor ink = thumbnail.pixelColor(12, 28);
        QCOMPARE(qAlpha(thumbnail.pixel(12, 28)), 255);
        QCOMPARE(ink.red(), 145);
        QCOMPARE(qAlpha(thumbnail.pixel(100, 100)), 0);

        MaskFixture shape(QSize(64, 48), EditorMaskItem::ShapeMode);
        shape.item->clearBrush();
        QVERIFY(EditorMaskHistory::canCopy(shape.item));
        const int withShape = EditorMaskHistory::count();
        EditorMaskHistory::add(shape.item);
        QCOMPARE(EditorMaskHistory::count(), qMin(withShape + 1, EditorMaskHistory::maxHistory()));
    }

    // The eleventh distinct mask drops the oldest; the count stays at ten; loading
    // takes entries most recent first and ignores indexes outside the list.
    void keepsTenMostRecentFirst()
    {
        MaskFixture f;
        QList<QVariantMap> masks;
        for (int i = 0; i < 11; ++i) {
            f.paintSquare(i * 5, i * 3, 4);
            masks << f.item->parameters();
            EditorMaskHistory::add(f.item);
            QVERIFY(EditorMaskHistory::count() <= 10);
        }
        QCOMPARE(EditorMaskHistory::count(), 10);

        MaskFixture g;
        QSignalSpy loaded(g.item, &EditorMaskItem::maskLoaded);
        EditorMaskHistory::load(g.item, 0);
        QCOMPARE(g.item->bitmapImage(), bitmapOf(masks.at(10)));
        EditorMaskHistory::load(g.item, 9);
        QCOMPARE(g.item->bitmapImage(), bitmapOf(masks.at(1)));
        QCOMPARE(loaded.count(), 2);
        for (int index : {-1, 10}) {
            EditorMaskHistory::load(g.item, index);
            QCOMPARE(loaded.count(), 2);
            QCOMPARE(g.item->bitmapImage(), bitmapOf(masks.at(1)));
        }
    }

    // Copy then paste gives the same mask, for a brush and for a shape; an empty
    // brush mask is not copied.
    void copyAndPaste()
    {
        QApplication::clipboard()->clear();
        MaskFixture f;
        f.item->clearBrush();
        QVERIFY(!EditorMaskHistory::canCopy(f.item));
        EditorMaskHistory::copy(nullptr, f.item);
        QVERIFY(!EditorMaskHistory::canPaste());

        f.paintSquare(10, 12, 20);
        EditorMaskHistory::copy(nullptr, f.item);
        QVERIFY(EditorMaskHistory::canPaste());
        MaskFixture g;
        QSignalSpy loaded(g.item, &EditorMaskItem::maskLoaded);
        EditorMaskHistory::paste(g.item);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(g.item->mode(), int(EditorMaskItem::BrushMode));
        QCOMPARE(g.item->bitmapImage(), f.item->bitmapImage());

        MaskFixture shape(QSize(64, 48), EditorMaskItem::ShapeMode);
        shape.item->setShapeMode(EditorGradientRubberBand::Linear);
        shape.item->invertShape();
        const QVariantMap parameters = shape.item->parameters().value(QStringLiteral("shapeParameters")).toMap();
        EditorMaskHistory::copy(nullptr, shape.item);
        EditorMaskHistory::paste(g.item);
        QCOMPARE(g.item->mode(), int(EditorMaskItem::ShapeMode));
        QCOMPARE(g.item->shapeMode(), int(EditorGradientRubberBand::Linear));
        const QVariantMap pasted = g.item->parameters().value(QStringLiteral("shapeParameters")).toMap();
        for (const QString &key : {QStringLiteral("mode"), QStringLiteral("inverted"), QStringLiteral("angle")})
            QCOMPARE(pasted.value(key), parameters.value(key));
    }

    // A picture's alpha goes on the clipboard as a brush mask of its size.
    void copyBitmapKeepsAlpha()
    {
        QImage picture(64, 48, QImage::Format_ARGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgba(200, x * 3, 10, x * 4));
        EditorMaskHistory::copyBitmap(nullptr, picture, false);
        MaskFixture f;
        EditorMaskHistory::paste(f.item);
        for (int x : {0, 17, 63})
            QCOMPARE(qAlpha(f.item->bitmapImage().pixel(x, 20)), x * 4);

        QImage opaque(64, 48, QImage::Format_RGB32);
        opaque.fill(Qt::white);
        EditorMaskHistory::copyBitmap(nullptr, opaque, true);
        f.item->fillBrush();
        EditorMaskHistory::paste(f.item);
        QCOMPARE(qAlpha(f.item->bitmapImage().pixel(30, 30)), 0);
        QCOMPARE(qAlpha(f.item->bitmapImage().pixel(0, 0)), 0);
    }

    void refusesOtherPackages_data()
    {
        QTest::addColumn<QVariantMap>("package");
        QImage full(64, 48, QImage::Format_Alpha8);
        full.fill(255);
        const QVariantMap mask = EditorMaskContext::makeEmptyBrushParameters(full.size(), full);
        QTest::newRow("version 292") << QVariantMap{{"version", 292}, {"mask", mask}};
        QTest::newRow("no version") << QVariantMap{{"mask", mask}};
        QTest::newRow("mask not a map") << QVariantMap{{"version", 293}, {"mask", QStringLiteral("brush")}};
        QTest::newRow("no mask") << QVariantMap{{"version", 293}};
    }

    // Packages of another version or form leave the mask as it is.
    void refusesOtherPackages()
    {
        QFETCH(QVariantMap, package);
        putPackage(package);
        MaskFixture f;
        f.paintSquare(2, 2);
        const QImage before = f.item->bitmapImage().copy();
        QSignalSpy loaded(f.item, &EditorMaskItem::maskLoaded);
        EditorMaskHistory::paste(f.item);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(f.item->bitmapImage(), before);

        // Bytes that are no container at all.
        auto *data = new QMimeData;
        data->setData(QLatin1String(EditorMaskHistory::MaskMimeType), QByteArray("LVQ\0garbage", 11));
        QApplication::clipboard()->setMimeData(data);
        EditorMaskHistory::paste(f.item);
        QCOMPARE(loaded.count(), 0);
    }

    // A brush mask of another size is fitted into the bitmap and centred.
    void pastedMaskOfOtherSizeIsFitted()
    {
        QImage wide(100, 50, QImage::Format_Alpha8);
        wide.fill(255);
        EditorMaskHistory::copyBitmap(nullptr, wide, false);
        MaskFixture f(QSize(100, 100));
        EditorMaskHistory::paste(f.item);
        const QImage bitmap = f.item->bitmapImage();
        QCOMPARE(bitmap.size(), QSize(100, 100));
        for (int y : {0, 20, 80, 99})
            QCOMPARE(qAlpha(bitmap.pixel(50, y)), 0);
        for (int y : {26, 50, 73})
            QCOMPARE(qAlpha(bitmap.pixel(50, y)), 255);
    }
};

LV_TEST_CLASS(TstMaskHistory)
#include "tst_maskhistory.moc"
