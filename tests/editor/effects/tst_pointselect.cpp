// The effect-centre picker: the item's points as fractions of its rectangle, the
// drag limits of each mode, clicks beside the image, moving both points, pending
// parameters (also ones that are not numbers), the short showing, and the frame
// that forwards nothing before its thumbnail is shown and hears clicks on its view.
#include "LvTest.h"

#include "EditorPointSelectFrame.h"
#include "EditorPointSelectItem.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

namespace PointSelectTest {

using PickItem = EditorPointSelectItem;

// An item over the 200 x 100 rectangle centred on the origin, in a view.
struct Picker
{
    explicit Picker(bool headerDefault = false, PickItem::POINT_MODE mode = PickItem::PointCenter)
    {
        item = new PickItem(&view, nullptr, headerDefault);
        view.graphicsScene()->addItem(item);
        item->setMode(mode);
        item->setRect(QRectF(-100, -50, 200, 100));
    }
    bool send(QEvent::Type type, const QPointF &at, Qt::MouseButton button)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        return item->mouseEvent(&event);
    }
    void drag(const QPointF &from, const QPointF &to, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::GraphicsSceneMousePress, from, button);
        send(QEvent::GraphicsSceneMouseMove, to, button);
        send(QEvent::GraphicsSceneMouseRelease, to, button);
    }
    QPointF center() const { return item->parameters().value(QStringLiteral("centerpos")).toPointF(); }
    QPointF header() const { return item->parameters().value(QStringLiteral("headerpos")).toPointF(); }
    // Whether painting the item leaves any mark.
    bool paints()
    {
        QImage canvas(240, 140, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0);
        QPainter painter(&canvas);
        painter.translate(120, 70);
        item->paint(&painter, nullptr, nullptr);
        painter.end();
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) != 0)
                    return true;
        return false;
    }

    GraphicsView view;
    PickItem *item;
};

constexpr double kPickNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPickInf = std::numeric_limits<double>::infinity();

// A picture with a left and a right half, so that the thumbnail's place shows.
QImage pickerPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff3060c0);
    return image;
}

} // namespace PointSelectTest

using namespace PointSelectTest;

