#include "LvTest.h"

#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"
#include "AddressSpaceLimit.h"
#include "FilterNewsprintEngine.h"
#include "FilterNewsprintWorker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

QImage newsprint(FilterWorkerControllerHolder &holder, const QImage &src, const QVariantMap &parameters)
{
    FilterNewsprintWorker worker;
    const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, src, parameters);
    return f.image;
}

} // namespace

class TstNewsprint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An engine whose matrices cannot be had, or one asked for more than the widest
    // cell, fails the run. First in the class: no filter thread has made a malloc
    // arena yet whose reserve could still serve the matrices under the cap. Without
    // a controller a run that went on would return its unwritten result instead of
    // a null image.
    void unbuildableEnginesFailTheRun()
    {
        const QImage src = KernelHarness::randomPremultiplied(16, 9, 4);
        FilterNewsprintWorker worker;
        QVERIFY(worker.processImage(src, {{"cellWidth", 1e9}}, 0, 100).isNull());
        {
            const LvTest::AddressSpaceLimit limit(quint64(4) << 20);
            QVERIFY(limit.isSet());
            QVERIFY(worker.processImage(src, {{"cellWidth", 500}}, 0, 100).isNull());
        }
        QVERIFY(!worker.processImage(src, {{"cellWidth", 500}}, 0, 100).isNull());
    }

    // Cells of one pixel: a 2 x 2 matrix of the thresholds 0, 63, 127 and 191, each
    // weighing 4 of 16 in every 3 x 3 window, so a flat grey turns into one of five
    // levels on every pixel, whatever the screen angles.
    void flatGreyOnSinglePixelCells_data()
    {
        QTest::addColumn<int>("grey");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 63;
        QTest::newRow("63") << 63 << 63;
        QTest::newRow("64") << 64 << 127;
        QTest::newRow("127") << 127 << 127;
        QTest::newRow("128") << 128 << 191;
        QTest::newRow("191") << 191 << 191;
        QTest::newRow("192") << 192 << 255;
        QTest::newRow("255") << 255 << 255;
    }
    void flatGreyOnSinglePixelCells()
    {
        QFETCH(int, grey);
        QFETCH(int, expected);
        FilterWorkerControllerHolder holder(3);
        const QImage src = WorkerHarness::grey(11, 7, grey);
        for (const QVariant &cell : {QVariant(), QVariant(0), QVariant(1), QVariant(-1), QVariant(0.4)}) {
            QVariantMap parameters;
            if (cell.isValid())
                parameters.insert("cellWidth", cell);
            QCOMPARE(newsprint(holder, src, parameters), WorkerHarness::grey(11, 7, expected));
        }
    }

    void matrixThresholds()
    {
        const FilterNewsprintEngine small(0, 2);
        QVERIFY(small.isValid());
        QCOMPARE(small.width(), 2);
        for (int c = 0; c < 3; ++c) {
            std::vector<int> t(small.matrix(c), small.matrix(c) + 4);
            std::sort(t.begin(), t.end());
            QCOMPARE(t, (std::vector<int>{0, 63, 127, 191}));
        }
        // A dot grows from the middle of the cell: the corners print first, the
        // four middle units last.
        const FilterNewsprintEngine wide(-28, 2);
        QCOMPARE(wide.width(), 56);
        const unsigned char *m = wide.matrix(1);
        for (int corner : {0, 55, 55 * 56, 56 * 56 - 1})
            QCOMPARE(int(m[corner]), 0);
        for (int middle : {27 * 56 + 27, 27 * 56 + 28, 28 * 56 + 27, 28 * 56 + 28})
            QCOMPARE(int(m[middle]), 254);
        QVERIFY(std::equal(m, m + 56 * 56, wide.matrix(0)));
        QVERIFY(std::equal(m, m + 56 * 56, wide.matrix(2)));
    }

    void keepsAlphaAndTheExtremes()
    {
        QImage src = KernelHarness::randomPremultiplied(40, 30, 21);
        const QRgb fixed[] = {0x00000000u, 0xffffffffu, 0xff000000u};
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                if ((x + y) % 4 < 3)
                    KernelHarness::setAt(src, x, y, fixed[(x + y) % 4]);
            }
        }
        FilterWorkerControllerHolder holder(3);
        const QImage out = newsprint(holder, src, {{"cellWidth", 28}});
        QCOMPARE(out.size(), src.size());
        int changed = 0;
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb s = KernelHarness::at(src, x, y);
                const QRgb o = KernelHarness::at(out, x, y);
                QCOMPARE(qAlpha(o), qAlpha(s));
                QVERIFY(qRed(o) <= qAlpha(o) && qGreen(o) <= qAlpha(o) && qBlue(o) <= qAlpha(o));
                if ((x + y) % 4 < 3)
                    QCOMPARE(o, s);
                else
                    changed += o != s;
            }
        }
        QVERIFY(changed > 0);
        // The sign of the width does not matter.
        QCOMPARE(newsprint(holder, src, {{"cellWidth", -28}}), out);
    }

    // All three screens turn around the top-left corner: there a grey pixel samples
    // one place of the three equal matrices, elsewhere the screens part.
    void screensTurnAroundTheCorner()
    {
        const FilterNewsprintEngine engine(12, 2);
        unsigned int source[64];
        std::fill(source, source + 64, 0xff606060u);
        unsigned int out[64];
        engine.processLine(0, source, out, 64);
        QCOMPARE(qRed(out[0]), qGreen(out[0]));
        QCOMPARE(qRed(out[0]), qBlue(out[0]));
        bool parted = false;
        for (int y = 1; y < 30 && !parted; ++y) {
            engine.processLine(y, source, out, 64);
            for (unsigned int p : out)
                parted = parted || qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
        QVERIFY(parted);
        // No pixels, nothing written.
        std::fill(out, out + 64, 0x12345678u);
        engine.processLine(3, source, out, 0);
        QVERIFY(std::all_of(out, out + 64, [](unsigned int p) { return p == 0x12345678u; }));
    }

    // Rows against the sampling rule written out from the matrices: each screen's
    // unit (x o, y o) turned by its angle (15, 75 and 0 radians), rounded half away
    // from zero and wrapped, the window of 2 (o / 2) + 1 thresholds around it
    // weighed by the tent (o / 2 + 1 - |k - o / 2|) in each direction. Random pixels
    // at odd widths and cells, for the oversampling the worker uses and a wider one.
    void rowsFollowTheSamplingRule_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("oversample");
        QTest::newRow("cells of 7") << 7 << 2;
        QTest::newRow("cells of 28") << 28 << 2;
        QTest::newRow("cells of 1") << 1 << 2;
        QTest::newRow("cells of 5, oversample 4") << 5 << 4;
    }
    void rowsFollowTheSamplingRule()
    {
        QFETCH(int, cell);
        QFETCH(int, oversample);
        const FilterNewsprintEngine engine(cell, oversample);
        QVERIFY(engine.isValid());
        const int n = engine.width();
        const int h = oversample / 2;
        const double angles[3] = {15.0, 75.0, 0.0};
        const QImage src = KernelHarness::randomPremultiplied(53, 37, 5);
        std::vector<unsigned int> out(size_t(src.width()));
        auto wrap = [n](long long v) { return int(((v % n) + n) % n); };
        for (int y = 0; y < src.height(); ++y) {
            const auto *line = reinterpret_cast<const unsigned int *>(src.constScanLine(y));
            engine.processLine(y, line, out.data(), src.width());
            for (int x = 0; x < src.width(); ++x) {
                const unsigned int p = line[x];
                const unsigned int alpha = p >> 24;
                unsigned int expected = alpha << 24;
                for (int c = 0; c < 3; ++c) {
                    const double xo = double(x) * oversample;
                    const double yo = double(y) * oversample;
                    const int col = wrap(std::llround(xo * std::cos(angles[c]) - yo * std::sin(angles[c])));
                    const int row = wrap(std::llround(xo * std::sin(angles[c]) + yo * std::cos(angles[c])));
                    const unsigned int value = (p >> (16 - 8 * c)) & 255;
                    unsigned int weight = 0;
                    for (int k = 0; k <= 2 * h; ++k) {
                        for (int l = 0; l <= 2 * h; ++l) {
                            const unsigned char t = engine.matrix(c)[size_t(wrap(row + k - h)) * size_t(n)
                                                                     + size_t(wrap(col + l - h))];
                            if (t < value)
                                weight += unsigned(h + 1 - std::abs(k - h)) * unsigned(h + 1 - std::abs(l - h));
                        }
                    }
                    const unsigned int h1 = unsigned(h + 1);
                    expected |= std::min(weight * 255u / (h1 * h1 * h1 * h1), alpha) << (16 - 8 * c);
                }
                if (out[size_t(x)] != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    // Outside widths are held to the widest cell.
    void widthsAreBounded()
    {
        FilterWorkerControllerHolder holder(3);
        const QImage src = KernelHarness::randomPremultiplied(16, 9, 4);
        const QImage widest = newsprint(holder, src, {{"cellWidth", FilterNewsprintEngine::kMaxCellWidth}});
        QVERIFY(!widest.isNull());
        QCOMPARE(newsprint(holder, src, {{"cellWidth", 1e9}}), widest);
        QCOMPARE(newsprint(holder, src, {{"cellWidth", -1e9}}), widest);
        QVERIFY(!FilterNewsprintEngine(INT_MIN, 2).isValid());
        QVERIFY(!FilterNewsprintEngine(FilterNewsprintEngine::kMaxCellWidth + 1, 2).isValid());
    }
};

LV_TEST_CLASS(TstNewsprint)
#include "tst_newsprint.moc"
