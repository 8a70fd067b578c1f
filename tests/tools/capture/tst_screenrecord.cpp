// The screen region recorder: its time and size labels, the one-minute limit, the
// GIF it writes of what lies under its hole, and its start and close, with a clock
// and a file-manager hook of the test's; on a real X server (the test's Xvfb run)
// also over a window whose colour changes per frame.
#include "LvTest.h"

#include "CaptureFixture.h"
#include "FSPathInfo.h"
#include "ScreenRecordDialog.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace CaptureFixture;

namespace
{

// The hooks set in the constructor capture this, so a Recorder has to stay where it was built. The
// test moves the clock by hand, and each path the dialog asks to have shown lands in revealed
// instead of opening a file manager.
struct Recorder {
    ScreenRecordDialog dialog { nullptr };
    // Milliseconds. Starting far from zero means the dialog has to work with the time elapsed
    // since its start, not with the raw clock value.
    qint64 now = 1000000;
    QStringList revealed;

    Recorder()
    {
        dialog.setClock([this] { return now; });
        dialog.setRevealer([this](const FS::PathInfo &location) { revealed << location.path(); });
    }
    // The dialog keeps its output path after a recording ends, so the finished GIF can be deleted
    // here. The path is empty when no recording got as far as a file.
    ~Recorder()
    {
        if (!dialog.outputPath().isEmpty())
            QFile::remove(dialog.outputPath());
    }
    QPushButton *button(const char *name) { return LvTest::child<QPushButton>(&dialog, name); }
    QString time() { return LvTest::child<QLabel>(&dialog, "timeLabel")->text(); }
    QTimer *timer() { return LvTest::child<QTimer>(&dialog, "frameTimer"); }
    // atMs counts from the start of the recording, not from the previous tick: tick(33) followed
    // by tick(66) puts the clock at start + 66. Call begin() first, as it sets start.
    void tick(qint64 atMs)
    {
        now = start + atMs;
        LvTest::fireTimer(timer());
    }
    // Returns false when the window is not exposed in time or when the click on Start did not lead
    // to a recording.
    bool begin()
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        // Taken before the click, while the clock stands still, so the dialog and tick() count
        // from the same moment.
        start = now;
        QTest::mouseClick(button("startButton"), Qt::LeftButton);
        return dialog.isRecording();
    }
    qint64 start = 0;
};

// gifsicle's listing of a GIF, empty when the tool is missing.
QString gifInfo(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gifsicle"));
    if (tool.isEmpty())
        return QString();
    QProcess process;
    process.start(tool, { QStringLiteral("--info"), path });
    // If the tool cannot be started or prints nothing, the result is empty, just as when it is
    // missing, and the caller skips its checks.
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Reads until the reader returns a null image, so a missing file gives an empty list and a damaged
// one gives the frames before the damage. logical receives the size the reader reports before any
// frame is decoded.
QList<QImage> gifFrames(const QString &path, QSize *logical)
{
    QImageReader reader(path);
    *logical = reader.size();
    QList<QImage> frames;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        frames << frame;
    return frames;
}

} // namespace

