// The media player dialog as a user drives it: remembered positions, the seek
// slider's pause rules, volume with its on-screen text, the control bar in a
// maximized window, frame steps, window fitting, audio tracks, speed, capture to
// the clipboard and to a file, and playing again after the end.
#include "LvTest.h"

#include "CoIconButton.h"
#include "MediaClips.h"
#include "MediaPlayer.h"
#include "SaveUtils.h"
#include "TestModal.h"
#include "VideoOutput.h"
#include "VideoPlayDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSlider>
#include <QTimer>

namespace {

// Runs the dialog on the clip; body runs inside the modal loop, which ends after it
// (also when a check in it fails).
void runDialog(VideoPlayDialog &dialog, const QString &path, const std::function<void()> &body)
{
    QTimer::singleShot(0, &dialog, [&] {
        auto close = qScopeGuard([&] { dialog.reject(); });
        body();
    });
    dialog.exec(path);
}

// The dialog's player opens a clip on a thread of its own and reports the start (or
// an error, which the dialog shows) within its open bound of 30 s; that is all it
// promises. An open reads and probes the file and starts the decoders, and on a busy
// machine that alone has taken over five seconds, so the wait allows the player's
// bound and says how long a slow start took.
bool waitStarted(VideoPlayDialog &dialog)
{
    constexpr int kOpenBoundMs = 30000;
    QElapsedTimer clock;
    clock.start();
    const bool started = LvTest::waitFor(
        [&] {
            return dialog.player()->isLoaded() && LvTest::child<CoIconButton>(&dialog, "playButton")->isEnabled();
        },
        kOpenBoundMs + 5000);
    if (clock.elapsed() > 2000)
        qInfo("the clip took %lld ms to start", static_cast<long long>(clock.elapsed()));
    return started;
}

void useFakeSink(VideoPlayDialog &dialog)
{
    dialog.player()->setAudioSinkFactory([] { return std::make_unique<FakeAudioSink>(1000000); });
}

void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(target, key, modifiers);
}

} // namespace

class TstVideoPlayDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTmp);
        if (!LvTest::hasFfmpeg())
            QSKIP("the ffmpeg tool makes the clips");
        QVERIFY(!MediaClips::long100(mDir).isEmpty());
        QVERIFY(!MediaClips::ramp(mDir).isEmpty());
    }

    void cleanup() { VideoPlayDialog::mPlayerPos.clear(); }

    void remembersWhereAClipWasLeft_data()
    {
        QTest::addColumn<int>("leaveAt");
        QTest::addColumn<bool>("kept");
        QTest::newRow("60 s of 100 s") << 60000 << true;
        QTest::newRow("at 2 s") << 2000 << false;
        QTest::newRow("less than 30 s left") << 80000 << false;
    }
    void remembersWhereAClipWasLeft()
    {
        QFETCH(int, leaveAt);
        QFETCH(bool, kept);
        const QString path = MediaClips::long100(mDir);
        // An older entry is dropped unless the new position replaces it.
        VideoPlayDialog::mPlayerPos.insert(path, QVariant::fromValue<qint64>(50000));
        {
            VideoPlayDialog dialog;
            runDialog(dialog, path, [&] {
                QVERIFY(waitStarted(dialog));
                // Opened where it was left.
                QVERIFY(LvTest::waitFor([&] { return dialog.player()->position() >= 50000; }));
                QVERIFY(LvTest::waitFor(
                    [&] { return LvTest::child<QSlider>(&dialog, "seekSlider")->value() >= 50000; }));
                // Paused, the clip is left exactly where it was taken, however long
                // the close takes.
                press(&dialog, Qt::Key_Space);
                QVERIFY(dialog.player()->isPaused());
                LvTest::child<QSlider>(&dialog, "seekSlider")->setValue(leaveAt);
                QVERIFY(LvTest::waitFor([&] { return std::abs(dialog.player()->position() - leaveAt) < 500; }));
            });
        }
        QCOMPARE(VideoPlayDialog::mPlayerPos.contains(path), kept);
        if (kept) {
            const qint64 stored = VideoPlayDialog::mPlayerPos.value(path).toLongLong();
            QVERIFY2(stored >= leaveAt && stored < leaveAt + 1000, qPrintable(QString::number(stored)));
        }
        // The player's late report of the stop at close changed nothing.
        QTest::qWait(50);
        QCOMPARE(VideoPlayDialog::mPlayerPos.contains(path), kept);
    }

    void holdingTheSeekSliderPausesOnlyAPlayingClip()
    {
        VideoPlayDialog dialog;
        runDialog(dialog, MediaClips::long100(mDir), [&] {
            QVERIFY(waitStarted(dialog));
            MediaPlayer *player = dialog.player();
            auto *slider = LvTest::child<QSlider>(&dialog, "seekSlider");
            auto *play = LvTest::child<CoIconButton>(&dialog, "playButton");
            QVERIFY(LvTest::waitFor([&] { return !player->isPaused(); }));
            QCOMPARE(play->iconName(), QStringLiteral("playmin_pause"));

            // A click in the middle seeks to half the range at once; holding pauses.
            QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
            QVERIFY(std::abs(slider->value() - 50000) <= 100000 / slider->width() + 1);
            QVERIFY(LvTest::waitFor([&] { return player->isPaused(); }));
            QMouseEvent drag(QEvent::MouseMove, QPointF(slider->width() / 4, slider->height() / 2), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &drag);
            QVERIFY(std::abs(slider->value() - 25000) <= 100000 / slider->width() + 1);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, slider->height() / 2));
            QVERIFY(LvTest::waitFor([&] { return !player->isPaused(); }));
            QVERIFY(LvTest::waitFor([&] { return std::abs(player->position() - 25000) < 1000; }));

            // Paused by the user: press and release leave it paused.
            play->click();
            QCOMPARE(play->iconName(), QStringLiteral("playmin_play"));
            QVERIFY(player->isPaused());
            QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
            QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
            QVERIFY(LvTest::waitFor([&] { return std::abs(player->position() - 75000) < 1000; }));
            QTest::qWait(200);
            QVERIFY(player->isPaused());
        });
    }

    void volumeKeysAndTheirText()
    {
        VideoPlayDialog dialog;
        useFakeSink(dialog);
        runDialog(dialog, MediaClips::ramp(mDir), [&] {
            QVERIFY(waitStarted(dialog));
            auto *volume = LvTest::child<QSlider>(&dialog, "volumeSlider");
            auto *button = LvTest::child<CoIconButton>(&dialog, "volumeButton");
            QVERIFY(volume->isEnabled() && button->isEnabled());
            volume->setValue(98);
            press(&dialog, Qt::Key_Up);
            QCOMPARE(volume->value(), 100);
            QCOMPARE(dialog.player()->volume(), 1.0);
            QCOMPARE(dialog.osdText(), QStringLiteral("volume 100%"));
            volume->setValue(3);
            press(&dialog, Qt::Key_Down);
            QCOMPARE(volume->value(), 0);
            QCOMPARE(dialog.osdText(), QStringLiteral("volume 0%"));
            volume->setValue(49);
            QCOMPARE(button->iconName(), QStringLiteral("playmin_volume02"));
            volume->setValue(50);
            QCOMPARE(button->iconName(), QStringLiteral("playmin_volume"));
            // Muted it reads 0 % whatever the level.
            press(&dialog, Qt::Key_M);
            QVERIFY(dialog.player()->isMute() && button->isChecked());
            QCOMPARE(dialog.osdText(), QStringLiteral("volume 0%"));
            QElapsedTimer sinceChange;
            sinceChange.start();
            button->click();
            QVERIFY(!dialog.player()->isMute());
            QCOMPARE(dialog.osdText(), QStringLiteral("volume 50%"));
            // The text goes two seconds after the last change (a coarse timer: up to
            // 5 % early). Whether it still shows is only asked when the wait was not
            // stretched by a stalled machine.
            QTest::qWait(1500);
            if (sinceChange.elapsed() < 1800)
                QVERIFY(!dialog.osdText().isEmpty());
            QVERIFY(LvTest::waitFor([&] { return dialog.osdText().isEmpty(); }, 1500));
        });
    }

    void withoutSoundOutputTheVolumeStaysOff()
    {
        VideoPlayDialog dialog;
        dialog.player()->setAudioSinkFactory(nullptr);
        runDialog(dialog, MediaClips::ramp(mDir), [&] {
            QVERIFY(waitStarted(dialog));
            auto *volume = LvTest::child<QSlider>(&dialog, "volumeSlider");
            QVERIFY(!volume->isEnabled());
            QVERIFY(!LvTest::child<CoIconButton>(&dialog, "volumeButton")->isEnabled());
            press(&dialog, Qt::Key_Down);
            press(&dialog, Qt::Key_M);
            QCOMPARE(volume->value(), 100);
            QVERIFY(!dialog.player()->isMute());
            QVERIFY(dialog.osdText().isEmpty());
        });
    }

    void theBarHidesOnlyInAMaximizedWindow()
    {
        VideoPlayDialog dialog;
        runDialog(dialog, MediaClips::long100(mDir), [&] {
            QVERIFY(waitStarted(dialog));
            QWidget *bar = LvTest::child<QWidget>(&dialog, "controlBar");
            QTest::qWait(3400);
            QVERIFY(bar->isVisible());
            QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);

            press(&dialog, Qt::Key_Return);
            QVERIFY(LvTest::waitFor([&] { return dialog.windowState() == Qt::WindowMaximized; }));
            QVERIFY(LvTest::waitFor([&] { return !bar->isVisible(); }, 4000));
            // The video takes the whole window.
            QVERIFY(LvTest::waitFor([&] { return dialog.renderer()->widget()->height() == dialog.height(); }));
            QVERIFY(LvTest::waitFor([&] { return dialog.cursor().shape() == Qt::BlankCursor; }, 4000));
            // The pointer in the bottom zone brings the bar back; a move shows the pointer.
            QTest::mouseMove(&dialog, QPoint(dialog.width() / 2, dialog.height() - 2));
            QVERIFY(bar->isVisible());
            QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);

            press(&dialog, Qt::Key_Enter);
            QVERIFY(LvTest::waitFor([&] { return dialog.windowState() != Qt::WindowMaximized; }));
            QVERIFY(bar->isVisible());
        });
    }

    void frameStepsAt25Fps()
    {
        VideoPlayDialog dialog;
        runDialog(dialog, MediaClips::ramp(mDir), [&] {
            QVERIFY(waitStarted(dialog));
            MediaPlayer *player = dialog.player();
            // Playing: the steps do nothing.
            const qint64 before = player->position();
            press(&dialog, Qt::Key_Comma);
            QTest::qWait(100);
            QVERIFY(player->position() >= before);
            press(&dialog, Qt::Key_Space);
            QVERIFY(player->isPaused());
            LvTest::child<QSlider>(&dialog, "seekSlider")->setValue(2000);
            QVERIFY(LvTest::waitFor([&] { return player->position() == 2000; }));
            press(&dialog, Qt::Key_Comma);
            QVERIFY(LvTest::waitFor([&] { return player->position() == 1940; }));
            press(&dialog, Qt::Key_Period);
            QVERIFY(LvTest::waitFor([&] { return player->position() == 1976; }));
        });
    }

    void windowFitsTheVideo_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QSize>("video");
        QTest::newRow("200 x 100") << "small" << QSize(320, 100);
        QTest::newRow("turned a quarter") << "rotated" << QSize(320, 320);
        QTest::newRow("sound only") << "audio" << QSize(320, 0);
    }
    void windowFitsTheVideo()
    {
        QFETCH(QString, clip);
        QFETCH(QSize, video);
        const QString path = clip == "small" ? MediaClips::small(mDir)
            : clip == "rotated"              ? MediaClips::rotated(mDir)
                                             : MediaClips::audioOnly(mDir);
        QVERIFY(!path.isEmpty());
        VideoPlayDialog dialog;
        useFakeSink(dialog);
        runDialog(dialog, path, [&] {
            QVERIFY(waitStarted(dialog));
            QVERIFY(LvTest::waitFor([&] { return dialog.renderer()->widget()->size() == video; }));
            QWidget *bar = LvTest::child<QWidget>(&dialog, "controlBar");
            QCOMPARE(dialog.size(), QSize(320, video.height() + bar->height()));
            if (clip == "audio") // a sound-only clip still has its volume
                QVERIFY(LvTest::child<QSlider>(&dialog, "volumeSlider")->isEnabled());
            // Turning a quarter swaps the video area and keeps the centre.
            if (clip == "small") {
                const QPoint centre = dialog.frameGeometry().center();
                press(&dialog, Qt::Key_R);
                QCOMPARE(dialog.renderer()->orientation(), 270);
                QVERIFY(LvTest::waitFor([&] { return dialog.renderer()->widget()->size() == QSize(100, 320); }));
                QVERIFY((dialog.frameGeometry().center() - centre).manhattanLength() <= 1);
            }
        });
    }

    void audioTracksAndSpeedInTheMenu()
    {
        const QString path = MediaClips::twoAudio(mDir);
        QVERIFY(!path.isEmpty());
        VideoPlayDialog dialog;
        useFakeSink(dialog);
        runDialog(dialog, path, [&] {
            QVERIFY(waitStarted(dialog));
            auto *tracks = LvTest::child<QMenu>(&dialog, "audioTrackMenu");
            QList<QAction *> entries = tracks->actions();
            QCOMPARE(entries.size(), 2);
            QCOMPARE(entries.at(0)->text(), QStringLiteral("0"));
            QCOMPARE(entries.at(1)->text(), QStringLiteral("1"));
            QVERIFY(entries.at(0)->isChecked() && !entries.at(1)->isChecked());
            entries.at(1)->trigger();
            QCOMPARE(dialog.player()->currentAudioStream(), 1);
            QVERIFY(!entries.at(0)->isChecked() && entries.at(1)->isChecked());
            // The current track stays checked when clicked again.
            entries.at(1)->trigger();
            QVERIFY(entries.at(1)->isChecked());

            // The menu checks the current speed and plays at the one chosen. The menu
            // is closed whatever happens in it, so that its loop always ends.
            auto *speeds = LvTest::child<QMenu>(&dialog, "speedMenu");
            bool checkedNormal = false;
            whenPopup([&](QMenu *menu) {
                checkedNormal = speeds->actions().at(1)->isChecked() && !speeds->actions().at(2)->isChecked();
                menu->setActiveAction(speeds->menuAction());
                QTest::keyClick(menu, Qt::Key_Right);
                if (QApplication::activePopupWidget() != speeds)
                    return;
                speeds->setActiveAction(speeds->actions().at(2));
                QTest::keyClick(speeds, Qt::Key_Return);
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), dialog.mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(&dialog, &event);
            QVERIFY(checkedNormal);
            QCOMPARE(dialog.player()->speed(), 1.5);
        });

        VideoPlayDialog silent;
        runDialog(silent, MediaClips::long100(mDir), [&] {
            QVERIFY(waitStarted(silent));
            const QList<QAction *> entries = LvTest::child<QMenu>(&silent, "audioTrackMenu")->actions();
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first()->text(), QStringLiteral("None"));
            QCOMPARE(entries.first()->data().toInt(), -1);
        });
    }

    void copiesAndSavesTheFrame()
    {
        const QString clip = mDir + QStringLiteral("/clip.final.mp4");
        QFile::remove(clip);
        QVERIFY(QFile::copy(MediaClips::ramp(mDir), clip));
        QString proposed;
        QString answer = mDir + QStringLiteral("/saved.jpg");
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            proposed = request.path;
            return answer;
        });
        auto restore = qScopeGuard([] { SaveUtils::setSaveDialogForTesting(nullptr); });
        VideoPlayDialog dialog;
        runDialog(dialog, clip, [&] {
            QVERIFY(waitStarted(dialog));
            press(&dialog, Qt::Key_Space);
            LvTest::child<QSlider>(&dialog, "seekSlider")->setValue(1000);
            QVERIFY(LvTest::waitFor([&] { return dialog.player()->position() == 1000; }));
            QTest::qWait(100);

            // On a busy machine the frame at the new position may still be on its
            // way: until it is shown, a copy holds the frame shown before the seek,
            // or nothing while no frame is shown at all.
            QImage copied;
            for (int attempt = 0; attempt < 20; ++attempt) {
                QApplication::clipboard()->clear();
                press(&dialog, Qt::Key_C, Qt::ControlModifier);
                LvTest::waitFor([&] { return !QApplication::clipboard()->image().isNull(); }, 3000);
                copied = QApplication::clipboard()->image();
                if (std::abs(MediaClips::centreGrey(copied) - MediaClips::rampGrey(25)) <= 3)
                    break;
                QTest::qWait(250);
            }
            QCOMPARE(copied.size(), QSize(320, 240));
            QVERIFY(std::abs(MediaClips::centreGrey(copied) - MediaClips::rampGrey(25)) <= 3);

            press(&dialog, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(LvTest::waitFor([&] { return QFile::exists(answer); }));
            QCOMPARE(proposed, mDir + QStringLiteral("/clip.jpg"));
            QImageReader reader(answer);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QCOMPARE(reader.size(), QSize(320, 240));

            // A write that fails says so and playing goes on. The capture comes
            // queued, so the message is awaited for as long as it takes to come.
            answer = mDir + QStringLiteral("/no such folder/x.jpg");
            QString message;
            whenModal<QMessageBox>([&](QMessageBox *box) {
                message = box->text();
                box->accept();
            });
            press(&dialog, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(LvTest::waitFor([&] { return !message.isEmpty(); }));
            // Which file, and why.
            QCOMPARE(message, QObject::tr("error/notsaved").arg("x.jpg", QObject::tr("error/nofolder")));
            QVERIFY(dialog.player()->isLoaded());
        });
    }

    void spacePlaysAgainAfterTheEnd()
    {
        VideoPlayDialog dialog;
        runDialog(dialog, MediaClips::small(mDir), [&] {
            QVERIFY(waitStarted(dialog));
            auto *play = LvTest::child<CoIconButton>(&dialog, "playButton");
            QVERIFY(LvTest::waitFor([&] { return play->iconName() == QLatin1String("playmin_play"); }, 5000));
            QVERIFY(!dialog.player()->isPlaying());
            // The end of the 1 s clip: its length at both places, the bar full.
            auto *seek = LvTest::child<QSlider>(&dialog, "seekSlider");
            QVERIFY(seek->maximum() > 0);
            QCOMPARE(seek->value(), seek->maximum());
            QCOMPARE(LvTest::child<QLabel>(&dialog, "timeLabel")->text(), QStringLiteral("00:00:01 / 00:00:01"));
            press(&dialog, Qt::Key_Space);
            QVERIFY(LvTest::waitFor([&] { return dialog.player()->isLoaded() && !dialog.player()->isPaused(); }));
            QCOMPARE(play->iconName(), QStringLiteral("playmin_pause"));
            QVERIFY(dialog.player()->position() < 500);
        });
    }
};

LV_TEST_CLASS(TstVideoPlayDialog)
#include "tst_videoplaydialog.moc"
