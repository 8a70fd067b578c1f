// The adjustment mask item on an editor tab's canvas, driven by the mouse on the
// view with its strokes rendered on the real filter controller: the requests a
// stroke sends (held back behind a gate on the controller so that one is in flight
// when the test wants it), dots, soft and hard edges, erasing, what enabling shows,
// the reset of a new enable, invert in shape mode, what the item paints in each
// state, and switching the mask off while a stroke is drawn.
#include "EditorTabDoubles.h"

#include "EditorArea.h"
#include "EditorBrushStroke.h"
#include "EditorGradientRubberBand.h"
#include "EditorMaskContext.h"
#include "EditorMaskCursorItem.h"
#include "EditorMaskItem.h"
#include "FilterBrushBlurWorker.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "GraphicsView.h"

#include <QPainter>
#include <QPointer>
#include <QSemaphore>

#include <cmath>

#include <memory>

namespace MaskItemTest {

// Holds the filter controller: each hold() queues a run that blocks until its
// turn is opened, so that the requests queued after it wait in line.
class ControllerGate
{
public:
    ControllerGate() : mProcessor(new FilterProcessor) {}
    ~ControllerGate()
    {
        for (auto &turn : mTurns)
            turn->release(1);
        delete mProcessor;
    }
    int hold()
    {
        mTurns.push_back(std::make_unique<QSemaphore>(0));
        QVariantMap parameters;
        parameters.insert(QStringLiteral("turn"), QVariant::fromValue(static_cast<void *>(mTurns.back().get())));
        QImage dummy(1, 1, QImage::Format_ARGB32_Premultiplied);
        mProcessor->processImage(&mWorker, dummy, ActionProperty(QStringLiteral("Gate"), parameters));
        return int(mTurns.size()) - 1;
    }
    void open(int turn) { mTurns.at(size_t(turn))->release(1); }

private:
    class Worker : public FilterWorker
    {
    public:
        QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
        {
            static_cast<QSemaphore *>(parameters.value(QStringLiteral("turn")).value<void *>())->acquire(1);
            return image;
        }
    };
    Worker mWorker;
    FilterProcessor *mProcessor;
    std::vector<std::unique_ptr<QSemaphore>> mTurns;
};

struct Request
{
    QString cmd;
    QPainterPath path;
};

// An editor tab with a 400 x 300 photo, its mask item sized to it and enabled in
// brush mode at zoom 1 (one view pixel per image pixel), recording the stroke
// requests the item sends. Read only while a gate holds the controller.
struct MaskCanvas
{
    explicit MaskCanvas(double zoom = 1.0, int mode = EditorMaskItem::BrushMode)
    {
        window.open(photo);
        view = window.area()->graphicsView();
        view->setZoomRange(0.01, 16);
        view->setZoom(zoom);
        QCoreApplication::processEvents();
        zoomed = qFuzzyCompare(view->zoom(), zoom);
        item = window.area()->maskItem();
        item->setSourceImage(photo);
        item->setMode(mode);
        item->setBrushRadius(6);
        item->setBrushHardness(100);
        item->setMaskEnabled(true, photo.size());
        auto *processor = item->findChild<FilterProcessor *>();
        QObject::connect(processor, &FilterProcessor::processRequested, processor,
                         [this](FilterProcessor *, FilterWorker *, QImage, ActionProperty property) {
                             const auto *map = static_cast<const QVariantMap *>(
                                 property.value(QStringLiteral("_parameters")).value<void *>());
                             requests.append({map->value(QStringLiteral("cmd")).toString(),
                                              map->value(QStringLiteral("path")).value<QPainterPath>()});
                         });
    }
    // The image pixel under a view point.
    QPoint pixelAt(const QPoint &p) const
    {
        const QPointF local = view->mapToScene(p) - item->rect().topLeft();
        return QPoint(int(std::trunc(local.x())), int(std::trunc(local.y())));
    }
    // A view point over an image pixel (the view rounds scene points to its pixels).
    QPoint at(const QPointF &pixel) const
    {
        const QPoint p = view->mapFromScene(item->rect().topLeft() + pixel + QPointF(0.5, 0.5));
        for (int dy : {0, -1, 1})
            for (int dx : {0, -1, 1})
                if (pixelAt(p + QPoint(dx, dy)) == pixel.toPoint())
                    return p + QPoint(dx, dy);
        return p;
    }
    void press(const QPoint &p) { QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void move(const QPoint &p)
    {
        QMouseEvent event(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    void release(const QPoint &p) { QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    bool idle() const
    {
        return LvTest::waitFor([this] { return !item->isStroking() && item->pendingRequests() == 0; }, 10000);
    }
    // A stroke from a to b, as quickly as the controller takes it.
    bool stroke(const QPointF &a, const QPointF &b)
    {
        press(at(a));
        move(at((a + b) / 2));
        move(at(b));
        release(at(b));
        return idle();
    }
    QImage bitmap() const { return item->bitmapImage(); }

    QImage photo = EditorTest::picture(200, QSize(400, 300));
    EditorTest::ModeSlots modes;
    EditorTest::Window window;
    GraphicsView *view = nullptr;
    EditorMaskItem *item = nullptr;
    bool zoomed = false;
    QList<Request> requests;
};

QList<QPointF> pathPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i));
    return points;
}

// The bounding box of the pixels above 0.
QRect inkBounds(const QImage &bitmap)
{
    QRect box;
    for (int y = 0; y < bitmap.height(); ++y) {
        const uchar *line = bitmap.constScanLine(y);
        for (int x = 0; x < bitmap.width(); ++x)
            if (line[x])
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// What the item paints over its whole rectangle, on transparency.
QImage renderMaskItem(EditorMaskItem *item)
{
    const QRectF rect = item->rect();
    QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-rect.topLeft());
    item->paint(&painter, rect);
    return image;
}

} // namespace MaskItemTest

using namespace MaskItemTest;

class TstMaskItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // A click sends the dot's segment at once; released while that is out, the
    // release request carries the final segment and only the pixels round the
    // point are set.
    void clickDrawsDotAndReleaseFollowsInFlightUpdate()
    {
        MaskCanvas canvas;
        ControllerGate gate;
        const int first = gate.hold();
        const QPoint p = canvas.at(QPointF(120, 80));
        canvas.press(p);
        QCOMPARE(canvas.requests.size(), 1);
        QCOMPARE(canvas.requests.at(0).cmd, QStringLiteral("update"));
        QCOMPARE(pathPoints(canvas.requests.at(0).path), (QList<QPointF>{QPointF(120, 80), QPointF(121, 81)}));
        canvas.release(p);
        QCOMPARE(canvas.requests.size(), 1);
        QVERIFY(canvas.item->isStroking());
        QVERIFY(canvas.window.area()->isWaiting());

        gate.hold();
        gate.open(first);
        QVERIFY(LvTest::waitFor([&] { return canvas.requests.size() == 2; }));
        QCOMPARE(canvas.requests.at(1).cmd, QStringLiteral("release"));
        QCOMPARE(pathPoints(canvas.requests.at(1).path), (QList<QPointF>{QPointF(121, 81), QPointF(120, 80)}));
        gate.open(first + 1);
        QVERIFY(canvas.idle());
        QVERIFY(LvTest::waitFor([&] { return !canvas.window.area()->isWaiting(); }));

        const QRect ink = inkBounds(canvas.bitmap());
        QVERIFY(!ink.isEmpty());
        QVERIFY2(QRect(120 - 8, 80 - 8, 18, 18).contains(ink), qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                                                           .arg(ink.x()).arg(ink.y())
                                                                           .arg(ink.width()).arg(ink.height())));
        QCOMPARE(qAlpha(canvas.bitmap().pixel(120, 80)), 255);
        QVERIFY(canvas.item->isModified());
    }

