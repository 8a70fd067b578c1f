/*
 * Checks the five HDR band kernels byte by byte on small buffers, against arithmetic repeated here
 * in plain loops. A test fills its buffers, passes their addresses in a key map through hdrkRun to
 * the shared plane runner, and reads the result back from the same memory. The by-hand blurs share
 * hdrkUpdate, whose running value carries over from the forward to the backward pass, so the order
 * of the calls decides the result. Progress and empty bands take another route: HdrOwnBandCaller
 * hands the splitter a band with chosen bounds from inside a FilterProcessor run. Random data
 * comes from fixed seeds, so a failure repeats.
 */
#include "LvTest.h"

#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerController.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "../kernels/TonemapRuns.h"

#include <QRandomGenerator>
#include <algorithm>
#include <vector>

namespace {

using HdrBytes = std::vector<uchar>;

// Just the address goes in, with no length, so a buffer must stay alive and must not be resized
// until the run that uses it is over.
QVariant hdrkPtr(const void *p)
{
    return TonemapRuns::tmPtr(p);
}

// One band of its own keys through the splitter's request path, the request's
// source size being the buffers'.
class HdrOwnBandCaller : public FilterWorker
{
public:
    QString kernel;
    int width = 0;
    int height = 0;
    QVariantMap band;

    QImage prepareSourceImage(const QImage &image) override { return image; }
    // The image goes back untouched; what the kernel writes lands in the buffers that the band map
    // points to.
    QImage processImage(const QImage &image, const QVariantMap &, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.srcWidth = width;
        req.srcHeight = height;
        req.bands = {band};
        // Must match the length of the bands list, which holds the single band set by the test.
        req.bandCount = 1;
        // The caller's progress range is handed on, so the kernel's steps are reported within from
        // to to.
        req.progressStart = from;
        req.progressEnd = to;
        runThreadWorker(&req);
        return image;
    }
};

// Requests one kernel as the look engine does: item bands over count rows or
// pixels, or rows then columns.
void hdrkRun(const QString &kernel, int width, int height, int count, const QVariantMap &keys, int threads = 3,
             bool rowsThenColumns = false)
{
    TonemapRuns::runPlanes(kernel, width, height, count, keys, threads, rowsThenColumns);
}

// Blurs the plane in place. The count is 0 because this kernel works over the lines of both
// directions, given by width and height, and not over one run of items.
void hdrkBlur(HdrBytes &plane, int width, int height, uint a, int threads = 3)
{
    hdrkRun("HDRBlur", width, height, 0, {{"a", a}, {"data", hdrkPtr(plane.data())}}, threads, true);
}

// One update of the recursion, in 64-bit arithmetic: t = v (65535 − a) 256 + a S.
quint64 hdrkUpdate(quint64 v, quint64 a, quint64 &s)
{
    // s holds the running value times 256, and t holds it times 2^24. The weights 65535 − a and a
    // add up to 65535, not 65536, so even a flat value sinks: v = 100 with s = 25600 gives t =
    // 1677696000 for any a, hence s = 25599 and the byte 99. From byte input the result is at most
    // 254. The weight a must not exceed 65535, or the unsigned subtraction wraps.
    const quint64 t = v * (65535 - a) * 256 + a * s;
    s = t >> 16;
    return t >> 24;
}

// A row blurred by hand: forward from pixel 1, backward down to pixel 1.
HdrBytes hdrkRowByHand(HdrBytes row, uint a)
{
    // An empty row has no pixel to start from, and size() − 1 would wrap in the backward loop.
    if (row.size() < 2)
        return row;
    // The running value starts as pixel 0 itself, which neither loop writes, so the first pixel of
    // a row keeps its value.
    quint64 s = quint64(row[0]) * 256;
    for (size_t i = 1; i < row.size(); ++i)
        row[i] = uchar(hdrkUpdate(row[i], a, s));
    // s is not started afresh here: it comes from the forward pass. The last pixel is therefore
    // updated twice in a row, first as the end of one loop and then as the start of the other.
    for (size_t i = row.size() - 1; i >= 1; --i)
        row[i] = uchar(hdrkUpdate(row[i], a, s));
    return row;
}

// A column blurred by hand: forward over rows 0 .. n − 2, backward n − 1 .. 1.
HdrBytes hdrkColumnByHand(HdrBytes col, uint a)
{
    if (col.size() < 2)
        return col;
    quint64 s = quint64(col[0]) * 256;
    // Unlike a row, a column updates its first element against itself, which lowers any value
    // above 0 by one, and leaves the last element to the backward loop. With two rows, row 0 is
    // updated once going forward and row 1 once going backward.
    for (size_t i = 0; i + 1 < col.size(); ++i)
        col[i] = uchar(hdrkUpdate(col[i], a, s));
    for (size_t i = col.size() - 1; i >= 1; --i)
        col[i] = uchar(hdrkUpdate(col[i], a, s));
    return col;
}

HdrBytes hdrkRandom(size_t n, quint32 seed)
{
    // The same seed yields the same bytes on each run. The bound 256 is exclusive, so the values
    // are 0 to 255.
    QRandomGenerator rng(seed);
    HdrBytes b(n);
    for (uchar &v : b)
        v = uchar(rng.bounded(256u));
    return b;
}

// The byte HSV saturation of a pixel: (max − min) × 255 / max.
int hdrkSaturationOf(const uchar *c)
{
    const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    // Black has no largest channel to divide by and counts as saturation 0. The division
    // truncates: {200, 40, 40} gives 160 × 255 / 200 = 204.
    return hi == 0 ? 0 : (hi - lo) * 255 / hi;
}

// The progress values a processor reports for one band of "HDRMean".
QList<int> hdrkProgressOfBand(int startN, int endN)
{
    FilterWorkerControllerHolder holder(1);
    FilterProcessor processor(&holder);
    QList<int> progress;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&progress](int v) { progress.append(v); });
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage, ActionProperty, int) { done = true; });
    // Four rows of one 4-byte pixel. The output starts at 7, which the mean of the 90s cannot
    // produce, so a write shows.
    HdrBytes src(4 * 4, 90), dst(4, 7);
    HdrOwnBandCaller caller;
    caller.kernel = "HDRMean";
    caller.width = 1;
    caller.height = 4;
    caller.band = {{"startN", startN}, {"endN", endN}, {"width", 1}, {"srcbytes", 4},
                      {"src", hdrkPtr(src.data())}, {"dst", hdrkPtr(dst.data())}};
    // The processor needs an image to carry, but the kernel never sees this one. It is filled
    // because a new QImage has undefined contents.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    processor.processImage(&caller, one, ActionProperty("HDRMean", {}), 0, 0, 100);
    LvTest::waitFor([&] { return done; });
    // An extra −1 makes the list non-empty, so the caller's isEmpty() check also fails when an
    // empty band changed its output without reporting progress.
    if (startN == endN && dst != HdrBytes(4, 7))
        progress.append(-1); // an empty band wrote
    return progress;
}

} // namespace

