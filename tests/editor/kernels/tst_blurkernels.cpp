/*
 * Checks the Blur, BlurGray, GaussianBlur, BoxBlur and BlurAlpha8 kernels against plain, slow
 * versions of the same filters, and the AVX2 paths against the portable loops. The reference code
 * takes an image apart into lines of channel values, filters each row, stores the result in 8
 * bits, then filters each column, and sharpens against the source in that second pass. The tests
 * build the keys with bandKeys or by hand, run a kernel on a worker controller and look for the
 * first differing pixel. Random sources come from a counted seed, so a failing case comes back as
 * long as the order of the loops is kept.
 */
#include "LvTest.h"

#include "CoSettings.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerController.h"
#include "KernelHarness.h"
#include "KernelShortcuts.h"

#include <array>
#include <cmath>

using namespace KernelHarness;

namespace {

using Px = std::array<int, 4>; // blue, green, red, alpha
using Line = std::vector<Px>;

// The channels come out in the order of the bits, lowest first, so index 2 is red and index 3 is
// alpha; the code below relies on these indices. The shift by 24 needs no mask because p is
// unsigned.
Px unpack(quint32 p)
{
    return {int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255), int(p >> 24)};
}

// Undoes unpack. Nothing is masked, so each channel must be in 0..255: a blue of 256 would spill
// into green. reference() therefore sends its values through store() first.
quint32 pack(const Px &c)
{
    return quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16 | quint32(c[3]) << 24;
}

// Repeats the edge pixel for places outside the line: with n = 5, index -2 gives 0 and 7 gives 4.
// The line must have at least one element, or the result is no valid index.
int clampedIndex(int i, int n)
{
    return i < 0 ? 0 : i >= n ? n - 1 : i;
}

// The fractional tent filter, written straight from its definition: weight
// rho + 1 - |i| for offsets -r..r, edges repeated, rounded half up.
Line tent(const Line &p, float rho)
{
    const int n = int(p.size());
    const int r = int(std::ceil(rho));
    const float f = float(r) - rho;
    // D is the sum of the weights. For rho = 2.3, r = 3 and f = 0.7, so D = 16 - 7 * 0.7 = 11.1,
    // the same as 3.3 + 2 * (2.3 + 1.3 + 0.3).
    const float D = float((r + 1) * (r + 1)) - float(2 * r + 1) * f;
    Line out(p.size());
    for (int x = 0; x < n; ++x) {
        for (int c = 0; c < 4; ++c) {
            qint64 S = 0, W = 0;
            for (int i = -r; i <= r; ++i) {
                const int v = p[size_t(clampedIndex(x + i, n))][size_t(c)];
                // The fractional weight is split in two: a whole-number tent of height r + 1 goes
                // into S, and the plain sum W times f is taken off afterwards. That keeps the sums
                // exact in 64 bits however large the radius is, and rounding starts with the
                // division.
                S += qint64(r + 1 - std::abs(i)) * v;
                W += v;
            }
            // Single precision is part of the definition here; in double some values near a half
            // would round the other way.
            const float v = (float(S) - float(W) * f) / D;
            out[size_t(x)][size_t(c)] = int(std::floor(double(v) + 0.5));
        }
    }
    return out;
}

// Gives 2 * r + 1 whole-number weights scaled to 1024. The radius must be above 0, since sigma
// divides. The factor q cancels in v / G apart from rounding, but is kept because the last bits
// decide how a tap truncates. For a radius of 1 the taps are 11, 1001 and 11, together 1023.
std::vector<int> gaussTaps(float rho)
{
    const int r = int(std::ceil(rho));
    const float sigma = rho / 3.0f;
    const double s = sigma;
    const float a = float(1.0 / (2.0 * s * s));
    const float q = float(1.0 / (s * 2.5066282746310002));
    std::vector<float> g;
    float G = 0;
    for (int k = -r; k <= r; ++k) {
        g.push_back(float(std::exp(double(-(float(k * k) * a))) * double(q)));
        G += g.back();
    }
    std::vector<int> t;
    for (float v : g)
        t.push_back(int((v / G) * 1024.0f));
    return t;
}

