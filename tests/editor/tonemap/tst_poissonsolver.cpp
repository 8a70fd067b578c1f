// The Poisson solver of the gradient-domain operator: its cosine transforms
// (normalisation, round trip, the backward transform's scaling) and its
// solution checked by the discrete Laplacian with mirrored borders.
#include "LvTest.h"

#include "TonemapCancelAfter.h"
#include "TonemapEngineRuns.h"

#include <cmath>
#include <functional>
#include <random>

using namespace TonemapEngineRuns;

namespace {

void poissonFill(Array2D<float> &plane, int w, int h, const std::function<float(int, int)> &f)
{
    plane.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane(x, y) = f(x, y);
}

void poissonRandom(Array2D<float> &plane, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    poissonFill(plane, w, h, [&](int, int) { return d(rng); });
}

// body with an engine bound to a run on threads filter threads.
void poissonOnEngine(int threads, const std::function<void(FilterTonemappingEngine &, EngineCaller &)> &body)
{
    runEngine(threads, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), [&](EngineCaller &caller, const QImage &im) {
        FilterTonemappingEngine engine(&caller);
        engine.setProgress(0, 100);
        engine.progress.analyze(FilterTonemappingEngine::stageTable(FilterTonemappingEngine::Stages::Fattal02));
        body(engine, caller);
        return im;
    });
}

// Mirrored (without repeating the edge) neighbour index.
int poissonMirror(int i, int n)
{
    return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i);
}

} // namespace

