/*
 * Checks where a tool dialog appears on the screen and how its frame behaves afterwards. The
 * placement rows feed one test that works out the position from the anchor's geometry, the
 * alignment flags and the dialog's own size; further tests cover the screen edges, a second show
 * and a dialog without an anchor. Placement happens at the first show, so the tests set the anchor
 * and read the size hint before calling show(). The last tests drag the title and check the help
 * button, the bottom bar made on demand, refreshing and closing.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "PropertyDialogDoubles.h"

#include <QScreen>

using namespace DialogTest;

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TstPropertyDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QPointF>("factor");
        QTest::addColumn<QPoint>("offset");
        // The expected position: the anchor's corner plus base plus perSize times the
        // dialog's width and height, the sum truncated.
        QTest::addColumn<QPointF>("base");
        QTest::addColumn<QPointF>("perSize");

        // The anchor's right edge counts as x 300 and its bottom edge as y 200, both relative to
        // its corner at (100, 80).
        const QRect anchor(100, 80, 300, 200);
        QTest::newRow("left top, offset") << anchor << int(Qt::AlignLeft | Qt::AlignTop) << QPointF(0, 0)
                                          << QPoint(10, 20) << QPointF(10, 20) << QPointF(0, 0);
        // The factor shifts the dialog back by a share of its own size. A dialog 200 wide would
        // stand at 100 + 300 - 60 = 340.
        QTest::newRow("right top, factor 0.3") << anchor << int(Qt::AlignRight | Qt::AlignTop) << QPointF(0.3, 0)
                                               << QPoint(0, 0) << QPointF(300, 0) << QPointF(-0.3, 0);
        QTest::newRow("horizontal centre counts from the right")
            << anchor << int(Qt::AlignHCenter | Qt::AlignTop) << QPointF(1, 0) << QPoint(5, 0) << QPointF(295, 0)
            << QPointF(-1, 0);
        // From the right edge an offset counts inwards, so 7 gives 300 - 7 = 293, while the
        // vertical offset of 3 still counts down from the top.
        QTest::newRow("no horizontal flag counts from the right")
            << anchor << int(Qt::AlignTop) << QPointF(0, 0) << QPoint(7, 3) << QPointF(293, 3) << QPointF(0, 0);
        QTest::newRow("vertical centre counts from the bottom")
            << anchor << int(Qt::AlignLeft | Qt::AlignVCenter) << QPointF(0, 1) << QPoint(0, 10) << QPointF(0, 190)
            << QPointF(0, -1);
        QTest::newRow("bottom, half the height")
            << anchor << int(Qt::AlignLeft | Qt::AlignBottom) << QPointF(0, 0.5) << QPoint(0, 0) << QPointF(0, 200)
            << QPointF(0, -0.5);
        // The dialog is expected at (-190, -140): a negative position stays as computed.
        QTest::newRow("left and top edges are not corrected")
            << QRect(-200, -150, 300, 200) << int(Qt::AlignLeft | Qt::AlignTop) << QPointF(0, 0) << QPoint(10, 10)
            << QPointF(10, 10) << QPointF(0, 0);
    }
    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(int, alignment);
        QFETCH(QPointF, factor);
        QFETCH(QPoint, offset);
        QFETCH(QPointF, base);
        QFETCH(QPointF, perSize);
        QWidget host;
        host.setGeometry(anchor);
        Dialog dialog;
        dialog.setAnchor(&host, Qt::Alignment(alignment), factor, offset);
        const QSize size = dialog.sizeHint();
        dialog.show();
        // The sum is truncated before the anchor's position is added. With a width of 201 and
        // factor 0.3, 300 - 60.3 = 239.7 becomes 239, so x is 339.
        const QPoint expected(anchor.x() + int(base.x() + perSize.x() * size.width()),
                              anchor.y() + int(base.y() + perSize.y() * size.height()));
        QCOMPARE(dialog.pos(), expected);
        QVERIFY(dialog.isPositioned());
    }

    void rightAndBottomArePulledInsideTheScreen()
    {
        const QRect area = screenArea();
        QWidget host;
        // The host's right bottom corner lies beyond the available area on both axes, so x and y
        // both need correcting.
        host.setGeometry(area.right() - 100, area.bottom() - 50, 300, 200);
        Dialog dialog;
        dialog.setAnchor(&host, Qt::AlignRight | Qt::AlignBottom, QPointF(0, 0), QPoint(0, 0));
        const QSize size = dialog.sizeHint();
        dialog.show();
        // QRect::right() is the last pixel inside the area, not the one after it, so the corrected
        // dialog ends one pixel before that edge; the same holds at the bottom.
        QCOMPARE(dialog.pos(), QPoint(area.right() - size.width(), area.bottom() - size.height()));
    }

    void placedAtTheFirstShowOnly()
    {
        QWidget host;
        host.setGeometry(100, 80, 300, 200);
        Dialog dialog;
        dialog.setAnchor(&host, Qt::AlignLeft | Qt::AlignTop, QPointF(0, 0), QPoint(10, 20));
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(110, 100));
        dialog.hide();
        // This anchor would give (150, 140), so an unchanged (110, 100) shows that a second show
        // does not place the dialog again.
        dialog.setAnchor(&host, Qt::AlignLeft | Qt::AlignTop, QPointF(0, 0), QPoint(50, 60));
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(110, 100));

        // Without anchor nothing moves the dialog.
        Dialog free;
        free.move(33, 44);
        free.show();
        QCOMPARE(free.pos(), QPoint(33, 44));
        QVERIFY(!free.isPositioned());
    }

    void titleDragMovesByTheMouseDisplacement()
    {
        Dialog dialog;
        dialog.move(200, 150);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TitleDrag drag(&dialog);
        drag.moveBy(30, -40);
        QCOMPARE(dialog.pos(), QPoint(230, 110));
        // Displacements count from where the drag began, not from the previous move: 200 - 5 = 195
        // and 150 + 7 = 157.
        drag.moveBy(-5, 7);
        QCOMPARE(dialog.pos(), QPoint(195, 157));
        drag.release();
        drag.moveBy(100, 100);
        QCOMPARE(dialog.pos(), QPoint(195, 157));
        // Hidden and shown again, it stays where the user left it.
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(195, 157));
    }

    void titleHelpBottomAndRefresh()
    {
        Dialog dialog;
        auto *help = LvTest::child<CoIconButton>(&dialog, "helpButton");
        QVERIFY(dialog.windowFlags() & Qt::Tool);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.testAttribute(Qt::WA_ShowWithoutActivating));
        dialog.setTitle(QStringLiteral("Shape"), QStringLiteral("shape"));
        QCOMPARE(dialog.title(), QStringLiteral("Shape"));
        // The dialog has not been shown yet, so isVisible() would be false for any child;
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(!help->isHidden());
        dialog.setTitle(QStringLiteral("Shape"), QString());
        QVERIFY(help->isHidden());
        // No dock frame: no dock button.
        QVERIFY(LvTest::child<CoIconButton>(&dialog, "dockButton")->isHidden());

        // Hiding the bottom bar before it exists must not create it. The first bottomLayout() call
        // does, and later calls return the same layout.
        dialog.setBottomVisible(false);
        QVERIFY(!dialog.findChild<QFrame *>(QStringLiteral("editorPropertyBottom")));
        QBoxLayout *bottom = dialog.bottomLayout();
        QCOMPARE(dialog.bottomLayout(), bottom);
        auto *frame = LvTest::child<QFrame>(&dialog, "editorPropertyBottom");
        QCOMPARE(frame->layout()->contentsMargins(), QMargins(0, 12, 0, 0));
        dialog.setBottomVisible(false);
        QVERIFY(frame->isHidden());

        // The dialog was never shown before this, so refresh() itself shows it, and hides it again
        // once the answer is false.
        QVERIFY(dialog.refresh());
        QVERIFY(dialog.isVisible());
        dialog.visibleAnswer = false;
        QVERIFY(!dialog.refresh());
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.refreshes, 2);

        // Closing only hides.
        dialog.show();
        LvTest::child<CoIconButton>(&dialog, "closeButton")->click();
        QVERIFY(dialog.isHidden());
    }
};

LV_TEST_CLASS(TstPropertyDialog)
#include "tst_propertydialog.moc"