// The reach is taken back from the number of taps, which is odd. As the taps are truncated, their
// sum can stay below 1024, and the shift truncates again: with a radius of 1, white gives 1023 *
// 255 >> 10 = 254.
Line gauss(const Line &p, float rho)
{
    const std::vector<int> t = gaussTaps(rho);
    const int r = int(t.size() / 2);
    const int n = int(p.size());
    Line out(p.size());
    for (int x = 0; x < n; ++x) {
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int k = -r; k <= r; ++k)
                sum += t[size_t(k + r)] * p[size_t(clampedIndex(x + k, n))][size_t(c)];
            out[size_t(x)][size_t(c)] = sum >> 10;
        }
    }
    return out;
}

// A plain mean over 2 * r + 1 pixels, truncated and not rounded as in tent: 10, 10 and 12 give 32
// / 3 = 10. A radius of 0 returns the line unchanged.
Line box(const Line &p, int r)
{
    const int n = int(p.size());
    Line out(p.size());
    for (int x = 0; x < n; ++x) {
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += p[size_t(clampedIndex(x + i, n))][size_t(c)];
            out[size_t(x)][size_t(c)] = sum / (2 * r + 1);
        }
    }
    return out;
}

// Moves the original o away from the blurred b by amount percent of their difference: o = 120, b =
// 100 and amount 150 give 120 + 30 = 150. The threshold is compared with twice the difference, so
// with 20 a difference of 9 leaves o alone and one of 10 is sharpened. A threshold of 0 turns the
// test off.
int sharpenRef(int o, int b, int threshold, int amount)
{
    const int d = o - b;
    if (threshold != 0 && 2 * std::abs(d) < threshold)
        return o;
    const int v = int(float(d) * (float(amount) / 100.0f) + float(o));
    return qBound(0, v, 255);
}

Px premultipliedClamp(Px c)
{
    // Alpha is limited first because the colours are then measured against it.
    c[3] = std::min(c[3], 255);
    for (int i = 0; i < 3; ++i)
        c[size_t(i)] = std::min(c[size_t(i)], c[3]);
    return c;
}

// The choices for one run, used by both bandKeys and reference so that the kernel and the check
// get the same values. The tests fill it by position, so the order of the fields must stay.
// threshold and amount have no effect unless sharpen is set.
struct Settings
{
    QString kernel;
    float radius = 0;
    bool sharpen = false;
    int threshold = 0;
    int amount = 100;
};

