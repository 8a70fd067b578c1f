// The bokeh engine: the exponent of a size, the transform against its plain
// radix-2 reference, its round trip, sides of one and threads at once; the
// aperture masks and the image masks.
#include "LvTest.h"

#include "CoResource.h"
#include "FilterBokehblurEngine.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Fft = FilterBokehblurEngine::FFT;

// Values from -100.0 to 99.9 in steps of 0.1. The seed fixes the plane, so a failure can be
// repeated, and different seeds give real and imaginary parts that don't mirror each other.
std::vector<float> bokehRandomPlane(size_t n, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<float> v(n);
    for (float &x : v)
        x = float(random.bounded(2000)) / 10.0f - 100.0f;
    return v;
}

// The reference: transform1D over each row, then over each column.
void bokehReference(const Fft &fft, std::vector<float> &re, std::vector<float> &im, int w, int h, bool forward)
{
    // transform1D wants its values side by side, which rows of the plane are and columns aren't.
    // Each column is therefore copied into this line, transformed and copied back; the line is
    // long enough for either side.
    std::vector<float> lr(size_t(std::max(w, h))), li(lr.size());
    // Both sides must be powers of two, as Fft::log2 gives -1 for others. The rows are transformed
    // in place, and have to be finished before the columns read them.
    for (int y = 0; y < h; ++y)
        fft.transform1D(re.data() + size_t(y) * w, im.data() + size_t(y) * w, Fft::log2(w), w, forward);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            lr[size_t(y)] = re[size_t(y) * w + x];
            li[size_t(y)] = im[size_t(y) * w + x];
        }
        fft.transform1D(lr.data(), li.data(), Fft::log2(h), h, forward);
        for (int y = 0; y < h; ++y) {
            re[size_t(y) * w + x] = lr[size_t(y)];
            im[size_t(y) * w + x] = li[size_t(y)];
        }
    }
}

// The largest magnitude in either plane, which the tests use as the scale for their tolerances.
// Both vectors must have the same length, since only the first one's is looked at.
float bokehLargest(const std::vector<float> &a, const std::vector<float> &b)
{
    float m = 0;
    for (size_t i = 0; i < a.size(); ++i)
        m = std::max({m, std::fabs(a[i]), std::fabs(b[i])});
    return m;
}

// Reads the first half of a mask buffer. The buffers given to makeMask() hold 2 * w * h floats:
// the mask as the real part, then as many zeros as the imaginary part, ready to be transformed.
float bokehAt(const std::vector<float> &mask, int w, int x, int y)
{
    return mask[size_t(y) * size_t(w) + size_t(x)];
}

} // namespace

