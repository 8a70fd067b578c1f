/*
 * Checks a scroll area made for one orientation: what shows through it, how its content is fitted,
 * how its size hint compares with a plain QScrollArea, and that it refuses to move across its
 * orientation. Two of the tests run once per orientation, which travels through an int column and
 * is cast back to Qt::Orientation. Each test builds its own widgets, so nothing carries over
 * between them.
 */
#include "LvTest.h"

#include "CoScrollArea.h"

#include <QScrollBar>

class TstScrollArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a frame or a background of its own, the area shows what lies behind
    // it, and its content fills it across (the way it does not scroll).
    void showsItsParentAndFitsItsContent_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("vertical") << int(Qt::Vertical);
        QTest::newRow("horizontal") << int(Qt::Horizontal);
    }
    void showsItsParentAndFitsItsContent()
    {
        QFETCH(int, orientation);
        QWidget parent;
        QPalette red = parent.palette();
        red.setColor(QPalette::Window, Qt::red);
        parent.setPalette(red);
        parent.setAutoFillBackground(true);
        parent.resize(220, 220);
        auto *area = new CoScrollArea(Qt::Orientation(orientation), &parent);
        area->setGeometry(10, 10, 200, 200);
        auto *content = new QWidget;
        // At 50 by 50 the content is far smaller than the 200 by 200 area, so matching the
        // viewport later proves that the area stretched it.
        content->resize(50, 50);
        area->setWidget(content);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(content->mapTo(area, QPoint(0, 0)), QPoint(0, 0));
        if (orientation == Qt::Vertical)
            QCOMPARE(content->width(), area->viewport()->width());
        else
            QCOMPARE(content->height(), area->viewport()->height());
        // Pixel (40, 40) of the parent is (30, 30) inside the area, so red there has come through
        // both the area and its content.
        QCOMPARE(parent.grab().toImage().pixelColor(40, 40), QColor(Qt::red));
    }

    // Always-shown scroll bars need their room beside the content.
    void sizeHintLeavesRoomForTheBar()
    {
        CoScrollArea vertical(Qt::Vertical);
        QScrollArea plain;
        plain.setFrameStyle(QFrame::NoFrame);
        plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The hint is 14 wider than the plain one until the bar is set to always on. From then on
        // QScrollArea counts the bar itself, so the two must be equal or the room would be added
        // twice.
        QCOMPARE(vertical.sizeHint(), plain.sizeHint() + QSize(14, 0));
        vertical.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QCOMPARE(vertical.sizeHint(), plain.sizeHint());

        CoScrollArea horizontal(Qt::Horizontal);
        QScrollArea plainH;
        plainH.setFrameStyle(QFrame::NoFrame);
        plainH.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QCOMPARE(horizontal.sizeHint(), plainH.sizeHint() + QSize(0, 14));
    }

    void scrollsOneWayOnly_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("vertical") << int(Qt::Vertical);
        QTest::newRow("horizontal") << int(Qt::Horizontal);
    }
    void scrollsOneWayOnly()
    {
        QFETCH(int, orientation);
        const bool vertical = orientation == Qt::Vertical;
        CoScrollArea area{Qt::Orientation(orientation)};
        // With resizing on, the content would be fitted across and the second bar would have no
        // range to test.
        area.setWidgetResizable(false);
        auto *content = new QWidget;
        content->resize(600, 600);
        area.setWidget(content);
        area.resize(200, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar *along = vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
        QScrollBar *across = vertical ? area.horizontalScrollBar() : area.verticalScrollBar();
        // A positive maximum shows that the value 0 below comes from the area's refusal and not
        // from the bar's own clamping.
        QVERIFY(across->maximum() > 0);
        across->setValue(150);
        QCOMPARE(across->value(), 0);
        QCOMPARE(content->pos(), QPoint(0, 0));
        along->setValue(120);
        QCOMPARE(vertical ? content->y() : content->x(), -120);
        QCOMPARE(vertical ? content->x() : content->y(), 0);
        // Tried again while scrolled along, since the refusal must also hold away from the origin.
        across->setValue(50);
        QCOMPARE(across->value(), 0);
        QCOMPARE(vertical ? content->x() : content->y(), 0);
    }
};

LV_TEST_CLASS(TstScrollArea)
#include "tst_scrollarea.moc"
