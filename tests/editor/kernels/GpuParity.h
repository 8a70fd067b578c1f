#pragma once

// GPU result equals CPU result: the check for every kernel with an OpenCL program.
//
//     void initTestCase() { QVERIFY(GpuParity::setUp()); }
//
//     void sepiaOnTheGpu()
//     {
//         GpuParity::compare("Sepia", FilterParamSpec::Bands::Rows, {{"amount", 70}},
//                            GpuParity::OneLevel);
//     }
//
// setUp switches developer testing mode on, so that pocl (a CPU device, the OpenCL
// driver of these machines) counts as a GPU, and serves ":/res/shader/" from the
// source tree's resources/res/shader/.
//
// compare runs the registered kernel the way its worker would (KernelHarness::run)
// on random premultiplied images of 1x1, 37x5 and 1001x257 pixels (odd sizes, so
// that work groups overhang every edge): on the GPU path with the CPU fallback off,
// and on the CPU path; the 37x5 and 1001x257 images a second time cut into pieces,
// by capping the device memory the dispatch believes in at the image's own bytes
// plus extraBytes (pass the bytes of the kernel's extra buffers, so that every piece
// keeps rows of its own). It fails when
//   - the GPU path did not run: the kernel reported an OpenCL failure, no device
//     piece completed, or the cut run completed fewer than two pieces;
//   - a channel of a pixel differs by more than the tolerance: Exact for programs
//     with integer arithmetic, OneLevel where the program computes in floating
//     point. The count of differing pixels is printed (aim for zero).
// The destination starts as a copy of the source in both runs. Like QVERIFY, it
// ends the calling test function's checks when it fails; call it last or test
// QTest::currentTestFailed() after it. compareRuns does the same runs for kernels
// whose result is not their destination, or that are called directly.

#include "CoResource.h"
#include "CoSettings.h"
#include "KernelHarness.h"
#include "LvTest.h"
#include "OpenCLDispatch.h"

namespace GpuParity {

enum Tolerance { Exact = 0, OneLevel = 1 };

inline bool setUp()
{
    CoSettings::setTesting(true);
    const QString source = LvTest::sourceDir();
    if (source.isEmpty())
        return false;
    CoResource::setResourcePath(source + QStringLiteral("/resources"));
    return true;
}

// Pixels of a and b whose channels differ at all, and the largest difference.
inline int differingPixels(const QImage &a, const QImage &b, int *largest)
{
    int count = 0;
    *largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] == pb[x])
                continue;
            ++count;
            for (int shift = 0; shift < 32; shift += 8)
                *largest = qMax(*largest, qAbs(int((pa[x] >> shift) & 255) - int((pb[x] >> shift) & 255)));
        }
    }
    return count;
}

// Fails unless no channel of a pixel differs by more than the tolerance; prints
// how many pixels differ at all.
inline void sameImage(const QImage &onGpu, const QImage &onCpu, Tolerance tolerance, const QString &what)
{
    int largest = 0;
    const int differing = differingPixels(onGpu, onCpu, &largest);
    qInfo("%s: %d pixels differ from the CPU result (by at most %d)", qPrintable(what), differing, largest);
    QVERIFY2(largest <= int(tolerance),
             qPrintable(what + QStringLiteral(": first difference ") + KernelHarness::firstDifference(onGpu, onCpu)));
}

// The runs behind compare, for a result of any kind (an image, a histogram):
// run(onGpu, src, &gpuFailed) runs the kernel on the GPU path or on the CPU path
// and returns what it made; same(gpuResult, cpuResult, what) checks that the two
// agree. extraBytesPerRow and extraBytesPerPixel add to extraBytes per row and per
// pixel of the image, for kernels whose extra buffers grow with the image.
template <typename Run, typename Same>
inline void compareRuns(const QString &kernel, quint64 extraBytes, quint64 extraBytesPerRow, Run run, Same same,
                        quint64 extraBytesPerPixel = 0)
{
    const QSize sizes[] = {{1, 1}, {37, 5}, {1001, 257}};
    quint32 seed = 1;
    for (const QSize &size : sizes) {
        const QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), seed++);
        for (bool cut : {false, true}) {
            if (cut && size.height() < 3)
                continue;
            const QString what = QStringLiteral("%1 on %2x%3%4")
                                     .arg(kernel)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(cut ? QStringLiteral(", cut into pieces") : QString());
            const quint64 extra = extraBytes + extraBytesPerRow * quint64(size.height())
                                  + extraBytesPerPixel * quint64(size.width()) * quint64(size.height());
            OpenCL::Dispatch::MemoryCapForTesting cap(cut ? quint64(src.sizeInBytes()) + extra : 0);
            const quint64 before = OpenCL::Dispatch::completedPiecesForTesting();
            bool gpuFailed = false;
            const auto onGpu = run(true, src, &gpuFailed);
            const quint64 pieces = OpenCL::Dispatch::completedPiecesForTesting() - before;
            QVERIFY2(!gpuFailed, qPrintable(what + QStringLiteral(": the GPU path failed")));
            QVERIFY2(pieces >= (cut ? 2u : 1u),
                     qPrintable(what + QStringLiteral(": %1 device pieces completed").arg(pieces)));
            bool cpuFailed = false;
            const auto onCpu = run(false, src, &cpuFailed);
            qInfo("%s: %llu pieces", qPrintable(what), pieces);
            same(onGpu, onCpu, what);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

inline void compare(const QString &kernel, FilterParamSpec::Bands bands, const QVariantMap &common,
                    Tolerance tolerance, quint64 extraBytes = 0, quint64 extraBytesPerPixel = 0)
{
    FilterWorkerController gpu(4);
    gpu.setOpenClEnabled(true);
    gpu.setOpenClFallbackEnabled(false);
    FilterWorkerController cpu(4);
    compareRuns(
        kernel, extraBytes, 0,
        [&](bool onGpu, const QImage &src, bool *gpuFailed) {
            const QImage out = KernelHarness::run(onGpu ? gpu : cpu, kernel, bands, src, common);
            // Without the fallback a failed GPU run leaves the controller aborted.
            *gpuFailed = onGpu && gpu.isAborted();
            return out;
        },
        [&](const QImage &onGpu, const QImage &onCpu, const QString &what) { sameImage(onGpu, onCpu, tolerance, what); },
        extraBytesPerPixel);
}

} // namespace GpuParity
