#include "LvTest.h"

#include "FilterLensfunEngine.h"

#include <QRandomGenerator>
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

} // namespace

class TstLensfunEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FilterLensfunEngine::InitInterpolation(); }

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

    // Inner integer positions return the pixel; x = 0 mirrors to 2, x = W - 2
    // reads W - 3 and x = W - 1 reads W - 4.
    void positions()
    {
        const int W = 12, H = 9;
        const std::vector<unsigned> p = randomPixels(W, H, 1);
        for (int y = 1; y < H - 2; ++y) {
            for (int x = 1; x < W - 2; ++x)
                QCOMPARE(FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, float(x), float(y)), column(p, W, x, y));
            QCOMPARE(FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, 0.0f, float(y)), column(p, W, 2, y));
            QCOMPARE(FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, float(W - 2), float(y)),
                     column(p, W, W - 3, y));
            QCOMPARE(FilterLensfunEngine::InterpolateLanczos(p.data(), W, H, float(W - 1), float(y)),
                     column(p, W, W - 4, y));
        }
        // The 8-bit form samples one channel of interleaved bytes the same way.
        const auto *bytes = reinterpret_cast<const unsigned char *>(p.data());
        for (int channel = 0; channel < 4; ++channel) {
            QCOMPARE(FilterLensfunEngine::InterpolateLanczos(bytes, W, H, 4, 5.0f, 4.0f, channel),
                     int((column(p, W, 5, 4) >> (8 * channel)) & 255));
            QCOMPARE(FilterLensfunEngine::InterpolateLanczos(bytes, W, H, 4, 0.0f, 4.0f, channel),
                     int((column(p, W, 2, 4) >> (8 * channel)) & 255));
        }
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
};

LV_TEST_CLASS(TstLensfunEngine)
#include "tst_lensfunengine.moc"