    // Released with nothing out: the final segment goes as an update, then an empty
    // release; moves that stay on one image pixel add nothing to the path.
    void releaseWithNothingInFlight()
    {
        MaskCanvas canvas(4.0);
        QVERIFY(canvas.zoomed);
        ControllerGate gate;
        const int g0 = gate.hold();
        canvas.press(canvas.at(QPointF(40, 30)));
        gate.open(g0);
        QVERIFY(LvTest::waitFor([&] { return canvas.item->pendingRequests() == 0; }));
        QCOMPARE(canvas.requests.size(), 1);

        // To image pixel (50, 30), which goes out as one segment.
        const QPoint inside = canvas.at(QPointF(50, 30));
        const int g1 = gate.hold();
        canvas.move(inside);
        QCOMPARE(canvas.requests.size(), 2);
        const int g2 = gate.hold();
        gate.open(g1);
        QVERIFY(LvTest::waitFor([&] { return canvas.item->pendingRequests() == 0; }));

        // Moves inside that pixel send nothing.
        for (const QPoint &step : {QPoint(1, 0), QPoint(0, 1)}) {
            QCOMPARE(canvas.pixelAt(inside + step), QPoint(50, 30));
            canvas.move(inside + step);
        }
        QCOMPARE(canvas.requests.size(), 2);

        canvas.release(inside);
        QCOMPARE(canvas.requests.size(), 3);
        QCOMPARE(canvas.requests.at(2).cmd, QStringLiteral("update"));
        QCOMPARE(pathPoints(canvas.requests.at(2).path).first(), QPointF(50, 30));
        const int g3 = gate.hold();
        gate.open(g2);
        QVERIFY(LvTest::waitFor([&] { return canvas.requests.size() == 4; }));
        QCOMPARE(canvas.requests.at(3).cmd, QStringLiteral("release"));
        QVERIFY(canvas.requests.at(3).path.isEmpty());
        gate.open(g3);
        QVERIFY(canvas.idle());
        QCOMPARE(qAlpha(canvas.bitmap().pixel(45, 30)), 255);
    }

