// Tutorial entries: geometry of both kinds, clicks that open the help topic, and
// the frame animation driven through its timers.
#include "IntroFixture.h"

#include "CoConfig.h"
#include "CoSys.h"
#include "FakeDesktop.h"
#include "TutorialContentItemLabel.h"
#include "TutorialContentItemNormal.h"
#include "TutorialImageButton.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {
// The extras are copied first and "images" is inserted last, so the image argument wins over an
// "images" key in the extras.
QVariantMap frame(const QString &image, const QVariantMap &more = {})
{
    QVariantMap map = more;
    map.insert(QStringLiteral("images"), image);
    return map;
}

// As in frame(), the fixed keys are inserted last and overwrite the extras. A case that needs a
// definition without a help id has to remove the key from the result.
QVariantMap definition(const QVariantList &frames, const QVariantMap &more = {})
{
    QVariantMap map = more;
    map.insert(QStringLiteral("frames"), frames);
    map.insert(QStringLiteral("name"), QStringLiteral("Crop"));
    map.insert(QStringLiteral("helpid"), QStringLiteral("crop"));
    return map;
}

using IntroFixture::fire;

// What the animation is doing: frame, then "t<interval>" while a transition or step
// runs, "w<interval>" while waiting on a frame, "-" when nothing runs.
QString stateOf(const TutorialContentItem &item)
{
    // The animation timer is looked at first, so the wait timer shows in the text only when no
    // transition or step is running. Both timers may still be null at this point, hence the
    // pointer checks before isActive().
    QString s = QString::number(item.frameIndex());
    if (item.animationTimer() && item.animationTimer()->isActive())
        s += QStringLiteral(" t%1").arg(item.animationTimer()->interval());
    else if (item.waitTimer() && item.waitTimer()->isActive())
        s += QStringLiteral(" w%1").arg(item.waitTimer()->interval());
    else
        s += QStringLiteral(" -");
    return s;
}

// Mouse positions are relative to the item, not to the list it sits in: the picture begins at (4,
// 65) whatever top the item was given, so this point is on it and y 20 is above it.
const QPoint kOnPicture(100, 100);
const QPoint kOffPicture(100, 20);
// Made of the Web/Host value set in initTestCase() and the "crop" help id that definition()
// inserts; the three have to change together.
const QString kCropHelp = QStringLiteral("https://help.example.test/help.php?id=crop");
} // namespace