// The band kernels of the HDR look on small byte buffers, against the update rule
// and the colour models worked out by hand.
class TstHdrLookKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the registry entries: the kind of bands decides how the work is split, and the key
    // specs hold the limits that requests are measured against.
    void theFiveAreRegisteredWithTheirBands()
    {
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        const QList<QPair<QString, FilterParamSpec::Bands>> kinds = {
            {"HDRCopy", FilterParamSpec::Bands::Items},
            {"HDRMean", FilterParamSpec::Bands::Items},
            {"HDRBlur", FilterParamSpec::Bands::RowsThenColumns},
            {"HDRLookup", FilterParamSpec::Bands::Items},
            {"HDRSaturation", FilterParamSpec::Bands::Items}};
        for (const auto &kind : kinds) {
            QVERIFY2(table.contains(kind.first), qPrintable(kind.first));
            QVERIFY(table.value(kind.first).function);
            QVERIFY(!table.value(kind.first).openCl);
            QCOMPARE(int(table.value(kind.first).spec.bands()), int(kind.second));
        }
        const FilterParamSpec lookup = FilterKernelRegistry::spec("HDRLookup");
        // One byte for each pair of channel value and blur value: 256 × 256 = 65536.
        QCOMPARE(lookup.key("table")->fixedBytes, 65536);
        QCOMPARE(lookup.key("srcbytes")->minimum, 3.0);
        QCOMPARE(lookup.key("srcbytes")->maximum, 4.0);
        QCOMPARE(FilterKernelRegistry::spec("HDRBlur").key("a")->maximum, 65535.0);
        QCOMPARE(FilterKernelRegistry::spec("HDRSaturation").key("saturation")->minimum, -100.0);
        // The source image is packed in 3 bytes per pixel, while the looked image beside it has 4,
        // so the two buffers are stepped differently.
        QCOMPARE(FilterKernelRegistry::spec("HDRSaturation").key("srcimage")->bytesPerPixel, 3);
    }

    void blurRowOfTwoUpdatesPixelOneTwice_data()
    {
        QTest::addColumn<int>("p0");
        QTest::addColumn<int>("p1");
        QTest::addColumn<uint>("a");
        QTest::newRow("dark to bright") << 10 << 250 << 40000u;
        // With a = 65535 the pixel's own value has no weight. Starting from s = 65280, the first
        // update gives 254 and s = 65279, the second again 254, so pixel 1 goes from 0 to 254.
        QTest::newRow("bright to dark") << 255 << 0 << 65535u;
        QTest::newRow("weak") << 128 << 64 << 1u;
    }
    void blurRowOfTwoUpdatesPixelOneTwice()
    {
        QFETCH(int, p0);
        QFETCH(int, p1);
        QFETCH(uint, a);
        HdrBytes plane = {uchar(p0), uchar(p1)};
        hdrkBlur(plane, 2, 1, a);
        quint64 s = quint64(p0) * 256;
        // Both calls change s, so they must stay separate and in this order: the second takes the
        // byte and the running value that the first one left.
        const quint64 once = hdrkUpdate(quint64(p1), a, s);
        const quint64 twice = hdrkUpdate(once, a, s);
        QCOMPARE(int(plane[0]), p0);
        QCOMPARE(int(plane[1]), int(twice));
    }

    void blurColumnOfHeightTwo_data()
    {
        QTest::addColumn<int>("v0");
        QTest::addColumn<int>("v1");
        QTest::addColumn<uint>("a");
        QTest::newRow("0") << 0 << 200 << 30000u;
        QTest::newRow("1") << 1 << 0 << 30000u;
        QTest::newRow("128") << 128 << 255 << 65535u;
        QTest::newRow("255") << 255 << 3 << 1u;
    }
    void blurColumnOfHeightTwo()
    {
        QFETCH(int, v0);
        QFETCH(int, v1);
        QFETCH(uint, a);
        HdrBytes plane = {uchar(v0), uchar(v1)};
        hdrkBlur(plane, 1, 2, a);
        // The weight a drops out for row 0, because its value and the running value are the same:
        // 128 × 65535 / 65536 truncates to 127. A value of 0 stays 0, as the next check spells
        // out.
        QCOMPARE(int(plane[0]), v0 * 65535 / 65536);
        QCOMPARE(int(plane[0]), v0 > 0 ? v0 - 1 : 0);
        // Row 1 once, with the running value the forward update of row 0 left.
        quint64 s = quint64(v0) * 256;
        // The returned byte is not needed here; the call is made for its change to s.
        hdrkUpdate(quint64(v0), a, s);
        QCOMPARE(int(plane[1]), int(hdrkUpdate(quint64(v1), a, s)));
    }

    void blurLeavesLinesOfOneAlone()
    {
        // One pixel is a line of length one in both directions, so neither pass may touch it, not
        // even with the loss of one that row 0 of a longer column takes.
        HdrBytes single = {77};
        hdrkBlur(single, 1, 1, 50000);
        QCOMPARE(int(single[0]), 77);
        // A row of one pixel down a column of three: only the column pass acts.
        HdrBytes column = {9, 200, 40};
        hdrkBlur(column, 1, 3, 50000);
        QCOMPARE(column, hdrkColumnByHand({9, 200, 40}, 50000));
    }

    void blurRampMatchesHandWork_data()
    {
        QTest::addColumn<uint>("a");
        QTest::newRow("a 1") << 1u;
        QTest::newRow("a 32768") << 32768u;
        QTest::newRow("a 65000") << 65000u;
    }
    void blurRampMatchesHandWork()
    {
        QFETCH(uint, a);
        // Sixteen steps of 17 span the whole byte range, from 0 to 15 × 17 = 255.
        HdrBytes ramp(16);
        for (int i = 0; i < 16; ++i)
            ramp[size_t(i)] = uchar(i * 17);
        HdrBytes plane = ramp;
        hdrkBlur(plane, 16, 1, a);
        QCOMPARE(plane, hdrkRowByHand(ramp, a));

        // A plane of 70 × 5 (more columns than one block): rows, then columns.
        const int w = 70, h = 5;
        // The weight doubles as the seed, so each data row also gets a different plane.
        const HdrBytes start = hdrkRandom(size_t(w * h), a);
        HdrBytes expected = start;
        // The rows must be finished before the columns start: each update truncates and the two
        // directions treat their first element differently, so the other order would give other
        // bytes.
        for (int y = 0; y < h; ++y) {
            HdrBytes row(expected.begin() + y * w, expected.begin() + (y + 1) * w);
            row = hdrkRowByHand(row, a);
            std::copy(row.begin(), row.end(), expected.begin() + y * w);
        }
        for (int x = 0; x < w; ++x) {
            HdrBytes col = HdrBytes(size_t(h));
            for (int y = 0; y < h; ++y)
                col[size_t(y)] = expected[size_t(y * w + x)];
            col = hdrkColumnByHand(col, a);
            for (int y = 0; y < h; ++y)
                expected[size_t(y * w + x)] = col[size_t(y)];
        }
        // The blur works in place, so each thread count starts from a fresh copy of the plane.
        for (int threads : {1, 4}) {
            HdrBytes got = start;
            hdrkBlur(got, w, h, a, threads);
            QCOMPARE(got, expected);
        }
    }

    void lookupMapsColoursOnly_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("withKey");
        QTest::newRow("4 bytes") << 4 << true;
        QTest::newRow("3 bytes") << 3 << true;
        // Leaves the key out to pin the default: the image has 4 bytes per pixel, and a kernel
        // stepping by 3 would drift off the pixels.
        QTest::newRow("no srcbytes steps 4") << 4 << false;
    }
    void lookupMapsColoursOnly()
    {
        QFETCH(int, bytes);
        QFETCH(bool, withKey);
        const int w = 5, h = 3;
        const HdrBytes image = hdrkRandom(size_t(w * h * bytes), 7);
        const HdrBytes blur = hdrkRandom(size_t(w * h), 8);
        HdrBytes identity(65536), mixed(65536);
        // The channel value picks the row of the table and the blur value the column. The mixed
        // table tells the two apart: v = 10 and m = 100 give 310 % 256 = 54, while swapped indices
        // would give 130. The identity table must leave the image as it was.
        for (int v = 0; v < 256; ++v) {
            for (int m = 0; m < 256; ++m) {
                identity[size_t(v * 256 + m)] = uchar(v);
                mixed[size_t(v * 256 + m)] = uchar((v + 3 * m) % 256);
            }
        }
        for (const HdrBytes *table : {&identity, &mixed}) {
            HdrBytes got = image;
            QVariantMap keys = {{"width", w}, {"image", hdrkPtr(got.data())}, {"blurimage", hdrkPtr(blur.data())},
                                {"table", hdrkPtr(table->data())}};
            if (withKey)
                keys.insert("srcbytes", bytes);
            hdrkRun("HDRLookup", w, h, h, keys);
            for (int p = 0; p < w * h; ++p) {
                const int m = blur[size_t(p)];
                for (int c = 0; c < bytes; ++c) {
                    const int v = image[size_t(p * bytes + c)];
                    // The fourth byte of a pixel must pass unchanged whichever table is used.
                    const int want = c == 3 || table == &identity ? v : (v + 3 * m) % 256;
                    QCOMPARE(int(got[size_t(p * bytes + c)]), want);
                }
            }
        }
    }

    void meanOfTheColours_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("4 bytes") << 4;
        QTest::newRow("3 bytes") << 3;
    }
    void meanOfTheColours()
    {
        QFETCH(int, bytes);
        HdrBytes src = hdrkRandom(size_t(6 * 2 * bytes), 11);
        // The sum 764 does not fit a byte, and 764 / 3 must truncate to 254 where rounding would
        // give 255. The zero in the fourth byte would pull the mean to 191 if it were counted.
        src[0] = 255;
        src[1] = 255;
        src[2] = 254;
        if (bytes == 4)
            src[3] = 0;
        HdrBytes dst(12, 1);
        hdrkRun("HDRMean", 6, 2, 2,
                {{"width", 6}, {"srcbytes", bytes}, {"src", hdrkPtr(src.data())}, {"dst", hdrkPtr(dst.data())}});
        QCOMPARE(int(dst[0]), 254);
        for (int p = 0; p < 12; ++p) {
            const uchar *c = src.data() + p * bytes;
            QCOMPARE(int(dst[size_t(p)]), (c[0] + c[1] + c[2]) / 3);
        }
    }

    void copyKeepsTheColourBytes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("4 to 3") << 4 << 3;
        QTest::newRow("3 to 4") << 3 << 4;
    }
    void copyKeepsTheColourBytes()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        const int w = 4, h = 3;
        const HdrBytes src = hdrkRandom(size_t(w * h * from), 21);
        // The fill value shows whether the fourth byte of a 4-byte target was left alone. Both
        // directions also prove that source and target are stepped by their own pixel sizes.
        HdrBytes dst(size_t(w * h * to), 0xEE);
        hdrkRun("HDRCopy", w, h, h,
                {{"width", w}, {"srcbytes", from}, {"dstbytes", to}, {"src", hdrkPtr(src.data())},
                 {"dst", hdrkPtr(dst.data())}});
        for (int p = 0; p < w * h; ++p) {
            for (int c = 0; c < 3; ++c)
                QCOMPARE(dst[size_t(p * to + c)], src[size_t(p * from + c)]);
            if (to == 4)
                QCOMPARE(int(dst[size_t(p * 4 + 3)]), 0xEE);
        }
    }

    // At −100 the saturation goes back to the source's; where the look made the
    // pixel brighter it is scaled by A / (F + 1). Value and hue stay.
    void saturationMinus100RestoresTheSource_data()
    {
        QTest::addColumn<QList<int>>("source");
        QTest::addColumn<QList<int>>("looked");
        QTest::newRow("darker, greyer") << QList<int>{200, 40, 40} << QList<int>{150, 120, 110};
        // Equal values, 180 and 180, sit on the border: without a brighter result the source
        // saturation is taken unscaled.
        QTest::newRow("same value") << QList<int>{90, 180, 30} << QList<int>{60, 180, 170};
        QTest::newRow("brighter") << QList<int>{100, 20, 60} << QList<int>{220, 200, 180};
        QTest::newRow("grey source") << QList<int>{80, 80, 80} << QList<int>{60, 30, 20};
    }
    void saturationMinus100RestoresTheSource()
    {
        QFETCH(QList<int>, source);
        QFETCH(QList<int>, looked);
        HdrBytes src = {uchar(source[0]), uchar(source[1]), uchar(source[2])};
        HdrBytes image = {uchar(looked[0]), uchar(looked[1]), uchar(looked[2]), 0x33};
        hdrkRun("HDRSaturation", 1, 1, 1,
                {{"saturation", -100}, {"image", hdrkPtr(image.data())}, {"srcimage", hdrkPtr(src.data())}});
        const int a = *std::max_element(source.begin(), source.end());
        const int b = hdrkSaturationOf(src.data());
        const int f = *std::max_element(looked.begin(), looked.end());
        // For the brighter row A = 100, B = 204 and F = 220, so 100 × 204 / 221 gives 92, and the
        // smallest channel becomes 220 × 163 / 256 = 140.
        const int want = f > a ? a * b / (f + 1) : b;
        QCOMPARE(int(std::max({image[0], image[1], image[2]})), f);
        // The smallest channel is the value less the saturation, F (255 − H) / 256.
        QCOMPARE(int(std::min({image[0], image[1], image[2]})), f * (255 - want) / 256);
        // One step of a channel moves the saturation by about 255 / F, so the tolerance grows for
        // dark pixels. The grey source row ends with channels between 59 and 60, which reads as
        // saturation 4 against the wanted 0, within the allowed 5.
        QVERIFY(qAbs(hdrkSaturationOf(image.data()) - want) <= 255 / f + 1);
        QCOMPARE(int(image[3]), 0x33);
        // The channel that was largest still is (hue kept to within its sextant).
        const int largest = int(std::max_element(looked.begin(), looked.end()) - looked.begin());
        // At saturation 0 there is no hue left to keep, so the largest channel is checked for
        // coloured results alone.
        if (want > 0)
            QCOMPARE(int(image[size_t(largest)]), f);
    }

    void saturationStaysInRangeAndBlackStaysBlack()
    {
        // A colour ramp: every hue and value step, with greys and black.
        HdrBytes src, image;
        for (int v = 0; v < 256; v += 15) {
            for (int hue = 0; hue < 6; ++hue) {
                const uchar c[6][3] = {{uchar(v), uchar(v / 3), 0}, {uchar(v / 2), uchar(v), 0},
                                       {0, uchar(v), uchar(v / 4)},  {0, uchar(v / 2), uchar(v)},
                                       {uchar(v / 5), 0, uchar(v)},  {uchar(v), uchar(v), uchar(v)}};
                // The source takes the same channels in a rotated order, so its hue differs from
                // the looked pixel's wherever the channels differ.
                src.insert(src.end(), {c[hue][2], c[hue][0], c[hue][1]});
                image.insert(image.end(), {c[hue][0], c[hue][1], c[hue][2], uchar(v)});
            }
        }
        // The black pixel is appended last so that it can be found at index n − 1 after the run.
        src.insert(src.end(), {0, 0, 0});
        image.insert(image.end(), {0, 0, 0, 0});
        const int n = int(image.size() / 4);
        for (int s = -100; s <= 100; s += 25) {
            HdrBytes got = image;
            hdrkRun("HDRSaturation", n, 1, n,
                    {{"saturation", s}, {"image", hdrkPtr(got.data())}, {"srcimage", hdrkPtr(src.data())}});
            for (int p = 0; p < n; ++p) {
                const uchar *was = image.data() + p * 4;
                const uchar *now = got.data() + p * 4;
                const int f = std::max({was[0], was[1], was[2]});
                // A saturation past 255 would wrap a channel above the value.
                QCOMPARE(int(std::max({now[0], now[1], now[2]})), f);
                QCOMPARE(now[3], was[3]);
                if (s > 0)
                    QVERIFY(hdrkSaturationOf(now) + 2 >= hdrkSaturationOf(was));
            }
            QCOMPARE(int(got[size_t(4 * (n - 1))]), 0);
            QCOMPARE(int(got[size_t(4 * (n - 1) + 1)]), 0);
            QCOMPARE(int(got[size_t(4 * (n - 1) + 2)]), 0);
        }
    }

    void emptyBandDoesNothingAndReportsNothing()
    {
        QVERIFY(hdrkProgressOfBand(2, 2).isEmpty());
        // Four rows over the range 0 to 100 report after each row, in steps of 25.
        QCOMPARE(hdrkProgressOfBand(0, 4), (QList<int>{25, 50, 75, 100}));
    }

    void oneAndEightThreadsAgree()
    {
        const int w = 37, h = 23, n = w * h;
        const HdrBytes image = hdrkRandom(size_t(n * 4), 31);
        const HdrBytes source = hdrkRandom(size_t(n * 3), 32);
        const HdrBytes table = hdrkRandom(65536, 33);
        // Runs the five kernels as a chain: the mean fills the plane, the blur smooths it, the
        // lookup reads it, and the copy takes the image that the lookup and the saturation have
        // changed. Each call works on its own copy of the input, so the two runs start equal.
        auto all = [&](int threads) {
            HdrBytes img = image, plane = HdrBytes(size_t(n)), copy = HdrBytes(size_t(n * 3));
            hdrkRun("HDRMean", w, h, h,
                    {{"width", w}, {"srcbytes", 4}, {"src", hdrkPtr(img.data())}, {"dst", hdrkPtr(plane.data())}},
                    threads);
            hdrkBlur(plane, w, h, 60000, threads);
            hdrkRun("HDRLookup", w, h, h,
                    {{"width", w}, {"srcbytes", 4}, {"image", hdrkPtr(img.data())},
                     {"blurimage", hdrkPtr(plane.data())}, {"table", hdrkPtr(table.data())}},
                    threads);
            // This kernel counts pixels, n of them, where the mean, lookup and copy count rows.
            hdrkRun("HDRSaturation", w, h, n,
                    {{"saturation", 40}, {"image", hdrkPtr(img.data())}, {"srcimage", hdrkPtr(source.data())}},
                    threads);
            hdrkRun("HDRCopy", w, h, h,
                    {{"width", w}, {"srcbytes", 4}, {"dstbytes", 3}, {"src", hdrkPtr(img.data())},
                     {"dst", hdrkPtr(copy.data())}},
                    threads);
            // Joining the three results lets one comparison cover them all. It has to follow the
            // last kernel, because growing the vector may move the memory that the keys point to.
            img.insert(img.end(), plane.begin(), plane.end());
            img.insert(img.end(), copy.begin(), copy.end());
            return img;
        };
        const HdrBytes one = all(1);
        QVERIFY(one != image);
        QCOMPARE(all(8), one);
    }

    // Keys that would take a band past the declared buffers write nothing.
    void bandsPastTheBuffersWriteNothing()
    {
        HdrBytes src(4 * 4, 100), dst(4, 9);
        // Two rows of width 3 need 6 pixels where the buffers hold 4. Row 0 alone would fit, yet
        // nothing may be written: the band is refused as a whole, not cut short.
        hdrkRun("HDRMean", 2, 2, 2,
                {{"width", 3}, {"srcbytes", 4}, {"src", hdrkPtr(src.data())}, {"dst", hdrkPtr(dst.data())}}, 1);
        QCOMPARE(dst, HdrBytes(4, 9));
        HdrBytes image(4 * 4, 50), source(4 * 3, 200);
        // Five items over 4 pixels. A grey source at −100 would bring the smallest channel of a
        // pixel from 50 to 49, so even one processed pixel would show.
        hdrkRun("HDRSaturation", 2, 2, 5,
                {{"saturation", -100}, {"image", hdrkPtr(image.data())}, {"srcimage", hdrkPtr(source.data())}}, 1);
        QCOMPARE(image, HdrBytes(4 * 4, 50));
    }
};

LV_TEST_CLASS(TstHdrLookKernels)
#include "tst_hdrlookkernels.moc"
