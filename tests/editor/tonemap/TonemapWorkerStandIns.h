#pragma once

// Stand-ins for the tone-mapping worker tests: operators entered in the engine's
// table under real ids for the length of a test (restoring what was there), and
// a counting kernel put in place of "Lut3D" that runs the real one. The runners
// copy the kernel table when a controller is made, so the counting kernel is
// entered before the controller of the runs it counts.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorker.h"
#include "FilterTonemappingEngine.h"

#include <QImage>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <optional>

namespace TonemapWorkerStandIns {

inline std::atomic<int> &lutPasses()
{
    static std::atomic<int> passes{0};
    return passes;
}

inline FilterThreadWorker::WorkerFunction &realLut()
{
    static FilterThreadWorker::WorkerFunction real;
    return real;
}

// Counts whole requests: the band that starts at row 0.
inline void countingLut(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (band.value(QStringLiteral("startY")).toInt() == 0)
        ++lutPasses();
    realLut().function(req, band, runner);
}

inline void enterCountingKernel()
{
    realLut() = FilterKernelRegistry::table().value(QStringLiteral("Lut3D"));
    FilterKernelRegistry::add(QStringLiteral("Lut3D"), countingLut, realLut().openCl, realLut().spec);
}

inline void restoreKernel()
{
    FilterKernelRegistry::add(QStringLiteral("Lut3D"), realLut().function, realLut().openCl, realLut().spec);
}

// What the stand-in operators saw and do.
struct StandInLog
{
    std::atomic<int> runs{0};
    std::atomic<int> iteration{-1};
    std::function<void()> during; // called inside every operator run
};

inline StandInLog &standInLog()
{
    static StandInLog log;
    return log;
}

// Colours rotated (red from green, green from blue, blue from red), alpha kept.
inline QRgb rotatedPixel(QRgb p)
{
    return qRgba(qGreen(p), qBlue(p), qRed(p), qAlpha(p));
}

// Premultiplied colours inverted under their alpha.
inline QRgb invertedPixel(QRgb p)
{
    const int a = qAlpha(p);
    return qRgba(a - qRed(p), a - qGreen(p), a - qBlue(p), a);
}

inline void mapPixels(const QImage &src, QImage &dst, QRgb (*f)(QRgb))
{
    for (int y = 0; y < src.height(); ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *d = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            d[x] = f(s[x]);
    }
}

inline void standInRotate(FilterTonemappingEngine &, const QImage &src, QImage &dst, const QVariantMap &,
                          const QVariantMap &)
{
    ++standInLog().runs;
    if (standInLog().during)
        standInLog().during();
    mapPixels(src, dst, rotatedPixel);
}

inline void standInInvert(FilterTonemappingEngine &, const QImage &src, QImage &dst, const QVariantMap &,
                          const QVariantMap &)
{
    ++standInLog().runs;
    if (standInLog().during)
        standInLog().during();
    mapPixels(src, dst, invertedPixel);
}

inline void standInIteration(FilterTonemappingEngine &, const QImage &src, QImage &dst, const QVariantMap &p,
                             const QVariantMap &)
{
    ++standInLog().runs;
    standInLog().iteration = p.value(QStringLiteral("iteration")).toInt();
    dst = src.copy();
}

// A stand-in entered under id for its lifetime; the operator entered before
// (or none) comes back afterwards.
class StandInOperator
{
public:
    StandInOperator(const char *id, bool onLookupImage,
                    void (*run)(FilterTonemappingEngine &, const QImage &, QImage &, const QVariantMap &,
                                const QVariantMap &))
        : mId(QString::fromLatin1(id))
    {
        if (const FilterTonemappingEngine::Operator *before = FilterTonemappingEngine::findOperator(mId))
            mBefore = *before;
        FilterTonemappingEngine::addOperator(FilterTonemappingEngine::Operator{id, onLookupImage, nullptr, run});
    }
    ~StandInOperator()
    {
        if (mBefore)
            FilterTonemappingEngine::addOperator(*mBefore);
        else
            FilterTonemappingEngine::removeOperator(mId);
    }

private:
    QString mId;
    std::optional<FilterTonemappingEngine::Operator> mBefore;
};

// No operator under id for its lifetime.
class AbsentOperator
{
public:
    explicit AbsentOperator(const char *id) : mId(QString::fromLatin1(id))
    {
        if (const FilterTonemappingEngine::Operator *before = FilterTonemappingEngine::findOperator(mId))
            mBefore = *before;
        FilterTonemappingEngine::removeOperator(mId);
    }
    ~AbsentOperator()
    {
        if (mBefore)
            FilterTonemappingEngine::addOperator(*mBefore);
    }

private:
    QString mId;
    std::optional<FilterTonemappingEngine::Operator> mBefore;
};

} // namespace TonemapWorkerStandIns
