#include "LvTest.h"

#include "../../explorer/thumbnail/MetaBuilder.h"
#include "../viewer/ViewerActionsDoubles.h"
#include "../viewer/ViewerTabFixture.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoToast.h"
#include "FS.h"
#include "FullScreenAnimator.h"
#include "FullScreenControlFrame.h"
#include "FullScreenInfoView.h"
#include "FullScreenListFrame.h"
#include "FullScreenSideView.h"
#include "FullScreenView.h"
#include "GifPlayerWidget.h"
#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"
#include "MapService.h"
#include "ThumbnailDatabase.h"
#include "TnListModel.h"
#include "ViewerActions.h"

#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>

namespace MB = MetaBuilder;

namespace {

QString counterOf(FullScreenView *view)
{
    return view->counterLabel()->text();
}

QString shownName(FullScreenView *view)
{
    return QFileInfo(view->zoomView()->imagePath()).fileName();
}

QByteArray gpsJpeg()
{
    MB::Tiff exif;
    exif.ascii(MB::Ifd0, 0x0110, "Field One")
        .ascii(MB::GpsIfd, 1, "N")
        .rationals(MB::GpsIfd, 2, {{46, 1}, {30, 1}, {1200, 100}})
        .ascii(MB::GpsIfd, 3, "E")
        .rationals(MB::GpsIfd, 4, {{8, 1}, {10, 1}, {3000, 100}});
    return MB::withSegments(MB::jpeg(80, 60), {MB::exifSegment(exif.bytes())});
}

// The window of the tests: the view over a main window, laid out at 1200 x 800
// (the offscreen screen is larger).
struct Stage
{
    QWidget window;
    FullScreenView *view = new FullScreenView(&window);
    QSignalSpy finished{view, &FullScreenView::finished};

    Stage() { window.resize(800, 600); }

    // Starts on the paths and lets the loading step run at once.
    bool open(const QList<QString> &paths, int row, int flag = 0)
    {
        view->start(paths, row, flag);
        if (!view->isVisible() || view->loadingTimer()->interval() != FullScreenView::kLoadingDelayMs)
            return false;
        view->showNormal();
        view->setGeometry(0, 0, 1200, 800);
        QCoreApplication::processEvents();
        return LvTest::fireTimer(view->loadingTimer());
    }

    // Waits until the image on screen is decoded and has reached the view (which
    // then names it on the play button).
    bool decoded()
    {
        ImageZoomView *zoom = view->zoomView();
        return LvTest::waitFor([&] {
            const ImageZoomViewImageData data = zoom->loader()->imageData(zoom->imagePath());
            return !data.loading && view->playButton()->property("_path").toString() == zoom->imagePath();
        });
    }

    void moveTo(const QPoint &p, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }

