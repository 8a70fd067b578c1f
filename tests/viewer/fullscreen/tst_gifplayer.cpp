#include "LvTest.h"

#include "CoResource.h"
#include "DotGif.h"
#include "GifPlayerWidget.h"
#include "IMGGif.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace {

// A single-frame GIF of w x h in one colour, written by the image layer's encoder.
QByteArray gifBytes(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return IMG::Gif::write(image, false, &buffer) ? bytes : QByteArray();
}

} // namespace

class TstGifPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mRed;

    // A window with two line edits (the first has the focus) and the player over
    // its 1000 x 800 area.
    struct Host
    {
        QWidget window;
        QLineEdit *first = new QLineEdit(&window);
        QLineEdit *second = new QLineEdit(&window);
        GifPlayerWidget *player = new GifPlayerWidget(&window);

        explicit Host(int duration = 10)
        {
            window.resize(1000, 800);
            first->setGeometry(0, 0, 100, 20);
            second->setGeometry(0, 30, 100, 20);
            player->setGeometry(0, 0, 1000, 800);
            player->setBoundingRect(QRect(0, 0, 1000, 800));
            player->setAnimationDuration(duration);
            player->hide();
            window.show();
            QApplication::setActiveWindow(&window);
            first->setFocus();
        }
        bool active() { return QTest::qWaitForWindowActive(&window) && first->hasFocus(); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        LvTest::newTempDir(mDir);
        mRed = LvTest::writeFile(mDir.filePath("red.gif"), gifBytes(40, 20, Qt::red)) ? mDir.filePath("red.gif")
                                                                                     : QString();
        QVERIFY(!mRed.isEmpty());
    }

    // The target: a large GIF shrinks to 90 % of the area and is centred, a small
    // one keeps its size; the pointer is the close cursor, at most 20 pixels.
    void targetRectangle_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide, shrunk to 0.9") << QSize(2000, 1000) << QRect(50, 175, 900, 450);
        QTest::newRow("small, kept") << QSize(200, 100) << QRect(400, 350, 200, 100);
        QTest::newRow("tall, shrunk to 0.9") << QSize(100, 1600) << QRect(477, 40, 45, 720);
    }
    void targetRectangle()
    {
        QFETCH(QSize, imageSize);
        QFETCH(QRect, expected);
        Host host;
        host.player->startPlay(mRed, imageSize, QRect(10, 10, 20, 20));
        QCOMPARE(host.player->endRect(), expected);
        QCOMPARE(host.player->calculatePaintRect(), expected);
        const QCursor cursor = host.player->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QVERIFY(cursor.pixmap().width() <= 20 && cursor.pixmap().height() <= 20);
        QCOMPARE(cursor.hotSpot(), QPoint(cursor.pixmap().width() / 2, cursor.pixmap().height() / 2));
    }

    // Half way between (0, 0, 100, 100) and (400, 300, 200, 100) the picture spans
    // (200, 150) to (349, 249); at the ends it is the start and the end rectangle.
    void zoomInterpolates()
    {
        Host host(100000);
        host.player->setBoundingRect(QRect(0, 0, 1000, 700));
        host.player->startPlay(mRed, QSize(200, 100), QRect(0, 0, 100, 100));
        QCOMPARE(host.player->endRect(), QRect(400, 300, 200, 100));
        host.player->setFactor(0.5);
        QCOMPARE(host.player->paintRect(), QRect(QPoint(200, 150), QPoint(349, 249)));
        // At the ends: the start and the end rectangle themselves, not a pixel up
        // and left of them as their even sizes about their centres would give.
        host.player->setFactor(0.0);
        QCOMPARE(host.player->paintRect(), QRect(0, 0, 100, 100));
        host.player->setFactor(1.0);
        QCOMPARE(host.player->paintRect(), QRect(400, 300, 200, 100));

        // During a zoom a new area moves only where the zoom ends.
        host.player->setFactor(0.5);
        host.player->setBoundingRect(QRect(0, 0, 600, 400));
        QCOMPARE(host.player->paintRect(), QRect(QPoint(200, 150), QPoint(349, 249)));
        QCOMPARE(host.player->endRect(), QRect(200, 150, 200, 100));
    }

    // Escape, a click and the loss of the focus each end playback with exactly one
    // stopped(); the focus goes back to the widget that had it; other keys do nothing.
    void endingPlayback_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("click") << "click";
        QTest::newRow("focus to another widget") << "focus";
        QTest::newRow("window deactivated") << "deactivate";
        QTest::newRow("stop asked twice") << "twice";
    }
    void endingPlayback()
    {
        QFETCH(QString, how);
        Host host;
        QVERIFY(host.active());
        QSignalSpy started(host.player, &GifPlayerWidget::started);
        QSignalSpy stopped(host.player, &GifPlayerWidget::stopped);
        host.player->startPlay(mRed, QSize(40, 20), QRect(10, 10, 40, 20));
        QVERIFY(host.player->isVisible());
        QVERIFY(host.player->hasFocus());
        QVERIFY(started.wait(2000));
        QCOMPARE(host.player->factor(), 1.0);

        QTest::keyClick(host.player, Qt::Key_A);
        QTest::qWait(30);
        QVERIFY(host.player->isVisible());
        QCOMPARE(stopped.count(), 0);

        if (how == "escape") {
            QTest::keyClick(host.player, Qt::Key_Escape);
        } else if (how == "click") {
            QTest::mouseClick(host.player, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
        } else if (how == "focus") {
            host.second->setFocus();
        } else if (how == "deactivate") {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(host.player, &deactivate);
        } else {
            host.player->stopPlay();
            host.player->stopPlay();
        }
        QVERIFY(stopped.wait(2000));
        QTest::qWait(50);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(started.count(), 1);
        QVERIFY(!host.player->isVisible());
        QCOMPARE(host.player->factor(), 0.0);
        if (how != "focus")
            QVERIFY(host.first->hasFocus());
    }

    // The file is read off the window's thread: a GIF slow to come (a pipe whose
    // writer has not written yet) leaves startPlay and the window free, and plays
    // once it has come.
    void aFileSlowToComeLeavesTheWindowFree()
    {
        const QString fifo = mDir.filePath("slow.gif");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        std::atomic<bool> returned{false};
        std::atomic<bool> written{false};
        std::thread writer([&] {
            // Once startPlay has returned, or after five seconds (so that a player
            // that waits for the file is let go too).
            for (int i = 0; i < 500 && !returned.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QFile pipe(fifo);
            if (pipe.open(QIODevice::WriteOnly)) {
                written = true;
                pipe.write(gifBytes(40, 20, Qt::red));
            }
        });
        Host host;
        QSignalSpy started(host.player, &GifPlayerWidget::started);
        host.player->startPlay(fifo, QSize(40, 20), QRect(10, 10, 40, 20));
        const bool returnedFirst = !written.load();
        returned = true;
        const bool played = started.wait(10000);
        writer.join();
        QFile::remove(fifo);
        QVERIFY(returnedFirst);
        QVERIFY(played);
        QCOMPARE(host.player->factor(), 1.0);
        const QColor shown = host.player->grab().toImage().pixelColor(500, 400);
        QVERIFY2(shown.red() > 200 && shown.green() < 60, qPrintable(shown.name()));
    }

    // A stop asked while the zoom-in runs finishes it (started) and zooms out once.
    void stopDuringZoomIn()
    {
        Host host(100000);
        QSignalSpy started(host.player, &GifPlayerWidget::started);
        QSignalSpy stopped(host.player, &GifPlayerWidget::stopped);
        host.player->startPlay(mRed, QSize(40, 20), QRect(10, 10, 40, 20));
        QVERIFY(host.player->isZooming());
        host.player->stopPlay();
        QCOMPARE(started.count(), 1);
        // A new file while the zoom-out runs ends it at once and starts over.
        host.player->startPlay(mRed, QSize(40, 20), QRect(10, 10, 40, 20));
        QCOMPARE(stopped.count(), 1);
        QVERIFY(host.player->isVisible());
        QVERIFY(host.player->isZooming());
    }

    // The widget that had the focus may go away while the GIF plays.
    void focusWidgetDeletedDuringPlayback()
    {
        Host host;
        QVERIFY(host.active());
        QSignalSpy stopped(host.player, &GifPlayerWidget::stopped);
        host.player->startPlay(mRed, QSize(40, 20), QRect(10, 10, 40, 20));
        delete host.first;
        host.first = nullptr;
        host.player->stopPlay();
        QVERIFY(stopped.wait(2000));
        QCOMPARE(stopped.count(), 1);
    }

    // Frames of a readable GIF are drawn into the paint rectangle; a file the decoder
    // cannot read, and a GIF whose canvas is beyond the image layer's limit, show
    // white there; the area around is darkened.
    void painting_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("valid"); // -1: either
        QTest::addColumn<QColor>("middle");
        QTest::newRow("red GIF") << gifBytes(40, 20, Qt::red) << 1 << QColor(Qt::red);
        QTest::newRow("not an image") << QByteArray("plain text, not a picture") << 0 << QColor(Qt::white);
        QTest::newRow("header only") << QByteArray("GIF89a") << -1 << QColor(Qt::white);
        QByteArray huge = gifBytes(40, 20, Qt::red);
        qToLittleEndian<quint16>(20000, huge.data() + 6);
        qToLittleEndian<quint16>(20000, huge.data() + 8);
        QTest::newRow("canvas beyond the limit") << huge << 0 << QColor(Qt::white);
    }
    void painting()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, valid);
        QFETCH(QColor, middle);
        const QString path = mDir.filePath(QString("paint-%1.gif").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(LvTest::writeFile(path, bytes));
        Host host;
        QSignalSpy started(host.player, &GifPlayerWidget::started);
        host.player->startPlay(path, QSize(200, 100), QRect(0, 0, 10, 10));
        QVERIFY(started.wait(2000));
        if (valid >= 0)
            QCOMPARE(host.player->isMovieValid(), valid == 1);
        const QImage shot = host.player->grab().toImage();
        QCOMPARE(QColor(shot.pixel(500, 400)), middle);
        // Outside the picture: black at alpha 196 over the window's background.
        QVERIFY(qGray(shot.pixel(100, 100)) < 80);
    }

    // The frames come from the GIF store composed at the size shown, never above the
    // screen's own: an 832-byte GIF of a 16384 x 16384 screen plays at the 720 x 720
    // pixels of its place, within a few megabytes, frame after frame at its delays.
    void framesComposedAtTheShownSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("frames");
        QTest::newRow("huge screen") << QSize(16384, 16384) << QSize(720, 720);
        QTest::newRow("wide screen") << QSize(16000, 4000) << QSize(900, 225);
        QTest::newRow("small screen at its size") << QSize(300, 200) << QSize(300, 200);
    }
    void framesComposedAtTheShownSize()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, frames);
        const QString path = LvTest::writeDotGif(mDir.filePath(QStringLiteral("dots-%1.gif").arg(screen.width())),
                                                 screen, 3, 0);
        QVERIFY(!path.isEmpty());
        Host host;
        QSignalSpy started(host.player, &GifPlayerWidget::started);
        const LvTest::PeakMemory peak;
        host.player->startPlay(path, screen, QRect(0, 0, 10, 10));
        QVERIFY(started.wait(2000));
        QVERIFY(host.player->isMovieValid());
        QCOMPARE(host.player->frameSize(), frames);
        // Each frame follows at its stored 20 ms.
        QTRY_COMPARE_WITH_TIMEOUT(host.player->frameIndex(), 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(host.player->frameIndex(), 2, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(host.player->frameIndex(), 0, 2000);
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 64, qPrintable(QString::number(peak.aboveMb())));
        host.player->stopPlay();
    }

    // The file says how often it plays: once without a looping block, once more
    // for each repeat its block asks, without end for a count of 0; the last pass
    // ends on its last frame.
    void passesAsTheFileAsks_data()
    {
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("passes"); // 0: without end
        QTest::newRow("no looping block") << -1 << 1;
        QTest::newRow("one repeat") << 1 << 2;
        QTest::newRow("without end") << 0 << 0;
    }
    void passesAsTheFileAsks()
    {
        QFETCH(int, loops);
        QFETCH(int, passes);
        const QString path = LvTest::writeDotGif(mDir.filePath(QStringLiteral("loops%1.gif").arg(loops)),
                                                 QSize(40, 30), 3, loops, 10);
        QVERIFY(!path.isEmpty());
        Host host;
        QSignalSpy started(host.player, &GifPlayerWidget::started);
        host.player->startPlay(path, QSize(40, 30), QRect(0, 0, 10, 10));
        QVERIFY(started.wait(2000));
        // Each frame stays 100 ms: every pass is seen to its last frame.
        for (int pass = 1; pass <= (passes ? passes : 3); ++pass) {
            if (pass > 1)
                QTRY_COMPARE_WITH_TIMEOUT(host.player->frameIndex(), 0, 2000);
            QTRY_COMPARE_WITH_TIMEOUT(host.player->frameIndex(), 2, 2000);
        }
        if (passes) {
            // More than two passes' time on the last frame.
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < 700) {
                QTest::qWait(20);
                QCOMPARE(host.player->frameIndex(), 2);
            }
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(host.player->frameIndex(), 0, 2000);
        }
        host.player->stopPlay();
    }

    void delaysAsShown()
    {
        QCOMPARE(GifPlayerWidget::shownDelay(0), 100);
        QCOMPARE(GifPlayerWidget::shownDelay(10), 100);
        QCOMPARE(GifPlayerWidget::shownDelay(20), 20);
        QCOMPARE(GifPlayerWidget::shownDelay(1500), 1500);
    }

    // While the GIF plays, a new area recentres it at once.
    void newAreaWhilePlaying()
    {
        Host host;
        QSignalSpy started(host.player, &GifPlayerWidget::started);
        host.player->startPlay(mRed, QSize(200, 100), QRect(0, 0, 10, 10));
        QVERIFY(started.wait(2000));
        host.player->setBoundingRect(QRect(100, 0, 600, 400));
        QCOMPARE(host.player->paintRect(), QRect(300, 150, 200, 100));
    }
};

LV_TEST_CLASS(TstGifPlayer)
#include "tst_gifplayer.moc"
