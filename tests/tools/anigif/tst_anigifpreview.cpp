// The animation preview driven through its timers (fired by hand, the fake clock
// adding up their intervals), its bar buttons and the strip: the timeline of
// frames and transitions, play and pause, rows coming and going, the GIF size
// rule, where the animation is drawn, and the cell menu.
#include "AniGifTabFixture.h"

#include "AniGifListItemMenuWidget.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSliderBox.h"
#include "GraphicsView.h"
#include "HIconListContextMenuHelper.h"
#include "TestModal.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTimer>

using namespace AniGifFixture;

namespace {

// Fires the preview's timers in the order they would run, keeping the time they
// add up to, and notes every rowChanged with its time and every painted progress.
struct PreviewClock
{
    AniGifFrame *preview;
    int now = 0;
    QList<QPair<int, int>> rows; // (time, row)
    QList<double> steps;

    explicit PreviewClock(AniGifFrame *frame)
        : preview(frame)
    {
        QObject::connect(preview, &AniGifFrame::rowChanged, preview,
                         [this](int row, int) { rows << qMakePair(now, row); });
    }

    // Fires whichever timer runs; false when none does.
    bool step()
    {
        QTimer *timer = preview->transitionTimer()->isActive() ? preview->transitionTimer() : preview->frameTimer();
        if (!timer->isActive())
            return false;
        now += timer->interval();
        LvTest::fireTimer(timer);
        if (preview->transitionTimer()->isActive())
            steps << preview->progress();
        return true;
    }

    void runUntil(int end)
    {
        while (now < end && step()) {
        }
    }
};

} // namespace

class TstAniGifPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Frames of 500 ms with None, Fade, None from row 0: row 1 at 500 ms, its fade
    // from 1000 ms in ten painted steps, row 2 at 2000 ms, row 0 at 2500 ms.
    void timeline()
    {
        AniGifTab t;
        PreviewClock clock(t.preview());
        t.addFrames({500, 500, 500});
        t.setEffect(1, AniGifListItem::Fade);
        QCOMPARE(clock.rows, (QList<QPair<int, int>>{{0, 0}}));
        clock.rows.clear();
        QVERIFY(t.preview()->frameTimer()->isActive());
        clock.runUntil(2500);
        QCOMPARE(clock.rows, (QList<QPair<int, int>>{{500, 1}, {2000, 2}, {2500, 0}}));
        QCOMPARE(clock.steps.size(), 10);
        for (int i = 0; i < clock.steps.size(); ++i)
            QVERIFY(qAbs(clock.steps.at(i) - 0.1 * (i + 1)) < 1e-6);
        QCOMPARE(t.preview()->frameTimer()->interval(), 500);
        QCOMPARE(t.bar()->counter()->text(), QStringLiteral("1/3"));
    }

    // A transition on the last frame leads into row 0, drawn between the two.
    void lastFrameLeadsToFirst()
    {
        AniGifTab t;
        t.addFrames({300, 400});
        t.setEffect(1, AniGifListItem::SlideLeft);
        PreviewClock clock(t.preview());
        t.selection()->setCurrentIndex(t.model()->index(1, 0), QItemSelectionModel::Current);
        QCOMPARE(t.preview()->currentRow(), 1);
        QCOMPARE(t.preview()->frameTimer()->interval(), 400);
        clock.step(); // the transition starts
        QVERIFY(t.preview()->transitionTimer()->isActive());
        // Half way the preview shows both pictures: green (row 1) and red (row 0).
        for (int i = 0; i < 4; ++i)
            clock.step();
        const QImage shown = t.preview()->grab().toImage();
        const QRect r = t.preview()->displayRect().toRect();
        QCOMPARE(QColor(shown.pixel(r.left() + 5, r.center().y())), QColor(Qt::green));
        QCOMPARE(QColor(shown.pixel(r.right() - 5, r.center().y())), QColor(Qt::red));
        clock.runUntil(clock.now + 600);
        QCOMPARE(clock.rows.last().second, 0);
        QCOMPARE(t.preview()->frameTimer()->interval(), 300);
    }

    // Play on an empty list only reports the state; the first frames start it.
    void playWithoutFrames()
    {
        AniGifTab t;
        t.preview()->pause();
        QSignalSpy status(t.preview(), &AniGifFrame::playStatusChanged);
        QSignalSpy rows(t.preview(), &AniGifFrame::rowChanged);
        t.preview()->play();
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toBool(), true);
        QCOMPARE(rows.count(), 0);
        QVERIFY(!t.preview()->frameTimer()->isActive());
        QVERIFY(!t.preview()->isRunning());
        QVERIFY(t.bar()->pauseButton()->isVisible());
        QVERIFY(!t.bar()->playButton()->isVisible());
        t.addFrames({700, 700});
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.first(), (QList<QVariant>{0, 1}));
        QVERIFY(t.preview()->frameTimer()->isActive());
        QCOMPARE(t.preview()->frameTimer()->interval(), 700);
    }

    // Pause (the bar's button) reports the row first, then the state; a second
    // pause says nothing; play (the bar's button) starts the frame again.
    void pauseOrder()
    {
        AniGifTab t;
        t.addFrames({500, 500});
        QStringList order;
        connect(t.preview(), &AniGifFrame::rowChanged, this,
                [&](int row, int count) { order << QStringLiteral("row %1/%2").arg(row).arg(count); });
        connect(t.preview(), &AniGifFrame::playStatusChanged, this,
                [&](bool play) { order << (play ? QStringLiteral("play") : QStringLiteral("pause")); });
        QTest::mouseClick(t.bar()->pauseButton(), Qt::LeftButton);
        QCOMPARE(order, (QStringList{"row 0/2", "pause"}));
        QVERIFY(!t.preview()->frameTimer()->isActive());
        QVERIFY(t.bar()->playButton()->isVisible());
        QVERIFY(!t.bar()->pauseButton()->isVisible());
        QCOMPARE(t.bar()->counter()->text(), QStringLiteral("1/2"));
        t.preview()->pause();
        QCOMPARE(order.size(), 2);
        QTest::mouseClick(t.bar()->playButton(), Qt::LeftButton);
        QCOMPARE(order.last(), QStringLiteral("play"));
        QVERIFY(t.preview()->frameTimer()->isActive());
    }

    // Removing every row while a transition runs stops both timers and brings
    // back the hint; the bar empties.
    void removingEveryRow()
    {
        AniGifTab t;
        t.addFrames({500, 500, 500});
        t.setEffect(0, AniGifListItem::Zoom);
        // Row 0 is read again with its effect.
        t.selection()->setCurrentIndex(t.model()->index(0, 0), QItemSelectionModel::Current);
        PreviewClock clock(t.preview());
        clock.step();
        QVERIFY(t.preview()->transitionTimer()->isActive());
        QVERIFY(!t.preview()->dropHint()->isVisible());
        QSignalSpy rows(t.preview(), &AniGifFrame::rowChanged);
        t.strip()->removeAllFiles();
        QVERIFY(!t.preview()->frameTimer()->isActive());
        QVERIFY(!t.preview()->transitionTimer()->isActive());
        QVERIFY(t.preview()->dropHint()->isVisible());
        QCOMPARE(rows.last(), (QList<QVariant>{0, 0}));
        QVERIFY(t.preview()->isPlay());
        QCOMPARE(t.bar()->counter()->text(), QString());
        QVERIFY(!t.bar()->pauseButton()->isEnabled());
    }

    // Rows added while a frame is held keep the counter until the next advance.
    void addingWhileHolding()
    {
        AniGifTab t;
        t.addFrames({500});
        PreviewClock clock(t.preview());
        t.addFrames({500, 500});
        QVERIFY(clock.rows.isEmpty());
        QCOMPARE(t.bar()->counter()->text(), QStringLiteral("1/1"));
        clock.step();
        QCOMPARE(clock.rows, (QList<QPair<int, int>>{{500, 1}}));
        QCOMPARE(t.bar()->counter()->text(), QStringLiteral("2/3"));
    }

    void fitLength_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("length");
        QTest::newRow("1920 x 1080 at height 300: even 534") << 1080 << 1920 << 300 << 534;
        QTest::newRow("1920 x 1080 at width 500: shorter side rounded") << 1920 << 1080 << 500 << 281;
        QTest::newRow("4000 x 3000 at height 300") << 3000 << 4000 << 300 << 400;
        QTest::newRow("1000 x 100 at height 33") << 100 << 1000 << 33 << 330;
        // 331 is nearest, but 326 .. 335 all round back to 33: 330 is taken.
        QTest::newRow("a multiple of 10 among the lengths") << 100 << 1003 << 33 << 330;
        // 300 * 1.7 = 510, a multiple of 10 within 510 .. 510.
        QTest::newRow("exact multiple of 10") << 1000 << 1700 << 300 << 510;
    }

    void fitLength()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, length);
        QCOMPARE(AniGifFrame::fitLength(a, b, c), length);
    }

    void gifSize_data()
    {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("gif");
        QTest::newRow("1920 x 1080, height 300") << QSize(1920, 1080) << -1 << 300 << QSize(534, 300);
        QTest::newRow("1920 x 1080, width 500") << QSize(1920, 1080) << 500 << -1 << QSize(500, 281);
        QTest::newRow("4000 x 3000, height 300") << QSize(4000, 3000) << -1 << 300 << QSize(400, 300);
        QTest::newRow("1000 x 100, height 33") << QSize(1000, 100) << -1 << 33 << QSize(330, 33);
        QTest::newRow("200 x 150 is not enlarged") << QSize(200, 150) << -1 << 300 << QSize(200, 150);
        QTest::newRow("no frames, height 300") << QSize() << -1 << 300 << QSize(300, 300);
        QTest::newRow("no frames, width 250") << QSize() << 250 << -1 << QSize(250, 250);
        QTest::newRow("both given") << QSize(1920, 1080) << 320 << 200 << QSize(320, 200);
    }

    void gifSize()
    {
        QFETCH(QSize, first);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, gif);
        AniGifTab t;
        // The side column sets the first size: 500 wide, the height derived.
        QCOMPARE(t.preview()->gifSize(), QSize(500, 500));
        if (first.isValid())
            t.model()->loadImages({qMakePair(solid(first, Qt::gray), QStringLiteral("first.png"))}, -1, nullptr,
                                  nullptr);
        QSignalSpy sizes(t.preview(), &AniGifFrame::gifSizeChanged);
        t.preview()->setGifSize(width, height);
        QCOMPARE(t.preview()->gifSize(), gif);
        t.preview()->setGifSize(width, height);
        QCOMPARE(sizes.count(), 2);
        QCOMPARE(sizes.last().first().toSize(), gif);
    }

    // A 534 x 300 GIF in a 400 x 300 area is drawn into (0, 37, 400, 224.7).
    void displayRect()
    {
        AniGifTab t;
        t.preview()->setGifSize(534, 300);
        t.preview()->setMinimumSize(0, 0);
        t.tab.layout()->removeWidget(t.preview());
        t.preview()->setGeometry(0, 0, 400, 300);
        QCOMPARE(t.preview()->contentsRect(), QRect(0, 0, 400, 300));
        const QRectF r = t.preview()->displayRect();
        QCOMPARE(r.x(), 0.0);
        QCOMPARE(r.y(), 37.0);
        QCOMPARE(r.width(), 400.0);
        QVERIFY(qAbs(r.height() - 300.0 * 400 / 534) < 1e-6);
        // A GIF smaller than the area keeps its size, centred.
        t.preview()->setGifSize(200, 100);
        QCOMPARE(t.preview()->displayRect(), QRectF(100, 100, 200, 100));
    }

    // A new time restarts the frame held for its whole new time; a new effect
    // touches no timer.
    void timeRestartsFrame()
    {
        AniGifTab t;
        t.addFrames({500, 500});
        t.selectRows({0});
        PreviewClock clock(t.preview());
        t.preview()->setTime(700, false);
        QCOMPARE(t.times(), (QList<int>{700, 500}));
        QVERIFY(t.preview()->frameTimer()->isActive());
        QCOMPARE(t.preview()->frameTimer()->interval(), 700);
        const int remaining = t.preview()->frameTimer()->remainingTime();
        QVERIFY(remaining > 600);
        t.preview()->setEffect(AniGifListItem::Fade, true);
        QCOMPARE(t.preview()->frameTimer()->interval(), 700);
        QCOMPARE(t.preview()->effectFromAll(), AniGifListItem::Fade);
        // The frame on screen keeps its old effect until it is read again.
        clock.step();
        QCOMPARE(clock.rows.last().second, 1);
        QVERIFY(!t.preview()->transitionTimer()->isActive());
    }

    // The cell's text area opens the menu over the selection (500 and 800 ms):
    // 0.50 s shown and given to both, no effect checked as they differ; a click
    // on an effect sets both; delete removes them.
    void cellMenu()
    {
        AniGifTab t;
        // Away from the screen's edge, where the popup would be held inside it.
        t.tab.move(300, 200);
        t.addFrames({500, 800, 900});
        t.setEffect(1, AniGifListItem::Zoom);
        t.selectRows({0, 1});
        const QRect cell = t.strip()->visualRect(t.model()->index(0, 0));
        const QRect menuArea = t.strip()->cellMenuRect().translated(cell.topLeft());
        QTest::mouseClick(t.strip()->viewport(), Qt::LeftButton, Qt::NoModifier, menuArea.center());
        CoPopup *popup = t.preview()->cellPopup();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        AniGifListItemMenuWidget *menu = t.preview()->cellMenu();
        QCOMPARE(menu->time(), 500);
        QCOMPARE(t.times(), (QList<int>{500, 500, 900}));
        QCOMPARE(menu->effect(), AniGifListItem::Effect(-1));
        // Centred under the cell (the screen may push it up).
        const QPoint under = t.strip()->mapToGlobal(QPoint(cell.left(), cell.bottom()));
        QCOMPARE(popup->x(), under.x() + (cell.width() - popup->width()) / 2);
        QVERIFY(popup->y() <= under.y());

        QTest::mouseClick(menu->effectButtons()->button(AniGifListItem::SlideUp), Qt::LeftButton);
        QCOMPARE(t.model()->index(0, 0).data(AniGifListModel::EffectRole).toInt(), 1);
        QCOMPARE(t.model()->index(1, 0).data(AniGifListModel::EffectRole).toInt(), 1);
        QCOMPARE(t.model()->index(2, 0).data(AniGifListModel::EffectRole).toInt(), 0);
        QTest::mouseClick(menu->deleteButton(), Qt::LeftButton);
        QCOMPARE(t.model()->rowCount(), 1);
        QCOMPARE(t.times(), QList<int>{900});
        QVERIFY(!popup->isVisible());
    }

    // With every frame selected, as opening them leaves them, a press on a frame's
    // picture makes it the selection at once (a drag of it then moves it alone),
    // while a press on its cell menu keeps them all for the menu to set.
    void pressesWithEveryFrameSelected()
    {
        AniGifTab t;
        t.tab.move(300, 200);
        t.addFrames({500, 800, 900});
        t.selectRows({0, 1, 2});
        const QRect cell = t.strip()->visualRect(t.model()->index(1, 0));
        const QPoint picture(cell.center().x(), cell.top() + 20);
        QTest::mousePress(t.strip()->viewport(), Qt::LeftButton, Qt::NoModifier, picture);
        QCOMPARE(t.selectedRows(), QList<int>{1});
        QTest::mouseRelease(t.strip()->viewport(), Qt::LeftButton, Qt::NoModifier, picture);
        QCOMPARE(t.selectedRows(), QList<int>{1});

        t.selectRows({0, 1, 2});
        const QRect menuArea = t.strip()->cellMenuRect().translated(cell.topLeft());
        QTest::mouseClick(t.strip()->viewport(), Qt::LeftButton, Qt::NoModifier, menuArea.center());
        QVERIFY(t.preview()->cellPopup() && t.preview()->cellPopup()->isVisible());
        QCOMPARE(t.selectedRows(), (QList<int>{0, 1, 2}));
        t.preview()->cellPopup()->hide();
    }

    // "viewer/showinfo" of the strip's menu opens the cell menu for the selection.
    void showInfoOpensCellMenu()
    {
        AniGifTab t;
        t.addFrames({500, 1200});
        t.selectRows({1});
        const QRect cell = t.strip()->visualRect(t.model()->index(1, 0));
        bool listed = false;
        whenPopup([&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action == t.preview()->showInfoAction()) {
                    listed = true;
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
            }
        });
        t.preview()->contextMenuHelper()->showMenu(cell.center());
        QVERIFY(listed);
        QVERIFY(LvTest::waitFor([&] { return t.preview()->cellPopup() && t.preview()->cellPopup()->isVisible(); }));
        QCOMPARE(t.preview()->cellMenu()->time(), 1200);
        t.preview()->cellPopup()->hide();
    }
};

LV_TEST_CLASS(TstAniGifPreview)
#include "tst_anigifpreview.moc"