// Qt Test runs initTestCase() once, but init() and cleanup() around each test function and each
// data row. The images and the host setting are therefore shared, while the list of opened pages
// starts empty for every row.
class TstTutorialItem : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mFolder;
    std::unique_ptr<FakeDesktop> mDesktop;

    // What reached the browser, once a link opened after it has too.
    QStringList openedBefore()
    {
        // A marker page is opened last and the pages that arrived ahead of it are returned. That
        // lets a case claim that nothing was opened without guessing how long to wait for a
        // browser that may not start.
        const QString last = QStringLiteral("https://help.example.test/last");
        CoSys::openUrl(QUrl(last));
        return mDesktop->runsBefore(last);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mFolder = LvTest::newTempDir(mHolder);
        // The sizes matter: 28 x 24 and 92 x 24 come back as button rectangles in the geometry
        // case, and 781 x 304 is the design size of a picture that is shown at 586 x 228. Red,
        // green and blue tell the frames apart when pixels are read.
        QVERIFY(IntroFixture::writeImage(mFolder, "basic/tutorial_screencast_nor.png", QSize(28, 24), Qt::darkGray));
        QVERIFY(IntroFixture::writeImage(mFolder, "basic/tutorial_location.png", QSize(92, 24), Qt::gray));
        QVERIFY(IntroFixture::writeImage(mFolder, "f0.png", QSize(781, 304), Qt::red));
        QVERIFY(IntroFixture::writeImage(mFolder, "f1.png", QSize(781, 304), Qt::green));
        QVERIFY(IntroFixture::writeImage(mFolder, "f2.png", QSize(781, 304), Qt::blue));
        IntroFixture::useFolder(mFolder);
        CoConfig::setValue(QStringLiteral("Web/Host"), QStringLiteral("https://help.example.test"));
    }
    // Help pages reach a fake browser of a desktop of each case's own, through the
    // real xdg-open.
    void init() { mDesktop = std::make_unique<FakeDesktop>(FakeDesktop::Generic); }
    void cleanup() { mDesktop.reset(); }

    void geometryOfBothKinds()
    {
        TutorialContentItemNormal normal;
        // The second argument is the item's top in the list. It moves rect() to y 40 but leaves
        // contentRect() and the button rectangles alone, as those are relative to the item.
        normal.setContent(definition({frame("f0")}, {{"location", "Where"}, {"locationname", "there"}}), 40);
        normal.initContent();
        QCOMPARE(normal.height(), 349);
        // The width is the 586 pixel picture plus a margin of 4 on both sides; the height is 65
        // above the picture, 228 for it and 56 below.
        QCOMPARE(normal.rect(), QRect(0, 40, 594, 349));
        QCOMPARE(normal.contentRect(), QRect(4, 65, 586, 228));
        QCOMPARE(normal.buttons().size(), 2);
        QCOMPARE(normal.buttons().at(0)->imageName(), QStringLiteral("tutorial_location"));
        // The button row starts 16 pixels under the picture: 65 + 228 + 16 = 309. The location
        // button is flush with the picture's left edge, the screencast button with its right edge,
        // at x 562.
        QCOMPARE(normal.buttons().at(0)->rect(), QRect(4, 309, 92, 24));
        QCOMPARE(normal.buttons().at(1)->rect(), QRect(586 + 4 - 28, 309, 28, 24));

        // The captions stand on the baseline 326 from x 104 on.
        QVariantMap colours{{"location", QColor(Qt::red)}, {"locationname", QColor(Qt::red)}};
        // Both captions are painted in pure red so that the scan below can find them by colour.
        normal.setColorInfo(colours);
        QImage canvas(600, 349, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            // The inner block ends the painter before the canvas is read.
            QPainter painter(&canvas);
            normal.paint(&painter, canvas.rect());
        }
        // Collects the bounding box of the red pixels, starting from a null rectangle that the
        // first hit replaces. The scan has to start below the picture, which ends at y 292,
        // because frame f0 is red as well.
        QRect ink;
        for (int y = 300; y < 349; ++y)
            for (int x = 0; x < 600; ++x)
                if (canvas.pixelColor(x, y).red() > 200 && canvas.pixelColor(x, y).green() < 80)
                    ink |= QRect(x, y, 1, 1);
        // 104 is the button's right end, 4 + 92, plus a gap of 8. The few pixels of tolerance here
        // and on the baseline leave room for differences in fonts and smoothing; neither caption
        // has a letter that reaches below the baseline.
        QVERIFY2(ink.left() >= 104 && ink.left() < 110, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.bottom() <= 326 + 3 && ink.bottom() >= 322, qPrintable(QString::number(ink.bottom())));

        TutorialContentItemNormal bare;
        // With no location in the definition the location button is left out, and the screencast
        // button becomes the first and sole entry.
        bare.setContent(definition({frame("f0")}), 0);
        bare.initContent();
        QCOMPARE(bare.buttons().size(), 1);
        QCOMPARE(bare.buttons().at(0)->imageName(), QStringLiteral("tutorial_screencast"));

        TutorialContentItemLabel label;
        label.setContent(definition({frame("f0")}, {{"type", "label"}}), 0);
        label.initContent();
        // The label kind is 46 pixels lower than the normal one, as it has no button row under the
        // picture. Its button sits over the picture instead, 8 pixels in from the corner (4, 65).
        QCOMPARE(label.height(), 303);
        QCOMPARE(label.buttons().size(), 1);
        QCOMPARE(label.buttons().at(0)->rect(), QRect(12, 73, 28, 24));
    }

    void clicksOpenTheHelpTopic_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("opens");
        // The distance is measured along the straight line: 9 across and 12 down make 15, although
        // the two add up to 21. Together with the next row this puts the limit between 15 and 16
        // pixels.
        QTest::newRow("15 pixels away") << kOnPicture + QPoint(9, 12) << 0 << int(Qt::LeftButton) << true;
        QTest::newRow("16 pixels away") << kOnPicture + QPoint(16, 0) << 0 << int(Qt::LeftButton) << false;
        // The pointer stays at the same place in the item while the list scrolls under it; the
        // scrolled distance counts as movement, with the same limit.
        QTest::newRow("scrolled by 15") << kOnPicture << 15 << int(Qt::LeftButton) << true;
        QTest::newRow("scrolled by 16") << kOnPicture << 16 << int(Qt::LeftButton) << false;
        QTest::newRow("right button") << kOnPicture << 0 << int(Qt::RightButton) << false;
        QTest::newRow("released off the picture") << kOffPicture << 0 << int(Qt::LeftButton) << false;
    }
    void clicksOpenTheHelpTopic()
    {
        QFETCH(QPoint, release);
        QFETCH(int, scroll);
        QFETCH(int, button);
        QFETCH(bool, opens);
        QScrollBar bar(Qt::Vertical);
        // The range has to come before the value: a scroll bar clamps its value, and the default
        // maximum of 99 would turn the 100 into 99 and shift the measured distance by one.
        bar.setRange(0, 1000);
        bar.setValue(100);
        TutorialContentItemNormal item;
        item.setContent(definition({frame("f0")}), 300);
        item.setScrollBar(&bar);
        item.initContent();
        // The press records where the gesture began, with the bar at 100. The bar is then moved
        // before the release, so the item has to compare two scroll positions as well as two
        // points.
        item.mousePress(kOnPicture, Qt::MouseButton(button));
        bar.setValue(100 + scroll);
        item.mouseRelease(release, Qt::MouseButton(button));
        // The press is over: a second release opens nothing.
        item.mouseRelease(kOnPicture, Qt::LeftButton);
        QCOMPARE(openedBefore(), opens ? QStringList{kCropHelp} : QStringList{});
    }

    void screencastButtonOpensTheHelpTopic()
    {
        TutorialContentItemNormal item;
        item.setContent(definition({frame("f0")}), 0);
        item.initContent();
        // Read after initContent(), which lays the buttons out. The same point serves for the
        // second item below, whose layout differs in nothing but the help id.
        const QPoint on = item.buttons().at(0)->rect().center();
        item.mousePress(on, Qt::LeftButton);
        item.mouseRelease(on, Qt::LeftButton);
        QCOMPARE(mDesktop->runs(), QStringList{kCropHelp});
        // Without a help id nothing opens.
        TutorialContentItemNormal quiet;
        QVariantMap def = definition({frame("f0")});
        // Has to happen after definition() returned, since that function inserts the help id
        // itself.
        def.remove("helpid");
        quiet.setContent(def, 0);
        quiet.initContent();
        quiet.mousePress(on, Qt::LeftButton);
        quiet.mouseRelease(on, Qt::LeftButton);
        quiet.mousePress(kOnPicture, Qt::LeftButton);
        quiet.mouseRelease(kOnPicture, Qt::LeftButton);
        // The fake browser's list still holds the page that the first item opened, so "nothing
        // more" is one entry here and not an empty list.
        QCOMPARE(openedBefore(), QStringList{kCropHelp});
    }

    void animation_data()
    {
        QTest::addColumn<QVariantList>("frames");
        QTest::addColumn<QStringList>("trace");
        const QVariantList three{frame("f0"), frame("f1"), frame("f2")};
        // After entering: the state, then after each firing of the running timer.
        QStringList defaults{"0 t71"};
        for (int i = 0; i < 6; ++i)
            defaults << "0 t71";
        defaults << "1 w500" << "1 t71";
        for (int i = 0; i < 6; ++i)
            defaults << "1 t71";
        defaults << "2 w500"
                 << "2 t0"   // the last frame steps to the first without a transition
                 << "0 w500" // and waits there
                 << "0 t71";
        QTest::newRow("three frames, defaults") << three << defaults;

        // With transition "none" a single step at interval 0 replaces the seven. Frame 1 still
        // waits its 500 ms and takes its step, and only then does -1 end the run, with frame 1
        // left showing.
        QStringList stop{"0 t0", "1 w500", "1 t0", "1 -"};
        QTest::newRow("gotoframe -1 stops")
            << QVariantList{frame("f0", {{"transition", "none"}}), frame("f1", {{"gotoframe", -1}})} << stop;

        // The seventh firing goes straight from the transition of frame 0 into that of frame 1,
        // with no "w" state between them.
        QStringList noWait{"0 t71"};
        for (int i = 0; i < 6; ++i)
            noWait << "0 t71";
        noWait << "1 t71";
        QTest::newRow("timerWait 0")
            << QVariantList{frame("f0"), frame("f1", {{"timerWait", 0}}), frame("f2")} << noWait;

        // The expected numbers fit seven steps times frameTransition, and 500 ms times
        // timerTransition spread over those steps: 7 x 2 = 14 steps of 1000 / 14 = 71 ms. The wait
        // scales alike, 3 x 500 = 1500.
        QStringList slow{"0 t71"};
        for (int i = 0; i < 13; ++i)
            slow << "0 t71";
        slow << "1 w1500";
        QTest::newRow("14 ticks")
            << QVariantList{frame("f0", {{"timerTransition", 2}, {"frameTransition", 2}}),
                            frame("f1", {{"timerWait", 3}}), frame("f2")}
            << slow;

        // 7 x 0.1 gives less than one whole step. The transition then fires once after the full
        // 500 ms, so the step count must not be used as a divisor unchecked.
        QTest::newRow("fewer than one step")
            << QVariantList{frame("f0", {{"frameTransition", 0.1}}), frame("f1")}
            << QStringList{"0 t500", "1 w500", "1 t0", "0 w500"};

        // Frame 9 of two leads to frame 0, which is not 9 modulo 2. The transition still runs its
        // seven steps, at 250 / 7 = 35 ms.
        QTest::newRow("gotoframe past the end")
            << QVariantList{frame("f0", {{"transition", "swipeleft"}, {"gotoframe", 9}, {"timerTransition", 0.5}}),
                            frame("f1")}
            << QStringList{"0 t35", "0 t35", "0 t35", "0 t35", "0 t35", "0 t35", "0 t35", "0 w500"};

        // A lone frame has nowhere to go, so hovering starts neither timer.
        QTest::newRow("one frame") << QVariantList{frame("f0")} << QStringList{"0 -"};
    }
    void animation()
    {
        QFETCH(QVariantList, frames);
        QFETCH(QStringList, trace);
        // The cursor is checked on this widget, which the item gets as its parent. Declared first,
        // it is destroyed after the item.
        QWidget host;
        TutorialContentItemNormal item(&host);
        item.setContent(definition(frames), 0);
        item.initContent();
        QSignalSpy updates(&item, &TutorialContentItem::update);
        // Moving onto the picture is what starts the animation; a separate enter call is not
        // needed.
        item.mouseMove(kOnPicture, Qt::NoButton);
        QCOMPARE(host.cursor().shape(), Qt::PointingHandCursor);
        QStringList seen{stateOf(item)};
        // Most of these animations loop for ever, so the expected trace sets the number of
        // firings. When no timer can be fired the loop ends early, and the shorter list fails the
        // comparison below.
        while (seen.size() < trace.size()) {
            QTimer *running = item.animationTimer() && item.animationTimer()->isActive() ? item.animationTimer()
                                                                                         : item.waitTimer();
            if (!fire(running))
                break;
            seen << stateOf(item);
        }
        QCOMPARE(seen, trace);
        // Moving within the picture changes nothing.
        const QString before = stateOf(item);
        item.mouseMove(kOnPicture + QPoint(5, 5), Qt::NoButton);
        QCOMPARE(stateOf(item), before);
        // Leaving stops everything, repaints the picture and shows the first frame.
        updates.clear();
        item.mouseMove(kOffPicture, Qt::NoButton);
        QCOMPARE(stateOf(item), QStringLiteral("0 -"));
        QVERIFY(!item.isTransitioning());
        QCOMPARE(host.cursor().shape(), Qt::ArrowCursor);
        // Exactly one repaint of the picture is asked for, even in the row with one frame, where
        // no timer was running.
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.at(0).at(0).toRect(), QRect(4, 65, 586, 228));
    }

    void timerWaitZeroAsksNoRepaint()
    {
        TutorialContentItemNormal item;
        // 7 x 0.15 = 1.05 leaves one step, so a single firing completes the transition to frame 1.
        item.setContent(definition({frame("f0", {{"frameTransition", 0.15}}), frame("f1", {{"timerWait", 0}}),
                                    frame("f2")}),
                        0);
        item.initContent();
        item.mouseMove(kOnPicture, Qt::NoButton);
        // Created after the hover, so that repaints asked for on entering are not counted.
        QSignalSpy updates(&item, &TutorialContentItem::update);
        // One step: the transition ends at once and the next one starts.
        QVERIFY(fire(item.animationTimer()));
        QCOMPARE(item.frameIndex(), 1);
        QVERIFY(item.isTransitioning());
        QCOMPARE(updates.count(), 0);
    }

    void leavingMidTransitionShowsFirstFrame()
    {
        TutorialContentItemNormal item;
        item.setContent(definition({frame("f0"), frame("f1")}), 0);
        item.initContent();
        // Paints the item afresh and reads a pixel near the middle of the picture, which spans x 4
        // to 589 and y 65 to 292. The result shows what is really drawn, not just the frame index.
        auto centre = [&] {
            QImage canvas(600, 349, QImage::Format_ARGB32);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            painter.setClipRect(canvas.rect());
            item.paint(&painter, canvas.rect());
            return canvas.pixelColor(300, 180);
        };
        QCOMPARE(centre(), QColor(Qt::red));
        item.mouseMove(kOnPicture, Qt::NoButton);
        // Three of seven steps leave red at about 255 x 4 / 7 = 146 and bring green to about 255 x
        // 3 / 7 = 109, both well above the threshold of 60.
        for (int i = 0; i < 3; ++i)
            QVERIFY(fire(item.animationTimer()));
        // A cross-fade three sevenths of the way to the green frame.
        const QColor mixed = centre();
        QVERIFY2(mixed.green() > 60 && mixed.red() > 60, qPrintable(mixed.name()));
        // leave() is the other way out besides a move off the picture, and has to reset the item
        // in the same way.
        item.leave();
        QCOMPARE(centre(), QColor(Qt::red));
        QVERIFY(!item.animationTimer()->isActive());
    }

    void labelItemForcesItsButtonWhileHovered()
    {
        TutorialContentItemLabel item;
        item.setContent(definition({frame("f0")}, {{"type", "label"}, {"locationname", "Keys"}}), 0);
        item.initContent();
        TutorialImageButton *button = item.buttons().at(0);
        item.mouseMove(kOnPicture, Qt::NoButton);
        QVERIFY(item.isHovered());
        // The pointer at (100, 100) is on the picture but not on the button, which covers x 12 to
        // 39 and y 73 to 96. The highlight therefore comes from the item and not from the button's
        // own hit test.
        QVERIFY(button->isEnterForced());
        QSignalSpy updates(&item, &TutorialContentItem::update);
        item.mouseMove(kOffPicture, Qt::NoButton);
        QVERIFY(!button->isEnterForced());
        // Every move outside the picture repaints the button (in frame coordinates).
        updates.clear();
        item.mouseMove(kOffPicture + QPoint(1, 0), Qt::NoButton);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.at(0).at(0).toRect(), button->rect());
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a source file and the
// generated code needs the full class definition.
LV_TEST_CLASS(TstTutorialItem)
#include "tst_tutorialitem.moc"
