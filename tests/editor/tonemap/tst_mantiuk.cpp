// The contrast-domain operator of 2006: contrast mapping or equalisation, the
// equalisation itself, the percentile fit, cancellation and degenerate sources.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "PyramidT.h"
#include "TonemapCancelAfter.h"
#include "TonemapEngineRuns.h"

#include <cmath>
#include <random>

using namespace TonemapEngineRuns;

namespace {

// Outside the lamp red stays within 4 to 143, green within 6 to 125 and blue within 2 to 101, so
// no pixel is black. The lamp is five columns by six rows of near white: at w = 40 it covers x 21
// to 25 and y 4 to 9, which is 30 pixels.
QImage mantiukPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool lamp = x > w / 2 && x < w / 2 + 6 && y > 3 && y < 10;
            image.setPixel(x, y, lamp ? qRgb(255, 252, 240)
                                      : qRgb((x * 9 + seed) % 140 + 4, (y * 7 + x + seed) % 120 + 6,
                                             (x * y + seed * 5) % 100 + 2));
        }
    return image;
}


// Carries out of the run what would end with it: the engine lives only inside the lambda, so its
// gray plane is copied into fitted before the lambda returns.
struct MantiukRun
{
    QImage image;
    QList<float> fitted;
};

MantiukRun mantiukOn(const QImage &photo, float scale, bool conteq, int threads = 4)
{
    MantiukRun r;
    r.image = runEngine(threads, photo, [&](EngineCaller &caller, const QImage &image) {
                  FilterTonemappingEngine engine(&caller);
                  QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
                  // A QImage built from a size holds undefined pixels. The fixed colour makes the
                  // result repeatable even for a pixel the engine does not write, which the exact
                  // image comparisons below depend on.
                  out.fill(0xff102030u);
                  engine.run_hdr_mantiuk06(image, out, 0.5f, scale, 2.0f, 1.0f, conteq);
                  r.fitted = planeValues(engine.gray);
                  return out;
              }).image;
    return r;
}

} // namespace