    void key(int key)
    {
        QTest::keyClick(view, Qt::Key(key));
    }
};

class TstFullScreenView : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    QList<QString> mPhotos; // a.jpg .. e.jpg
    QString mGps;
    QString mAnimated;
    QString mStill;
    QString mVideo;
    QString mAudio;
    QList<QList<QVariant>> mMaps;
    int mMapResult = 0;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = mRoot + QLatin1Char('/') + name;
        return LvTest::writeFile(path, bytes) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        LvTest::pinWidgetLook();
        QVERIFY(ThumbnailDatabase::instance()->isValid());
        mRoot = LvTest::newTempDir(mHolder);
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
            mPhotos << write(QString::fromLatin1(name), MB::jpeg(64, 48));
        mGps = write(QStringLiteral("gps.jpg"), gpsJpeg());
        mAnimated = write(QStringLiteral("moving.gif"), ViewerTabFixture::gif(3));
        mStill = write(QStringLiteral("still.gif"), ViewerTabFixture::gif(1));
        // Videos and audio files are told by their names; their content only feeds
        // the preview, which may fail.
        mVideo = write(QStringLiteral("clip.mp4"), QByteArray("not a clip"));
        mAudio = write(QStringLiteral("tone.mp3"), QByteArray("not a tone"));
        for (const QString &path : qAsConst(mPhotos))
            QVERIFY(!path.isEmpty());
        MapService::setShowFunction([this](QWidget *parent, double latitude, double longitude) {
            mMaps.append({QVariant::fromValue(parent), latitude, longitude});
            return mMapResult;
        });
    }

    void init()
    {
        CoConfig::setValue(QStringLiteral("FullScreen/SlideshowSpeed"), QStringLiteral("fast"));
        CoConfig::setValue(QStringLiteral("FullScreen/TransitionEffect"), QStringLiteral("fade"));
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
        CoConfig::setValue(QStringLiteral("Viewer/IconStyle"), QVariantMap());
        mMaps.clear();
        mMapResult = 0;
    }

    void cleanupTestCase() { MapService::setShowFunction(nullptr); }

    // Stepping wraps at both ends; one file steps onto itself.
    void steppingWraps()
    {
        Stage one;
        QVERIFY(one.open({mPhotos.at(0)}, 0));
        QCOMPARE(counterOf(one.view), QStringLiteral("1 / 1"));
        one.view->forward();
        QCOMPARE(shownName(one.view), QStringLiteral("a.jpg"));
        one.view->backward();
        QCOMPARE(counterOf(one.view), QStringLiteral("1 / 1"));

        Stage five;
        QVERIFY(five.open(mPhotos, 4));
        QCOMPARE(shownName(five.view), QStringLiteral("e.jpg"));
        QCOMPARE(counterOf(five.view), QStringLiteral("5 / 5"));
        five.view->forward();
        QCOMPARE(shownName(five.view), QStringLiteral("a.jpg"));
        QCOMPARE(five.view->strip()->currentIndex().row(), 0);
        five.view->backward();
        five.view->backward();
        QCOMPARE(shownName(five.view), QStringLiteral("d.jpg"));
        QCOMPARE(counterOf(five.view), QStringLiteral("4 / 5"));
        // The strip moves the view; a jump to a neighbour is a step.
        five.view->strip()->setCurrentIndex(five.view->listModel()->index(1, 0));
        QCOMPARE(shownName(five.view), QStringLiteral("b.jpg"));
        five.view->jumpTo(2, false);
        QCOMPARE(five.view->currentRow(), 2);
        // Right and PageDown step forward, Left and PageUp back.
        five.key(Qt::Key_Right);
        five.key(Qt::Key_PageDown);
        QCOMPARE(shownName(five.view), QStringLiteral("e.jpg"));
        five.key(Qt::Key_Left);
        five.key(Qt::Key_PageUp);
        QCOMPARE(shownName(five.view), QStringLiteral("c.jpg"));
    }

    // A step onto a photo that is not decoded yet asks for it alone; its neighbours
    // follow once it has arrived. A step onto a decoded photo asks for all at once.
    void currentPhotoDecodedFirst()
    {
        Stage stage;
        QVERIFY(stage.open(mPhotos, 0));
        ImageZoomViewLoader *loader = stage.view->zoomView()->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(mPhotos.at(1)).image.isNull(); }));
        loader->loadImages({});
        stage.view->forward();
        QCOMPARE(shownName(stage.view), QStringLiteral("b.jpg"));
        QVERIFY(loader->imageData(mPhotos.at(1)).loading);
        for (int row : {0, 2}) {
            QVERIFY(!loader->imageData(mPhotos.at(row)).loading);
            QVERIFY(loader->imageData(mPhotos.at(row)).image.isNull());
        }
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(mPhotos.at(2)).image.isNull(); }));
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(mPhotos.at(0)).image.isNull(); }));
        // Decoded: the next step asks for the new neighbour at once.
        stage.view->forward();
        QVERIFY(!loader->imageData(mPhotos.at(2)).image.isNull());
        QVERIFY(loader->imageData(mPhotos.at(3)).loading);
    }

    // The start row is held to the list; an empty list opens nothing; a list the
    // model takes nothing of shows nothing, and stepping, the slideshow and delete
    // do nothing until it is closed.
    void startRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::newRow("beyond") << 9 << "e.jpg";
        QTest::newRow("negative") << -3 << "a.jpg";
        QTest::newRow("middle") << 2 << "c.jpg";
    }
    void startRows()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        Stage stage;
        QVERIFY(stage.open(mPhotos, row, 1));
        QCOMPARE(shownName(stage.view), shown);
        stage.view->close();
        QCOMPARE(stage.finished.size(), 1);
        QCOMPARE(stage.finished.at(0).at(0).toString(), mRoot + QLatin1Char('/') + shown);
        QCOMPARE(stage.finished.at(0).at(1).toInt(), 1);
    }
    void emptyAndRefusedLists()
    {
        Stage empty;
        empty.view->start({}, 0, 0);
        QVERIFY(!empty.view->isVisible());
        QVERIFY(!empty.view->loadingTimer()->isActive());

        Stage refused;
        QVERIFY(refused.open({QString(), QString()}, 0, 0));
        QCOMPARE(refused.view->listModel()->rowCount(), 0);
        QCOMPARE(counterOf(refused.view), QString());
        QVERIFY(refused.view->zoomView()->imagePath().isEmpty());
        refused.view->forward();
        refused.view->backward();
        refused.view->jumpTo(0, true);
        refused.view->slideshowButton()->click();
        QVERIFY(refused.view->slideshowTimer()->isActive());
        LvTest::fireTimer(refused.view->slideshowTimer());
        QVERIFY(refused.view->handleAction(ViewerActions::Delete));
        QVERIFY(refused.view->zoomView()->imagePath().isEmpty());
        QCOMPARE(refused.view->currentRow(), 0);
        QVERIFY(refused.view->isVisible());
        refused.view->close();
        QCOMPARE(refused.finished.size(), 1);
        QCOMPARE(refused.finished.at(0).at(0).toString(), QString());
    }

    // Each speed gives its wait and transition; the first step comes after 500 ms,
    // every later wait counts from the moment the new image is on screen.
    void slideshowIntervals_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("transition");
        QTest::newRow("slow") << "slow" << 8000 << 3000;
        QTest::newRow("normal") << "normal" << 5000 << 2200;
        QTest::newRow("fast") << "fast" << 3300 << 1500;
        QTest::newRow("Normal runs as fast") << "Normal" << 3300 << 1500;
        QTest::newRow("unknown runs as fast") << "quick" << 3300 << 1500;
    }
    void slideshowIntervals()
    {
        QFETCH(QString, speed);
        QFETCH(int, interval);
        QFETCH(int, transition);
        CoConfig::setValue(QStringLiteral("FullScreen/SlideshowSpeed"), speed);
        Stage stage;
        QVERIFY(stage.open(mPhotos, 0));
        QVERIFY(stage.decoded());
        stage.view->slideshowButton()->click();
        QVERIFY(stage.view->isAutoPlay());
        QCOMPARE(stage.view->slideshowButton()->iconName(), QStringLiteral("anigif_pause"));
        QCOMPARE(stage.view->slideshowTimer()->interval(), 500);
        QCOMPARE(stage.view->zoomView()->transitionDuration(), transition);
        QVERIFY(LvTest::fireTimer(stage.view->slideshowTimer()));
        QCOMPARE(shownName(stage.view), QStringLiteral("b.jpg"));
        QVERIFY(stage.decoded());
        QVERIFY(stage.view->slideshowTimer()->isActive());
        QCOMPARE(stage.view->slideshowTimer()->interval(), interval);
        QCOMPARE(stage.view->zoomView()->transitionDuration(), transition);
        // A photo not decoded yet: nothing runs until it is on screen.
        stage.view->jumpTo(3, false);
        QCOMPARE(shownName(stage.view), QStringLiteral("d.jpg"));
        QVERIFY(!stage.view->slideshowTimer()->isActive());
        QVERIFY(stage.decoded());
        QVERIFY(stage.view->slideshowTimer()->isActive());
        QCOMPARE(stage.view->slideshowTimer()->interval(), interval);
        // The slideshow loops without end.
        stage.view->forward();
        stage.view->forward();
        QCOMPARE(shownName(stage.view), QStringLiteral("a.jpg"));
    }

    // A new speed restarts a running wait at once with its interval; a key step
    // uses the view's own transition and starts the full wait again.
    void speedChangeAndKeyStepRestartTheWait()
    {
        Stage stage;
        QVERIFY(stage.open(mPhotos, 0));
        QVERIFY(stage.decoded());
        stage.view->slideshowButton()->click();
        stage.view->onSlideshowSpeedChanged(QStringLiteral("slow"));
        QCOMPARE(stage.view->slideshowTimer()->interval(), 8000);
        QVERIFY(stage.view->slideshowTimer()->remainingTime() > 7000);
        QCOMPARE(stage.view->zoomView()->transitionDuration(), 3000);
        stage.key(Qt::Key_Right);
        QVERIFY(stage.view->isAutoPlay());
        QVERIFY(stage.view->slideshowTimer()->isActive());
        QCOMPARE(stage.view->slideshowTimer()->interval(), 8000);
        // Stopped: a new speed leaves the timer off.
        stage.view->slideshowButton()->click();
        QVERIFY(!stage.view->isAutoPlay());
        QCOMPARE(stage.view->zoomView()->transitionDuration(), ImageZoomView().transitionDuration());
        stage.view->onSlideshowSpeedChanged(QStringLiteral("fast"));
        QVERIFY(!stage.view->slideshowTimer()->isActive());
    }

    // S and a press on the image stop a slideshow with its notice; S starts it
    // with its own.
    void slideshowNotices()
    {
        Stage stage;
        QVERIFY(stage.open(mPhotos, 0));
        stage.key(Qt::Key_S);
        QVERIFY(stage.view->isAutoPlay());
        QVERIFY(LvTest::waitFor([] { return toastText() == QLatin1String("Slideshow started"); }));
        stage.key(Qt::Key_S);
        QVERIFY(!stage.view->isAutoPlay());
        QVERIFY(LvTest::waitFor([] { return toastText() == QLatin1String("Slideshow stopped"); }));
        stage.key(Qt::Key_S);
        QVERIFY(LvTest::waitFor([] { return toastText() == QLatin1String("Slideshow started"); }));
        QTest::mousePress(stage.view->zoomView(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
        QVERIFY(!stage.view->isAutoPlay());
        QCOMPARE(stage.view->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseRelease(stage.view->zoomView(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
        QCOMPARE(stage.view->slideshowButton()->iconName(), QStringLiteral("anigif_play"));
        QVERIFY(LvTest::waitFor([] { return toastText() == QLatin1String("Slideshow stopped"); }));
        // The tab's code 3 and the view's own slideshow code start it too.
        QVERIFY(stage.view->handleAction(ViewerActions::Slideshow));
        QVERIFY(stage.view->isAutoPlay());
    }

    // A tap brings the detail panel with the side panels and the box; left still,
    // those two go after 3 s with the pointer while the detail stays; a second tap
    // closes the detail only.
    void tapShowsTheControls()
    {
        Stage stage;
        QVERIFY(stage.open(mPhotos, 0));
        QVERIFY(stage.decoded());
        const QPoint centre(600, 400);
        QTest::mouseClick(stage.view->zoomView(), Qt::LeftButton, Qt::NoModifier, centre);
        QVERIFY(stage.view->detailAnimator()->visible());
        QVERIFY(stage.view->sideAnimator()->visible());
        QVERIFY(stage.view->barAnimator()->visible());
        QVERIFY(stage.view->infoHideTimer()->isActive());
        QCOMPARE(stage.view->infoHideTimer()->interval(), 3000);
        QVERIFY(LvTest::fireTimer(stage.view->infoHideTimer()));
        QVERIFY(!stage.view->sideAnimator()->visible());
        QVERIFY(!stage.view->barAnimator()->visible());
        QVERIFY(stage.view->detailAnimator()->visible());
        QVERIFY(!stage.view->isPointerActive());
        QCOMPARE(stage.view->cursor().shape(), Qt::BlankCursor);

        Q_EMIT stage.view->zoomView()->tap(Qt::LeftButton);
        QVERIFY(!stage.view->detailAnimator()->visible());
        QVERIFY(!stage.view->sideAnimator()->visible());
        QVERIFY(!stage.view->barAnimator()->visible());
        // Other buttons do nothing; I toggles the detail alone.
        Q_EMIT stage.view->zoomView()->tap(Qt::RightButton);
        QVERIFY(!stage.view->detailAnimator()->visible());
        stage.key(Qt::Key_I);
        QVERIFY(stage.view->detailAnimator()->visible());
        QVERIFY(!stage.view->sideAnimator()->visible());
    }

    // Two still seconds hide the pointer and the navigator; the panels stay.
    void pointerAndNavigatorHide()
    {
        Stage stage;
        QVERIFY(stage.open({mGps}, 0));
        QVERIFY(stage.decoded());
        stage.view->zoomView()->setScale(stage.view->zoomView()->fitScale() * 3);
        stage.moveTo(QPoint(600, 300));
        QVERIFY(stage.view->isPointerActive());
        QVERIFY(stage.view->navigator()->isVisibleTo(stage.view));
        QCOMPARE(stage.view->cursorTimer()->interval(), 2000);
        QVERIFY(stage.view->cursorTimer()->isActive());
        const QRect left = stage.view->leftPanel()->geometry();
        QVERIFY(LvTest::fireTimer(stage.view->cursorTimer()));
        QVERIFY(!stage.view->isPointerActive());
        QVERIFY(!stage.view->navigator()->isVisibleTo(stage.view));
        QCOMPARE(stage.view->leftPanel()->geometry(), left);
        // Moving brings both back; the box hides the navigator; the fit hides it.
        stage.moveTo(QPoint(600, 310));
        QVERIFY(stage.view->navigator()->isVisibleTo(stage.view));
        stage.view->barAnimator()->setVisible(true, false);
        QVERIFY(!stage.view->navigator()->isVisibleTo(stage.view));
        stage.view->barAnimator()->setVisible(false, false);
        QVERIFY(stage.view->navigator()->isVisibleTo(stage.view));
        stage.view->zoomView()->setScaleToFit(ImageZoomView::FitScreen);
        QVERIFY(LvTest::waitFor([&] { return !stage.view->navigator()->isVisibleTo(stage.view); }));
    }

    // Side panels come where they stand when shown (the right one a pixel larger to
    // the right and downwards); the box only from the lowest fifth of its place.
    void pointerTriggers()
    {
        Stage stage;
        QVERIFY(stage.open(mPhotos, 0));
        const QRect left = stage.view->sideAnimator()->targetGeometry(stage.view->leftPanel());
        const QRect right = stage.view->sideAnimator()->targetGeometry(stage.view->rightPanel());
        const QRect box = stage.view->barAnimator()->targetGeometry(stage.view->bottomBox());
        QCOMPARE(left.topLeft(), QPoint(0, 0));
        QCOMPARE(right.right(), 1199);
        QCOMPARE(box.bottom(), 799);
        QVERIFY(left.width() > 0 && box.height() > 0);
        const int fifth = box.top() + 4 * (box.height() + 1) / 5;

        struct Move
        {
            QPoint at;
            bool sides;
            bool bar;
        };
        const QList<Move> moves{
            {QPoint(left.right(), 300), true, false},     {QPoint(left.right() + 1, 300), false, false},
            {QPoint(right.left(), 300), true, false},     {QPoint(1200, 300), true, false},
            {QPoint(right.left() - 1, 300), false, false}, {QPoint(600, fifth - 1), false, false},
            {QPoint(600, fifth), false, true},             {QPoint(600, box.top()), false, true},
            {QPoint(600, box.top() - 1), false, false},
        };
        for (const Move &move : moves) {
            stage.moveTo(move.at);
            QVERIFY2(stage.view->sideAnimator()->visible() == move.sides, qPrintable(QString::number(move.at.x())));
            QVERIFY2(stage.view->barAnimator()->visible() == move.bar, qPrintable(QString::number(move.at.y())));
        }
        // A held button (the image dragged) changes nothing.
        stage.moveTo(QPoint(0, 300), Qt::LeftButton);
        QVERIFY(!stage.view->sideAnimator()->visible());
    }

    // The information panel and the map button jump up when the box starts to come
    // in, and drop back only after it has left.
    void infoFollowsTheBox()
    {
        CoConfig::setValue(QStringLiteral("Viewer/IconStyle"), QVariantMap{{QStringLiteral("gpsbadge"), true}});
        Stage stage;
        QVERIFY(stage.open({mGps}, 0));
        QVERIFY(stage.decoded());
        QVERIFY(LvTest::waitFor([&] { return stage.view->gpsButton()->isVisibleTo(stage.view); }));
        const int boxHeight = stage.view->bottomBox()->height();
        const int infoBottom = stage.view->infoView()->geometry().bottom();
        const int gpsBottom = stage.view->gpsButton()->geometry().bottom();
        QCOMPARE(infoBottom, 799);
        QCOMPARE(gpsBottom, 799);
        stage.view->barAnimator()->setVisible(true, true);
        QCOMPARE(stage.view->infoView()->geometry().bottom(), 799 - boxHeight);
        QCOMPARE(stage.view->gpsButton()->geometry().bottom(), 799 - boxHeight);
        QSignalSpy changed(stage.view->barAnimator(), &FullScreenAnimator::visibilityChanged);
        stage.view->barAnimator()->setVisible(false, true);
        QCOMPARE(stage.view->infoView()->geometry().bottom(), 799 - boxHeight);
        QVERIFY(changed.wait(2000)); // the slide ends
        QCOMPARE(stage.view->infoView()->geometry().bottom(), 799);
        QCOMPARE(stage.view->gpsButton()->geometry().bottom(), 799);
    }

    // The play button by kind; the map button by position and option.
    void playAndMapButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("playable");
        QTest::newRow("photo") << "a.jpg" << "fullscreen_play_gif" << "gif" << false;
        QTest::newRow("GIF of one frame") << "still.gif" << "fullscreen_play_gif" << "gif" << false;
        QTest::newRow("animated GIF") << "moving.gif" << "fullscreen_play_gif" << "gif" << true;
        QTest::newRow("video") << "clip.mp4" << "fullscreen_play_mov" << "video" << true;
        QTest::newRow("audio") << "tone.mp3" << "fullscreen_play_audio" << "audio" << true;
    }
    void playAndMapButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, image);
        QFETCH(QString, format);
        QFETCH(bool, playable);
        Stage stage;
        const QString path = mRoot + QLatin1Char('/') + name;
        QVERIFY(stage.open({path, mGps}, 0));
        QSignalSpy current(stage.view->zoomView(), &ImageZoomView::currentImageChanged);
        QVERIFY(current.size() > 0 || current.wait(5000));
        CoIconButton *play = stage.view->playButton();
        QCOMPARE(play->iconName(), image);
        QCOMPARE(play->property("_format").toString(), format);
        QCOMPARE(play->property("_path").toString(), path);
        QCOMPARE(play->isEnabled(), playable);
        QCOMPARE(play->isVisibleTo(stage.view), playable);
        if (format == "gif" && playable)
            QCOMPARE(play->property("_imageSize").toSize(), QSize(40, 30));
        else if (format != "gif")
            QCOMPARE(play->property("_imageSize").toSize(), QSize(-1, -1));
        QVERIFY(!stage.view->gpsButton()->isEnabled());

        // The map button: enabled by the position, shown only with the option.
        stage.view->forward();
        QVERIFY(stage.decoded());
        QVERIFY(LvTest::waitFor([&] { return stage.view->gpsButton()->isEnabled(); }));
        QVERIFY(!stage.view->gpsButton()->isVisibleTo(stage.view));
        QVERIFY(!stage.view->playButton()->isVisibleTo(stage.view));
        stage.view->onShowGPSChanged(true);
        QVERIFY(stage.view->gpsButton()->isVisibleTo(stage.view));
    }

    // G opens the map also while the map button is hidden; without a position it
    // does nothing. The map's web button closes full screen; closing the map
    // otherwise returns to the photo.
    void mapKeyAndWebButton()
    {
        Stage stage;
        QVERIFY(stage.open({mPhotos.at(0), mGps}, 0));
        QVERIFY(stage.decoded());
        stage.key(Qt::Key_G);
        QCOMPARE(mMaps.size(), 0);
        stage.view->forward();
        QVERIFY(stage.decoded());
        QVERIFY(LvTest::waitFor([&] { return stage.view->exif().gpsTag().valid; }));
        stage.view->slideshowButton()->click();
        QVERIFY(!stage.view->gpsButton()->isVisibleTo(stage.view));
        stage.key(Qt::Key_G);
        QCOMPARE(mMaps.size(), 1);
        QCOMPARE(mMaps.at(0).at(0).value<QWidget *>(), static_cast<QWidget *>(stage.view));
        QVERIFY(qAbs(mMaps.at(0).at(1).toDouble() - 46.50333) < 1e-3);
        QVERIFY(qAbs(mMaps.at(0).at(2).toDouble() - 8.175) < 1e-3);
        QVERIFY(!stage.view->isAutoPlay()); // stopped silently
        QVERIFY(stage.view->isVisible());
        QCOMPARE(stage.finished.size(), 0);

        mMapResult = 1;
        QVERIFY(stage.view->handleAction(ViewerActions::ShowGps));
        QCOMPARE(mMaps.size(), 2);
        QVERIFY(!stage.view->isVisible());
        QCOMPARE(stage.finished.size(), 1);
        QCOMPARE(stage.finished.at(0).at(0).toString(), mGps);
    }

    // Space, Escape, Enter and Return close; while an animated GIF plays only
    // Escape and Space act, and they stop it.
    void closingKeysAndGifPlay_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void closingKeysAndGifPlay()
    {
        QFETCH(int, key);
        Stage stage;
        QVERIFY(stage.open({mAnimated, mPhotos.at(0)}, 0));
        QVERIFY(stage.decoded());
        QVERIFY(stage.view->handleAction(ViewerActions::Play));
        GifPlayerWidget *player = stage.view->gifPlayer();
        QVERIFY(player && player->isVisible());
        for (int other : {Qt::Key_Right, Qt::Key_Left, Qt::Key_I, Qt::Key_T, Qt::Key_S, Qt::Key_G, Qt::Key_Return})
            stage.key(other);
        QCOMPARE(shownName(stage.view), QStringLiteral("moving.gif"));
        QVERIFY(!stage.view->detailAnimator()->visible());
        QVERIFY(!stage.view->isAutoPlay());
        QVERIFY(stage.view->isVisible());
        QVERIFY(player->isVisible());
        if (key == Qt::Key_Space || key == Qt::Key_Escape) {
            stage.key(key);
            QVERIFY(LvTest::waitFor([&] { return !player->isVisible(); }));
            QVERIFY(stage.view->isVisible());
        } else {
            player->stopPlay();
            QVERIFY(LvTest::waitFor([&] { return !player->isVisible(); }));
        }
        stage.key(key);
        QVERIFY(!stage.view->isVisible());
        QCOMPARE(stage.finished.size(), 1);
        QCOMPARE(stage.finished.at(0).at(0).toString(), mAnimated);
    }

    // T turns the transition off and back on, each with its notice, and stores the
    // effect.
    void transitionToggle()
    {
        Stage stage;
        QVERIFY(stage.open(mPhotos, 0));
        QCOMPARE(stage.view->zoomView()->transitionEffect(), QStringLiteral("fade"));
        stage.key(Qt::Key_T);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("FullScreen/TransitionEffect"), QString()), QStringLiteral("none"));
        QVERIFY(LvTest::waitFor([] { return toastText() == QLatin1String("Transition effect off"); }));
        stage.key(Qt::Key_T);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("FullScreen/TransitionEffect"), QString()), QStringLiteral("fade"));
        QVERIFY(LvTest::waitFor([] { return toastText() == QLatin1String("Transition effect on"); }));
    }

    // Deleting moves the file to the trash, clears its flag before the tab hears of
    // it, and shows the next file, the first after the last, or closes with the
    // only one; with the question on, No keeps everything.
    void deletion()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        QList<QString> files;
        for (const char *name : {"p.jpg", "q.jpg", "r.jpg"}) {
            files << dir + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(LvTest::writeFile(files.last(), MB::jpeg(32, 24)));
        }
        auto trashed = [&] {
            QList<QString> gone;
            for (const QString &path : qAsConst(files))
                if (!QFileInfo::exists(path))
                    gone << path;
            return gone;
        };
        ThumbnailDatabase *database = ThumbnailDatabase::instance();
        Stage stage;
        QVERIFY(stage.open(files, 2));
        QVERIFY(stage.decoded());
        database->setFlag(files.at(2), 1, false);
        int flagWhenHeard = -1;
        connect(stage.view, &FullScreenView::fileChanged, this,
                [&](const QString &src) { flagWhenHeard = database->flag(src); });
        QSignalSpy changed(stage.view, &FullScreenView::fileChanged);

        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
        FS::setPromptHandlerForTesting([](const FS::Prompt &prompt) {
            return prompt.text.contains(QStringLiteral("r.jpg")) ? int(QMessageBox::No) : int(QMessageBox::Yes);
        });
        stage.view->controlBar()->button(QStringLiteral("delete"))->click();
        QCOMPARE(trashed().size(), 0);
        QCOMPARE(stage.view->listModel()->rowCount(), 3);

        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
        FS::setPromptHandlerForTesting([](const FS::Prompt &) -> int {
            qFatal("asked although the question is off");
            return 0;
        });
        stage.view->slideshowButton()->click();
        QVERIFY(stage.view->handleAction(ViewerActions::Delete));
        QVERIFY(!stage.view->isAutoPlay());
        QCOMPARE(trashed(), QList<QString>{files.at(2)});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), files.at(2));
        QCOMPARE(changed.at(0).at(1).toString(), files.at(2));
        QCOMPARE(flagWhenHeard, 0);
        QCOMPARE(shownName(stage.view), QStringLiteral("p.jpg"));
        QCOMPARE(counterOf(stage.view), QStringLiteral("1 / 2"));
        QCOMPARE(stage.view->strip()->currentIndex().row(), 0);

        stage.view->forward();
        QVERIFY(stage.view->handleAction(ViewerActions::Delete));
        QCOMPARE(shownName(stage.view), QStringLiteral("p.jpg"));
        QVERIFY(stage.view->isVisible());
        QVERIFY(stage.view->handleAction(ViewerActions::Delete));
        QVERIFY(!stage.view->isVisible());
        QCOMPARE(stage.finished.size(), 1);
        QCOMPARE(trashed().size(), 3);
        FS::setPromptHandlerForTesting(nullptr);
    }

    // Edit closes full screen first, then asks for the editor with the photo.
    void editHandOver()
    {
        Stage stage;
        QVERIFY(stage.open(mPhotos, 1));
        QStringList order;
        QString handed;
        connect(stage.view, &FullScreenView::finished, this, [&] { order << QStringLiteral("finished"); });
        connect(stage.view, &FullScreenView::tabRequested, this,
                [&](const QString &tab, const QMimeData &mime, const QString &mode) {
                    order << tab + QLatin1Char(':') + mode;
                    handed = mime.urls().value(0).toLocalFile();
                });
        QVERIFY(stage.view->handleAction(ViewerActions::Edit));
        QCOMPARE(order, (QStringList{"finished", "editor:open"}));
        QCOMPARE(handed, mPhotos.at(1));
        QVERIFY(!stage.view->isVisible());
    }

    // The control bar's commands: fits and zoom steps on the zoom view, the option
    // button to the tab, the file commands through the action table.
    void controlBarCommands()
    {
        Stage stage;
        QVERIFY(stage.open({mGps, mPhotos.at(0)}, 0));
        QVERIFY(stage.decoded());
        FullScreenControlFrame *bar = stage.view->controlBar();
        ImageZoomView *zoom = stage.view->zoomView();
        bar->button(QStringLiteral("fitoriginal"))->click();
        QVERIFY(LvTest::waitFor([&] { return zoom->scale() == 10000; }));
        QCOMPARE(zoom->fitMode(), int(ImageZoomView::FitOriginal));
        QVERIFY(bar->button(QStringLiteral("fitoriginal"))->isChecked());
        QVERIFY(!bar->button(QStringLiteral("fitscreen"))->isChecked());
        bar->button(QStringLiteral("fitscreen"))->click();
        QVERIFY(LvTest::waitFor([&] { return zoom->scale() == zoom->fitScale(); }));
        QVERIFY(bar->button(QStringLiteral("fitscreen"))->isChecked());
        const int fitted = zoom->scale();
        bar->button(QStringLiteral("scaleup"))->click();
        QVERIFY(LvTest::waitFor([&] { return zoom->scale() > fitted; }));
        QList<const QWidget *> options;
        connect(stage.view, &FullScreenView::optionRequested, this,
                [&](const QWidget *anchor) { options << anchor; });
        bar->button(QStringLiteral("option"))->click();
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.at(0), static_cast<const QWidget *>(bar->button(QStringLiteral("option"))));
        bar->button(QStringLiteral("info"))->click();
        QVERIFY(stage.view->detailAnimator()->visible());
        QVERIFY(stage.view->handleAction(ViewerActions::Settings));
        QVERIFY(LvTest::waitFor([&] { return options.size() == 2; }));
        // The action handler answers for the photo on screen only.
        QCOMPARE(stage.view->selectedPathList(), QList<QString>{mGps});
        QCOMPARE(stage.view->flaggedPathCount(1), 0);
        QVERIFY(stage.view->flaggedPathList(0).isEmpty());
        QVERIFY(!stage.view->handleAction(ViewerActions::Copy));
    }

    // A rename of the photo on screen keeps it on screen under its new name, with
    // the strip's row renamed; the tab hears of it.
    void renameKeepsThePhoto()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString before = dir + QStringLiteral("/before.jpg");
        const QString after = dir + QStringLiteral("/after.jpg");
        QVERIFY(LvTest::writeFile(before, MB::jpeg(32, 24)));
        Stage stage;
        QVERIFY(stage.open({mPhotos.at(0), before}, 1));
        QVERIFY(stage.decoded());
        QSignalSpy renamed(stage.view, &FullScreenView::fileRenamed);
        QVERIFY(QFile::rename(before, after));
        Q_EMIT stage.view->viewerActions()->fileRenamed(before, after);
        QCOMPARE(renamed.size(), 1);
        QCOMPARE(stage.view->zoomView()->imagePath(), after);
        QCOMPARE(stage.view->listModel()->data(stage.view->listModel()->index(1, 0), FullScreenView::kPathRole).toString(),
                 after);
        QCOMPARE(stage.view->currentRow(), 1);
        QVERIFY(stage.decoded());
        QCOMPARE(stage.view->selectedPathList(), QList<QString>{after});
        QCOMPARE(stage.view->infoView()->nameText(), QStringLiteral("after.jpg"));
    }

private:
    static QString toastText()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *toast = qobject_cast<CoToastWidget *>(widget))
                return toast->currentText();
        }
        return QString();
    }
};

} // namespace

LV_TEST_CLASS(TstFullScreenView)
#include "tst_fullscreenview.moc"
