// The resize worker: the size rule as one table, and real batch runs through the
// progress dialog on small JPEGs: the written file, cancelling while a photo is
// scaled, and stopping a worker whose filter request is never answered.
#include "BatchFixture.h"

#include "BatchProcessor.h"
#include "BatchResizeWorker.h"
#include "FS.h"
#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "IMGImage.h"
#include "MediaFixture.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <atomic>

namespace {

// The kernel behind the "fast" resampling, replaced by a gate: it tells that a scale
// runs and holds it until the run is cancelled or the test lets it go.
std::atomic<int> gResizeGateEntered{0};
// Both gate variables are atomic because the kernel uses them on a filter thread while the test
// sets and reads them on its own.
std::atomic<bool> gResizeGateOpen{false};

// Stands in for the scaling kernel without touching the request, so no pixels are produced here. A
// test that lets a run through this gate can check how the run is stopped, not what the picture
// looks like.
void resizeGateKernel(FilterThreadWorkerReq *, const QVariantMap &, FilterThreadWorker *runner)
{
    // Counted before the loop, so a test that sees a value above 0 knows the kernel has been
    // entered and can press Stop while the scale counts as running.
    ++gResizeGateEntered;
    QElapsedTimer clock;
    clock.start();
    // The time limit of 20 seconds is a last way out, so that a cancel that does not arrive cannot
    // hold the filter thread for good. It is longer than the 10 seconds in which the cancelling
    // test expects its result.
    while (!gResizeGateOpen && !runner->isCanceled() && clock.elapsed() < 20000)
        QThread::msleep(2);
}

// A resize worker whose filter requests go to a processor that no controller
// serves: they are never answered.
class UnansweredResizeWorker : public BatchResizeWorker
{
public:
    // The base start runs first and the silent processor is set after it, so that it has the last
    // word over a processor chosen during the base start.
    void start() override
    {
        BatchResizeWorker::start();
        setFilterProcessor(&mSilent);
    }

private:
    // The cast gives the null pointer a type, which selects the constructor that takes a
    // controller holder. As a member the processor exists before start() hands out its address.
    FilterProcessor mSilent{static_cast<FilterWorkerControllerHolder *>(nullptr)};
};

} // namespace

// The size rule is checked directly through the static calculateSize, without files or threads.
// The other tests build a dialog with newRun, start it, and watch its signals, its log and the
// output folder.
class TstBatchResize : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // The folder of the current test, with the run number as its last part. No two tests share
    // one, so a file left by an earlier test cannot satisfy an existence check.
    QString mDir;
    int mRuns = 0;

    // A dialog over the files with the subfolder "output" and the prefix "resize_".
    BatchProcessor *newRun(BatchWorker *worker, const QStringList &files, const QVariantMap &parameters)
    {
        // With this location and naming, photo.jpg in mDir is written as output/resize_photo.jpg
        // below mDir, which is the path the tests look for.
        SaveLocationConfig location;
        location.type = SaveLocationConfig::Subfolder;
        location.subfolder = "output";
        SaveNameConfig naming;
        naming.basicType = SaveNameConfig::Prefix;
        naming.basicPrefix = "resize_";
        // The dialog has no parent, so each test deletes the one it gets.
        auto *dialog = new BatchProcessor;
        dialog->setTiming(BatchFixture::quickTiming());
        // A copy takes the title, so the caller's map stays as it was. A title already among the
        // parameters would be replaced.
        QVariantMap all = parameters;
        all.insert("title", "Resize");
        dialog->setData(worker, files, {}, all, location, naming, SaveOptionConfig());
        return dialog;
    }
    // Joins the text of all text edits below the dialog, so a search does not depend on which of
    // them shows a message.
    QString fullLog(BatchProcessor *dialog) const
    {
        QStringList texts;
        for (QTextEdit *edit : dialog->findChildren<QTextEdit *>())
            texts << edit->toPlainText();
        return texts.join('\n');
    }

