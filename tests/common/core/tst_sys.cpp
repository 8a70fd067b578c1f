/*
 * Tests the desktop and thread helpers of CoSys, and the event filter that turns wheel events into
 * scroll-phase events. Thread helpers are checked from inside short-lived threads, which write
 * their findings to locals that are read after wait(). Clipboard and wallpaper tests read back
 * what was stored, through QMimeData and GSettings. The scroll tests send made-up wheel events and
 * collect what arrives at the application object.
 */
#include "LvTest.h"

#include "CoGio.h"
#include "CoSys.h"
#include "FSPathInfo.h"

#include <QClipboard>
#include <QMimeData>
#include <QWindow>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr quint64 kTwoMiB = 2097152;

// Records the scroll-phase events that reach the application object.
class PhaseRecorder : public QObject
{
public:
    QList<int> seen;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application sees the events of all objects in its thread, so the
        // receiver has to be compared as well as the type.
        if (watched == QCoreApplication::instance()
            && (event->type() == ScrollPhaseBegan || event->type() == ScrollPhaseEnded))
            seen.append(event->type());
        // False lets the event go on to its receiver: the recorder only watches.
        return false;
    }
};

// Callback for pasteFilesFromClipboard. The context pointer must be a QStringList: it receives the
// action first and then one local path per URL.
bool recordPaths(Qt::DropAction action, const QMimeData *data, void *context)
{
    auto *out = static_cast<QStringList *>(context);
    out->append(action == Qt::CopyAction ? QStringLiteral("copy") : QStringLiteral("other"));
    for (const QUrl &url : data->urls())
        out->append(url.toLocalFile());
    return true;
}

QString gsettingsString(const char *key)
{
    // The caller owns both the settings object and the string read from it, so each is released
    // here once the text has been copied into a QString.
    GSettings *settings = g_settings_new("org.gnome.desktop.background");
    gchar *value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    g_object_unref(settings);
    return text;
}

