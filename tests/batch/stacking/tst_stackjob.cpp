/*
 * Runs the whole stacking job, from a parameter map to the merged image, and checks what it
 * reports and leaves behind. jobParameters builds the map, runStacking drives a worker through the
 * 0 to 90 progress range, and the outcome carries the result code, progress and image. The worker
 * also keeps resultImages, the shots followed by the merge, which must survive a cancelled run.
 * Separate tests cover the PSNR measure, the similarity order built on it, alignment with its
 * fallback, and running out of memory.
 */
#include "LvTest.h"

#include "CoSettings.h"
#include "StackFixture.h"

#include <QPainter>
#include <cmath>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace StackFixture;

namespace {

using JobRanges = QMap<QString, QPair<int, int>>;

// A photo-like shot: gradients and a few shapes.
QImage jobShot(int w, int h, int shift = 0)
{
    // The shift alters only the red ramp, so two shots of one size differ while green and blue
    // stay equal outside the rectangle: at the top left, red is 0 with shift 0 and 9 with shift 9.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 3 + shift) % 256, (y * 5) % 256, ((x + y) * 2) % 256));
    QPainter p(&image);
    p.fillRect(w / 4, h / 4, w / 5, h / 6, QColor(200, 40, 90));
    return image;
}

QVariantMap jobParameters(const QList<QImage> &shots, bool hdr, bool align)
{
    // The list is wrapped as one QList<QImage> value, so it has to be read back as that same type.
    return {{"imageList", QVariant::fromValue(shots)}, {"usehdr", hdr}, {"usealign", align}, {"path", "/tmp/a.jpg"}};
}

int jobLevel(const QImage &image)
{
    // One corner pixel is enough to tell uniform shots apart.
    return qRed(image.pixel(0, 0));
}

} // namespace

