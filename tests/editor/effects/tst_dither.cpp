// Dithering: the threshold from the median, the ordered matrices, how the error
// diffusion spreads an error, transparency; the panel applies Sierra Lite.
#include "ToneEffectFixture.h"

#include "FilterDitherWorker.h"
#include "../adjust/WorkerHarness.h"

#include <numeric>

using ToneEffectFixture::ToneEditor;

namespace {

QImage ditherGreys(int w, int h, const QList<int> &values)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < w * h; ++i)
        image.setPixel(i % w, i / w, qRgba(values[i], values[i], values[i], 255));
    return image;
}

bool ditherBlackAndWhite(const QImage &image)
{
    for (QRgb p : KernelHarness::pixelsOf(image)) {
        const int a = qAlpha(p);
        if (p != QRgb(a) << 24 && p != qRgba(a, a, a, a))
            return false;
    }
    return true;
}

} // namespace

class TstDither : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // One above the median, 220 for a median above 253; a uniform grey turns black
    // by the plain threshold and into a pattern by diffusion.
    void thresholdFromTheMedian()
    {
        // Greys whose luminance is the grey itself.
        for (int l : {0, 17, 128, 252}) {
            const QImage uniform = WorkerHarness::grey(16, 16, l);
            QCOMPARE(FilterDitherWorker::calculateOptimalThreshold(uniform), l + 1);
        }
        for (int l : {254, 255})
            QCOMPARE(FilterDitherWorker::calculateOptimalThreshold(WorkerHarness::grey(4, 4, l)), 220);
        QCOMPARE(FilterDitherWorker::calculateOptimalThreshold(ditherGreys(4, 1, {10, 20, 200, 210})), 21);

        FilterDitherWorker worker;
        const QImage grey = WorkerHarness::grey(16, 16, 128);
        for (QRgb p : KernelHarness::pixelsOf(KernelHarness::runWorker(worker, grey, {{"ditherType", 0}})))
            QCOMPARE(p, qRgba(0, 0, 0, 255));
        const QList<QRgb> pattern = KernelHarness::pixelsOf(KernelHarness::runWorker(worker, grey, {{"ditherType", 10}}));
        QVERIFY(pattern.count(qRgba(0, 0, 0, 255)) > 64);
        QVERIFY(pattern.count(qRgba(255, 255, 255, 255)) > 64);
    }

    void orderedMatrices()
    {
        const int *m4 = FilterDitherWorker::orderedMatrix(4);
        const int *m8 = FilterDitherWorker::orderedMatrix(8);
        QCOMPARE(QList<int>(m4, m4 + 4), (QList<int>{15, 207, 63, 255}));
        QCOMPARE(QList<int>(m8, m8 + 8), (QList<int>{3, 131, 35, 163, 11, 139, 43, 171}));
        QCOMPARE(QList<int>(m8 + 8, m8 + 16), (QList<int>{195, 67, 227, 99, 203, 75, 235, 107}));
        // Each matrix holds every step once.
        QList<int> all(m8, m8 + 64);
        std::sort(all.begin(), all.end());
        for (int i = 0; i < 64; ++i)
            QCOMPARE(all[i], 4 * i + 3);
        QVERIFY(!FilterDitherWorker::orderedMatrix(5));

        // Through the kernel: grey 128 (threshold 129, 258 doubled) against M4.
        FilterDitherWorker worker;
        const QImage out = KernelHarness::runWorker(worker, WorkerHarness::grey(4, 4, 128), {{"ditherType", 1}});
        for (int i = 0; i < 16; ++i)
            QCOMPARE(out.pixel(i % 4, i / 4) == qRgba(255, 255, 255, 255), 128 + m4[i] >= 258);
    }

    // Sierra Lite spreads an error of 64 as 32 right, 16 below left and 16 below;
    // Atkinson spreads six eighths; shares outside the picture are dropped.
    void diffusion()
    {
        // 64 is black at 128 and leaves 64; its neighbours receive exactly enough to
        // reach 255 and leave nothing themselves.
        const QImage lite = ditherGreys(3, 2, {0, 64, 223, 239, 0, 0});
        std::vector<float> errors(6, 0.0f);
        const QImage out = FilterDitherWorker::diffuse(lite, 10, 128, errors.data());
        QCOMPARE(errors[2], 32.0f);
        QCOMPARE(errors[3], 16.0f);
        QCOMPARE(errors[4], 16.0f);
        QCOMPARE(out.pixel(1, 0), qRgba(0, 0, 0, 255));
        QCOMPARE(out.pixel(2, 0), qRgba(255, 255, 255, 255));

        // 4 x 3, the 64 at (1, 0); its six targets (247 + 8) leave nothing.
        const QImage atkinson = ditherGreys(4, 3, {0, 64, 247, 247, 247, 247, 247, 0, 0, 247, 0, 0});
        std::vector<float> received(12, 0.0f);
        FilterDitherWorker::diffuse(atkinson, 11, 128, received.data());
        QCOMPARE(std::accumulate(received.begin(), received.end(), 0.0f), 48.0f);
        for (int i : {2, 3, 4, 5, 6, 9})
            QCOMPARE(received[size_t(i)], 8.0f);

        // An error at the right edge: the share to the right is dropped.
        const QImage edge = ditherGreys(2, 2, {0, 64, 0, 0});
        std::vector<float> dropped(4, 0.0f);
        FilterDitherWorker::diffuse(edge, 10, 128, dropped.data());
        QCOMPARE(dropped[2], 16.0f);
        // 16 from above and 8 from the black 16 on its left.
        QCOMPARE(dropped[3], 24.0f);
    }

    // Every method keeps alpha, gives black or white, and transparent stays so.
    void everyMethod()
    {
        FilterDitherWorker worker;
        QImage photo = KernelHarness::randomPremultiplied(23, 17, 12);
        photo.setPixel(5, 5, 0);
        for (int type = 0; type <= 11; ++type) {
            const QImage out = KernelHarness::runWorker(worker, photo, {{"ditherType", type}});
            QCOMPARE(out.size(), photo.size());
            QVERIFY2(ditherBlackAndWhite(out), qPrintable(QString::number(type)));
            QCOMPARE(out.pixel(5, 5), 0u);
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x)
                    QCOMPARE(qAlpha(out.pixel(x, y)), qAlpha(photo.pixel(x, y)));
        }
        QCOMPARE(KernelHarness::runWorker(worker, photo, {{"ditherType", 12}}), photo);
    }

    // The panel previews Sierra Lite on the photo and applies it.
    void panel()
    {
        const QImage photo = ToneEffectFixture::opaquePicture(40, 30, 3);
        ToneEditor<EditorPropertyDither> e("Dither", photo, false);
        EditorPropertyDither *panel = e.openShown();
        QVERIFY(panel);
        QCOMPARE(ToneEffectFixture::lastSent(panel), (QVariantMap{{"ditherType", 10}}));
        const int undo = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == undo + 1; }));
        const QImage applied = e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(ditherBlackAndWhite(applied));
        FilterDitherWorker worker;
        QCOMPARE(applied, KernelHarness::runWorker(worker, photo, {{"ditherType", 10}}));
    }
};

LV_TEST_CLASS(TstDither)
#include "tst_dither.moc"