// Two passes of one of the 32-bit blurs over an image, as the kernels define them.
QImage reference(const QImage &src, const Settings &s)
{
    const int w = src.width(), h = src.height();
    auto px = [&](const QImage &img, int x, int y) {
        return unpack(reinterpret_cast<const quint32 *>(img.constScanLine(y))[x]);
    };
    auto filter = [&](const Line &line) {
        if (s.kernel == "GaussianBlur")
            return gauss(line, s.radius);
        if (s.kernel == "BoxBlur")
            return box(line, int(s.radius));
        return tent(line, s.radius);
    };
    // For the grey blur the red channel stands for all three colours. It is limited to the alpha
    // before it is copied, and this happens after the row pass as well as after the column pass.
    const bool gray = s.kernel == "BlurGray";
    auto store = [&](Px c) {
        if (gray) {
            c = premultipliedClamp(c);
            c = {c[2], c[2], c[2], c[3]};
        }
        return premultipliedClamp(c);
    };
    // Written as a negation so that a NaN radius is caught along with 0 and negative ones. The
    // source then comes back untouched, neither clamped nor sharpened, even if sharpening was
    // asked for; for BoxBlur this covers each radius whose whole part is below 1.
    if (!(s.radius > 0) || (s.kernel == "BoxBlur" && int(s.radius) < 1))
        return src;
    // The first pass is stored in 8 bits per channel, rounded and clamped. Keeping fractions
    // between the passes would be more precise but would no longer match the kernels.
    QImage tmp(w, h, src.format());
    for (int y = 0; y < h; ++y) {
        Line line;
        for (int x = 0; x < w; ++x)
            line.push_back(px(src, x, y));
        const Line out = filter(line);
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32 *>(tmp.scanLine(y))[x] = pack(store(out[size_t(x)]));
    }
    QImage result(w, h, src.format());
    for (int x = 0; x < w; ++x) {
        Line line;
        for (int y = 0; y < h; ++y)
            line.push_back(px(tmp, x, y));
        const Line out = filter(line);
        for (int y = 0; y < h; ++y) {
            Px b = out[size_t(y)];
            // Sharpening waits for the column pass, when the blur is complete, and compares with
            // the source and not with the row pass's result. BoxBlur takes no part in it.
            if (s.sharpen && s.kernel != "BoxBlur") {
                const Px o = px(src, x, y);
                b[3] = std::min(b[3], 255);
                if (gray) {
                    // Alpha is sharpened before red because the new alpha is the limit for the new
                    // red, which then fills all three colours.
                    b[3] = sharpenRef(o[3], b[3], s.threshold, s.amount);
                    b[2] = std::min(sharpenRef(o[2], b[2], s.threshold, s.amount), b[3]);
                    b = {b[2], b[2], b[2], b[3]};
                } else {
                    // The Gaussian sharpens the three colours and leaves the alpha as blurred,
                    // while the tent sharpens all four channels. store() below then limits the
                    // colours to whichever alpha results.
                    const int channels = s.kernel == "GaussianBlur" ? 3 : 4;
                    for (int c = 0; c < channels; ++c)
                        b[size_t(c)] = sharpenRef(o[size_t(c)], b[size_t(c)], s.threshold, s.amount);
                }
            }
            reinterpret_cast<quint32 *>(result.scanLine(y))[x] = pack(store(b));
        }
    }
    return result;
}

// With a radius that is not above 0 the source is returned before the table comes into play, so
// lut has no effect there. Otherwise it is looked up once, after the column pass; the row pass
// stores plain blurred bytes.
QImage referenceAlpha8(const QImage &src, float rho, const uchar *lut)
{
    if (!(rho > 0))
        return src;
    const int w = src.width(), h = src.height();
    // Puts each byte in the first channel of a Px and leaves the others at 0, so that the same
    // tent() serves for one channel as for four.
    auto line = [](std::vector<int> v, float radius) {
        Line l;
        for (int x : v)
            l.push_back({x, 0, 0, 0});
        const Line o = tent(l, radius);
        std::vector<int> r;
        for (const Px &p : o)
            r.push_back(std::min(p[0], 255));
        return r;
    };
    QImage tmp(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        std::vector<int> v;
        for (int x = 0; x < w; ++x)
            v.push_back(src.constScanLine(y)[x]);
        const std::vector<int> o = line(v, rho);
        for (int x = 0; x < w; ++x)
            tmp.scanLine(y)[x] = uchar(o[size_t(x)]);
    }
    // The columns are read from tmp and written to a separate copy, so a byte already mapped
    // through the table is not read again.
    QImage out = tmp.copy();
    for (int x = 0; x < w; ++x) {
        std::vector<int> v;
        for (int y = 0; y < h; ++y)
            v.push_back(tmp.constScanLine(y)[x]);
        const std::vector<int> o = line(v, rho);
        for (int y = 0; y < h; ++y)
            out.scanLine(y)[x] = lut ? lut[o[size_t(y)]] : uchar(o[size_t(y)]);
    }
    return out;
}