    void edgeFollowsHardness_data()
    {
        QTest::addColumn<int>("hardness");
        QTest::addColumn<int>("minSoft");
        QTest::addColumn<int>("maxSoft");
        QTest::newRow("soft") << 0 << 12 << 1000;
        // No softening at all: only the pen's antialiased rim.
        QTest::newRow("hard") << 100 << 0 << 4;
    }

    // A row across a stroke rises through intermediate values only for a soft brush,
    // which the brushes' blur worker softens.
    void edgeFollowsHardness()
    {
        QFETCH(int, hardness);
        QFETCH(int, minSoft);
        QFETCH(int, maxSoft);
        MaskCanvas canvas;
        QVERIFY(dynamic_cast<FilterBrushBlurWorker *>(canvas.item->context()->blurWorker()));
        canvas.item->setBrushRadius(20);
        canvas.item->setBrushHardness(hardness);
        QVERIFY(canvas.stroke(QPointF(200, 60), QPointF(200, 240)));
        const QImage bitmap = canvas.bitmap();
        int between = 0;
        int top = 0;
        for (int x = 0; x < bitmap.width(); ++x) {
            const int v = bitmap.constScanLine(150)[x];
            between += v > 0 && v < 255;
            top = qMax(top, v);
        }
        QVERIFY2(between >= minSoft && between <= maxSoft, qPrintable(QString::number(between)));
        QVERIFY2(top > 160, qPrintable(QString::number(top)));
    }

    // The subtract brush takes from the mask.
    void subtractErases()
    {
        MaskCanvas canvas;
        QVERIFY(canvas.item->fillBrush());
        canvas.item->setBrushMode(EditorMaskItem::MinusBrush);
        QVERIFY(canvas.item->cursorItem()->isMinusBadgeVisible());
        QVERIFY(canvas.stroke(QPointF(100, 100), QPointF(160, 100)));
        QCOMPARE(qAlpha(canvas.bitmap().pixel(130, 100)), 0);
        QCOMPARE(qAlpha(canvas.bitmap().pixel(300, 200)), 255);
    }

