/*
 * Tests two separate kinds of hint: the tool tip shown through CoToolTip, and CoTooltipLabel,
 * which serves controls registered with it. CoToolTip::showText() creates, updates, moves or hides
 * one TipLabel, which the tests read through TipLabel::instance. That pointer outlives a test, so
 * init() and cleanup() give each test a new window and no leftover tip. Mouse and leave events are
 * sent by hand, so the results do not depend on where the real pointer is.
 */
#include "LvTest.h"

#include "CoToolTip.h"
#include "CoTooltipLabel.h"

#include <QScreen>

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// Null when there is no tip. Read again at each use, because a tip can be replaced or delete
// itself between two calls.
TipLabel *tip()
{
    return TipLabel::instance;
}

} // namespace

class TstToolTips : public QObject
{
    Q_OBJECT

    QWidget *mWindow = nullptr;

private Q_SLOTS:
    void init()
    {
        mWindow = new QWidget;
        mWindow->setGeometry(50, 50, 300, 200);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    }

    void cleanup()
    {
        // The test may have ended with or without a tip. A deleted tip has to clear the instance
        // pointer itself, or this would delete it a second time.
        if (tip())
            delete tip();
        delete mWindow;
        mWindow = nullptr;
    }

    void placesBesideThePoint_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("room below right") << "middle";
        QTest::newRow("right edge flips left") << "right";
        QTest::newRow("bottom edge flips up") << "bottom";
        QTest::newRow("corner flips both") << "corner";
    }

    void placesBesideThePoint()
    {
        QFETCH(QString, where);
        const QRect area = screenArea();
        const QPoint middle = area.center();
        // Five pixels from an edge leaves too little room for the tip on that side, which forces
        // the flip.
        const QPoint pos = where == "middle"   ? middle
                           : where == "right"  ? QPoint(area.right() - 5, middle.y())
                           : where == "bottom" ? QPoint(middle.x(), area.bottom() - 5)
                                               : QPoint(area.right() - 5, area.bottom() - 5);
        CoToolTip::showText(pos, QStringLiteral("A tip"), mWindow);
        QVERIFY(CoToolTip::isVisible());
        QCOMPARE(CoToolTip::text(), QStringLiteral("A tip"));
        QCOMPARE(tip()->objectName(), QStringLiteral("qtooltip_label"));
        // Positions are of the window; sizes of its contents (a tip has no frame).
        const QRect g(tip()->pos(), tip()->size());
        const bool flipX = where == "right" || where == "corner";
        const bool flipY = where == "bottom" || where == "corner";
        // Normally the tip starts 2 right of and 16 below the point. Flipped, it ends 2 left of or
        // 8 above it. On a screen 800 wide the point is at 794: a tip 40 wide would reach past the
        // edge from 796, so it goes to 794 - 2 - 40 = 752.
        QCOMPARE(g.x(), flipX ? pos.x() - 2 - g.width() : pos.x() + 2);
        QCOMPARE(g.y(), flipY ? pos.y() - 8 - g.height() : pos.y() + 16);
        QVERIFY(area.contains(g));
    }

    void tipsLargerThanTheScreen()
    {
        const QRect area = screenArea();
        // Wider than the screen: starts at its left edge.
        CoToolTip::showText(area.center(), QString(400, QLatin1Char('W')), mWindow);
        // Makes sure the text really is too wide for this screen; otherwise the next check would
        // say nothing about oversized tips.
        QVERIFY(tip()->width() > area.width());
        QCOMPARE(tip()->x(), area.left());
        // Removes the wide tip so that the tall one starts from a new window.
        delete tip();
        // Taller than the screen: ends at its bottom edge.
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        CoToolTip::showText(area.center(), lines.join('\n'), mWindow);
        QVERIFY(tip()->height() > area.height());
        // QRect::bottom() is the last row inside the screen, hence the - 1. The top of such a tip
        // lies above the screen.
        QCOMPARE(tip()->y() + tip()->height() - 1, area.bottom());
    }

    void expiry()
    {
        CoToolTip::showText(QPoint(100, 100), QString(350, QLatin1Char('a')), mWindow);
        // Without a given time, longer texts stay longer. Both defaults fit the rule of Qt's own
        // tool tips, 10000 plus 40 for each character beyond 100: 350 characters give 10000 + 250
        // * 40 = 20000, and a short text stays at 10000.
        QCOMPARE(tip()->expireTime(), 20000);
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("short"), mWindow);
        QCOMPARE(tip()->expireTime(), 10000);
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("given"), mWindow, QRect(), 1500);
        // A given time replaces the one worked out from the length.
        QCOMPARE(tip()->expireTime(), 1500);
        // A given time runs out.
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("brief"), mWindow, QRect(), 50);
        // Turns null when the tip is destroyed, so the wait below is for its deletion and not
        // merely for its hiding.
        QPointer<TipLabel> shown = tip();
        QVERIFY(LvTest::waitFor([&] { return !shown; }));
        QVERIFY(!CoToolTip::isVisible());
        QCOMPARE(CoToolTip::text(), QString());
    }

    void sameTextDoesNotMove()
    {
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("stay"), mWindow);
        const QPoint at = tip()->pos();
        // Text and widget are unchanged and no rectangle is given, so the new point is ignored.
        CoToolTip::showText(QPoint(300, 300), QStringLiteral("stay"), mWindow);
        QCOMPARE(tip()->pos(), at);
        // Another text, or another widget, moves it.
        CoToolTip::showText(QPoint(300, 300), QStringLiteral("moved"), mWindow);
        QCOMPARE(tip()->pos(), QPoint(302, 316));
        // The text is the same, but the widget changes from the window to null, which counts as a
        // different owner and moves the tip.
        CoToolTip::showText(QPoint(200, 200), QStringLiteral("moved"), nullptr);
        QCOMPARE(tip()->pos(), QPoint(202, 216));
    }

    void rectangleKeepsOrMoves()
    {
        // Covers x from 10 to 49 and y from 10 to 29: the first two points below fall inside,
        // (120, 120) does not.
        const QRect cell(10, 10, 40, 20); // in the window's coordinates
        const QPoint inside = mWindow->mapToGlobal(QPoint(20, 15));
        const QPoint alsoInside = mWindow->mapToGlobal(QPoint(45, 25));
        const QPoint outside = mWindow->mapToGlobal(QPoint(120, 120));
        CoToolTip::showText(inside, QStringLiteral("cell"), mWindow, cell);
        const QPoint at = tip()->pos();
        CoToolTip::showText(alsoInside, QStringLiteral("cell"), mWindow, cell);
        QCOMPARE(tip()->pos(), at);
        // Same text and widget as before; it is the point outside the rectangle that makes the tip
        // move.
        CoToolTip::showText(outside, QStringLiteral("cell"), mWindow, cell);
        QCOMPARE(tip()->pos(), outside + QPoint(2, 16));
        QCOMPARE(tip()->tipRect(), cell);
        QCOMPARE(tip()->watchedWidget(), mWindow);

        // The mouse leaving the rectangle on the watched widget starts the hiding.
        QMouseEvent away(QEvent::MouseMove, QPointF(150, 150), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mWindow, &away);
        QVERIFY(tip()->isHiding());
    }

    void emptyTextHidesAfterAMoment()
    {
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("going"), mWindow);
        QPointer<TipLabel> shown = tip();
        CoToolTip::showText(QPoint(100, 100), QString(), mWindow);
        // An empty text does not remove the tip on the spot: for a moment it is still visible, but
        // already marked as hiding.
        QVERIFY(shown && shown->isVisible() && shown->isHiding());
        QVERIFY(LvTest::waitFor([&] { return !shown; }, 2000));
        // An empty text with no tip shows nothing.
        CoToolTip::showText(QPoint(100, 100), QString(), mWindow);
        QVERIFY(!tip());
    }

    void clickHidesKeysDoNot()
    {
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("tip"), mWindow);
        QTest::keyClick(mWindow, Qt::Key_A);
        QWheelEvent wheel(QPointF(10, 10), QPointF(mWindow->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mWindow, &wheel);
        QVERIFY(CoToolTip::isVisible());
        // Visibility alone would not prove that the key and the wheel were ignored, because a tip
        // that has begun to hide stays visible for a moment. A click, below, hides it with no such
        // delay.
        QVERIFY(!tip()->isHiding());
        QTest::mouseClick(mWindow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!CoToolTip::isVisible());
    }

    void nullWidgetWithARectangle()
    {
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("first"), mWindow);
        // Has to be announced before the call that causes it. The test also fails if the warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg, "ToolTip::setTipRect: Cannot pass null widget if rect is set");
        CoToolTip::showText(QPoint(200, 200), QStringLiteral("second"), nullptr, QRect(0, 0, 10, 10));
        QCOMPARE(CoToolTip::text(), QStringLiteral("second"));
        // The rejected pair of null widget and rectangle changes neither: the window from the
        // first call is still watched and the rectangle stays null. The text is updated all the
        // same.
        QCOMPARE(tip()->watchedWidget(), mWindow);
        QVERIFY(tip()->tipRect().isNull());
    }

    void oneTipWindowAtATime()
    {
        CoToolTip::showText(QPoint(100, 100), QStringLiteral("one"), mWindow);
        QPointer<TipLabel> first = tip();
        // Creating a second tip destroys the first within the constructor and takes over the
        // instance pointer. Through that pointer cleanup() deletes this one.
        auto *second = new TipLabel(QStringLiteral("two"), nullptr, -1);
        QVERIFY(!first);
        QCOMPARE(tip(), second);
    }

    void hintLabelFollowsRegisteredControls()
    {
        auto *button = new QPushButton(QStringLiteral("Button"), mWindow);
        button->setGeometry(40, 60, 100, 30);
        button->show();
        CoTooltipLabel label(nullptr, Qt::ToolTip);
        QVERIFY(label.isTransparent() && label.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(label.objectName(), QStringLiteral("CoTooltipLabel"));
        label.AddWidget(button, QStringLiteral("Does a thing"));
        // Without mouse tracking a widget receives move events only while a button is held, so
        // registering a control has to switch it on.
        QVERIFY(button->hasMouseTracking());
        label.setOffsetx(QStringLiteral("6px"));
        label.setOffsety(4);

        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        QVERIFY(label.isVisible());
        QCOMPARE(label.text(), QStringLiteral("Does a thing"));
        QCOMPARE(label.currentWidget(), button);
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        // Across, the label is centred on the button and shifted by the offset: a label 60 wide
        // gives 6 + (100 - 60) / 2 = 26 from the corner. Down, it is the button's size hint that
        // counts, not its real height of 30.
        QCOMPARE(label.pos(), QPoint(corner.x() + 6 + (button->width() - label.width()) / 2,
                                     corner.y() + button->sizeHint().height() + 4));
        label.setAlignment(Qt::AlignTop);
        // The new alignment is checked after another move event, which places the label again, now
        // measured from the button's top edge.
        QApplication::sendEvent(button, &move);
        QCOMPARE(label.y(), corner.y() + 4);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!label.isVisible());
        // Leaving also forgets the control, so the label holds no pointer to a button the mouse
        // has left.
        QVERIFY(!label.currentWidget());

        // A disabled control gets no hint, even though it is still registered.
        button->setEnabled(false);
        QApplication::sendEvent(button, &move);
        QVERIFY(!label.isVisible());
    }

    void pixelOffsets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("pixels") << "12px" << 12;
        QTest::newRow("negative") << "-3px" << -3;
        // A text without the exact lower-case "px" is refused and leaves the earlier offset, 7, in
        // place.
        QTest::newRow("no unit keeps the old value") << "12" << 7;
        QTest::newRow("other unit") << "12em" << 7;
        QTest::newRow("upper-case unit") << "12PX" << 7;
        // The unit is there, so the text is accepted, and the missing number counts as 0 instead
        // of keeping 7.
        QTest::newRow("no number") << "px" << 0;
    }

    void pixelOffsets()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        CoTooltipLabel label;
        QCOMPARE(label.alignment(), Qt::Alignment(Qt::AlignBottom));
        // Starts from 7, a value no row sets by its text, so a refused text can be told from one
        // read as 0.
        label.setOffsetx(7);
        label.setOffsetx(text);
        QCOMPARE(label.offsetx(), expected);
        label.setOffsety(7);
        // setOffset() with a text changes the vertical offset, which is why offsety() is read
        // afterwards.
        label.setOffset(text);
        QCOMPARE(label.offsety(), expected);
        // The style sheet form goes through the same text setter.
        label.setOffsety(7);
        label.setProperty("offsety", text);
        QCOMPARE(label.offsety(), expected);
    }
};

LV_TEST_CLASS(TstToolTips)
#include "tst_tooltips.moc"