// BoxBlur gets its radius as a whole number, the others as a fraction. The sharpening keys are
// left out altogether when not wanted. BoxBlur also needs a "buf" key, which the caller adds
// because the buffer must outlive the run.
QVariantMap bandKeys(const Settings &s)
{
    QVariantMap m{{"radius", s.kernel == "BoxBlur" ? QVariant(int(s.radius)) : QVariant(s.radius)},
                  {"tempImage", QVariant::fromValue(static_cast<void *>(nullptr))}};
    if (s.sharpen) {
        m.insert("sharpen", true);
        m.insert("threshold", s.threshold);
        m.insert("amount", s.amount);
    }
    return m;
}

// "BlurGray" over a copy of the image in place (source and destination one
// image), both passes, as the edge map runs it.
class InPlaceBlurGray : public FilterWorker
{
public:
    // To be set before the worker runs: processImage passes these on and ignores the map it is
    // given.
    QVariantMap keys;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        // A deep copy, so the caller's image stays as the original for the reference. From here on
        // out is both source and destination, and the column pass reads rows it will itself
        // overwrite.
        QImage out = image.copy();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BlurGray");
        req.setImages(out, out);
        runThreadWorkerYX(&req, keys, true, progressStart, progressEnd);
        return out;
    }
};

// The single pixel and the single lines make most or all samples fall outside the image, where the
// edge is repeated; the odd sizes leave remainders in bands and blocks.
const QList<QSize> kSizes = {QSize(1, 1), QSize(7, 1), QSize(1, 7), QSize(13, 9), QSize(37, 23)};

} // namespace