    void enablingShowsModeControls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("shape") << int(EditorMaskItem::ShapeMode);
        QTest::newRow("brush") << int(EditorMaskItem::BrushMode);
    }

    // Enabled, the item takes the view's input: a shape shows the rubber band,
    // inverted and circular; the brush blanks the pointer and shows the ring.
    // Disabled, the view has its own listener and pointer again.
    void enablingShowsModeControls()
    {
        QFETCH(int, mode);
        EditorTest::ModeSlots modes;
        EditorTest::Window window;
        window.open(EditorTest::picture(90, QSize(400, 300)));
        GraphicsView *view = window.area()->graphicsView();
        GraphicsEvent *listener = view->eventListener();
        const Qt::CursorShape cursor = view->viewport()->cursor().shape();
        EditorMaskItem *item = window.area()->maskItem();
        QCOMPARE(item->rect(), window.area()->imageItem()->imageRect());
        item->setMode(mode);
        item->setMaskEnabled(true, QSize(400, 300));
        QVERIFY(item->isVisible());
        QCOMPARE(view->eventListener(), static_cast<GraphicsEvent *>(item));
        QVERIFY(!view->dragScrollingEnabled());
        const bool shape = mode == EditorMaskItem::ShapeMode;
        QCOMPARE(item->rubberBand()->isVisible(), shape);
        QCOMPARE(item->cursorItem()->isVisible(), !shape);
        QCOMPARE(view->viewport()->cursor().shape(), shape ? Qt::ArrowCursor : Qt::BlankCursor);
        if (shape) {
            QVERIFY(item->rubberBand()->inverted());
            QCOMPARE(item->rubberBand()->mode(), int(EditorGradientRubberBand::Circular));
            QCOMPARE(item->parameters().value(QStringLiteral("mode")).toString(), QStringLiteral("shape"));
        } else {
            QCOMPARE(item->cursorItem()->radius(), item->brushRadius());
        }

        item->setMaskEnabled(false, QSize());
        QVERIFY(!item->isVisible());
        QCOMPARE(view->eventListener(), listener);
        QCOMPARE(view->viewport()->cursor().shape(), cursor);
        QVERIFY(item->bitmapImage().isNull());
    }

    // A new enable starts from an empty bitmap and the add brush.
    void enableAgainStartsEmpty()
    {
        MaskCanvas canvas;
        QVERIFY(canvas.stroke(QPointF(50, 50), QPointF(90, 50)));
        canvas.item->setBrushMode(EditorMaskItem::MinusBrush);
        canvas.item->setMaskEnabled(false, QSize());
        canvas.item->setMaskEnabled(true, QSize(400, 300));
        QVERIFY(inkBounds(canvas.bitmap()).isEmpty());
        QCOMPARE(canvas.item->brushMode(), int(EditorMaskItem::PlusBrush));
        QVERIFY(!canvas.item->cursorItem()->isMinusBadgeVisible());
    }

    void invertInShapeMode_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::newRow("full bitmap") << true;
        QTest::newRow("empty bitmap") << false;
    }

    // In shape mode invert turns the shape inside out, but answers from the bitmap.
    void invertInShapeMode()
    {
        QFETCH(bool, filled);
        MaskCanvas canvas(1.0, EditorMaskItem::ShapeMode);
        if (filled)
            canvas.item->fillBrush();
        else
            canvas.item->clearBrush();
        const bool inverted = canvas.item->rubberBand()->inverted();
        QCOMPARE(canvas.item->invert(), filled);
        QCOMPARE(canvas.item->rubberBand()->inverted(), !inverted);
        QCOMPARE(canvas.item->parameters()
                     .value(QStringLiteral("shapeParameters"))
                     .toMap()
                     .value(QStringLiteral("inverted"))
                     .toBool(),
                 !inverted);
        // The bitmap itself is left alone.
        QCOMPARE(inkBounds(canvas.bitmap()).isEmpty(), !filled);
    }

    void paintsByState_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("maskOn");
        QTest::addColumn<bool>("comparing");
        QTest::addColumn<bool>("painted");
        // The preview: the unfiltered photo where the mask is not.
        QTest::newRow("preview, empty mask") << false << false << false << true;
        QTest::newRow("preview, full mask") << true << false << false << false;
        // The mask view: the pattern over the masked area, the photo elsewhere.
        QTest::newRow("mask view, full mask") << true << true << false << true;
        QTest::newRow("comparing, empty mask") << false << false << true << false;
        QTest::newRow("comparing, mask view") << true << true << true << false;
    }

    void paintsByState()
    {
        QFETCH(bool, filled);
        QFETCH(bool, maskOn);
        QFETCH(bool, comparing);
        QFETCH(bool, painted);
        MaskCanvas canvas;
        if (filled)
            canvas.item->fillBrush();
        canvas.item->setMaskOn(maskOn);
        canvas.item->compareImage(comparing);
        const QImage image = renderMaskItem(canvas.item);
        QCOMPARE(qAlpha(image.pixel(200, 150)) > 0, painted);
        if (painted && !filled)
            QCOMPARE(qRed(image.pixel(200, 150)), 200);
        canvas.item->compareImage(false);
        QCOMPARE(qAlpha(renderMaskItem(canvas.item).pixel(200, 150)) > 0, filled ? maskOn : true);
    }

    // While a stroke is drawn the mask view shows even with the view switched off.
    void strokeShowsMaskView()
    {
        MaskCanvas canvas;
        canvas.item->fillBrush();
        QCOMPARE(qAlpha(renderMaskItem(canvas.item).pixel(200, 150)), 0);
        ControllerGate gate;
        const int first = gate.hold();
        canvas.press(canvas.at(QPointF(20, 20)));
        QVERIFY(canvas.item->isStroking());
        QVERIFY(qAlpha(renderMaskItem(canvas.item).pixel(200, 150)) > 0);
        canvas.release(canvas.at(QPointF(20, 20)));
        gate.open(first);
        QVERIFY(canvas.idle());
        QCOMPARE(qAlpha(renderMaskItem(canvas.item).pixel(200, 150)), 0);
    }

    // Switched off while a stroke request is out: the bitmaps stay for the
    // controller thread until it has come back, its result is dropped, the busy
    // overlay goes, and the next enable starts empty and strokes again.
    void disableDuringStroke()
    {
        MaskCanvas canvas;
        ControllerGate gate;
        const int first = gate.hold();
        canvas.item->setBrushMode(EditorMaskItem::MinusBrush);
        canvas.item->fillBrush();
        const QPoint p = canvas.at(QPointF(200, 150));
        canvas.press(p);
        canvas.release(p);
        QVERIFY(canvas.window.area()->isWaiting());
        canvas.item->setMaskEnabled(false, QSize());
        QVERIFY(!canvas.item->isVisible());
        QVERIFY(!canvas.item->context()->pathImage().isNull());
        QCOMPARE(canvas.item->brushMode(), int(EditorMaskItem::MinusBrush));
        gate.open(first);
        QVERIFY(LvTest::waitFor([&] { return canvas.item->pendingRequests() == 0; }));
        QVERIFY(canvas.item->context()->pathImage().isNull());
        QVERIFY(canvas.item->bitmapImage().isNull());
        QCOMPARE(canvas.item->brushMode(), int(EditorMaskItem::PlusBrush));
        QVERIFY(LvTest::waitFor([&] { return !canvas.window.area()->isWaiting(); }));

        canvas.item->setMaskEnabled(true, QSize(400, 300));
        QVERIFY(inkBounds(canvas.bitmap()).isEmpty());
        QVERIFY(canvas.stroke(QPointF(60, 60), QPointF(80, 60)));
        QCOMPARE(qAlpha(canvas.bitmap().pixel(70, 60)), 255);
    }

    // Switched off and on again before the request is back: the mask is empty at
    // once and the new size is taken when the request has come back.
    void enableAgainDuringStroke()
    {
        MaskCanvas canvas;
        ControllerGate gate;
        const int first = gate.hold();
        const QPoint p = canvas.at(QPointF(100, 100));
        canvas.press(p);
        canvas.release(p);
        canvas.item->setMaskEnabled(false, QSize());
        canvas.item->setMaskEnabled(true, QSize(200, 150));
        QVERIFY(inkBounds(canvas.bitmap()).isEmpty());
        gate.open(first);
        QVERIFY(canvas.idle());
        QCOMPARE(canvas.bitmap().size(), QSize(200, 150));
        QVERIFY(inkBounds(canvas.bitmap()).isEmpty());
    }
};

LV_TEST_CLASS(TstMaskItem)
#include "tst_maskitem.moc"