class TstMantiuk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Equalisation keeps each gradient's direction and gives it the length
    // factor × rank / N; a zero gradient stays 0.
    void equalisation()
    {
        // Rows come first in the constructor, so this is 4 wide and 3 high. Halving it would give
        // 2 x 1, below the smallest side of 3, so all twelve gradients sit in one level and are
        // ranked together.
        PyramidT p(3, 4); // one level of 4 x 3
        QCOMPARE(p.levelCount(), 1);
        const float gx[12] = {3, 0, 1, -2, 0.5f, 6, 0, 2, -1, 0.25f, 4, 0};
        const float gy[12] = {4, 0, 0, 0, 0, 8, 0.5f, 1, 0, 0, -3, 0.1f};
        for (int i = 0; i < 12; ++i)
            p.level(0)(i) = XYGradient{gx[i], gy[i]};
        QVERIFY(contrastEqualization(p, 2.0f));
        // Ranks of the magnitudes 5, 0, 1, 2, 0.5, 10, 0.5, √5, 1, 0.25, 5, 0.1
        // (ties in either order): two zeros first, then 0.1, 0.25, 0.5 × 2, 1 × 2, 2, √5, 5 × 2, 10.
        const std::vector<double> mags = {5, 0, 1, 2, 0.5, 10, 0.5, std::sqrt(5.0), 1, 0.25, 5, 0.1};
        for (int i = 0; i < 12; ++i) {
            const XYGradient &g = p.level(0)(i);
            if (mags[size_t(i)] == 0.0) {
                QVERIFY(g.x == 0.0f && g.y == 0.0f);
                continue;
            }
            // A magnitude shared by several gradients may get any rank of its group. For the two
            // gradients of length 5, nine are smaller and two are equal, so ranks 9 and 10 both
            // pass, giving lengths 2 x 9 / 12 = 1.5 or 2 x 10 / 12 = 1.667. The single longest
            // one, 10, must get rank 11 and length 1.833.
            int below = 0, equal = 0;
            for (double m : mags) {
                below += m < mags[size_t(i)];
                equal += m == mags[size_t(i)];
            }
            const double length = std::sqrt(double(g.x) * g.x + double(g.y) * g.y);
            bool rankFits = false;
            for (int rank = below; rank < below + equal; ++rank)
                rankFits = rankFits || std::fabs(length - 2.0 * rank / 12.0) < 1e-5;
            QVERIFY2(rankFits, qPrintable(QString("%1: %2").arg(i).arg(length)));
            // The direction is kept.
            QVERIFY(std::fabs(g.x * gy[i] - g.y * gx[i]) < 1e-5f);
            // The cross product above is also zero for a gradient turned by 180 degrees; the sign
            // test on each component rules that out.
            QVERIFY(g.x * gx[i] >= 0.0f && g.y * gy[i] >= 0.0f);
        }
    }

    // conteq true, or a scale of 0 or below, equalises (with -scale as the
    // factor); conteq false with a positive scale maps.
    void mappingOrEqualisation()
    {
        const QImage photo = mantiukPhoto(40, 30, 2);
        const QImage equalised = mantiukOn(photo, 1.0f, true).image;
        QCOMPARE(mantiukOn(photo, -1.0f, false).image, equalised);
        const QImage mapped = mantiukOn(photo, 1.0f, false).image;
        QVERIFY(mapped != equalised);
        QVERIFY(mantiukOn(photo, 0.5f, false).image != mapped);
        // One thread must give the same pixels as the default four, so splitting the work into
        // bands may not alter even a rounding.
        QCOMPARE(mantiukOn(photo, 1.0f, false, 1).image, mapped);
    }

    // After the fit the 0.1 % point lies at -2.3 and the 99.9 % point at 0,
    // unclamped beyond them.
    void percentileFit()
    {
        const QImage photo = mantiukPhoto(50, 40, 4);
        const MantiukRun run = mantiukOn(photo, 1.0f, false);
        QList<float> v = run.fitted;
        std::sort(v.begin(), v.end());
        const int n = v.size();
        // Positions run from 0 to n - 1, and a fractional one blends its two neighbours. With 50 x
        // 40 = 2000 values the low point is 0.001 x 1999 = 1.999, so it is 0.001 of v[1] plus
        // 0.999 of v[2]; the high point is 1997.001.
        const double m = n - 1;
        auto at = [&](double t) {
            const int fl = int(std::floor(t)), ce = int(std::ceil(t));
            return (1.0 - (t - fl)) * v.at(fl) + (t - fl) * v.at(ce);
        };
        QVERIFY2(std::fabs(at(0.001 * m) + 2.3) < 1e-3, qPrintable(QString::number(at(0.001 * m))));
        QVERIFY2(std::fabs(at(0.999 * m)) < 1e-3, qPrintable(QString::number(at(0.999 * m))));
        // Values past both ends show that the fit only shifts and scales the plane. A clamp would
        // leave the first value at -2.3 and the last at 0.
        QVERIFY(v.first() < -2.3f);
        QVERIFY(v.last() > 0.0f);
        int low = 0, high = 0;
        for (float x : v) {
            low += x <= -2.3f + 1e-4f;
            high += x >= -1e-4f;
        }
        QVERIFY(low >= int(0.001 * m) && high >= int(0.001 * m));
    }

    void cancelLeavesTheOutput_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("skip");
        QTest::newRow("prepare") << "TonemapChannels" << 0;
        QTest::newRow("extremes") << "TonemapMinmax" << 0;
        QTest::newRow("normalise") << "MantiukNormalizeRGBL" << 0;
        QTest::newRow("gradients") << "MantiukGradient" << 0;
        QTest::newRow("weighting") << "MantiukMultiply" << 0;
        QTest::newRow("solver") << "MantiukDivergence" << 6;
    }
    void cancelLeavesTheOutput()
    {
        QFETCH(QString, kernel);
        QFETCH(int, skip);
        QVERIFY(TonemapCancelAfter::cancelLeavesOutput(
            kernel, skip, mantiukPhoto(30, 24, 1), [](FilterTonemappingEngine &engine, const QImage &image, QImage &out) {
                // The positive scale with conteq false takes the mapping branch, so every row
                // cancels a run of the same kind and differs only in kernel and skip.
                engine.run_hdr_mantiuk06(image, out, 0.5f, 1.0f, 2.0f, 1.0f, false);
            }));
    }

    // Through the worker: the source where there is nothing to map (black, a
    // constant luminance, a side under 3), otherwise a result bands do not change.
    void degeneratePhotos_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<bool>("passes");
        // Each of these rows expects the source back pixel for pixel. The sizes 1 x 1, 1 x 9 and 2
        // x 2 hold noise, so it is their size and not a flat content that leaves nothing to map.
        QTest::newRow("black") << filledImage(9, 7, qRgb(0, 0, 0)) << true;
        QTest::newRow("constant 128") << filledImage(9, 7, qRgb(128, 128, 128)) << true;
        QTest::newRow("white") << filledImage(9, 7, qRgb(255, 255, 255)) << true;
        QTest::newRow("1 x 1") << noiseImage(1, 1, 3) << true;
        QTest::newRow("1 x 9") << noiseImage(1, 9, 4) << true;
        QTest::newRow("2 x 2") << noiseImage(2, 2, 5) << true;
        // The smallest size that still has a pyramid level, so the operator must change the
        // picture here.
        QTest::newRow("3 x 3") << noiseImage(3, 3, 6) << false;
        // One black pixel in an otherwise coloured photo must not send the whole photo down the
        // pass-through path of the all-black row. At w = 12 the lamp starts at x = 7, so (4, 4)
        // lies in the dim part.
        QTest::newRow("a black pixel") << [] {
            QImage image = mantiukPhoto(12, 10, 3);
            image.setPixel(4, 4, qRgb(0, 0, 0));
            return image;
        }() << false;
    }
    void degeneratePhotos()
    {
        QFETCH(QImage, photo);
        QFETCH(bool, passes);
        // Both runs use the worker's default parameters and differ in the thread count alone. They
        // are compared with each other before either is compared with the source, so a
        // band-dependent result fails for each row, whatever passes says.
        const QList<QImage> results{workerAtDefaults("mantiuk06", photo, 1), workerAtDefaults("mantiuk06", photo, 4)};
        QCOMPARE(results.at(0).size(), photo.size());
        QCOMPARE(results.at(0), results.at(1));
        if (passes)
            QCOMPARE(results.at(0), photo);
        else
            QVERIFY(results.at(0) != photo);
    }
};

// Q_OBJECT is used in a .cpp file here, so the meta-object code has to be included after the
// class; without the .moc line the test does not link.
LV_TEST_CLASS(TstMantiuk)
#include "tst_mantiuk.moc"
