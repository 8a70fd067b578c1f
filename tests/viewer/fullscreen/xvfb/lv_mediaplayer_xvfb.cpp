// Plays a clip in the media player dialog on a real display (the test runs it under
// Xvfb), once through the OpenGL output and once through the raster output, and
// saves a screenshot of each into the folder given as argument. Fails when an
// output is not the kind asked for or shows no picture.
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "LvTest.h"
#include "MediaClips.h"
#include "MediaPlayer.h"
#include "VideoOutput.h"
#include "VideoPlayDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Waits by turning the event loop, so that timers, painting and playback go on meanwhile; a sleep
// would stop them.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A picture of many colours at the centre of the video area.
bool showsPicture(const QImage &shot, const QRect &video)
{
    QSet<QRgb> colours;
    // Samples every fifth pixel each way. The mask keeps the upper four bits of each channel, so
    // near shades count once: 0x123456 and 0x1f3a5c both become 0x103050. An empty area gives no
    // colours and so no picture.
    for (int y = video.top(); y < video.bottom(); y += 5)
        for (int x = video.left(); x < video.right(); x += 5)
            colours.insert(shot.pixel(x, y) & 0xf0f0f0);
    return colours.size() > 8;
}

// Gives 0 when the output passed, else 1, also when the dialog ends before the checks. All is set
// up before exec blocks; the queued callback then does the work inside exec's event loop.
int shoot(const QString &clip, const QString &out, bool openGL)
{
    const char *kind = openGL ? "opengl" : "raster";
    VideoOutput::setPreferOpenGL(openGL);
    VideoPlayDialog dialog;
    QStringList css;
    for (const char *name : {"common.css", "theme.css", "dialog.css", "common_post.css"})
        css << CoResource::themePath(QString::fromLatin1(name));
    CoResource::setStyleSheetFromCssList(&dialog, css, CoResource::themePath(QStringLiteral("theme.define")));
    // Only a view of the sink, which the factory hands over to its caller; null until the factory
    // has been called.
    FakeAudioSink *sink = nullptr;
    dialog.player()->setAudioSinkFactory([&sink] {
        auto made = std::make_unique<FakeAudioSink>();
        sink = made.get();
        return made;
    });
    // The fake sink plays in real time.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (sink && dialog.player()->isLoaded())
            sink->advance((now - last) / 1e6);
        // Moved on also while nothing is loaded, so that the time before is not fed to the sink in
        // one jump. A late tick loses nothing: 12 ms since the last one advance the sink by 12.
        last = now;
    });
    driver.start(5);
    int result = 1;
    QTimer::singleShot(0, &dialog, [&] {
        // Shot once the clip is playing: how long its first frames take to come
        // depends on the machine's load, not on the player.
        QElapsedTimer playing;
        playing.start();
        // Ten frames, or a minute at most. Running out of time is not reported here; the frame
        // count is looked at again after the shot.
        while (dialog.player()->presentedFrames() < 10 && playing.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle(300);
        // The volume text over the picture.
        QTest::keyClick(&dialog, Qt::Key_Down);
        settle(200);
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = dialog.frameGeometry().adjusted(-10, -10, 10, 10);
        // Window 0 is the whole screen, so this takes what the display shows, not what the widgets
        // would paint into an image.
        const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const QString file = out + QStringLiteral("/mediaplayer-%1.png").arg(QLatin1String(kind));
        // The video's place within the shot: with the dialog's inside at (100, 120) on the screen,
        // the video widget at (0, 30) in it and the shot starting at (90, 90), it begins at (10,
        // 60).
        const QRect video(dialog.renderer()->widget()->mapTo(&dialog, QPoint(0, 0)) + dialog.geometry().topLeft()
                              - area.topLeft(),
                          dialog.renderer()->widget()->size());
        const bool rightKind = dialog.renderer()->kind() == (openGL ? VideoOutput::OpenGL : VideoOutput::Raster);
        // The order matters: save comes last in its condition, so a shot without a picture leaves
        // no file behind.
        if (!rightKind)
            std::fprintf(stderr, "lv_mediaplayer_xvfb: no %s output\n", kind);
        else if (shot.isNull() || !showsPicture(shot, video) || !shot.save(file))
            std::fprintf(stderr, "lv_mediaplayer_xvfb: no picture through the %s output\n", kind);
        else if (dialog.player()->presentedFrames() < 10)
            std::fprintf(stderr, "lv_mediaplayer_xvfb: the %s output did not play\n", kind);
        else
            result = 0;
        if (result == 0)
            std::printf("%s (%lld frames shown, %lld dropped)\n", qPrintable(file),
                        dialog.player()->presentedFrames(), dialog.player()->droppedFrames());
        // Reached after a failed check too; exec would otherwise go on waiting.
        dialog.reject();
    });
    dialog.exec(clip);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application exists, so that settings are looked for in a throwaway home from
    // the start.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (argc < 2) {
        std::fprintf(stderr, "usage: lv_mediaplayer_xvfb <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out) || !CoResource::loadBinaryResource(CoResource::defaultBundlePath())
        || !CoResource::setTheme(QStringLiteral("basic"))) {
        std::fprintf(stderr, "lv_mediaplayer_xvfb: no output folder or no resource bundle\n");
        return 1;
    }
    CoIconButton::setThemeDefPath(CoResource::themePath(QStringLiteral("theme.define")));
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load(QStringLiteral("en"));
    const QString clip = home.path() + QStringLiteral("/testcard.mp4");
    // Six seconds at 25 frames, so 150 frames, in the many colours showsPicture needs, with a tone
    // so that there is sound to play.
    if (!LvTest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=6", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=48000:duration=6", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                         "-c:a", "aac", clip})) {
        std::fprintf(stderr, "lv_mediaplayer_xvfb: the clip could not be made\n");
        return 1;
    }
    int failures = 0;
    // Both outputs are tried even when the first fails.
    failures += shoot(clip, out, true);
    failures += shoot(clip, out, false);
    return failures == 0 ? 0 : 1;
}