class TstPointSelect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultPlaces()
    {
        Picker off(false, PickItem::PointHeader);
        QCOMPARE(off.center(), QPointF(0.5, 0.5));
        QCOMPARE(off.item->headerPos(), QPointF(-30, -30));
        QCOMPARE(off.header(), QPointF(0.35, 0.2));
        Picker on(true, PickItem::PointHeader);
        QCOMPARE(on.item->headerPos(), QPointF(-50, -25));
        // Mode 0 sends the centre alone.
        Picker centre;
        QCOMPARE(centre.item->parameters().keys(), QStringList{QStringLiteral("centerpos")});
    }

    // A drag of the header stops at the image in mode 1 and a quarter of it beyond
    // in mode 2; the centre stops at the image in every mode.
    void dragLimits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("header, mode 1") << 1 << 0.0 << 1.0;
        QTest::newRow("header, mode 2") << 2 << -0.25 << 1.25;
    }
    void dragLimits()
    {
        QFETCH(int, mode);
        QFETCH(double, low);
        QFETCH(double, high);
        Picker p(false, PickItem::POINT_MODE(mode));
        p.drag(QPointF(60, 30), QPointF(1000, 900));
        QCOMPARE(p.header(), QPointF(high, high));
        p.drag(QPointF(60, 30), QPointF(-1000, -900));
        QCOMPARE(p.header(), QPointF(low, low));
        QCOMPARE(p.center(), QPointF(0.5, 0.5));
    }

    // A click beside the image puts the centre there; a drag stops at the edge. A
    // click emits changed() on press and on release.
    void clickAndDragInModeZero()
    {
        Picker p;
        QSignalSpy changed(p.item, &PickItem::changed);
        QVERIFY(p.send(QEvent::GraphicsSceneMousePress, QPointF(150, -70), Qt::LeftButton));
        QCOMPARE(changed.count(), 1);
        QVERIFY(p.send(QEvent::GraphicsSceneMouseRelease, QPointF(150, -70), Qt::LeftButton));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(p.center(), QPointF(1.25, -0.2));

        p.drag(QPointF(10, 10), QPointF(400, -300));
        QCOMPARE(p.center(), QPointF(1.0, 0.0));
        // A move without a button is not used and moves nothing.
        QVERIFY(!p.send(QEvent::GraphicsSceneMouseMove, QPointF(0, 0), Qt::NoButton));
        QCOMPARE(p.center(), QPointF(1.0, 0.0));
        // Tracking off: the drag reported on press and release only.
        QCOMPARE(changed.count(), 4);
    }

    // A right-button drag in mode 2 moves both points; once the centre meets the
    // edge it stops there and the header keeps its offset from it.
    void rightDragMovesBoth()
    {
        Picker p(false, PickItem::PointHeaderMove);
        p.drag(QPointF(-80, 40), QPointF(-60, 30), Qt::RightButton);
        QCOMPARE(p.item->centerPos(), QPointF(20, -10));
        QCOMPARE(p.item->headerPos(), QPointF(-10, -40));
        p.drag(QPointF(-80, 40), QPointF(400, 40), Qt::RightButton);
        QCOMPARE(p.item->centerPos(), QPointF(100, -10));
        QCOMPARE(p.item->headerPos() - p.item->centerPos(), QPointF(-30, -30));
    }

    void pendingParameters()
    {
        Picker p(false, PickItem::PointHeader);
        // A map without "centerpos" puts the centre at the top-left corner.
        p.item->setParameters({{QStringLiteral("headerpos"), QPointF(0.75, 0.25)}});
        QCOMPARE(p.center(), QPointF(0.5, 0.5));
        p.item->applyParameters();
        QCOMPARE(p.center(), QPointF(0, 0));
        QCOMPARE(p.header(), QPointF(0.75, 0.25));
        QVERIFY(p.item->pendingParameters().isEmpty());
        // A pending map takes effect at the next rectangle, once.
        p.item->setParameters({{QStringLiteral("centerpos"), QPointF(0.25, 1.5)}});
        p.item->setRect(QRectF(-50, -50, 100, 100));
        QCOMPARE(p.center(), QPointF(0.25, 1.5));
        p.item->setRect(QRectF(-50, -50, 100, 100));
        QCOMPARE(p.center(), QPointF(0.5, 0.5));
    }

    // Points of a stored action that are no numbers leave their point where the
    // rectangle put it.
    void pointsThatAreNoNumbers()
    {
        Picker p(false, PickItem::PointHeader);
        p.item->setParameters({{QStringLiteral("centerpos"), QPointF(kPickNaN, 0.1)},
                               {QStringLiteral("headerpos"), QPointF(0.9, kPickInf)}});
        p.item->setRect(QRectF(-100, -50, 200, 100));
        QCOMPARE(p.center(), QPointF(0.5, 0.5));
        QCOMPARE(p.header(), QPointF(0.35, 0.2));
        p.item->setParameters({{QStringLiteral("centerpos"), QPointF(0.1, -kPickInf)},
                               {QStringLiteral("headerpos"), QPointF(0.9, 0.8)}});
        p.item->applyParameters();
        QCOMPARE(p.center(), QPointF(0.5, 0.5));
        QCOMPARE(p.header(), QPointF(0.9, 0.8));
    }

    void resetKeepsTheHeader()
    {
        Picker p(false, PickItem::PointHeader);
        p.drag(QPointF(60, 30), QPointF(70, 20));
        p.item->setParameters({{QStringLiteral("centerpos"), QPointF(0.1, 0.1)},
                               {QStringLiteral("headerpos"), QPointF(0.8, 0.2)}});
        p.item->applyParameters();
        p.item->reset();
        QCOMPARE(p.item->centerPos(), QPointF(0, 0));
        QCOMPARE(p.header(), QPointF(0.8, 0.2));
    }

    void showsShortly()
    {
        Picker p;
        QVERIFY(p.paints());
        p.item->showShortly();
        QVERIFY(p.paints());
        QTRY_VERIFY_WITH_TIMEOUT(!p.paints(), 4000);
        p.item->enterEvent();
        QVERIFY(p.paints());
        p.item->leaveEvent();
        QVERIFY(!p.paints());
    }

    // Before the thumbnail is shown the frame forwards nothing; showing it places
    // the centre in the middle and forwards one changed(); a large photo is scaled
    // on the filter thread first. Clicks on the view move the centre.
    void frameForwardsOnceReady()
    {
        QWidget panel;
        panel.resize(300, 400);
        auto *frame = new EditorPointSelectFrame(&panel);
        frame->resize(280, EditorPointSelectFrame::kViewHeight);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy changed(frame, &EditorPointSelectFrame::changed);
        frame->setMode(PickItem::PointHeader);
        frame->setMode(PickItem::PointCenter);
        QCOMPARE(changed.count(), 0);

        const QSize large(6000, 3000);
        frame->setOriginalImage(pickerPhoto(large));
        QVERIFY(!frame->isReady());
        QCOMPARE(changed.count(), 0);
        QVERIFY(changed.wait(10000));
        QVERIFY(frame->isReady());
        QCOMPARE(changed.count(), 1);
        const QSize thumb = frame->imageItem()->image().size();
        QVERIFY(thumb.width() < large.width());
        QCOMPARE(thumb.width() * large.height() / large.width(), thumb.height());
        QCOMPARE(frame->parameters().value(QStringLiteral("centerpos")).toPointF(), QPointF(0.5, 0.5));

        // A click a quarter of the view's width right of its middle.
        QWidget *viewport = frame->view()->viewport();
        const QPoint middle = viewport->rect().center();
        const QPoint right(middle.x() + viewport->width() / 4, middle.y());
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, right);
        QCOMPARE(changed.count(), 3);
        const QPointF picked = frame->parameters().value(QStringLiteral("centerpos")).toPointF();
        const QPointF offset = frame->item()->centerPos() - frame->view()->mapToScene(right);
        QVERIFY(offset.manhattanLength() < 1.0);
        QVERIFY(picked.x() > 0.6);
        QVERIFY(qAbs(picked.y() - 0.5) < 0.01);

        // Closing drops the thumbnail; the centre goes back to the middle.
        frame->reset();
        QVERIFY(frame->imageItem()->image().isNull());
        QCOMPARE(frame->item()->centerPos(), QPointF(0, 0));
    }
};

LV_TEST_CLASS(TstPointSelect)
#include "tst_pointselect.moc"