// In the cases that use them, the fake displays or the target window are declared before the
// Recorder. They are then destroyed after it and outlast the dialog that reads them.
class TstScreenRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeLabelAndTheMinute()
    {
        FakeDisplays displays({ { QRect(0, 0, 2000, 1500), 1.0, Qt::red } });
        Recorder recorder;
        QCOMPARE(recorder.time(), QStringLiteral("00:00"));
        QVERIFY(!recorder.button("stopButton")->isEnabled());
        QVERIFY(recorder.begin());
        // A timeout each 33 ms is about 30 frames a second.
        QCOMPARE(recorder.timer()->interval(), 33);
        QVERIFY(!recorder.button("startButton")->isEnabled());
        QVERIFY(recorder.button("stopButton")->isEnabled());
        // The frame keeps its size while recording.
        QCOMPARE(recorder.dialog.minimumSize(), recorder.dialog.maximumSize());
        // The exact frame count at the end relies on no real timeout slipping in between the ticks
        // fired by hand.
        recorder.tick(33);
        QCOMPARE(recorder.time(), QStringLiteral("00:00"));
        // This is 2500 ms. The label drops the fraction and shows 2 seconds, where rounding up
        // from the half would show 3.
        recorder.tick(61500 - 60000 + 1000);
        QCOMPARE(recorder.time(), QStringLiteral("00:02"));
        // The last millisecond before the limit still records and takes a frame.
        recorder.tick(59999);
        QCOMPARE(recorder.time(), QStringLiteral("00:59"));
        QVERIFY(recorder.dialog.isRecording());
        QVERIFY(recorder.revealed.isEmpty());
        // The limit is inclusive: at exactly 60000 ms the tick itself ends the recording, without
        // a click on Stop, and the file is revealed once.
        recorder.tick(60000);
        QVERIFY(!recorder.dialog.isRecording());
        QVERIFY(!recorder.timer()->isActive());
        QCOMPARE(recorder.revealed, QStringList { recorder.dialog.outputPath() });
        QVERIFY(recorder.button("startButton")->isEnabled());
        QVERIFY(!recorder.button("stopButton")->isEnabled());
        QVERIFY(recorder.dialog.minimumSize() != recorder.dialog.maximumSize());
        QSize logical;
        // Three frames; the tick that reached the minute took none.
        QCOMPARE(gifFrames(recorder.dialog.outputPath(), &logical).size(), 3);
    }

    void sizeLabelAndTheHole()
    {
        Recorder recorder;
        recorder.dialog.resize(400, 300);
        recorder.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&recorder.dialog));
        QWidget *area = recorder.dialog.captureArea();
        // The layout's margin is 2 on every side.
        QCOMPARE(area->width(), 396);
        QCOMPARE(area->pos(), QPoint(2, 2));
        // The height is read from the area rather than written as a number, because it depends on
        // how much room the controls below it take.
        QCOMPARE(LvTest::child<QLabel>(&recorder.dialog, "sizeLabel")->text(),
            QStringLiteral("396 x %1").arg(area->height()));
        const QRegion mask = recorder.dialog.mask();
        // The hole is the part left out of the window's mask. The two points after it must stay in
        // the mask: (1, 1) lies in the 2 pixel margin and (200, 295) in the strip under the hole,
        // near the bottom of the 300 pixel high window.
        QVERIFY(!mask.contains(area->geometry().center()));
        QVERIFY(mask.contains(QPoint(1, 1)));
        QVERIFY(mask.contains(QPoint(200, 295)));
        // The label has to follow at once, with no wait in between: 500 less the two margins of 2
        // is 496.
        recorder.dialog.resize(500, 360);
        QCOMPARE(LvTest::child<QLabel>(&recorder.dialog, "sizeLabel")->text(),
            QStringLiteral("496 x %1").arg(area->height()));
    }

    void unwritableTemporaryFolderDoesNotStart_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing folder") << true;
        // A file where the folder should be refuses new files even to root.
        QTest::newRow("a file in its place") << false;
    }
    void unwritableTemporaryFolderDoesNotStart()
    {
        QFETCH(bool, missing);
        FakeDisplays displays({ { QRect(0, 0, 2000, 1500), 1.0, Qt::red } });
        QTemporaryDir holder;
        const QString file = holder.filePath(QStringLiteral("plain"));
        QVERIFY(LvTest::writeFile(file, "x"));
        // The variable belongs to the whole process. It is put back right after the click and
        // before the checks, because a failing QVERIFY returns from the function and would leave
        // later cases with the bad folder.
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(missing ? holder.filePath(QStringLiteral("gone")) : file));
        Recorder recorder;
        recorder.dialog.show();
        QTest::mouseClick(recorder.button("startButton"), Qt::LeftButton);
        qputenv("TMPDIR", old);
        QVERIFY(!recorder.dialog.isRecording());
        QVERIFY(recorder.button("startButton")->isEnabled());
        QVERIFY(!recorder.button("stopButton")->isEnabled());
        QVERIFY(!recorder.timer()->isActive());
        QVERIFY(recorder.dialog.outputPath().isEmpty());
        // The failed start must leave no file of its own beside the one written above.
        QCOMPARE(QDir(holder.path()).entryList(QDir::Files), QStringList { QStringLiteral("plain") });
    }

    void closeWhileRecordingFinishesTheFile()
    {
        FakeDisplays displays({ { QRect(0, 0, 2000, 1500), 1.0, Qt::blue } });
        Recorder recorder;
        QVERIFY(recorder.begin());
        recorder.tick(33);
        recorder.tick(66);
        QTest::mouseClick(recorder.button("closeButton"), Qt::LeftButton);
        QVERIFY(!recorder.dialog.isVisible());
        QVERIFY(!recorder.dialog.isRecording());
        QCOMPARE(recorder.revealed, QStringList { recorder.dialog.outputPath() });
        QVERIFY(recorder.dialog.outputPath().endsWith(QLatin1String(".gif")));
        QSize logical;
        // Starting takes no frame itself, so the two ticks give two frames.
        QCOMPARE(gifFrames(recorder.dialog.outputPath(), &logical).size(), 2);
        // Close while idle only closes.
        Recorder idle;
        idle.dialog.show();
        QTest::mouseClick(idle.button("closeButton"), Qt::LeftButton);
        QVERIFY(!idle.dialog.isVisible());
        QVERIFY(idle.revealed.isEmpty());
    }

    void theWrittenGif()
    {
        FakeDisplays displays({ { QRect(0, 0, 2000, 1500), 1.0, Qt::red } });
        Recorder recorder;
        QVERIFY(recorder.begin());
        // Measured at scale 1.0, where the hole's size is also the pixel size of the first frame,
        // which the later frames have to match.
        const QSize hole = recorder.dialog.captureArea()->size();
        recorder.tick(33);
        displays.setColor(0, Qt::green);
        recorder.tick(66);
        // A tick whose screen query fails gives no frame.
        displays.setDisplays({});
        recorder.tick(99);
        // A scale change keeps the frames at the first one's size.
        displays.setDisplays({ { QRect(0, 0, 2000, 1500), 2.0, Qt::blue } });
        // At scale 2.0 the same area covers twice as many pixels each way, so this frame has to be
        // scaled down to fit.
        recorder.tick(132);
        QTest::mouseClick(recorder.button("stopButton"), Qt::LeftButton);

        const QString path = recorder.dialog.outputPath();
        QSize logical;
        const QList<QImage> frames = gifFrames(path, &logical);
        QCOMPARE(logical, hole);
        // Four ticks, less the one without a display.
        QCOMPARE(frames.size(), 3);
        const QColor expected[] = { Qt::red, Qt::green, Qt::blue };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(frames.at(i).size(), hole);
            const QColor centre = frames.at(i).pixelColor(hole.width() / 2, hole.height() / 2);
            // The three channel differences are added up, which leaves room for small shifts from
            // the GIF's palette: (250, 5, 0) against pure red gives 10 and passes.
            QVERIFY2(qAbs(centre.red() - expected[i].red()) + qAbs(centre.green() - expected[i].green())
                        + qAbs(centre.blue() - expected[i].blue())
                    < 24,
                qPrintable(centre.name()));
        }
        const QString info = gifInfo(path);
        if (info.isEmpty())
            QSKIP("gifsicle is not installed: the comment and image sizes are not checked");
        QVERIFY2(info.contains(QLatin1String("Lumivandra")), qPrintable(info));
        QVERIFY2(info.contains(QLatin1String("loop forever")), qPrintable(info));
        const QString size = QStringLiteral("%1x%2").arg(hole.width()).arg(hole.height());
        // The logical screen and every image have the hole's size.
        QCOMPARE(info.count(QStringLiteral("+ image #")), 3);
        // One match for the logical screen and three for the images. The leading space keeps a
        // size such as 396x240 from matching inside 1396x240.
        QCOMPARE(info.count(QStringLiteral(" ") + size), 4);
    }

    void recordsAWindowThroughTheHoleOnX()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (the Xvfb run of this test)");
        QWidget target;
        // Without a frame or a window manager the target sits exactly at (0, 0). The dialog's
        // rectangle, from (50, 50) to about (370, 290), then lies wholly over its 600 x 500 area.
        target.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        target.setAutoFillBackground(true);
        target.setGeometry(0, 0, 600, 500);
        auto paint = [&target](const QColor &color) {
            QPalette palette = target.palette();
            palette.setColor(QPalette::Window, color);
            target.setPalette(palette);
            target.repaint();
            // Gives the X server time to show the new colour. The event loop runs meanwhile, so
            // the recorder's real timer can add frames, but the test's clock stands still and the
            // minute is not used up.
            QTest::qWait(100);
        };
        paint(Qt::red);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        Recorder recorder;
        recorder.dialog.setGeometry(50, 50, 320, 240);
        QVERIFY(recorder.begin());
        // Frames taken during this wait are red, the same as the first colour below, so they merge
        // into the first entry of seen.
        QTest::qWait(200);
        const QColor colors[] = { Qt::red, Qt::yellow, Qt::cyan };
        for (int i = 0; i < 3; ++i) {
            paint(colors[i]);
            // Fired by hand so that each colour gets a tick even if the real timer was late.
            recorder.tick(33 * (i + 1));
        }
        QTest::mouseClick(recorder.button("stopButton"), Qt::LeftButton);
        QSize logical;
        const QList<QImage> frames = gifFrames(recorder.dialog.outputPath(), &logical);
        QVERIFY(frames.size() >= 3);
        // The frame's own timer ticks too while the window repaints: the frames show
        // the window's colours in their order, each for one or more frames.
        QStringList seen;
        // Runs of one colour collapse to a single entry: red, red, yellow, cyan, cyan becomes red,
        // yellow, cyan. A colour that came back later would add a fourth entry and fail the
        // comparison.
        for (const QImage &frame : frames) {
            const QString name = frame.pixelColor(logical.width() / 2, logical.height() / 2).name();
            if (seen.isEmpty() || seen.last() != name)
                seen << name;
        }
        QCOMPARE(seen,
            QStringList({ QColor(colors[0]).name(), QColor(colors[1]).name(), QColor(colors[2]).name() }));
    }
};

LV_TEST_CLASS(TstScreenRecord)
#include "tst_screenrecord.moc"
