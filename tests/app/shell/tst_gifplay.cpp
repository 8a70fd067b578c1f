// An animated GIF played in the viewer of the program's window, opened from
// outside: in the loupe and in full screen, the animation plays exactly where its
// still was shown, fitted as the still was, whatever the GIF's size against the
// view; in the loupe it keeps there when the window is resized, and plays on when
// the viewer gives its focus again.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "FullScreenView.h"
#include "GifPlayerWidget.h"
#include "ImageZoomView.h"
#include "LayeredGif.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QSignalSpy>

namespace gifplay {

// Where the view shows its still, and where the player shows the animation, in
// global coordinates.
QRect stillOf(const ImageZoomView *view)
{
    const QRect shown = view->shownImageRect();
    return QRect(view->mapToGlobal(shown.topLeft()), shown.size());
}

QRect playedBy(const GifPlayerWidget *player)
{
    return QRect(player->mapToGlobal(player->paintRect().topLeft()), player->paintRect().size());
}

} // namespace gifplay

class TstGifPlay : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        mDir = LvTest::newTempDir(mHolder);
        ViewerModule::registerModule();
    }

    void playsWhereTheStillWas_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("800 x 600 in the loupe") << QSize(800, 600) << false;
        QTest::newRow("2400 x 1600 in the loupe") << QSize(2400, 1600) << false;
        QTest::newRow("320 x 200 in the loupe") << QSize(320, 200) << false;
        QTest::newRow("800 x 600 in full screen") << QSize(800, 600) << true;
    }
    void playsWhereTheStillWas()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fullScreen);
        const QString path = QStringLiteral("%1/moving-%2x%3.gif").arg(mDir).arg(size.width()).arg(size.height());
        if (!QFileInfo::exists(path))
            QVERIFY(!LvTest::writeLayeredGif(path, size).isEmpty());
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.loupe"));
        MainApplicationPrivate d;
        d.onInit();
        MainWindow *window = d.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        window->resize(1280, 800);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        d.openFile(path);
        auto *viewer = qobject_cast<ViewerWidget *>(window->tabs().value(QStringLiteral("viewer")));
        QVERIFY(viewer);
        QVERIFY(LvTest::waitFor([&] { return viewer->loupeView() && viewer->loupeView()->isVisible(); }, 20000));
        LoupeView *loupe = viewer->loupeView();
        QVERIFY(LvTest::waitFor([&] {
            return loupe->currentCell() && loupe->currentCell()->playButton()->isVisible()
                && !loupe->currentCell()->shownImageRect().isEmpty();
        }, 20000));

        ImageZoomView *still = loupe->currentCell();
        CoIconButton *play = loupe->currentCell()->playButton();
        GifPlayerWidget *player = nullptr;
        if (fullScreen) {
            CoIconButton *toFullScreen = nullptr;
            for (CoIconButton *button : loupe->findChildren<CoIconButton *>())
                if (button->iconName() == QLatin1String("viewer_fullscreen") && button->isVisible())
                    toFullScreen = button;
            QVERIFY(toFullScreen);
            QTest::mouseClick(toFullScreen, Qt::LeftButton);
            FullScreenView *view = viewer->fullScreenView();
            QVERIFY(LvTest::waitFor([&] {
                return view && view->isVisible() && view->playButton()->isEnabled()
                    && !view->zoomView()->shownImageRect().isEmpty();
            }, 20000));
            QVERIFY(QTest::qWaitForWindowExposed(view->window()));
            still = view->zoomView();
            play = view->playButton();
        }
        const QRect shown = gifplay::stillOf(still);
        // Inside the view that shows it, however large the GIF.
        QVERIFY(QRect(still->mapToGlobal(QPoint(0, 0)), still->size()).contains(shown));

        QTest::mouseClick(play, Qt::LeftButton);
        player = fullScreen ? viewer->fullScreenView()->gifPlayer() : loupe->gifPlayer();
        QVERIFY(player && player->isVisible());
        QSignalSpy started(player, &GifPlayerWidget::started);
        QVERIFY(started.wait(10000));
        QVERIFY(player->isMovieValid());
        QCOMPARE(gifplay::playedBy(player), shown);

        if (!fullScreen) {
            // The viewer gives its focus again (as a sort settles once the folder is
            // read): the animation plays on.
            viewer->updateFocus();
            QVERIFY(player->isVisible() && !player->isZooming());
            QCOMPARE(player->factor(), 1.0);
            // A larger window while it plays: the still is fitted anew and the
            // animation follows it.
            window->resize(1500, 950);
            QVERIFY(LvTest::waitFor([&] { return gifplay::stillOf(still) != shown; }, 5000));
            QVERIFY(player->isVisible());
            QCOMPARE(gifplay::playedBy(player), gifplay::stillOf(still));
        }
        QTest::keyClick(player, Qt::Key_Escape);
        QVERIFY(LvTest::waitFor([&] { return !player->isVisible(); }, 5000));
        if (fullScreen)
            viewer->fullScreenView()->window()->close();
    }
};

LV_TEST_CLASS(TstGifPlay)
#include "tst_gifplay.moc"