private Q_SLOTS:
    // Puts the gate in place of the "Scale" kernel for all tests of this class. The spec is read
    // from the existing table entry and passed on unchanged, so just the function differs.
    void initTestCase()
    {
        // Before the first filter processor makes the controller's runners, which copy
        // the kernel table.
        FilterKernelRegistry::add("Scale", &resizeGateKernel, false, FilterKernelRegistry::table().value("Scale").spec);
    }

    // Runs before each test function and also before each row of a data table.
    void init()
    {
        mDir = LvTest::newTempDir(mTemp) + "/" + QString::number(++mRuns);
        QDir().mkpath(mDir);
        // The gate is global, so the state left by the last test must be cleared: an old count
        // would make the cancelling test press Stop before its own scale has begun.
        gResizeGateEntered = 0;
        gResizeGateOpen = false;
    }

    // Each row gives the rule, the photo's size, the expected size and whether the result fills a
    // box instead of keeping the photo's proportions. A rule that names one side derives the
    // other: 4000 x 3000 with a longer side of 1600 gives 3000 * 1600 / 4000 = 1200.
    void calculateSize_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("fill");
        const QVariantMap longer1600{{"axis", "longer"}, {"length", 1600}};
        QTest::newRow("longer, landscape") << longer1600 << QSize(4000, 3000) << QSize(1600, 1200) << false;
        QTest::newRow("longer, portrait") << longer1600 << QSize(3000, 4000) << QSize(1200, 1600) << false;
        QTest::newRow("longer, square") << longer1600 << QSize(3000, 3000) << QSize(1600, 1600) << false;
        // Without "enlargement" a length above the photo's own side leaves the size alone. With
        // it, the next row grows the height too: 3000 * 5000 / 4000 = 3750.
        QTest::newRow("longer above the photo") << QVariantMap{{"axis", "longer"}, {"length", 5000}}
                                                << QSize(4000, 3000) << QSize(4000, 3000) << false;
        QTest::newRow("longer above the photo, enlarged")
            << QVariantMap{{"axis", "longer"}, {"length", 5000}, {"enlargement", true}} << QSize(4000, 3000)
            << QSize(5000, 3750) << false;
        // The derived side is cut, not rounded: 4000 * 500 / 3000 is 666.67 and becomes 666.
        QTest::newRow("shorter, landscape") << QVariantMap{{"axis", "shorter"}, {"length", 500}} << QSize(4000, 3000)
                                            << QSize(666, 500) << false;
        QTest::newRow("shorter, square by its width") << QVariantMap{{"axis", "shorter"}, {"length", 500}}
                                                      << QSize(3001, 3001) << QSize(500, 500) << false;
        QTest::newRow("width, truncated") << QVariantMap{{"axis", "width"}, {"length", 1000}} << QSize(3000, 2000)
                                          << QSize(1000, 666) << false;
        QTest::newRow("height") << QVariantMap{{"axis", "height"}, {"length", 300}} << QSize(700, 400)
                                << QSize(525, 300) << false;
        // Unlike the derived sides above, a ratio rounds to the nearest pixel: 33 % of 1001 is
        // 330.33 and gives 330, while in the next row 50 % of 3 is 1.5 and gives 2.
        QTest::newRow("ratio 33") << QVariantMap{{"axis", "ratio"}, {"ratio", 33}} << QSize(1001, 1001)
                                  << QSize(330, 330) << false;
        QTest::newRow("ratio, half rounds up") << QVariantMap{{"axis", "ratio"}, {"ratio", 50}} << QSize(3, 3)
                                               << QSize(2, 2) << false;
        // 1 % of 10 is 0.1, which would round to an empty picture, so each side is held at 1 or
        // more.
        QTest::newRow("ratio, at least one pixel") << QVariantMap{{"axis", "ratio"}, {"ratio", 1}} << QSize(10, 10)
                                                   << QSize(1, 1) << false;
        // The ratio is limited to 1 to 100. A missing value reads as 0 and so ends at 1 % as well,
        // and 250 ends at 100 %.
        QTest::newRow("ratio 0 is 1 %") << QVariantMap{{"axis", "ratio"}, {"ratio", 0}} << QSize(1000, 500)
                                        << QSize(10, 5) << false;
        QTest::newRow("ratio missing is 1 %") << QVariantMap{{"axis", "ratio"}} << QSize(1000, 500) << QSize(10, 5)
                                              << false;
        QTest::newRow("ratio 250 is 100 %") << QVariantMap{{"axis", "ratio"}, {"ratio", 250}} << QSize(1000, 500)
                                            << QSize(1000, 500) << false;
        // A box that does not fit is shrunk with its own proportions kept: the width limits it,
        // 1000 / 1280 = 0.78125, and 800 * 0.78125 = 625.
        QTest::newRow("box larger than the photo")
            << QVariantMap{{"axis", "size"}, {"width", 1280}, {"height", 800}} << QSize(1000, 1000)
            << QSize(1000, 625) << true;
        QTest::newRow("box larger than the photo, enlarged")
            << QVariantMap{{"axis", "size"}, {"width", 1280}, {"height", 800}, {"enlargement", true}}
            << QSize(1000, 1000) << QSize(1280, 800) << true;
        // Here the height is the limit: 600 / 800 = 0.75 turns the box of 800 x 800 into 600 x
        // 600.
        QTest::newRow("box higher than the photo")
            << QVariantMap{{"axis", "size"}, {"width", 800}, {"height", 800}} << QSize(1000, 600) << QSize(600, 600)
            << true;
        // A box that fits is taken as it is, although its proportions differ from the photo's.
        QTest::newRow("box inside the photo") << QVariantMap{{"axis", "size"}, {"width", 500}, {"height", 400}}
                                              << QSize(1000, 1000) << QSize(500, 400) << true;
        // The length is present but must have no effect under this rule.
        QTest::newRow("original") << QVariantMap{{"axis", "original"}, {"length", 10}} << QSize(640, 480)
                                  << QSize(640, 480) << false;
        // 70000 x 32000 passes 2^31: computed in 64 bits, then limited to 32767.
        QTest::newRow("long sides do not wrap") << QVariantMap{{"axis", "width"}, {"length", 32000}}
                                                << QSize(40000, 70000) << QSize(32000, 32767) << false;
    }
    void calculateSize()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QSize, source);
        QFETCH(bool, fill);
        bool filled = !fill; // the call sets it either way
        QTEST(BatchResizeWorker::calculateSize(parameters, source, &filled), "expected");
        QCOMPARE(filled, fill);
        // The fill flag is optional: a null pointer is accepted and the size stays the same.
        QTEST(BatchResizeWorker::calculateSize(parameters, source, nullptr), "expected");
    }

    // Follows one photo through a whole run and checks what must survive the scaling: format, Exif
    // data, modification time and the picture itself. The empty interpolation does not lead
    // through the gate, which is closed here.
    void resizesIntoTheOutputFolder()
    {
        const QString src = BatchFixture::writeJpeg(mDir + "/photo.jpg", 400, 300);
        QVERIFY(!src.isEmpty());
        QVERIFY(MediaFixture::setExif(src, {{"Exif.Image.Make", "Lumi Bench"}}));
        // A time far in the past, so that the check at the end cannot be met by the time at which
        // the output was written.
        QVERIFY(FS::setFileTime(src, 0, 1500000000));

        QPointer<BatchProcessor> dialog =
            newRun(new BatchResizeWorker, {src}, {{"axis", "longer"}, {"length", 200}, {"interpolation", ""}});
        // The spies are connected before start(), so no signal of the run can be missed.
        QSignalSpy succeeded(dialog.data(), &BatchProcessor::success);
        QSignalSpy finished(dialog.data(), QOverload<>::of(&BatchProcessor::finished));
        dialog->start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(succeeded.size(), 1);
        const QString dst = mDir + "/output/resize_photo.jpg";
        QCOMPARE(succeeded.at(0).at(1).toString(), dst);
        const IMG::Image written(dst);
        QCOMPARE(written.size(), QSize(200, 150));
        QCOMPARE(written.format(), QString("jpeg"));
        QCOMPARE(MediaFixture::exifValue(dst, "Exif.Image.Make"), QString("Lumi Bench"));
        QCOMPARE(QFileInfo(dst).lastModified().toSecsSinceEpoch(), qint64(1500000000));
        // The picture is the source's, scaled: its corners keep their colours.
        const QImage pixels = written.qImage();
        const QImage source = BatchFixture::gradient(400, 300);
        // The output is half the size, so pixel 2 lies over source pixel 4, and 197 over 395. The
        // tolerance of 24 leaves room for JPEG loss and for the mixing of neighbours. A flipped or
        // blank picture would fail at one of the two corners.
        QVERIFY(ImageFixture::near(pixels.pixel(2, 2), source.pixel(4, 4), 24));
        QVERIFY(ImageFixture::near(pixels.pixel(197, 147), source.pixel(395, 295), 24));
        delete dialog;
    }

    // Stop while the scale runs: the photo is reported failed and nothing is written
    // for it; the run goes no further.
    void cancellingWhileScaling()
    {
        // The second photo is there to show that the run stops after the first: it must be neither
        // reported nor written.
        const QString first = BatchFixture::writeJpeg(mDir + "/first.jpg", 320, 240);
        const QString second = BatchFixture::writeJpeg(mDir + "/second.jpg", 320, 240);
        // The "fast" interpolation is what sends the scale into the gate kernel.
        QPointer<BatchProcessor> dialog =
            newRun(new BatchResizeWorker, {first, second}, {{"axis", "ratio"}, {"ratio", 50}, {"interpolation", "fast"}});
        QSignalSpy failed(dialog.data(), &BatchProcessor::error);
        QSignalSpy succeeded(dialog.data(), &BatchProcessor::success);
        dialog->start();
        // Stop must fall into the scale itself, so the test waits for the kernel to be entered
        // before it clicks.
        QVERIFY(LvTest::waitFor([] { return gResizeGateEntered > 0; }, 10000));
        auto *stop = LvTest::child<QPushButton>(dialog.data(), "stopButton");
        QVERIFY(stop->isEnabled());
        stop->click();
        // The 10 seconds are shorter than the kernel's own limit of 20, so a failure seen here
        // comes from the cancel and not from the gate timing out.
        QVERIFY(LvTest::waitFor([&] { return failed.size() == 1; }, 10000));
        QCOMPARE(failed.at(0).at(0).toString(), first);
        // The log is searched for the text key itself, so this check needs a run without
        // translated texts.
        QVERIFY(LvTest::waitFor([&] { return fullLog(dialog).contains("status/cancelled"); }, 5000));
        QVERIFY(fullLog(dialog).contains("first.jpg"));
        QVERIFY(fullLog(dialog).contains("status/failed"));
        QCOMPARE(succeeded.size(), 0);
        QVERIFY(!QFileInfo::exists(mDir + "/output/resize_first.jpg"));
        QVERIFY(!QFileInfo::exists(mDir + "/output/resize_second.jpg"));
        // Opened before the dialog goes, so that a kernel still waiting would leave at its next
        // poll.
        gResizeGateOpen = true;
        delete dialog;
    }

    // A request that no one answers: Stop still ends the thread within a wait slice
    // and reports the photo failed.
    void stoppingWithoutAnAnswer()
    {
        const QString src = BatchFixture::writeJpeg(mDir + "/photo.jpg", 64, 48);
        QPointer<BatchProcessor> dialog = newRun(new UnansweredResizeWorker, {src}, {{"axis", "ratio"}, {"ratio", 50}});
        QSignalSpy failed(dialog.data(), &BatchProcessor::error);
        QSignalSpy finished(dialog.data(), QOverload<>::of(&BatchProcessor::finished));
        dialog->start();
        // The worker waits for its answer.
        QTest::qWait(300);
        // After 300 ms the run has neither failed nor ended, so the Stop below meets a worker that
        // is still waiting.
        QCOMPARE(failed.size(), 0);
        QCOMPARE(finished.size(), 0);
        auto *stop = LvTest::child<QPushButton>(dialog.data(), "stopButton");
        QVERIFY(stop->isEnabled());
        stop->click();
        // Without an answer the thread ends only because the worker gives up.
        QVERIFY(finished.wait(5000));
        // The error may be delivered after the finished signal, so it gets a wait of its own.
        QVERIFY(LvTest::waitFor([&] { return failed.size() == 1; }, 2000));
        QCOMPARE(failed.at(0).at(0).toString(), src);
        QVERIFY(!QFileInfo::exists(mDir + "/output/resize_photo.jpg"));
        delete dialog;
    }
};

// The moc output is included after this line because the class with Q_OBJECT is defined in this
// source file and not in a header.
LV_TEST_CLASS(TstBatchResize)
#include "tst_batchresize.moc"
