// The Lanczos sampling routines, the "Lensfun" kernel over modifiers made here, and
// the lens database when its folder is absent (this class runs without profiles) or
// holds a link out of it (in a process of its own).
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "CoResource.h"
#include "FilterLensfunEngine.h"
#include "FilterWorkerController.h"
#include "LensfunFixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <lensfun.h>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<unsigned> randomPixels(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<unsigned> p(size_t(w) * h);
    for (unsigned &v : p)
        v = rng.generate();
    return p;
}

unsigned column(const std::vector<unsigned> &p, int w, int x, int y)
{
    return p[size_t(y) * w + x];
}

// A rectilinear 50 mm lens whose distortion terms are all zero, or without any
// calibration.
struct PlainLens
{
    lfLens lens;
    explicit PlainLens(bool calibrated)
    {
        lens.Type = LF_RECTILINEAR;
        lens.MinFocal = lens.MaxFocal = 50.0f;
        lens.CropFactor = 1.0f;
        if (calibrated) {
            const lfLensCalibDistortion zero = {LF_DIST_MODEL_POLY3, 50.0f, {0.0f, 0.0f, 0.0f}};
            lens.AddCalibDistortion(&zero);
        }
    }
};

QImage lensKernelRun(const QString &func, const lfModifier &modifier, const QImage &src, const QImage &start)
{
    FilterWorkerController controller(3);
    return KernelHarness::run(controller, "Lensfun", KernelHarness::Bands::Rows, src,
                              {{"func", func}, {"modifier", bandAddress(&modifier)}}, start);
}

} // namespace

class TstLensfunEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        FilterLensfunEngine::InitInterpolation();
        QVERIFY(mEmpty.isValid());
        CoResource::setResourcePath(mEmpty.path());
    }

    // No profile folder: an empty but valid database.
    void absentDatabase()
    {
        QVERIFY(FilterLensfunEngine::getDatabases());
        QVERIFY(FilterLensfunEngine::getCameraMakers().isEmpty());
        QVERIFY(FilterLensfunEngine::getLensInfo("Zeta Zoom 18-55mm f/2.8-22").isEmpty());
        QVERIFY(FilterLensfunEngine::getLensModels(QString("Zeta"), QString("Zeta Z5")).isEmpty());
        QString maker = "Zeta", model = "Zeta Z5";
        QVERIFY(!FilterLensfunEngine::dbCameraNames(maker, model));
        QCOMPARE(FilterLensfunEngine::getDatabases(), FilterLensfunEngine::getDatabases());
    }

    // A profile file that is a link leading out of the profile folder is not read:
    // only the makers of the file in the folder are known. The database is read at
    // its first use, once a process: the check runs in a process of its own.
    void profileLinkedFromOutsideIsLeftOut()
    {
        const QString root = qEnvironmentVariable("LV_TEST_LENS_ROOT");
        if (root.isEmpty()) {
            QTemporaryDir holder;
            const QString fixture = LensfunFixture::root() + "/res/filter/lensfun/";
            const QString folder = holder.path() + "/res/filter/lensfun/";
            QVERIFY(LvTest::writeFile(folder + "zeta.xml", LvTest::readFile(fixture + "zeta.xml")));
            QVERIFY(LvTest::writeFile(holder.path() + "/outside/orbis.xml", LvTest::readFile(fixture + "orbis.xml")));
            QVERIFY(QFile::link(holder.path() + "/outside/orbis.xml", folder + "orbis.xml"));
            QProcessEnvironment env;
            env.insert(QStringLiteral("LV_TEST_LENS_ROOT"), holder.path());
            QVERIFY(LvTest::passesInChild("lensfunengine", "profileLinkedFromOutsideIsLeftOut", env));
            return;
        }
        CoResource::setResourcePath(root);
        QCOMPARE(FilterLensfunEngine::getCameraMakers(), QStringList{"Zeta"});
    }

    // Zero distortion maps every pixel onto itself: both geometry forms return the
    // source, channel for channel.
    void zeroDistortionKernel()
    {
        const PlainLens plain(true);
        const QImage src = KernelHarness::randomPremultiplied(37, 23, 5);
        lfModifier modifier(&plain.lens, 1.0f, src.width(), src.height());
        QCOMPARE(modifier.Initialize(&plain.lens, LF_PF_U8, 50.0f, 2.8f, 1.0f, 1.0f, LF_RECTILINEAR,
                                     LF_MODIFY_DISTORTION, false),
                 int(LF_MODIFY_DISTORTION));
        QImage cleared(src.size(), QImage::Format_ARGB32_Premultiplied);
        cleared.fill(0u);
        for (const char *func : {"distortion", "geometry"})
            QCOMPARE(KernelHarness::firstDifference(lensKernelRun(func, modifier, src, cleared), src), QString());
        // Another func writes nothing.
        QCOMPARE(lensKernelRun("Distortion", modifier, src, cleared), cleared);
    }

    // Rows lensfun refuses to map stay as the destination was cleared.
    void refusedRowsKernel()
    {
        const PlainLens bare(false);
        const QImage src = KernelHarness::randomPremultiplied(16, 12, 6);
        lfModifier modifier(&bare.lens, 1.0f, src.width(), src.height());
        modifier.Initialize(&bare.lens, LF_PF_U8, 50.0f, 2.8f, 1.0f, 1.0f, LF_RECTILINEAR, 0, false);
        QImage cleared(src.size(), QImage::Format_ARGB32_Premultiplied);
        cleared.fill(0x11223344u);
        for (const char *func : {"distortion", "geometry", "vignetting"})
            QCOMPARE(lensKernelRun(func, modifier, src, cleared), cleared);
    }

    // The Lanczos-2 window sinc(d) sinc(d / 2) at 1/256-pixel steps from -2.
    void weightTable()
    {
        FilterLensfunEngine::InitInterpolation(); // a second call changes nothing
        QCOMPARE(FilterLensfunEngine::LanczosLUT[512], 1.0f);
        QCOMPARE(FilterLensfunEngine::LanczosLUT[0], 0.0f);
        for (int k = 1; k < 1024; ++k) {
            if (k == 512)
                continue;
            const double d = (k - 512) / 256.0;
            const double t = M_PI * d;
            const double expected = std::sin(t) / t * (std::sin(t / 2) / (t / 2));
            QVERIFY2(std::fabs(FilterLensfunEngine::LanczosLUT[k] - expected) < 1e-6, qPrintable(QString::number(k)));
        }
    }

    // Every integer position, borders included, returns its own pixel: taps
    // beyond a border reflect about the edge pixel instead of the position moving.
    void positions()
    {
        const int W = 12, H = 9;
        const std::vector<unsigned> p = randomPixels(W, H, 1);
        const auto *bytes = reinterpret_cast<const unsigned char *>(p.data());
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                QCOMPARE(FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, float(x), float(y)), column(p, W, x, y));
                for (int channel = 0; channel < 4; ++channel)
                    QCOMPARE(FilterLensfunEngine::InterpolateLanczos(bytes, W, H, 4, float(x), float(y), channel),
                             int((column(p, W, x, y) >> (8 * channel)) & 255));
            }
        }
    }

    // One pixel beyond a border reads the pixel one inside it (-1 reads 1, W reads
    // W - 2).
    void reflectedTaps()
    {
        const int W = 6, H = 4;
        std::vector<unsigned> p(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                p[size_t(y) * W + x] = 0xff000000u | unsigned(x * 40);
        QCOMPARE(FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, -1.0f, 1.0f) & 255, 40u);
        QCOMPARE(FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, float(W), 1.0f) & 255, unsigned(40 * (W - 2)));
    }

    // Halfway between two equal columns and two others the weights are symmetric.
    void halfway()
    {
        const int W = 8, H = 6;
        std::vector<unsigned> p(size_t(W) * H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x)
                p[size_t(y) * W + x] = x < 4 ? 0xff000000u : 0xffc8c8c8u;
        }
        const unsigned mid = FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, 3.5f, 2.0f);
        QCOMPARE(mid >> 24, 255u);
        // Taps 2, 3 (black) and 4 (grey): weights L(1.5), L(0.5), L(0.5) with L(1.5) < 0.
        const double l05 = std::sin(M_PI / 2) / (M_PI / 2) * (std::sin(M_PI / 4) / (M_PI / 4));
        const double l15 = std::sin(1.5 * M_PI) / (1.5 * M_PI) * (std::sin(0.75 * M_PI) / (0.75 * M_PI));
        const int expected = int(200.0 * l05 / (l15 + 2 * l05) + 0.5);
        QCOMPARE(int(mid & 255), expected);
    }

    // Nothing outside the buffer is read, whatever the position or the size: a
    // uniform image between other pixels always samples to its own value.
    void staysInsideTheBuffer()
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float positions[] = {-1e9f, -100.0f, -7.5f, -2.0f, -0.3f, 0.0f, 0.7f, 1.0f, 2.5f,
                                   3.0f,  6.99f,   7.0f,  9.5f,  15.0f, 1e9f, inf, -inf, nan};
        for (const QSize &size : {QSize(1, 1), QSize(2, 3), QSize(3, 3), QSize(4, 4), QSize(5, 2), QSize(9, 7)}) {
            const int W = size.width(), H = size.height();
            std::vector<unsigned> buffer(size_t(W) * H + size_t(2 * W) + 8, 0xffff0000u);
            unsigned *image = buffer.data() + W + 4;
            std::fill(image, image + W * H, 0x80402010u);
            std::vector<unsigned char> bytes(buffer.size() * 4, 255);
            unsigned char *byteImage = bytes.data() + (W + 4) * 4;
            std::fill(byteImage, byteImage + W * H * 4, 77);
            for (float x : positions) {
                for (float y : positions) {
                    QCOMPARE(FilterLensfunEngine::InterpolateLanczos(image, W, H, x, y), 0x80402010u);
                    QCOMPARE(FilterLensfunEngine::InterpolateLanczos(byteImage, W, H, 4, x, y, 1), 77);
                }
            }
        }
    }

private:
    QTemporaryDir mEmpty;
};

LV_TEST_CLASS(TstLensfunEngine)
#include "tst_lensfunengine.moc"