// Two kinds of check: against the reference functions above, which define the right result, and
// fast against portable paths, which covers more radii and larger sizes than the slow reference
// would allow in reasonable time.
class TstBlurKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blursMatchTheirDefinition_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QList<float>>("radii");
        QTest::addColumn<bool>("sharpen");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("amount");
        // 0 and -2 must give the source back. The rest mix whole and fractional radii, and 40
        // reaches past the edges of each size used, so repeated edges weigh heavily.
        const QList<float> tentRadii = {0.0f, -2.0f, 0.5f, 1.0f, 2.3f, 7.9f, 40.0f};
        QTest::newRow("Blur") << "Blur" << tentRadii << false << 0 << 0;
        QTest::newRow("Blur sharpen") << "Blur" << QList<float>{0.0f, 1.0f, 3.7f} << true << 0 << 150;
        QTest::newRow("Blur sharpen threshold") << "Blur" << QList<float>{2.5f} << true << 20 << 300;
        // With amount 0 the sharpening adds nothing to the original, so the source must come back
        // although it was blurred on the way.
        QTest::newRow("Blur no change") << "Blur" << QList<float>{2.5f} << true << 0 << 0;
        QTest::newRow("BlurGray") << "BlurGray" << tentRadii << false << 0 << 0;
        QTest::newRow("BlurGray sharpen") << "BlurGray" << QList<float>{1.5f} << true << 8 << 80;
        QTest::newRow("GaussianBlur") << "GaussianBlur" << QList<float>{0.0f, 0.4f, 1.0f, 3.0f, 12.5f} << false << 0 << 0;
        // With a threshold of 255 a difference of 127 is left alone (254 < 255) and one of 128 is
        // sharpened, which tests the comparison at its far end.
        QTest::newRow("GaussianBlur sharpen") << "GaussianBlur" << QList<float>{2.0f} << true << 255 << 200;
        QTest::newRow("BoxBlur") << "BoxBlur" << QList<float>{0.0f, 1.0f, 2.0f, 5.0f, 30.0f} << false << 0 << 0;
    }
    void blursMatchTheirDefinition()
    {
        QFETCH(QString, kernel);
        QFETCH(QList<float>, radii);
        QFETCH(bool, sharpen);
        QFETCH(int, threshold);
        QFETCH(int, amount);
        FilterWorkerController controller(3);
        quint32 seed = 1;
        for (const QSize &size : kSizes) {
            for (float radius : radii) {
                const QImage src = randomPremultiplied(size.width(), size.height(), seed++);
                const Settings s{kernel, radius, sharpen, threshold, amount};
                QVariantMap keys = bandKeys(s);
                // Declared before the run because the kernel gets the bare address of its bits. It
                // is scratch space of the image's size and is not looked at afterwards.
                QImage buf(size, QImage::Format_ARGB32_Premultiplied);
                if (kernel == "BoxBlur")
                    keys.insert("buf", QVariant::fromValue(static_cast<void *>(buf.bits())));
                const QImage got = run(controller, kernel, FilterParamSpec::Bands::RowsThenColumns, src, keys);
                const QString diff = firstDifference(got, reference(src, s));
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1x%2 radius %3: %4")
                                                        .arg(size.width()).arg(size.height()).arg(radius).arg(diff)));
            }
        }
    }

    // The grey tent as the edge map runs it, in place: row blocks of many lines
    // (some only partly filled), the column pass's ring of rows taken before they
    // are overwritten, radii whose divisor is a power of two (1, 3, 7) and others;
    // and sharpened into a separate image (in place the second pass would sharpen
    // against the first pass's rows). At 1, 3 and 8 threads on odd sizes, against
    // the definition, on random pixels and on opaque ones where every third row
    // has one translucent pixel (at its start, its end or inside).
    void blurGrayMatchesItsDefinitionInBands()
    {
        const QList<QSize> sizes = {QSize(53, 47), QSize(3, 40), QSize(41, 3), QSize(19, 35)};
        const QList<float> radii = {1.0f, 3.0f, 7.0f, 2.6f, 5.0f};
        auto mostlyOpaque = [](QImage image) {
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
                // Rows 0, 9, 18 have the translucent pixel at the start, rows 3, 12, 21 at the end
                // and rows 6, 15, 24 in the middle. The -1 matches no column and leaves the other
                // rows fully opaque.
                const int translucent = y % 3 != 0 ? -1 : y % 9 == 0 ? 0 : y % 9 == 3 ? image.width() - 1
                                                                                      : image.width() / 2;
                for (int x = 0; x < image.width(); ++x) {
                    // Raising the alpha to 255 keeps the pixel validly premultiplied. The chosen
                    // pixel keeps its random value unless it happens to be opaque; then it becomes
                    // alpha 128 with colours of 64, so that the row is sure to contain a
                    // translucent one.
                    if (x != translucent)
                        line[x] |= 0xff000000u;
                    else if (line[x] >> 24 == 255)
                        line[x] = 0x80404040u;
                }
            }
            return image;
        };
        quint32 seed = 900;
        for (int threads : {1, 3, 8}) {
            FilterWorkerController controller(threads);
            for (const QSize &size : sizes) {
                for (float radius : radii) {
                    for (const bool opaque : {false, true}) {
                        const QImage random = randomPremultiplied(size.width(), size.height(), seed++);
                        const QImage src = opaque ? mostlyOpaque(random) : random;
                        const Settings plain{QStringLiteral("BlurGray"), radius, false, 0, 100};
                        InPlaceBlurGray worker;
                        worker.keys = bandKeys(plain);
                        const Settings sharpened{QStringLiteral("BlurGray"), radius, true, 6, 120};
                        const QList<std::pair<QImage, Settings>> results = {
                            {KernelHarness::runWorker(worker, src, {}, threads), plain},
                            {run(controller, QStringLiteral("BlurGray"), FilterParamSpec::Bands::RowsThenColumns, src,
                                 bandKeys(sharpened)),
                             sharpened}};
                        for (const auto &[image, s] : results) {
                            // One reference serves both runs: reading and writing the same image
                            // must give what separate images would.
                            const QString diff = firstDifference(image, reference(src, s));
                            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1 threads, %2x%3 radius %4%5: %6")
                                                                    .arg(threads).arg(size.width()).arg(size.height())
                                                                    .arg(radius).arg(s.sharpen ? " sharpened" : "")
                                                                    .arg(diff)));
                        }
                    }
                }
            }
        }
    }

    // The AVX2 paths of the tent (short radii) and of the Gaussian (direct sums from
    // split rows, and the block walk's word multiply-adds beyond) against the
    // portable loops: whole tent radii (rounded in integers) and fractional ones
    // (single precision), blurred and sharpened, on sizes whose rows, bands and
    // column strips end in part of a block, and bands shorter than the reach.
    void shortcutsMatchThePortableLoops_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QList<float>>("radii");
        QTest::addColumn<QList<QSize>>("largeSizes");
        QList<float> tentRadii;
        // The four radii of a step share the same reach r but differ in the fraction taken off,
        // down to 0.07 for r = 1, so both the whole-number and the fractional rounding are met at
        // each reach.
        for (int r = 1; r <= 22; ++r)
            tentRadii << float(r) << float(r) - 0.5f << float(r) - 0.1f << float(r) - 0.93f;
        // 4800 wide: the bands of three threads are wider than a strip of the column pass from radius 8.
        QTest::newRow("Blur") << "Blur" << tentRadii << QList<QSize>{QSize(200, 150), QSize(4800, 40)};
        // Reaches 0 to 86 (the direct sums end at 64); 600 wide: strips at the longest direct reaches.
        QTest::newRow("GaussianBlur") << "GaussianBlur" << QList<float>{0.7f, 1.5f, 3.3f, 10.0f, 19.5f, 80.0f, 84.0f, 90.0f, 120.0f}
                                      << QList<QSize>{QSize(600, 150)};
    }
    void shortcutsMatchThePortableLoops()
    {
        QFETCH(QString, kernel);
        QFETCH(QList<float>, radii);
        QFETCH(QList<QSize>, largeSizes);
        if (!KernelShortcuts::avx2())
            QSKIP("no AVX2 shortcuts here");
        struct Case
        {
            bool sharpen;
            int threshold;
            int amount;
        };
        // The negative amount pulls the result towards the blur: an original of 200 over a blur of
        // 60 gives 200 - 98 = 102. Threshold 255 lets this happen just for differences of 128 and
        // more.
        const QList<Case> cases = {{false, 0, 0}, {true, 9, 173}, {true, 0, 100}, {true, 0, 42}, {true, 255, -70}};
        const QList<QSize> sizes = kSizes + QList<QSize>{QSize(45, 19), QSize(16, 33)} + largeSizes;
        FilterWorkerController controller(3);
        quint32 seed = 500;
        for (float radius : radii) {
            for (int i = 0; i < cases.size(); ++i) {
                const Case &c = cases[i];
                for (const QSize &size : sizes) {
                    // Large images take the whole radii of the tent and the first two cases.
                    if (largeSizes.contains(size) && (i > 1 || (kernel == "Blur" && radius != std::floor(radius))))
                        continue;
                    const QImage src = randomPremultiplied(size.width(), size.height(), seed++);
                    const QVariantMap keys = bandKeys(Settings{kernel, radius, c.sharpen, c.threshold, c.amount});
                    const QImage fast = run(controller, kernel, FilterParamSpec::Bands::RowsThenColumns, src, keys);
                    // The switch is shared state, so it goes back on before the comparison, where
                    // a failure would leave the method at once. Setting it to true is right
                    // because the test was skipped if the AVX2 paths were not available.
                    KernelShortcuts::setAvx2(false);
                    const QImage portable = run(controller, kernel, FilterParamSpec::Bands::RowsThenColumns, src, keys);
                    KernelShortcuts::setAvx2(true);
                    const QString diff = firstDifference(fast, portable);
                    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1x%2 radius %3 amount %4 threshold %5: %6")
                                                            .arg(size.width()).arg(size.height()).arg(radius)
                                                            .arg(c.amount).arg(c.threshold).arg(diff)));
                }
            }
        }
    }

    // A result of more than 32 MB goes around the caches where its rows fall on
    // 32-byte boundaries (an odd width puts some rows off them): the one-pass
    // tent still writes the portable loops' bytes, plain and split sums alike,
    // on 1 and 3 threads.
    void largeResultsKeepTheirBytes()
    {
        if (!KernelShortcuts::avx2())
            QSKIP("no AVX2 shortcuts here");
        // 3001 * 2900 * 4 = 34811600 bytes exceed 32 MB. A row takes 12004 bytes, 4 more than a
        // multiple of 32, so if one row begins on a 32-byte boundary the next seven do not. A
        // smaller or rounder size would lose one of the two conditions.
        const QImage src = randomPremultiplied(3001, 2900, 41);
        for (const int threads : {1, 3}) {
            FilterWorkerController controller(threads);
            for (float radius : {4.2f, 12.0f, 20.0f}) {
                const QVariantMap keys = bandKeys(Settings{"Blur", radius, true, 0, 60});
                const QImage fast = run(controller, "Blur", FilterParamSpec::Bands::RowsThenColumns, src, keys);
                KernelShortcuts::setAvx2(false);
                const QImage portable = run(controller, "Blur", FilterParamSpec::Bands::RowsThenColumns, src, keys);
                KernelShortcuts::setAvx2(true);
                const QString diff = firstDifference(fast, portable);
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1 threads, radius %2: %3")
                                                        .arg(threads).arg(radius).arg(diff)));
            }
        }
    }

    // Radii whose weighted sums no longer fit 32 bits.
    void largeRadiusSumsStayExact()
    {
        FilterWorkerController controller(2);
        const QImage src = randomPremultiplied(9, 5, 77);
        // For a radius of 3000 the weights add up to 3001 * 3001 = 9006001, and times 255 that is
        // 2296530255, above the int limit of 2147483647. For 2898.6 the same sum is 2900 * 2900 *
        // 255 = 2144550000, close to that limit. On a 9 x 5 image nearly all samples are repeated
        // edges.
        for (float radius : {2898.6f, 3000.0f, 16384.0f}) {
            const Settings s{"Blur", radius, false, 0, 0};
            const QImage got = run(controller, "Blur", FilterParamSpec::Bands::RowsThenColumns, src, bandKeys(s));
            QVERIFY2(firstDifference(got, reference(src, s)).isEmpty(), qPrintable(QString::number(radius)));
        }
    }

    void uniformImagesStayUniform()
    {
        FilterWorkerController controller(4);
        QImage src(21, 11, QImage::Format_ARGB32_Premultiplied);
        src.fill(QColor::fromRgb(qPremultiply(qRgba(200, 100, 50, 180))));
        // Both filters divide by the exact sum of their weights, 25 for the tent of radius 4 and 9
        // for the box, so a flat colour must come back to the bit.
        for (const QString kernel : {"Blur", "BoxBlur"}) {
            QImage buf(src.size(), src.format());
            QVariantMap keys{{"radius", 4}, {"buf", QVariant::fromValue(static_cast<void *>(buf.bits()))}};
            QCOMPARE(run(controller, kernel, FilterParamSpec::Bands::RowsThenColumns, src, keys), src);
        }
        // The Gaussian's taps fall short of 1024: a few levels darker, never lighter.
        const QImage g = run(controller, "GaussianBlur", FilterParamSpec::Bands::RowsThenColumns, src, {{"radius", 6.0f}});
        const QRgb in = src.pixel(10, 5), out = g.pixel(10, 5);
        // The loss arises twice, in the row pass and again in the column pass, which is why a
        // small range is allowed and not one value.
        QVERIFY(qRed(out) <= qRed(in) && qRed(out) >= qRed(in) - 4);
        QVERIFY(qAlpha(out) <= qAlpha(in) && qAlpha(out) >= qAlpha(in) - 4);
    }

    void boxBlurWithoutItsBufferWritesNothing()
    {
        FilterWorkerController controller(2);
        const QImage src = randomPremultiplied(8, 6, 5);
        QImage start(src.size(), src.format());
        // The marker has an alpha of 0x12 below all its colours, a pixel that a clamped write
        // cannot produce. If it survives everywhere, neither pass has written anything.
        start.fill(0x12345678);
        const QImage got =
            run(controller, "BoxBlur", FilterParamSpec::Bands::RowsThenColumns, src, {{"radius", 3}}, start);
        QCOMPARE(got, start);
    }

    void alpha8BlurWithAndWithoutTable()
    {
        FilterWorkerController controller(3);
        // The table inverts, so applying it after both passes would nearly cancel out and be
        // noticed, as would leaving it out. It is passed by address and lives as long as the
        // loops.
        uchar lut[256];
        for (int i = 0; i < 256; ++i)
            lut[i] = uchar(255 - i);
        quint32 seed = 40;
        for (const QSize &size : kSizes + QList<QSize>{QSize(70, 66), QSize(83, 101)}) {
            for (float radius : {0.0f, 0.5f, 2.2f, 9.0f}) {
                for (bool withLut : {false, true}) {
                    const QImage src = randomBytes(size.width(), size.height(), seed++);
                    QVariantMap keys{{"radius", radius}};
                    if (withLut)
                        keys.insert("lut", QVariant::fromValue(static_cast<void *>(lut)));
                    const QImage got = run(controller, "BlurAlpha8", FilterParamSpec::Bands::RowsThenColumns, src, keys);
                    const QImage want = referenceAlpha8(src, radius, withLut ? lut : nullptr);
                    QVERIFY2(firstDifference(got, want).isEmpty(),
                             qPrintable(QStringLiteral("%1x%2 radius %3 lut %4: %5")
                                            .arg(size.width()).arg(size.height()).arg(radius).arg(withLut)
                                            .arg(firstDifference(got, want))));
                }
            }
        }
    }

    // A cancelled run leaves the band's later lines unwritten, except for the
    // Gaussian, which always finishes.
    void cancelStopsTheBand()
    {
        FilterWorkerController controller(1);
        // The worker is taken from the controller and run directly on this thread, so the moment
        // of the cancel is fixed and does not depend on timing.
        FilterThreadWorker *runner = controller.threadController(0)->worker();
        const QImage src = randomPremultiplied(5, 40, 9);
        for (const QString kernel : {"Blur", "GaussianBlur"}) {
            QImage dst(src.size(), src.format());
            // The marker's blue, 0xef, is above its alpha, 0xde, so a clamped pixel cannot be
            // mistaken for it.
            dst.fill(0xdeadbeef);
            FilterThreadWorkerReq req;
            req.name = kernel;
            req.setImages(src, dst);
            // One band with all 40 rows of the first pass; the column pass is not run, so a row
            // still holding the marker was not reached.
            req.bands = {QVariantMap{{"pass", 1}, {"startY", 0}, {"endY", 40}, {"radius", 2.0f}}};
            req.bandCount = req.runCount = 1;
            // The cancel is pending before the band begins. Blur must still have written the first
            // row, and must have stopped before row 39.
            controller.abortRequest("test cancel");
            runner->run(&req, 0);
            const bool lastWritten = dst.pixel(0, 39) != 0xdeadbeef;
            QCOMPARE(dst.pixel(0, 0) != 0xdeadbeef, true);
            QCOMPARE(lastWritten, kernel == "GaussianBlur");
        }
    }
};

LV_TEST_CLASS(TstBlurKernels)
#include "tst_blurkernels.moc"