class TstSys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Desktop-picture tests write to an in-memory settings backend, never to the
        // user's desktop.
        qputenv("GSETTINGS_BACKEND", "memory");
    }

    void stackSizeRule_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<quint64>("hard");
        QTest::addColumn<quint64>("threadDefault");
        QTest::addColumn<int>("expected");
        // The rule gives 2 MiB only if the limit is known, the hard limit is at least 2 MiB and
        // the thread default is smaller than that. Otherwise it gives 0, which QThread takes as
        // the system default. Here 2097152 is just enough, and 2097151 in the next row is not.
        QTest::newRow("hard limit exactly 2 MiB") << true << kTwoMiB << quint64(1 << 20) << int(kTwoMiB);
        QTest::newRow("one byte less") << true << kTwoMiB - 1 << quint64(1 << 20) << 0;
        // All bits set is how an unlimited resource limit appears, and as an unsigned number it
        // passes the comparison with 2 MiB.
        QTest::newRow("unlimited") << true << ~quint64(0) << quint64(1 << 20) << int(kTwoMiB);
        QTest::newRow("query failed") << false << ~quint64(0) << quint64(1 << 20) << 0;
        QTest::newRow("larger default kept") << true << ~quint64(0) << quint64(8 << 20) << 0;
        // 2097152 - 4096 = 2093056 is still below 2 MiB, so the size is raised.
        QTest::newRow("default just below") << true << ~quint64(0) << kTwoMiB - 4096 << int(kTwoMiB);
    }
    void stackSizeRule()
    {
        QFETCH(bool, known);
        QFETCH(quint64, hard);
        QFETCH(quint64, threadDefault);
        QFETCH(int, expected);
        QCOMPARE(CoSys::stackSizeFor(known, hard, threadDefault), expected);
    }

    void workerThreadGetsAtLeastTwoMiB()
    {
        size_t stack = 0;
        std::unique_ptr<QThread> thread(QThread::create([&stack] {
            pthread_attr_t attr;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                // The thread measures its own stack. If the query fails, the size stays 0 and the
                // check after wait() fails.
                pthread_attr_getstacksize(&attr, &stack);
                pthread_attr_destroy(&attr);
            }
        }));
        // Must come before start(), since a stack size set on a running thread has no effect on
        // it.
        CoSys::initThreadStackSize(thread.get());
        const int cached = CoSys::threadStackSize();
        // Either value is right, depending on the limits of the machine. With 0 the system default
        // must itself reach 2 MiB for the check below to hold.
        QVERIFY(cached == 0 || cached == int(kTwoMiB));
        thread->start();
        QVERIFY(thread->wait(10000));
        QVERIFY2(stack >= kTwoMiB, qPrintable(QString::number(stack)));
        CoSys::initThreadStackSize(nullptr); // no thread: nothing to do, no crash
    }

    // Only the calling thread yields: the thread that started it keeps its share.
    void backgroundThreadYieldsToTheOthers()
    {
        // On Linux the nice value belongs to a thread, and PRIO_PROCESS with a thread id reads
        // that thread alone.
        const int mine = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        // 100 lies outside the nice range of -20 to 19, so a reading that was never taken cannot
        // pass for a real one.
        int before = 100, after = 100;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            before = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
            CoSys::lowerThreadPriority();
            after = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        }));
        thread->start();
        QVERIFY(thread->wait(10000));
        QCOMPARE(before, mine);
        // The kernel caps the nice value at 19, hence the minimum.
        QCOMPARE(after, qMin(mine + CoSys::BackgroundNice, 19));
        QCOMPARE(::getpriority(PRIO_PROCESS, id_t(::gettid())), mine);
    }

    void clipboardFiles()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Known text goes in first, to show that the refused call with an empty list leaves the
        // clipboard as it was.
        clipboard->setText(QStringLiteral("kept"));
        QVERIFY(!CoSys::copyFilesToClipboard({}, false));
        QCOMPARE(clipboard->text(), QStringLiteral("kept"));
        QVERIFY(!CoSys::hasFilesInClipboard());
        QStringList pasted;
        QVERIFY(!CoSys::pasteFilesFromClipboard(recordPaths, &pasted));
        QVERIFY(pasted.isEmpty());

        const QStringList paths{"/tmp/a b.jpg", "/tmp/c#1.png"};
        QVERIFY(CoSys::copyFilesToClipboard(paths, true));
        QVERIFY(CoSys::hasFilesInClipboard());
        const QMimeData *data = clipboard->mimeData();
        QCOMPARE(data->urls().size(), 2);
        // The action stands on the first line, followed by one encoded URL per line without a
        // final line feed. The space becomes %20 and the # becomes %23; a bare # would start a URL
        // fragment and cut the file name short.
        QCOMPARE(QString::fromUtf8(data->data("x-special/gnome-copied-files")),
                 QStringLiteral("cut\nfile:///tmp/a%20b.jpg\nfile:///tmp/c%231.png"));
        QCOMPARE(data->data("application/x-kde-cutselection"), QByteArray("1"));
        QVERIFY(CoSys::pasteFilesFromClipboard(recordPaths, &pasted));
        // The callback is given a copy action although the files were put there as cut.
        QCOMPARE(pasted, QStringList({"copy", "/tmp/a b.jpg", "/tmp/c#1.png"}));

        QVERIFY(CoSys::copyFilesToClipboard({"/tmp/x.jpg"}, false));
        QVERIFY(clipboard->mimeData()->data("x-special/gnome-copied-files").startsWith("copy\n"));
        // The KDE entry marks a cut only, so a copy must not carry it.
        QVERIFY(!clipboard->mimeData()->hasFormat("application/x-kde-cutselection"));

        auto *web = new QMimeData;
        // A web address is a URL but not a local file, so it does not count as a file in the
        // clipboard.
        web->setUrls({QUrl("https://example.org/a.jpg")});
        clipboard->setMimeData(web);
        QVERIFY(!CoSys::hasFilesInClipboard());
    }

    void mailArgumentsAreNotQuoted()
    {
        const QString subject = QStringLiteral("say \"hi\" \\ $(x) `y`");
        const QStringList args = CoSys::emailArguments(subject, "body", {"/tmp/a\".jpg", "-b.jpg"});
        // The subject comes through unchanged, with quotes, backslash, $( ) and backticks:
        // arguments handed over as a list need no shell quoting. Every file gets an --attach of
        // its own.
        QCOMPARE(args, QStringList({"--utf8", "--subject", subject, "--body", "body", "--attach", "/tmp/a\".jpg",
                                    "--attach", "-b.jpg"}));
    }

    void noShareOnThisDesktop()
    {
        QVERIFY(!CoSys::isShareAvailable());
        QVERIFY(!CoSys::openShareFiles({"/tmp/a.jpg"}));
    }

    void wallpaper_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("option");
        QTest::newRow("fill") << 0 << "zoom";
        QTest::newRow("fit") << 1 << "scaled";
        QTest::newRow("stretch") << 2 << "stretched";
        QTest::newRow("center") << 3 << "centered";
        QTest::newRow("other is center") << 4 << "centered";
    }
    void wallpaper()
    {
        QFETCH(int, mode);
        QFETCH(QString, option);
        QTemporaryDir dir;
        const QString picture = LvTest::newTempDir(dir) + "/my picture.png";
        QImage(4, 4, QImage::Format_RGB32).save(picture);

        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        QVERIFY(!CoSys::isWallpaperSupported());
        QVERIFY(!CoSys::setWallpaper(FS::PathInfo::fromPath(picture), mode));

        // The variable may hold several names separated by colons, and GNOME as one of them is
        // enough. The answer changes within the same process, so it must not be cached.
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        QVERIFY(CoSys::isWallpaperSupported());
        QVERIFY(!CoSys::setWallpaper(FS::PathInfo::fromPath(picture + ".missing"), mode));
        QVERIFY(CoSys::setWallpaper(FS::PathInfo::fromPath(picture), mode));
        QCOMPARE(gsettingsString("picture-options"), option);
        // The picture name has a space on purpose: the stored URI must be fully encoded, with %20
        // in its place.
        QCOMPARE(gsettingsString("picture-uri"), QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void scrollPhases_data()
    {
        // Each step: phase, pixel delta y; expected events before any end timer runs.
        QTest::addColumn<QList<int>>("phases");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("endsByTimer");
        const int B = ScrollPhaseBegan, E = ScrollPhaseEnded;
        QTest::newRow("reported phases") << QList<int>{Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollEnd}
                                         << QList<int>{0, 3, 3, 0} << QList<int>{B, E} << false;
        // Momentum after the end must not begin a second scroll, even though its pixel deltas are
        // not zero.
        QTest::newRow("momentum after the end")
            << QList<int>{Qt::ScrollBegin, Qt::ScrollEnd, Qt::ScrollMomentum, Qt::ScrollMomentum}
            << QList<int>{0, 0, 5, 5} << QList<int>{B, E} << false;
        // Every event has an angle delta of 120, so only the pixel delta tells the devices apart:
        // zero means a wheel, which gives no phase events.
        QTest::newRow("mouse wheel") << QList<int>{Qt::NoScrollPhase, Qt::NoScrollPhase} << QList<int>{0, 0}
                                     << QList<int>{} << false;
        // Pixel deltas without a phase begin a scroll at the first event. Nothing reports its end,
        // so a timer has to supply it.
        QTest::newRow("touchpad without phases")
            << QList<int>{Qt::NoScrollPhase, Qt::NoScrollPhase, Qt::NoScrollPhase} << QList<int>{2, 4, 1}
            << QList<int>{B} << true;
        QTest::newRow("end without begin") << QList<int>{Qt::ScrollEnd} << QList<int>{0} << QList<int>{} << false;
    }
    void scrollPhases()
    {
        QFETCH(QList<int>, phases);
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, expected);
        QFETCH(bool, endsByTimer);
        NativeEventFilter filter;
        PhaseRecorder recorder;
        qApp->installEventFilter(&recorder);
        // Qt calls the filter installed last first, so this one handles a wheel event before the
        // recorder sees it.
        qApp->installEventFilter(&filter);
        QWindow window;
        QWidget widget; // widgets see the same event after its window: ignored
        for (int i = 0; i < phases.size(); ++i) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(0, deltas.at(i)), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::ScrollPhase(phases.at(i)), false);
            QCoreApplication::sendEvent(&window, &event);
            QWheelEvent again(event);
            QCoreApplication::sendEvent(&widget, &again);
        }
        QCOMPARE(recorder.seen, expected);
        if (endsByTimer) {
            // Exactly one more event is awaited, and it has to be the end.
            QVERIFY(LvTest::waitFor([&] { return recorder.seen.size() == expected.size() + 1; }));
            QCOMPARE(recorder.seen.last(), int(ScrollPhaseEnded));
        }
        qApp->removeEventFilter(&filter);
        qApp->removeEventFilter(&recorder);
    }
};

} // namespace

LV_TEST_CLASS(TstSys)
#include "tst_sys.moc"