class TstPoissonSolver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // F = 0 gives 0; a constant F has only the dropped constant term.
    void zeroAndConstant()
    {
        for (float level : {0.0f, 3.0f}) {
            Array2D<float> F, U, B;
            poissonFill(F, 17, 9, [&](int, int) { return level; });
            U.resize(17, 9);
            B.resize(17, 9);
            bool ok = false;
            poissonOnEngine(3, [&](FilterTonemappingEngine &e, EngineCaller &) { ok = e.solvePdeFft(F, U, B); });
            QVERIFY(ok);
            for (qint64 i = 0; i < U.size(); ++i) {
                if (level == 0.0f)
                    QCOMPARE(U(i), 0.0f);
                else
                    QVERIFY2(std::fabs(U(i)) <= 1e-4f, qPrintable(QString::number(U(i))));
            }
            QCOMPARE(F(3, 4), level);
        }
    }

    // The forward transform gives the coefficients of the cosine expansion: a
    // single cosine has one coefficient of 1.
    void forwardGivesTheCoefficients()
    {
        const int w = 9, h = 5;
        Array2D<float> A, T;
        poissonFill(A, w, h, [&](int x, int y) {
            return float(std::cos(M_PI * 2 * x / (w - 1)) * std::cos(M_PI * 3 * y / (h - 1)));
        });
        T.resize(w, h);
        poissonOnEngine(2, [&](FilterTonemappingEngine &e, EngineCaller &) { e.transform_normal2ev(A, T, 0, 100); });
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QVERIFY2(std::fabs(T(x, y) - ((x == 2 && y == 3) ? 1.0f : 0.0f)) <= 1e-5f,
                         qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(T(x, y))));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("2 x 2") << 2 << 2;
        QTest::newRow("3 x 5") << 3 << 5;
        QTest::newRow("64 x 33") << 64 << 33;
    }
    void roundTrip()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        Array2D<float> A, copy, T, back;
        poissonRandom(A, w, h, unsigned(w * 100 + h));
        poissonFill(copy, w, h, [&](int x, int y) { return A(x, y); });
        T.resize(w, h);
        back.resize(w, h);
        for (int threads : {1, 4}) {
            poissonOnEngine(threads, [&](FilterTonemappingEngine &e, EngineCaller &) {
                e.transform_normal2ev(A, T, 0, 50);
                e.transform_ev2normal(T, back, 50, 100);
            });
            for (qint64 i = 0; i < A.size(); ++i) {
                QCOMPARE(A(i), copy(i));
                QVERIFY2(std::fabs(back(i) - A(i)) <= 1e-4f, qPrintable(QString::number(back(i) - A(i))));
            }
        }
    }

    // The backward transform's scaling: the interior by 1/4, the sides between
    // the corners by 1/2, the corners kept; with a side of 2 there is no
    // interior and only the long sides between the corners are halved.
    void backwardScaling_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("W = 2") << 2 << 5;
        QTest::newRow("H = 2") << 5 << 2;
        QTest::newRow("4 x 3") << 4 << 3;
    }
    void backwardScaling()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        Array2D<float> A, T;
        poissonFill(A, w, h, [](int, int) { return 1.0f; });
        T.resize(w, h);
        poissonOnEngine(2, [&](FilterTonemappingEngine &e, EngineCaller &) { e.transform_ev2normal(A, T, 0, 100); });
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int inner = (x > 0 && x < w - 1) + (y > 0 && y < h - 1);
                QCOMPARE(A(x, y), inner == 2 ? 0.25f : inner == 1 ? 0.5f : 1.0f);
            }
    }

    // The discrete Laplacian (mirrored borders) of the solution is F less its
    // constant term (the mean with halved sides and quartered corners), and the
    // solution's largest value is exactly 0.
    void laplacianOfTheSolution()
    {
        const int w = 33, h = 17;
        Array2D<float> F, U, B;
        poissonRandom(F, w, h, 5);
        U.resize(w, h);
        B.resize(w, h);
        for (int threads : {1, 8}) {
            poissonOnEngine(threads, [&](FilterTonemappingEngine &e, EngineCaller &) { e.solvePdeFft(F, U, B); });
            double constant = 0.0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    constant += double(F(x, y)) * ((x == 0 || x == w - 1) ? 0.5 : 1.0)
                                * ((y == 0 || y == h - 1) ? 0.5 : 1.0);
            constant /= double(w - 1) * double(h - 1);
            float top = -1.0f;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double lap = double(U(poissonMirror(x - 1, w), y)) + U(poissonMirror(x + 1, w), y)
                                       + U(x, poissonMirror(y - 1, h)) + U(x, poissonMirror(y + 1, h)) - 4.0 * U(x, y);
                    QVERIFY2(std::fabs(lap - (F(x, y) - constant)) <= 1e-3,
                             qPrintable(QString("%1,%2: %3 against %4").arg(x).arg(y).arg(lap).arg(F(x, y) - constant)));
                    top = std::max(top, U(x, y));
                }
            QCOMPARE(top, 0.0f);
        }
    }

    // A side below 2 is refused; a cancel between the passes leaves U.
    void refusalAndCancel()
    {
        Array2D<float> F, U, B;
        poissonFill(F, 1, 6, [](int, int y) { return float(y); });
        U.resize(1, 6);
        B.resize(1, 6);
        bool ok = true;
        poissonOnEngine(2, [&](FilterTonemappingEngine &e, EngineCaller &) { ok = e.solvePdeFft(F, U, B); });
        QVERIFY(!ok);

        for (int skip : {0, 1, 2}) {
            TonemapCancelAfter::CancelAfter cancel("TonemapDct2d", skip);
            poissonRandom(F, 40, 30, 9);
            poissonFill(U, 40, 30, [](int, int) { return 5.0f; });
            B.resize(40, 30);
            poissonOnEngine(3, [&](FilterTonemappingEngine &e, EngineCaller &caller) {
                cancel.bind(caller.controller(), caller.processor);
                e.solvePdeFft(F, U, B);
            });
            QCOMPARE(cancel.cancels(), 1);
            for (qint64 i = 0; i < U.size(); ++i)
                QCOMPARE(U(i), 5.0f);
        }
    }
};

LV_TEST_CLASS(TstPoissonSolver)
#include "tst_poissonsolver.moc"
