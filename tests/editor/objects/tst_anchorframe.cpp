// The anchor panel of the object dialog, driven by clicks and typing: hidden for an
// object without anchor, the offset shown whole, the object moved by a typed offset
// and pinned to another point of the picture by a click.
#include "LvTest.h"

#include "EditorObjectAnchorPropFrame.h"
#include "RectObjectItem.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// A 100 x 50 object over a 400 x 300 picture, pinned as asked, in a shown frame.
struct AnchorFixture
{
    explicit AnchorFixture(EditorObjectItem::Anchor anchor, const QPointF &offset = QPointF())
    {
        item.setRect(QRectF(-50, -25, 100, 50));
        item.setAnchorRefRect(QRectF(0, 0, 400, 300));
        item.setAnchorAndOffset(anchor, offset);
        frame.show();
        frame.setItem(&item);
        QApplication::processEvents();
    }
    // What a user does: select the box's text, type the number, press Return.
    void type(QSpinBox *box, const QString &text)
    {
        QTest::mouseClick(box->findChild<QLineEdit *>(), Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    RectObjectItem item;
    EditorObjectAnchorPropFrame frame;
};

} // namespace

class TstAnchorFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheAnchorAndTheOffsetWhole_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QPoint>("shown");
        QTest::newRow("none") << 0 << QPointF() << false << QPoint();
        QTest::newRow("fractions toward zero") << 5 << QPointF(12.7, -3.9) << true << QPoint(12, -3);
        QTest::newRow("top left") << 1 << QPointF(-40.2, 8.99) << true << QPoint(-40, 8);
    }
    void showsTheAnchorAndTheOffsetWhole()
    {
        QFETCH(int, anchor);
        QFETCH(QPointF, offset);
        QFETCH(bool, visible);
        QFETCH(QPoint, shown);
        AnchorFixture f(EditorObjectItem::Anchor(anchor), offset);
        QCOMPARE(f.frame.isVisible(), visible);
        if (!visible)
            return;
        QVERIFY(f.frame.anchorButton(anchor)->isChecked());
        QCOMPARE(QPoint(f.frame.xSpinBox()->value(), f.frame.ySpinBox()->value()), shown);
        // Showing is not editing: the object keeps its exact offset.
        QCOMPARE(f.item.anchorOffset(), offset);
    }

    void typedOffsetMovesTheObject()
    {
        AnchorFixture f(EditorObjectItem::TopLeft, QPointF(10, 20));
        const QPointF before = f.item.pos();
        f.type(f.frame.xSpinBox(), QStringLiteral("50"));
        QCOMPARE(f.item.anchorOffset(), QPointF(50, 20));
        QCOMPARE(f.item.pos(), before + QPointF(40, 0));
        f.type(f.frame.ySpinBox(), QStringLiteral("-7"));
        QCOMPARE(f.item.anchorOffset(), QPointF(50, -7));
    }

    void clickedPointPinsTheMatchingCorner()
    {
        AnchorFixture f(EditorObjectItem::TopLeft, QPointF(30, 40));
        QAbstractButton *same = f.frame.anchorButton(1);
        QTest::mouseClick(same, Qt::LeftButton);
        QCOMPARE(f.item.anchorOffset(), QPointF(30, 40));

        QTest::mouseClick(f.frame.anchorButton(9), Qt::LeftButton);
        // The frame follows the object's announcement as the dialog makes it do.
        f.frame.refresh();
        const QRectF onScene = f.item.mapRectToScene(f.item.rect());
        QCOMPARE(onScene.bottomRight(), QPointF(400, 300));
        QCOMPARE(QPoint(f.frame.xSpinBox()->value(), f.frame.ySpinBox()->value()), QPoint(0, 0));
        QVERIFY(f.frame.anchorButton(9)->isChecked());
    }

    void wheelOverAnUnfocusedBoxChangesNothing()
    {
        AnchorFixture f(EditorObjectItem::MiddleCenter, QPointF(5, 5));
        QSpinBox *box = f.frame.xSpinBox();
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->value(), 5);
        QCOMPARE(f.item.anchorOffset(), QPointF(5, 5));
    }
};

LV_TEST_CLASS(TstAnchorFrame)
#include "tst_anchorframe.moc"