// Calls the engine's functions directly on small buffers, without a worker or a photo. The
// transform is tested first, then the masks that are meant to go through it, and last the copying
// of blocks.
class TstBokehEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void log2_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("k");
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("2") << 2 << 1;
        QTest::newRow("256") << 256 << 8;
        // 96 lies between 64 and 128 and has no whole exponent; -1 reports that, and equally sizes
        // of zero or less.
        QTest::newRow("96") << 96 << -1;
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("-4") << -4 << -1;
    }
    void log2()
    {
        QFETCH(int, n);
        QFETCH(int, k);
        QCOMPARE(Fft::log2(n), k);
    }

    // Forward then inverse gives the input back; the two-dimensional transform
    // equals the plain one over rows then columns, both ways.
    void transform_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // Wide, tall and square: with unequal sides a mix-up of width and height can't go
        // unnoticed.
        QTest::newRow("64 x 32") << 64 << 32;
        QTest::newRow("8 x 128") << 8 << 128;
        QTest::newRow("256 x 256") << 256 << 256;
    }
    void transform()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        const size_t n = size_t(w) * size_t(h);
        // One object serves both sides, so it is made for the longer one: 8 x 128 has the
        // exponents 3 and 7 and needs 7.
        const Fft fft(std::max(Fft::log2(w), Fft::log2(h)));
        const std::vector<float> re0 = bokehRandomPlane(n, 1), im0 = bokehRandomPlane(n, 2);

        std::vector<float> re = re0, im = im0;
        fft.transform2D(re.data(), im.data(), w, h, true);
        std::vector<float> rr = re0, ri = im0;
        bokehReference(fft, rr, ri, w, h, true);
        // The spectrum sums up many inputs and grows with the tile, so the permitted error is a
        // share of its largest value instead of a fixed amount.
        const float spectrum = bokehLargest(rr, ri);
        for (size_t i = 0; i < n; ++i) {
            QVERIFY2(std::fabs(re[i] - rr[i]) <= 1e-4f * spectrum, qPrintable(QString::number(i)));
            QVERIFY(std::fabs(im[i] - ri[i]) <= 1e-4f * spectrum);
        }

        // The two round trips stay separate: the reference goes back from its own spectrum and the
        // fast transform from the one it made itself, so an error in one can't be hidden by the
        // other.
        std::vector<float> back = rr, backIm = ri;
        bokehReference(fft, back, backIm, w, h, false);
        fft.transform2D(re.data(), im.data(), w, h, false);
        const float largest = bokehLargest(re0, im0);
        for (size_t i = 0; i < n; ++i) {
            // The inputs reach at most 100, so the fast transform may be off by 0.001 after going
            // there and back, while the plain one below is allowed ten times that.
            QVERIFY(std::fabs(re[i] - re0[i]) <= 1e-5f * largest);
            QVERIFY(std::fabs(im[i] - im0[i]) <= 1e-5f * largest);
            QVERIFY(std::fabs(back[i] - re0[i]) <= 1e-4f * largest);
        }
    }

    // A side of one transforms only along the other side.
    void sideOfOne()
    {
        const int n = 16;
        // The object takes the exponent, not the length: 2 to the power of 4 is the 16 used here.
        const Fft fft(4);
        const std::vector<float> re0 = bokehRandomPlane(n, 3), im0 = bokehRandomPlane(n, 4);
        std::vector<float> row = re0, rowIm = im0;
        fft.transform2D(row.data(), rowIm.data(), n, 1, true);
        std::vector<float> column = re0, columnIm = im0;
        // A column that is one pixel wide lies in memory exactly like the row above, so both must
        // agree with the single line transformed below.
        fft.transform2D(column.data(), columnIm.data(), 1, n, true);
        std::vector<float> line = re0, lineIm = im0;
        fft.transform1D(line.data(), lineIm.data(), 4, n, true);
        const float largest = bokehLargest(line, lineIm);
        for (int i = 0; i < n; ++i) {
            QVERIFY(std::fabs(row[size_t(i)] - line[size_t(i)]) <= 1e-5f * largest);
            QVERIFY(std::fabs(column[size_t(i)] - line[size_t(i)]) <= 1e-5f * largest);
            QVERIFY(std::fabs(columnIm[size_t(i)] - lineIm[size_t(i)]) <= 1e-5f * largest);
        }
        // One by one: nothing moves.
        float one = 7, oneIm = -3;
        // The exponent of 1 is 0, so there is no step to carry out and no scaling that could
        // change the value.
        fft.transform2D(&one, &oneIm, 1, 1, true);
        QCOMPARE(one, 7.0f);
        QCOMPARE(oneIm, -3.0f);
    }

    // Threads transforming their own tiles on one object at once get what one thread gets.
    void threadsAtOnce()
    {
        const int w = 128, h = 128, threads = 4;
        const size_t n = size_t(w) * h;
        const Fft fft(7);
        // Called before the first transform and before a thread starts; from then on the one const
        // object is shared by all of them, while each works on planes of its own.
        QVERIFY(fft.prepare(w, h));
        std::vector<std::vector<float>> re(threads), im(threads), expectedRe(threads), expectedIm(threads);
        for (int t = 0; t < threads; ++t) {
            re[size_t(t)] = bokehRandomPlane(n, quint32(10 + t));
            im[size_t(t)] = bokehRandomPlane(n, quint32(20 + t));
            expectedRe[size_t(t)] = re[size_t(t)];
            expectedIm[size_t(t)] = im[size_t(t)];
            // Forward and inverse take turns, ten of each, so the values come back to their size
            // instead of growing from round to round. The threads repeat exactly this sequence.
            for (int round = 0; round < 20; ++round)
                fft.transform2D(expectedRe[size_t(t)].data(), expectedIm[size_t(t)].data(), w, h, round % 2 == 0);
        }
        std::vector<QThread *> running;
        for (int t = 0; t < threads; ++t) {
            // "t" is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference and must outlive them, which the waiting below sees to.
            running.push_back(QThread::create([&, t] {
                for (int round = 0; round < 20; ++round)
                    fft.transform2D(re[size_t(t)].data(), im[size_t(t)].data(), w, h, round % 2 == 0);
            }));
            running.back()->start();
        }
        for (QThread *thread : running) {
            // Gives up after 30 seconds, so a deadlock ends as a failed check. A QThread may only
            // be deleted once it has finished, hence the wait comes first.
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        for (int t = 0; t < threads; ++t) {
            // Compared without a tolerance: the same steps on the same input give the same bits,
            // so the slightest difference means that the threads disturbed each other.
            QVERIFY(re[size_t(t)] == expectedRe[size_t(t)]);
            QVERIFY(im[size_t(t)] == expectedIm[size_t(t)]);
        }
    }

    void circleMask()
    {
        const int w = 128, h = 128;
        // Filled with 9 so that a value makeMask() fails to write shows up, in the mask as well as
        // in the half after it that has to be 0.
        std::vector<float> mask(2 * size_t(w) * h, 9.0f);
        const float sum = FilterBokehblurEngine::makeMask(3, mask.data(), 0, 10, w, h);
        float total = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float v = bokehAt(mask, w, x, y);
                total += v;
                // Measured from the middle of the pixel, hence the 0.5; the centre of the aperture
                // is the corner point (64, 64) between four pixels.
                const double d = std::hypot(x + 0.5 - 64, y + 0.5 - 64);
                // One pixel more than the radius of 10 is left for the soft edge.
                if (d > 11)
                    QVERIFY2(v == 0.0f, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                QCOMPARE(mask[size_t(w) * h + size_t(y) * w + size_t(x)], 0.0f);
            }
        // The returned sum is what the mask really adds up to. The small tolerance is for float
        // additions done in a different order.
        QVERIFY(std::fabs(sum - total) < 1e-2f);
        QVERIFY(std::fabs(bokehAt(mask, w, 64, 64) - 128 / 255.0f) <= 0.02f);
        // 9.5 pixels from the centre, on the four axes.
        for (const QPoint &p : {QPoint(73, 64), QPoint(54, 64), QPoint(64, 73), QPoint(64, 54)})
            QVERIFY2(bokehAt(mask, w, p.x(), p.y()) > 0.8f, qPrintable(QString::number(bokehAt(mask, w, p.x(), p.y()))));
        // A full disc of radius 10 would sum to about 314. The expected 211 is roughly two thirds
        // of it, between the 0.5 of the middle and the bright rim.
        QVERIFY2(std::fabs(sum - 211.0f) <= 10.0f, qPrintable(QString::number(sum)));
    }

    // Every shape lies in the disc of its radius (the heart's lobes reach a fifth
    // beyond it), and an angle turns all but the heart.
    void paintedShapes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("turns");
        QTest::addColumn<double>("reach");
        // The reach is a multiple of the radius. With r = 20 and 1.5 pixels for the soft edge
        // nothing may be painted beyond 21.5 pixels, or 26.5 for the heart. The circle, type 3,
        // has a test of its own.
        QTest::newRow("pentagon") << 1 << true << 1.0;
        QTest::newRow("octagon") << 2 << true << 1.0;
        QTest::newRow("star") << 4 << true << 1.0;
        QTest::newRow("heart") << 5 << false << 1.25;
    }
    void paintedShapes()
    {
        QFETCH(int, type);
        QFETCH(bool, turns);
        QFETCH(double, reach);
        const int w = 64, h = 64, r = 20;
        std::vector<float> a(2 * size_t(w) * h), b(a.size());
        const float sum = FilterBokehblurEngine::makeMask(type, a.data(), 0, r, w, h);
        // The same shape with an angle of 17. A turn that maps a shape onto itself would give the
        // same mask, so the angle must not be replaced by one of its symmetries.
        FilterBokehblurEngine::makeMask(type, b.data(), 17, r, w, h);
        QVERIFY(sum > 0);
        bool differs = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float v = bokehAt(a, w, x, y);
                if (std::hypot(x + 0.5 - 32, y + 0.5 - 32) > r * reach + 1.5)
                    QCOMPARE(v, 0.0f);
                QVERIFY(v >= 0.0f && v <= 1.0f);
                differs = differs || v != bokehAt(b, w, x, y);
            }
        // Holds both ways: one differing pixel is enough for the shapes that turn, while the heart
        // must be the same in all of them.
        QCOMPARE(differs, turns);
    }

    // The pentagon's flat edge is on top and its vertex points down; the star points up.
    void orientation()
    {
        const int w = 64, h = 64, r = 20;
        std::vector<float> m(2 * size_t(w) * h);
        FilterBokehblurEngine::makeMask(1, m.data(), 0, r, w, h);
        // Down the vertical axis: the bottom vertex reaches r, the top edge only r cos 36°.
        QVERIFY(bokehAt(m, w, 32, 32 + r - 2) > 0);
        // Row 13 has its middle 18.5 pixels above the centre, and the top edge is only 20 * 0.809
        // = 16.2 away. Row 50, checked before, is 18.5 below the centre and still within the
        // vertex at 20.
        QCOMPARE(bokehAt(m, w, 32, 32 - r + 1), 0.0f);
        FilterBokehblurEngine::makeMask(4, m.data(), 0, r, w, h);
        QVERIFY(bokehAt(m, w, 32, 32 - r + 2) > 0);
        // Below the centre the axis runs between two of the star's points, so 18.5 pixels down is
        // already outside, whereas 17.5 up is inside the upper point.
        QCOMPARE(bokehAt(m, w, 32, 32 + r - 2), 0.0f);
    }

    // Any other type is the hard pentagon: ones and zeros, summing to the ones.
    void analyticPentagon_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("0") << 0;
        QTest::newRow("6") << 6;
        QTest::newRow("-1") << -1;
    }
    void analyticPentagon()
    {
        QFETCH(int, type);
        // Unequal sides show that the shape is centred on each side by itself, at (32, 16).
        const int w = 64, h = 32;
        std::vector<float> m(2 * size_t(w) * h);
        const float sum = FilterBokehblurEngine::makeMask(type, m.data(), 0, 12, w, h);
        int ones = 0;
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            QVERIFY(m[i] == 0.0f || m[i] == 1.0f);
            ones += m[i] == 1.0f;
        }
        QVERIFY(ones > 0);
        // Exact, since adding ones in float loses nothing at such small counts.
        QCOMPARE(sum, float(ones));
        // Inside the inscribed circle, outside the circumscribed one.
        QCOMPARE(bokehAt(m, w, 32, 16), 1.0f);
        // For r = 12 the inscribed circle has a radius of 12 * 0.809 = 9.7, and the middle of this
        // pixel is 9.5 from the centre. The one below is 13.5 away, more than the 12 that the
        // vertices reach.
        QCOMPARE(bokehAt(m, w, 32 + 9, 16), 1.0f);
        QCOMPARE(bokehAt(m, w, 32 + 13, 16), 0.0f);
    }

    // A radius beyond half the buffer is cut at its edges.
    void clippedAtEdges()
    {
        const int w = 32, h = 32;
        std::vector<float> m(2 * size_t(w) * h);
        const float sum = FilterBokehblurEngine::makeMask(3, m.data(), 0, 40, w, h);
        // The middles of the four sides and a corner. Even the corner is only some 22 pixels from
        // the centre, well within 40, so the whole buffer is covered.
        for (const QPoint &p : {QPoint(0, 16), QPoint(31, 16), QPoint(16, 0), QPoint(16, 31), QPoint(0, 0)})
            QVERIFY(bokehAt(m, w, p.x(), p.y()) > 0);
        // Covered isn't full: the circle is dimmer in its middle, so the sum stays below the 1024
        // pixels.
        QVERIFY(sum < float(w * h));
    }

    void imageMasks()
    {
        QImage grey(3, 2, QImage::Format_Grayscale8);
        const uchar values[] = {0, 51, 255, 102, 0, 255};
        // Copied row by row because QImage pads each row to a multiple of four bytes; three grey
        // pixels are followed by one byte that isn't part of the picture.
        for (int y = 0; y < 2; ++y)
            std::copy(values + 3 * y, values + 3 * y + 3, grey.scanLine(y));
        std::vector<float> m(12, 5.0f);
        // Grey values become shares of 255 and the sum is returned: 663 / 255 = 2.6.
        QVERIFY(std::fabs(FilterBokehblurEngine::makeImageMask(m.data(), grey) - (51 + 255 + 102 + 255) / 255.0f) < 1e-5f);
        QCOMPARE(m[1], 0.2f);
        // The first pixel of the second row, 102 / 255. Reading on through the padding would put a
        // wrong value here.
        QCOMPARE(m[3], 0.4f);
        for (int i = 6; i < 12; ++i)
            QCOMPARE(m[size_t(i)], 0.0f);

        // By name: a white picture under the resource root fills a centred square of
        // 2r + 1; a file outside the root, or none, gives nothing.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("root/res")));
        QImage white(10, 10, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(dir.filePath(QStringLiteral("root/res/disc.png"))));
        QVERIFY(white.save(dir.filePath(QStringLiteral("outside.png"))));
        // The resource path is shared by the whole program, so it is remembered and put back
        // before the checks, which leave the function when they fail.
        const QString before = CoResource::resourcePath();
        CoResource::setResourcePath(dir.filePath(QStringLiteral("root")));
        const int w = 16, h = 12;
        std::vector<float> named(2 * size_t(w) * h, 5.0f);
        const float inside = FilterBokehblurEngine::makeImageMask(named.data(), QStringLiteral(":/res/disc.png"), 2, w, h);
        const float outside = FilterBokehblurEngine::makeImageMask(
            named.data() , dir.filePath(QStringLiteral("outside.png")), 2, w, h);
        // Copied before the next call writes to the same buffer, to show what the refused file
        // left behind.
        std::vector<float> outsideMask = named;
        // From root/res the two steps up lead to the directory that holds outside.png. The file
        // exists, so the 0 comes from the path being outside the root and not from a missing
        // picture.
        const float escaping = FilterBokehblurEngine::makeImageMask(
            named.data(), QStringLiteral(":/res/../../outside.png"), 2, w, h);
        CoResource::setResourcePath(before);
        // White counts as 1, and the square of 2 * 2 + 1 = 5 pixels a side has 25 of them.
        QCOMPARE(inside, 25.0f);
        QCOMPARE(outside, 0.0f);
        QCOMPARE(escaping, 0.0f);
        // A refused picture clears the buffer, so neither the initial 5 nor the square written by
        // the call before remains.
        QVERIFY(std::all_of(outsideMask.begin(), outsideMask.end(), [](float v) { return v == 0.0f; }));

        std::vector<float> square(2 * size_t(w) * h);
        CoResource::setResourcePath(dir.filePath(QStringLiteral("root")));
        FilterBokehblurEngine::makeImageMask(square.data(), QStringLiteral(":/res/disc.png"), 2, w, h);
        CoResource::setResourcePath(before);
        // Rows from (12 - 5) / 2 = 3, columns from (16 - 5) / 2 = 5.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(bokehAt(square, w, x, y), (x >= 5 && x < 10 && y >= 3 && y < 8) ? 1.0f : 0.0f);
    }

    void blockCopies()
    {
        // Each pixel holds its own index, so a copied value tells where it came from: column 1 of
        // row 2 is 2 * 6 + 1 = 13.
        std::vector<unsigned> image(6 * 4);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = unsigned(i);
        std::vector<unsigned> block(2 + 3 * 3, 0);
        // Takes 2 x 2 pixels from column 1, row 2. In the block they start at offset 2 with rows 3
        // apart, at 2, 3 and 5, 6; the entries between and after them must stay 0.
        FilterBokehblurEngine::getRGB(image.data(), 6, 1, 2, 2, 2, block.data(), 2, 3);
        QCOMPARE(block, (std::vector<unsigned>{0, 0, 13, 14, 0, 19, 20, 0, 0, 0, 0}));
        std::vector<unsigned> target(6 * 4, 0);
        // Puts the same block at column 4, row 1, against the right edge of the six columns, with
        // the offset and row length it was read with.
        FilterBokehblurEngine::setRGB(target.data(), 6, 4, 1, 2, 2, block.data(), 2, 3);
        QCOMPARE(target[size_t(1 * 6 + 4)], 13u);
        QCOMPARE(target[size_t(1 * 6 + 5)], 14u);
        QCOMPARE(target[size_t(2 * 6 + 4)], 19u);
        QCOMPARE(target[size_t(2 * 6 + 5)], 20u);
        // Of the 24 pixels only the four checked above were written, so no copy ran over into the
        // next row.
        QCOMPARE(std::count(target.begin(), target.end(), 0u), 20L);
    }
};

LV_TEST_CLASS(TstBokehEngine)
#include "tst_bokehengine.moc"
