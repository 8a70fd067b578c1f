/*
 * Checks where CoPopup puts itself, what it holds and which signals each way of closing sends. The
 * position is computed by a static function, so a table can test it against a made-up screen area
 * with exact numbers. The test with real windows then compares the popup's position with the same
 * function before and after its content grows. The tests that close a popup use a subclass that
 * counts calls to reject().
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoPopup.h"

#include <QScreen>

namespace {

class RevertingPopup : public CoPopup
{
public:
    // Tells whether an ending went through the virtual reject(), which the rejected signal alone
    // does not show.
    int reverts = 0;
    void reject() override
    {
        ++reverts;
        // The base call does the closing; without it the popup would stay open and send no
        // signals.
        CoPopup::reject();
    }
};

// Puts the three counts in one list, in the order of the table's expected column, so a single
// comparison covers them.
QStringList counts(const QSignalSpy &closed, const QSignalSpy &accepted, const QSignalSpy &rejected)
{
    return {QString::number(closed.count()), QString::number(accepted.count()), QString::number(rejected.count())};
}

} // namespace

class TstPopup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor"); // null: no anchor
        QTest::addColumn<int>("anchorAlign");
        QTest::addColumn<int>("popupAlign");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("current");
        QTest::addColumn<QPoint>("expected");
        const int below = Qt::AlignBottom | Qt::AlignHCenter;
        const int top = Qt::AlignTop | Qt::AlignHCenter;
        const QRect anchor(400, 300, 100, 30); // right 499, bottom 329
        // The centre of the anchor is (400 + 499) / 2 = 449, less half the width of 200 gives x
        // 349. The gap of 4 starts at bottom 329, hence y 333.
        QTest::newRow("below, centred, 4 pixels off") << anchor << below << top << QSize(200, 100) << QPoint()
                                                      << QPoint(349, 333);
        // The anchor ends at 779, so below it the popup would run from 783 past the area's bottom
        // of 799. Above it, 750 - 4 - 100 = 646.
        QTest::newRow("flips above near the bottom") << QRect(400, 750, 100, 30) << below << top << QSize(200, 100)
                                                     << QPoint() << QPoint(349, 646);
        // Below would reach 1093 and above would start at -464. The position is then clamped to
        // bottom minus height, 799 - 760 = 39.
        QTest::newRow("fits neither way: clamped up") << anchor << below << top << QSize(200, 760) << QPoint()
                                                      << QPoint(349, 39);
        // Centring gives 449 - 600 = -151. The popup cannot fit, and its left edge takes priority
        // over its right one.
        QTest::newRow("wider than the area starts at its left") << anchor << below << top << QSize(1200, 100)
                                                                << QPoint() << QPoint(0, 333);
        // Right edge 499 plus the gap gives 503. The gap applies only to the side where the two
        // meet, so y stays at 300.
        QTest::newRow("right of the anchor, tops aligned")
            << anchor << int(Qt::AlignTop | Qt::AlignRight) << int(Qt::AlignTop | Qt::AlignLeft) << QSize(200, 100)
            << QPoint() << QPoint(503, 300);
        // Bottoms aligned: 329 - 100 = 229, again without a gap in that direction.
        QTest::newRow("right of the anchor, bottoms aligned")
            << anchor << int(Qt::AlignBottom | Qt::AlignRight) << int(Qt::AlignBottom | Qt::AlignLeft)
            << QSize(200, 100) << QPoint() << QPoint(503, 229);
        QTest::newRow("above, left edges aligned")
            << anchor << int(Qt::AlignTop | Qt::AlignLeft) << int(Qt::AlignBottom | Qt::AlignLeft) << QSize(200, 100)
            << QPoint() << QPoint(400, 196);
        // Centred at 969, the popup would start at 869 and end outside. The limit is the area's
        // right, 999, less the width: 799.
        QTest::newRow("pushed back from the right edge") << QRect(950, 300, 40, 30) << below << top << QSize(200, 100)
                                                         << QPoint() << QPoint(799, 333);
        // Without an anchor the current position is only clamped: 900 becomes 999 - 200 and 750
        // becomes 799 - 100.
        QTest::newRow("no anchor: clamped where it is") << QRect() << 0 << 0 << QSize(200, 100) << QPoint(900, 750)
                                                        << QPoint(799, 699);
        QTest::newRow("no anchor, inside: stays") << QRect() << 0 << 0 << QSize(200, 100) << QPoint(10, 20)
                                                  << QPoint(10, 20);
    }
    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(int, anchorAlign);
        QFETCH(int, popupAlign);
        QFETCH(QSize, size);
        QFETCH(QPoint, current);
        QFETCH(QPoint, expected);
        const QRect available(0, 0, 1000, 800);
        // A null rectangle in the table stands for no anchor and is passed as a null pointer.
        const QPoint got = CoPopup::placement(size, available, anchor.isNull() ? nullptr : &anchor,
                                              Qt::Alignment(anchorAlign), Qt::Alignment(popupAlign), current);
        QCOMPARE(got, expected);
    }

    void structure()
    {
        CoPopup popup;
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(popup.findChild<QFrame *>("innerFrame"));
        CoIconButton *close = popup.closeButton();
        QCOMPARE(close->iconName(), QStringLiteral("popup_close"));
        QCOMPARE(close->iconPath(), QStringLiteral(":/res/themes/coreutil"));
        auto *first = new QLabel("first");
        popup.setContentWidget(first);
        auto *second = new QLabel("second");
        popup.setContentWidget(second);
        // The old content leaves the layout but is not deleted.
        QPointer<QLabel> old(first);
        // Reached through the new content's parent, so the test needs no name for the inner
        // container.
        QLayout *holder = second->parentWidget()->layout();
        QCOMPARE(holder->count(), 1);
        QCOMPARE(holder->itemAt(0)->widget(), second);
        // The pointer would have turned null if replacing the content had deleted the old label.
        QVERIFY(old);
        popup.setCloseButtonEnabled(false);
        // isHidden() is used because the popup was never shown: isVisible() would be false in
        // either case.
        QVERIFY(close->isHidden());
        QCOMPARE(popup.result(), -1);
    }

    void endings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("expected"); // closed, accepted, rejected
        QTest::addColumn<int>("reverts");
        QTest::newRow("escape") << "escape" << QStringList{"1", "0", "1"} << 1;
        QTest::newRow("close button") << "button" << QStringList{"1", "0", "1"} << 1;
        QTest::newRow("accept") << "accept" << QStringList{"1", "1", "0"} << 0;
        // Closing by plain close() counts as accepted; only the paths through reject() end as
        // rejected.
        QTest::newRow("plain close") << "close" << QStringList{"1", "1", "0"} << 0;
    }
    void endings()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, expected);
        QFETCH(int, reverts);
        RevertingPopup popup;
        popup.setContentWidget(new QLabel("content"));
        QSignalSpy closed(&popup, &CoPopup::closed);
        QSignalSpy accepted(&popup, &CoPopup::accepted);
        QSignalSpy rejected(&popup, &CoPopup::rejected);
        QSignalSpy visible(&popup, &CoPopup::visibilityChanged);
        popup.show();
        // Key and mouse events are sent next, so the window must be on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // The result is 1 while the popup is open and goes back to -1 once it has closed.
        QCOMPARE(popup.result(), 1);
        if (how == "escape")
            QTest::keyClick(&popup, Qt::Key_Escape);
        else if (how == "button")
            QTest::mouseClick(popup.closeButton(), Qt::LeftButton);
        else if (how == "accept")
            popup.accept();
        else
            popup.close();
        // Closed must come exactly once, even where accept() or reject() does the closing.
        QCOMPARE(counts(closed, accepted, rejected), expected);
        QCOMPARE(popup.reverts, reverts);
        QCOMPARE(popup.result(), -1);
        QCOMPARE(visible.count(), 2);
        QCOMPARE(visible.at(0).first().toBool(), true);
        QCOMPARE(visible.at(1).first().toBool(), false);
    }

    // The fixed-size layout follows the content; the popup is placed again.
    void followsContentAndAnchor()
    {
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        auto *anchor = new QWidget(&window);
        anchor->setGeometry(100, 50, 60, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CoPopup popup(&window, Qt::Tool | Qt::FramelessWindowHint);
        auto *content = new QWidget;
        // Fixed sizes make the growth exact: 160 - 80 adds 80 pixels to the popup's width.
        content->setFixedSize(80, 40);
        popup.setContentWidget(content);
        popup.setAnchorWidget(anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // Placement works in screen coordinates, so the anchor's corner is mapped out of its
        // window.
        const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect available = anchor->screen()->availableGeometry();
        QCOMPARE(popup.pos(), CoPopup::placement(popup.size(), available, &a, Qt::AlignBottom | Qt::AlignHCenter,
                                                 Qt::AlignTop | Qt::AlignHCenter, QPoint()));
        const int oldWidth = popup.width();
        content->setFixedSize(160, 40);
        // A layout reacts to a new size only when events are processed, hence the wait. The
        // position is read after the width has settled.
        QVERIFY(LvTest::waitFor([&] { return popup.width() == oldWidth + 80; }));
        QCOMPARE(popup.pos(), CoPopup::placement(popup.size(), available, &a, Qt::AlignBottom | Qt::AlignHCenter,
                                                 Qt::AlignTop | Qt::AlignHCenter, QPoint()));
        // Fixes the side as well: the popup still hangs 4 below the anchor and has not flipped
        // above it.
        QCOMPARE(popup.y(), a.bottom() + 4);
    }
};

LV_TEST_CLASS(TstPopup)
#include "tst_popup.moc"
