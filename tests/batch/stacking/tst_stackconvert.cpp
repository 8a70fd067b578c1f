/*
 * Checks the parts of the stacking worker around the merging itself: images turned into float
 * matrices, matrices turned back into images, and a body's items spread over the filter threads.
 * The conversions are called inside a filter job and compared with values worked out by hand. For
 * the thread runner, a recording body notes which items ran and on which threads, and a processor
 * collects the progress values.
 */
#include "LvTest.h"

#include "StackFixture.h"

#include <QMutex>
#include <QThread>
#include <set>

using namespace StackFixture;

namespace {

// A body that records the items it ran and the threads it ran on.
class StackRecordingBody : public ImageStacksBody
{
public:
    // The body holds pointers so that its copies from copyBody record into the same containers.
    // The test owns these, and they must outlive the body and its copies.
    QMutex *lock = nullptr;
    // A multiset, because a plain set would hide an item that ran twice.
    std::multiset<int> *items = nullptr;
    std::set<Qt::HANDLE> *threads = nullptr;
    QString bodyName() const override { return QStringLiteral("StackRecordingBody"); }
    ImageStacksBody *copyBody() const override { return new StackRecordingBody(*this); }
    void runRange(int start, int end) override
    {
        // One lock covers both containers, as ranges may run on several threads at once.
        QMutexLocker l(lock);
        for (int i = start; i < end; ++i)
            items->insert(i);
        threads->insert(QThread::currentThreadId());
    }
};

// The worker's frame: images to shot matrices and back, and the body runner.
class TstStackConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imagesBecomeBlueGreenRedFloats()
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        // The alpha differs per column while the expected values ignore it: colours must come
        // through unchanged even where alpha is 0.
        const int alphas[3] = {0, 128, 255};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgba(10 * x + 1, 20 * y + 2, 30 + x + y, alphas[x]));
        std::vector<cv::Mat> matrices;
        runJob(2, [&](StackJobWorker &w, int from, int to) {
            std::vector<QImage> shots{image, image.convertToFormat(QImage::Format_RGB32)};
            matrices = w.convertImagelist(shots, from, to);
        });
        QCOMPARE(matrices.size(), size_t(2));
        for (const cv::Mat &m : matrices) {
            QCOMPARE(m.type(), CV_32FC3);
            QCOMPARE(m.rows, 2);
            QCOMPARE(m.cols, 3);
        }
        // At x = 2, y = 1 the pixel has red 21, green 22 and blue 33, so the matrix must hold (33,
        // 22, 21).
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(matrices[0].at<cv::Vec3f>(y, x), cv::Vec3f(float(30 + x + y), float(20 * y + 2), float(10 * x + 1)));
    }

    void resultsRoundHalfUpAndClamp()
    {
        cv::Mat m(1, 3, CV_32FC3);
        // Channels are blue, green, red: 254.5 rounds to 255, -0.4 gives 0 and 300 is limited to
        // 255.
        m.at<cv::Vec3f>(0, 0) = cv::Vec3f(254.5f, -0.4f, 300.0f);
        // 0.5 must become 1, where rounding half to even would give 0; 127.49 stays at 127.
        m.at<cv::Vec3f>(0, 1) = cv::Vec3f(0.5f, 127.49f, 1.0f);
        m.at<cv::Vec3f>(0, 2) = cv::Vec3f(-20.0f, 255.0f, 0.0f);
        QImage image, other;
        runJob(3, [&](StackJobWorker &w, int from, int to) {
            image = w.getResult(m, from, to);
            other = w.getResult(cv::Mat(2, 4, CV_32FC1, cv::Scalar(3)), from, to);
        });
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(0, 0), qRgba(255, 0, 255, 255));
        QCOMPARE(image.pixel(1, 0), qRgba(1, 127, 1, 255));
        QCOMPARE(image.pixel(2, 0), qRgba(0, 255, 0, 255));
        // Another type: an image of the matrix's size, not converted.
        QCOMPARE(other.size(), QSize(4, 2));
        QCOMPARE(other.format(), QImage::Format_ARGB32);
    }

    void callThreadRunsEveryItemOnceOnFilterThreads()
    {
        QMutex lock;
        std::multiset<int> items;
        std::set<Qt::HANDLE> threads;
        StackRecordingBody body;
        body.lock = &lock;
        body.items = &items;
        body.threads = &threads;
        Qt::HANDLE controllerThread = nullptr;
        const QList<int> progress = runJobWithProgress(4, [&](StackJobWorker &w, int from, int to) {
            // Noted inside the job, so the check below can tell the thread that calls callThread
            // from those that run the items.
            controllerThread = QThread::currentThreadId();
            w.callThread(body.bodyName(), 37, &body, from, to);
            // An unknown name runs nothing.
            w.callThread(QStringLiteral("WarpInvoker"), 5, &body, from, to);
        }, 10, 70);
        std::multiset<int> expected;
        for (int i = 0; i < 37; ++i)
            expected.insert(i);
        // Also covers the call with the unknown name: had it run, items 0 to 4 would be present
        // twice.
        QCOMPARE(items, expected);
        QVERIFY(!threads.count(controllerThread));
        QVERIFY(!threads.count(QThread::currentThreadId()));
        QVERIFY(!progress.isEmpty());
        // The range 10 to 70 belongs to the job, so progress must end exactly at 70 and not at
        // 100.
        QCOMPARE(progress.last(), 70);
        for (int v : progress)
            QVERIFY(v >= 10 && v <= 70);
    }
};

} // namespace

LV_TEST_CLASS(TstStackConvert)
#include "tst_stackconvert.moc"