// The "imagestacks" job: stages, similarity order, sizes, cancellation.
class TstStackJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stagesOfTheFourFlagPairs()
    {
        // The flags are HDR, then alignment. Work starts at 1, each stage begins where the one
        // before ends, and the last ends at 90. The map is ordered by name, so the order written
        // here does not matter.
        QCOMPARE(FilterImageStacksWorker::stageRanges(false, false, 0, 90),
                 (JobRanges{{"convert", {1, 3}}, {"resize", {3, 6}}, {"focus", {6, 90}}}));
        // Alignment takes the place of the resize stage and gets most of the range, 2 to 54.
        QCOMPARE(FilterImageStacksWorker::stageRanges(false, true, 0, 90),
                 (JobRanges{{"convert", {1, 2}}, {"align", {2, 54}}, {"focus", {54, 90}}}));
        QCOMPARE(FilterImageStacksWorker::stageRanges(true, false, 0, 90),
                 (JobRanges{{"convert", {1, 1}}, {"resize", {1, 2}}, {"hdr", {2, 90}}}));
        // Sorting appears only when both flags are set. Its range, 1 to 1, has no width, so it
        // moves the progress nowhere.
        QCOMPARE(FilterImageStacksWorker::stageRanges(true, true, 0, 90),
                 (JobRanges{{"sort", {1, 1}}, {"convert", {1, 2}}, {"align", {2, 24}}, {"hdr", {24, 90}}}));
    }

    void aFocusJobReportsFromOneAndKeepsItsImages()
    {
        FilterImageStacksWorker worker;
        const StackJobOutcome out =
            runStacking(worker, jobParameters({jobShot(80, 70), jobShot(80, 70, 9)}, false, false), 0, 90);
        QCOMPARE(out.filterResult, 0);
        QVERIFY(!out.progress.isEmpty());
        // The first report is the start of the conversion stage, 1, not the lower bound 0.
        QCOMPARE(out.progress.first(), 1);
        QCOMPARE(out.progress.last(), 90);
        // Two shots and their merge; the job's image must be the last of the three.
        QCOMPARE(worker.resultImages.size(), size_t(3));
        QCOMPARE(out.image.size(), QSize(80, 70));
        QCOMPARE(out.image, worker.resultImages.back());
        QVERIFY(!worker.alignmentFellBack());
    }

    void psnrOfUniformShots()
    {
        double p102 = 0, p91 = 0, p64 = 0, same = 0, gray = 0;
        runJob(2, [&](StackJobWorker &w, int from, int to) {
            // Levels 30 and 132 differ by 102 in each channel, so the mean square is 10404 and 10
            // * log10(65025 / 10404) is 7.96 dB. Differences of 91 and 64 give 8.95 and 12.0 dB; a
            // larger figure means more alike.
            p102 = w.getPSNR(uniformShot(8, 6, 30), uniformShot(8, 6, 132), from, to);
            p91 = w.getPSNR(uniformShot(8, 6, 30), uniformShot(8, 6, 121), from, to);
            p64 = w.getPSNR(uniformShot(8, 6, 30), uniformShot(8, 6, 94), from, to);
            same = w.getPSNR(uniformShot(8, 6, 30), uniformShot(8, 6, 30), from, to);
            // Shots of one byte a pixel are compared as ARGB32 copies.
            gray = w.getPSNR(uniformShot(8, 6, 30).convertToFormat(QImage::Format_Grayscale8),
                             uniformShot(8, 6, 132).convertToFormat(QImage::Format_Grayscale8), from, to);
        });
        QVERIFY(std::fabs(p102 - 10 * std::log10(65025.0 / (102 * 102))) < 1e-9);
        QVERIFY(std::fabs(p102 - 7.96) < 0.01);
        QVERIFY(std::fabs(p91 - 8.95) < 0.01);
        QVERIFY(std::fabs(p64 - 12.0) < 0.01);
        // Equal shots have a mean square of zero, which must come out as positive infinity so that
        // they rank above every finite figure.
        QVERIFY(std::isinf(same) && same > 0);
        QCOMPARE(gray, p102);
    }

    void aSmallerCandidateIsReadMirrored()
    {
        QImage reference(4, 4, QImage::Format_ARGB32), candidate(3, 3, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reference.setPixel(x, y, qRgb(10 * x + y, 0, 0));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                candidate.setPixel(x, y, qRgb(7 * x + 3 * y + 1, 0, 0));
        // Column and row 3 of the reference read the candidate's column and row 2.
        const int map[4] = {0, 1, 2, 2};
        double sum = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Only red differs, so the squared difference is shared over three channels. At x
                // = 3, y = 0 the reference is 30 and the candidate, read at column 2, is 15: the
                // difference 15 adds 225 / 3 = 75.
                const double d = (10 * x + y) - (7 * map[x] + 3 * map[y] + 1);
                sum += d * d / 3.0;
            }
        double p = 0;
        runJob(1, [&](StackJobWorker &w, int from, int to) { p = w.getPSNR(reference, candidate, from, to); });
        // The sum is averaged over the reference's 16 pixels, not the candidate's 9.
        QVERIFY(std::fabs(p - 10 * std::log10(65025.0 / (sum / 16))) < 1e-9);
    }

    void similarityOrder()
    {
        // The first shot is the reference and keeps its place. In b, the last shot equals the
        // reference yet stays last, because 94 reaches 12 dB and ends the scan before it. In c,
        // 121 gives only 8.95 dB, so the scan goes on and finds the identical shot.
        std::vector<QImage> a, b, c;
        runJob(3, [&](StackJobWorker &w, int from, int to) {
            // 7.96 dB and 8.95 dB: the closer one first.
            a = w.sortImage({uniformShot(6, 5, 30), uniformShot(6, 5, 132), uniformShot(6, 5, 121)}, from, to);
            // 12 dB stops the scan at the first candidate.
            b = w.sortImage({uniformShot(6, 5, 30), uniformShot(6, 5, 94), uniformShot(6, 5, 30)}, from, to);
            // An identical shot is the most similar.
            c = w.sortImage({uniformShot(6, 5, 30), uniformShot(6, 5, 121), uniformShot(6, 5, 30)}, from, to);
        });
        QCOMPARE((std::vector<int>{jobLevel(a[0]), jobLevel(a[1]), jobLevel(a[2])}), (std::vector<int>{30, 121, 132}));
        QCOMPARE((std::vector<int>{jobLevel(b[0]), jobLevel(b[1]), jobLevel(b[2])}), (std::vector<int>{30, 94, 30}));
        QCOMPARE((std::vector<int>{jobLevel(c[0]), jobLevel(c[1]), jobLevel(c[2])}), (std::vector<int>{30, 30, 121}));
    }

    void shotsAreCutToTheirCommonTopLeft()
    {
        for (bool hdr : {false, true}) {
            FilterImageStacksWorker worker;
            // Neither shot has the expected size: width 399 comes from one and height 300 from the
            // other, so each side must be minimised on its own.
            const QImage big = jobShot(400, 300), other = jobShot(399, 301, 5);
            const StackJobOutcome out = runStacking(worker, jobParameters({big, other}, hdr, false), 0, 90);
            QCOMPARE(out.filterResult, 0);
            QCOMPARE(out.image.size(), QSize(399, 300));
            QCOMPARE(worker.resultImages.size(), size_t(3));
            // Both sides are brought to RGB32 so that the comparison is about colours and not
            // storage format. In the HDR round this also shows that the stored shot is the
            // received one, without the look.
            QCOMPARE(worker.resultImages[0].convertToFormat(QImage::Format_RGB32),
                     big.copy(0, 0, 399, 300).convertToFormat(QImage::Format_RGB32));
            QCOMPARE(worker.resultImages[1].size(), QSize(399, 300));
        }
    }

    void alignmentFallsBackInTheOpen()
    {
        FilterImageStacksWorker worker;
        // The log is compared from this length on, so text written by earlier tests cannot satisfy
        // the check.
        const QString before = CoSettings::getLogs();
        // Flat shots offer no features to match, so alignment cannot succeed. The job must still
        // finish, cutting the shots to the smaller width 120 and the smaller height 89.
        const StackJobOutcome out =
            runStacking(worker, jobParameters({uniformShot(120, 90, 80), uniformShot(121, 89, 120)}, false, true), 0,
                        90);
        QCOMPARE(out.filterResult, 0);
        QCOMPARE(out.image.size(), QSize(120, 89));
        QVERIFY(worker.alignmentFellBack());
        QVERIFY(CoSettings::getLogs().mid(before.size()).contains("Alignment fell back"));
        // The shots keep their order.
        QCOMPARE(jobLevel(worker.resultImages[0]), 80);
        QCOMPARE(jobLevel(worker.resultImages[1]), 120);
    }

    void focusStackingWithAlignmentKeepsTheOrder()
    {
        const cv::Mat picture = texturedPicture(300, 420, 17);
        // The same view, brighter, then darker, each moved a little.
        auto view = [&](int dx, int dy, double offset) {
            cv::Mat shot;
            // The 10-pixel margin keeps every view inside the 420 x 300 picture: the largest move,
            // 6, ends at column 416. A rectangle reaching outside would raise an OpenCV error.
            picture(cv::Rect(10 + dx, 10 + dy, 400, 280)).convertTo(shot, CV_8UC3, 1.0, offset);
            return shotImage(shot);
        };
        FilterImageStacksWorker worker;
        const StackJobOutcome out =
            runStacking(worker, jobParameters({view(0, 0, 0), view(6, -4, 30), view(-5, 3, -30)}, false, true), 0, 90);
        QCOMPARE(out.filterResult, 0);
        QVERIFY(!worker.alignmentFellBack());
        QCOMPARE(worker.resultImages.size(), size_t(4));
        // Adds up grey on every fourth pixel both ways. The sum is not divided by the pixel count,
        // so it compares images of about equal size only.
        auto brightness = [&](int i) {
            const QImage &im = worker.resultImages[size_t(i)];
            double sum = 0;
            for (int y = 0; y < im.height(); y += 4)
                for (int x = 0; x < im.width(); x += 4)
                    sum += qGray(im.pixel(x, y));
            return sum;
        };
        // The input goes normal, brighter, darker, which is neither rising nor falling, so a job
        // that reordered the shots by brightness would fail one of these checks.
        QVERIFY(brightness(1) > brightness(0));
        QVERIFY(brightness(0) > brightness(2));
    }

    void alignedShotsMergeToTheReference()
    {
        // Three 1200 x 800 views of one picture: moved, and moved and turned by 1°.
        const cv::Mat picture = texturedPicture(900, 1300, 21);
        auto view = [&](double dx, double dy, double degrees) {
            // With WARP_INVERSE_MAP the matrix leads from shot to picture coordinates. The added
            // 50 centres the 1200 x 800 view in the 1300 x 900 picture; a 1° turn moves the
            // corners by about 10 pixels at most, so the views stay inside.
            cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(600, 400), degrees, 1.0);
            m.at<double>(0, 2) += 50 + dx;
            m.at<double>(1, 2) += 50 + dy;
            cv::Mat shot;
            cv::warpAffine(picture, shot, m, cv::Size(1200, 800), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
            return shot;
        };
        const cv::Mat reference = view(0, 0, 0);
        FilterImageStacksWorker worker;
        const StackJobOutcome out = runStacking(
            worker, jobParameters({shotImage(reference), shotImage(view(12, -7, 0)), shotImage(view(-9, 5, 1))},
                                  false, true),
            0, 90);
        QCOMPARE(out.filterResult, 0);
        QVERIFY(!worker.alignmentFellBack());
        const QSize size = out.image.size();
        // Cutting to the common area may cost a border, but less than 100 pixels in either
        // direction.
        QVERIFY(size.width() > 1100 && size.height() > 700);
        cv::Mat result(size.height(), size.width(), CV_8UC3);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = out.image.pixel(x, y);
                result.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(qBlue(p)), uchar(qGreen(p)), uchar(qRed(p)));
            }
        // The reference's region at the best offset.
        double best = 0;
        // The outcome does not say where the common area lies in the reference, so offsets of 0 to
        // 30 are tried on both axes. The bounds keep the rectangle inside the reference; a result
        // larger than it leaves best at 0 and fails.
        for (int oy = 0; oy + size.height() <= 800 && oy <= 30; ++oy)
            for (int ox = 0; ox + size.width() <= 1200 && ox <= 30; ++ox)
                best = std::max(best, cv::PSNR(result, reference(cv::Rect(ox, oy, size.width(), size.height()))));
        QVERIFY2(best >= 30.0, qPrintable(QString::number(best)));
    }

    void aCancelDuringAlignmentKeepsTheLastImages()
    {
        FilterImageStacksWorker worker;
        const QImage a = shotImage(texturedPicture(240, 320, 9)), b = shotImage(texturedPicture(240, 320, 10));
        // A complete run first, so that the worker holds three images to keep.
        runStacking(worker, jobParameters({a, b}, false, false), 0, 90);
        QCOMPARE(worker.resultImages.size(), size_t(3));
        const QImage kept = worker.resultImages.back();
        // Conversion ends at 2; the alignment runs from 2 to 54.
        const StackJobOutcome out = runStacking(worker, jobParameters({a, b, a}, false, true), 0, 90, 3);
        QCOMPARE(out.filterResult, 1);
        QVERIFY(out.image.isNull());
        QCOMPARE(worker.resultImages.size(), size_t(3));
        QCOMPARE(worker.resultImages.back(), kept);
    }

    void emptyOneAndCancelled()
    {
        FilterImageStacksWorker worker;
        // An empty list of shots gives a null image, which is what a default QImage compares equal
        // to.
        QCOMPARE(runStacking(worker, jobParameters({}, true, false), 0, 90).image, QImage());
        const StackJobOutcome one = runStacking(worker, jobParameters({jobShot(50, 40)}, false, false), 0, 90);
        QCOMPARE(one.image.size(), QSize(50, 40));
        QCOMPARE(worker.resultImages.size(), size_t(2));
        // Cancelled before the merge: no image, the last merge's images stay.
        const QImage kept = worker.resultImages.back();
        // Starts as a real 1 x 1 image, so a null one afterwards must have come from processImage.
        QImage cancelled(1, 1, QImage::Format_ARGB32);
        StackJobWorker stacking;
        stacking.resultImages = worker.resultImages;
        runJobOn(stacking, 2, [&](StackJobWorker &w, int from, int to) {
            w.controller()->abortRequest(QStringLiteral("test"));
            // The qualified name calls FilterImageStacksWorker's own version directly, bypassing
            // virtual dispatch and with it any override in StackJobWorker.
            cancelled = w.FilterImageStacksWorker::processImage(
                QImage(), jobParameters({jobShot(60, 40), jobShot(60, 40, 7)}, true, true), from, to);
        });
        QVERIFY(cancelled.isNull());
        QCOMPARE(stacking.resultImages.size(), size_t(2));
        QCOMPARE(stacking.resultImages.back(), kept);
    }

    void runningOutOfMemoryEndsTheJob()
    {
        // In a child process whose address space cannot hold the shots as floats.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const QList<QImage> shots{jobShot(3000, 2000), jobShot(3000, 2000, 4)};
            FilterWorkerController controller(2);
            StackJobWorker worker;
            QImage result(1, 1, QImage::Format_ARGB32);
            const QString before = CoSettings::getLogs();
            worker.job = [&](StackJobWorker &w, int from, int to) {
                // The limit is set inside the job, once the controller and worker exist, so that
                // the shortage falls on the merge and not on their setup.
                rlimit limit{};
                getrlimit(RLIMIT_AS, &limit);
                QFile status(QStringLiteral("/proc/self/status"));
                qint64 vmKb = 0;
                if (status.open(QIODevice::ReadOnly))
                    for (const QByteArray &line : status.readAll().split('\n'))
                        if (line.startsWith("VmSize:"))
                            vmKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
                // VmSize is in kilobytes, so this allows 40 MB more than is mapped now, in bytes.
                // One 3000 x 2000 shot with three floats a pixel needs 72 million bytes and cannot
                // fit. Only the soft limit changes.
                limit.rlim_cur = rlim_t(vmKb + 40 * 1024) * 1024;
                setrlimit(RLIMIT_AS, &limit);
                result = w.FilterImageStacksWorker::processImage(QImage(), jobParameters(shots, false, false), from, to);
            };
            controller.processImage(nullptr, &worker, stackOnePixel(), ActionProperty("imagestacks", {}), 0, 0, 90);
            const bool logged = CoSettings::getLogs().mid(before.size()).contains("The merge failed");
            // Success needs both a null image and the logged failure. _exit leaves at once,
            // without the exit handlers and buffered output inherited from the parent, and keeps
            // the child from running the remaining tests.
            _exit(result.isNull() && logged ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Tells a normal exit from death by a signal, as an exception nobody caught would cause;
        // the exit code means something only in the first case.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

LV_TEST_CLASS(TstStackJob)
#include "tst_stackjob.moc"
