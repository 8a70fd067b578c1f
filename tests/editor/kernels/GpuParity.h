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
// QTest::currentTestFailed() after it.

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

inline void compare(const QString &kernel, FilterParamSpec::Bands bands, const QVariantMap &common,
                    Tolerance tolerance, quint64 extraBytes = 0)
{
    FilterWorkerController gpu(4);
    gpu.setOpenClEnabled(true);
    gpu.setOpenClFallbackEnabled(false);
    FilterWorkerController cpu(4);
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
            OpenCL::Dispatch::MemoryCapForTesting cap(cut ? quint64(src.sizeInBytes()) + extraBytes : 0);
            const quint64 before = OpenCL::Dispatch::completedPiecesForTesting();
            const QImage onGpu = KernelHarness::run(gpu, kernel, bands, src, common);
            const quint64 pieces = OpenCL::Dispatch::completedPiecesForTesting() - before;
            // Without the fallback a failed GPU run leaves the controller aborted.
            QVERIFY2(!gpu.isAborted(), qPrintable(what + QStringLiteral(": the GPU path failed")));
            QVERIFY2(pieces >= (cut ? 2u : 1u),
                     qPrintable(what + QStringLiteral(": %1 device pieces completed").arg(pieces)));
            const QImage onCpu = KernelHarness::run(cpu, kernel, bands, src, common);
            int largest = 0;
            const int differing = differingPixels(onGpu, onCpu, &largest);
            qInfo("%s: %d pixels differ from the CPU result (by at most %d), %llu pieces", qPrintable(what),
                  differing, largest, pieces);
            QVERIFY2(largest <= int(tolerance),
                     qPrintable(what + QStringLiteral(": first difference ")
                                + KernelHarness::firstDifference(onGpu, onCpu)));
        }
    }
}

} // namespace GpuParity
